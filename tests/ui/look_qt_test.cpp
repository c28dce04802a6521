#include <QAccessible>
#include <QCheckBox>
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
        // clang-format off
        QTest::newRow("plain") << "Begin";
        QTest::newRow("bold markup") << "<b>Big";
        QTest::newRow("italic markup") << "<i>Begin</i>";
        QTest::newRow("entity") << "A &amp; B";
        // clang-format on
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
        // clang-format off
        QTest::newRow("plain") << "http://host/Home/download/download.asp#HD80352" << "New Version Available. Click Here for more Details";
        QTest::newRow("text with markup") << "home" << "<b>New</b> & <a href=\"x\">more</a>";
        QTest::newRow("target with quotes") << "http://host/?a=1&b=\"2\"><i>" << "Go";
        // clang-format on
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
        // clang-format off
        QTest::newRow("plain") << "Options";
        QTest::newRow("markup") << "<i>Close</i> & go";
        QTest::newRow("markup with blanks") << "<b>a</b>  b";
        // clang-format on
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

    // A table of texts reaches each control in its own way: a label as plain text and
    // fitted, a check box fitted, a button as its caption, a hint as a hint.
    void textsReachEachKindOfControl() {
        velmora::TextTable table;
        table.Set_Default_Texts();
        table.set(1, "<b>Begin");
        table.set(2, "A much longer caption than before");
        table.set(3, "Open");
        table.set(4, "<i>Opens</i> a file");
        QWidget window;
        QLabel* label = velmora::makeLabel(&window, "L_Test", 0, 0);
        QCheckBox* box = velmora::makeCheckBox(&window, "CB_Test", 0, 20);
        auto* button = new QPushButton(&window);
        const int narrow = box->width();
        velmora::showTexts(table,
                           {{label, 1}, {box, 2}, {button, 3}, {button, 4, velmora::ControlText::Hint}});
        QCOMPARE(shownText(label), QStringLiteral("<b>Begin"));
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(box->text(), QStringLiteral("A much longer caption than before"));
        QVERIFY(box->width() > narrow);
        QCOMPARE(box->size(), box->sizeHint());
        QCOMPARE(button->text(), QStringLiteral("Open"));
        QTextDocument hint;
        hint.setHtml(button->toolTip());
        QCOMPARE(hint.toPlainText(), QStringLiteral("<i>Opens</i> a file"));
    }
};

QTEST_MAIN(LookTest)
#include "look_qt_test.moc"
