#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include "ui/look_qt.h"

namespace {

// The text a label shows, as assistive tools read it.
QString shownText(QLabel* label) {
    return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
}

// The anchors of a label's markup, each as its target and its text.
QStringList anchorsOf(const QLabel& label) {
    QTextDocument document;
    document.setHtml(label.text());
    QStringList anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isAnchor())
                anchors << format.anchorHref() + QStringLiteral(" -> ") + fragment.fragment().text();
        }
    }
    return anchors;
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void labelsShowTheirTextAsItIs_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Begin";
        QTest::newRow("bold markup") << "<b>Big";
        QTest::newRow("italic markup") << "<i>Begin</i>";
        QTest::newRow("entity") << "A &amp; B";
    }

    void labelsShowTheirTextAsItIs() {
        QFETCH(QString, text);
        QWidget window;
        QLabel* label = velmora::makeLabel(&window, "L_Test", 0, 0);
        velmora::setLabelText(label, text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(shownText(label), text);
        // Also a label that showed a link before.
        velmora::setLinkText(label, QStringLiteral("home"), QStringLiteral("x"));
        velmora::setLabelText(label, text);
        QCOMPARE(shownText(label), text);
    }

    // A link label keeps its one anchor; the rest of its text, the target included,
    // is never taken as markup.
    void linkLabelsKeepOneAnchorAndShowTheRestAsItIs_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "http://host/Home/download/download.asp#HD80352"
                               << "New Version Available. Click Here for more Details";
        QTest::newRow("text with markup") << "home"
                                          << "<b>New</b> & <a href=\"x\">more</a>";
        QTest::newRow("target with quotes") << "http://host/?a=1&b=\"2\"><i>"
                                            << "Go";
    }

    void linkLabelsKeepOneAnchorAndShowTheRestAsItIs() {
        QFETCH(QString, href);
        QFETCH(QString, text);
        QWidget window;
        QLabel* label = velmora::makeLabel(&window, "LL_Test", 0, 0);
        velmora::setLinkText(label, href, text, QStringLiteral("color:blue"));
        QCOMPARE(label->textFormat(), Qt::RichText);
        QCOMPARE(anchorsOf(*label), QStringList{href + QStringLiteral(" -> ") + text});
        QCOMPARE(shownText(label), text);
    }

    void hintsShowAsTheyAre_data() {
        QTest::addColumn<QString>("hint");
        QTest::newRow("plain") << "Options";
        QTest::newRow("markup") << "<i>Close</i> & go";
        QTest::newRow("markup with blanks") << "<b>a</b>  b";
    }

    void hintsShowAsTheyAre() {
        QFETCH(QString, hint);
        QPushButton button;
        velmora::setHint(&button, hint);
        const QString tip = button.toolTip();
        if (!Qt::mightBeRichText(tip)) {
            QCOMPARE(tip, hint);
            return;
        }
        QTextDocument document;
        document.setHtml(tip);
        QCOMPARE(document.toPlainText(), hint);
    }

    // A picture-only button is named by its hint, also after the hint changes; a
    // button with a caption keeps its caption as its name.
    void pictureButtonsAreNamedByTheirHints() {
        QWidget window;
        QPushButton* icon =
            velmora::makeIconButton(&window, "Btn_Info", velmora::ButtonPicture::Info, QRect(0, 0, 50, 50));
        QPushButton* captioned =
            velmora::makeButton(&window, "Btn_New", velmora::ButtonPicture::New, QRect(0, 60, 170, 36));
        captioned->setText(QStringLiteral("New Configuration"));
        velmora::setHint(icon, QStringLiteral("Information"));
        velmora::setHint(captioned, QStringLiteral("Create a new configuration"));
        const auto name = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(name(icon), QStringLiteral("Information"));
        QCOMPARE(name(captioned), QStringLiteral("New Configuration"));
        velmora::setHint(icon, QStringLiteral("Informazioni"));
        QCOMPARE(name(icon), QStringLiteral("Informazioni"));
    }

    void partsOfOneValueAreNumberedAfterTheirCaption() {
        QWidget window;
        QWidget first(&window), second(&window);
        velmora::nameParts(QStringLiteral(" IP Address : "), {&first, &second});
        QCOMPARE(first.accessibleName(), QStringLiteral("IP Address 1"));
        QCOMPARE(second.accessibleName(), QStringLiteral("IP Address 2"));
    }
};

QTEST_MAIN(LookTest)
#include "look_qt_test.moc"
