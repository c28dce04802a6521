#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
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

    // Assistive tools say what a label shows, also when the label had a name of its own
    // (a caption instead of figures) and after its text changed, however it changed.
    void labelsAreNamedByTheTextTheyShow() {
        QWidget window;
        QLabel* label = velmora::makeLabel(&window, "L_Summary", 0, 0);
        label->setAccessibleName(QStringLiteral("Array Map"));
        velmora::setLabelText(label, QStringLiteral("48 bytes, 8 used, 40 free"));
        QCOMPARE(shownText(label), QStringLiteral("48 bytes, 8 used, 40 free"));
        label->setText(QStringLiteral("48 bytes, 9 used, 39 free"));
        QCOMPARE(shownText(label), QStringLiteral("48 bytes, 9 used, 39 free"));

        label->setAccessibleName(QStringLiteral("Array Map"));
        velmora::setLinkText(label, QStringLiteral("home"), QStringLiteral("www.example.com"));
        QCOMPARE(shownText(label), QStringLiteral("www.example.com"));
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

    // A table of texts reaches each control in its own way: a label as plain text and
    // fitted, a check box fitted, a button as its caption, a hint as a hint (naming a
    // picture-only button), a name as what assistive tools call the control.
    void textsReachEachKindOfControl() {
        velmora::TextTable table;
        table.Set_Default_Texts();
        table.set(1, "<b>Begin");
        table.set(2, "A much longer caption than before");
        table.set(3, "Open");
        table.set(4, "<i>Opens</i> a file");
        table.set(5, "Configurations:");
        table.set(6, "Information");
        QWidget window;
        QLabel* label = velmora::makeLabel(&window, "L_Test", 0, 0);
        QCheckBox* box = velmora::makeCheckBox(&window, "CB_Test", 0, 20);
        auto* button = new QPushButton(&window);
        auto* list = new QListWidget(&window);
        QPushButton* icon =
            velmora::makeIconButton(&window, "Btn_Info", velmora::ButtonPicture::Info, QRect(0, 0, 50, 50));
        const int narrow = box->width();
        velmora::showTexts(table, {{label, 1},
                                   {box, 2},
                                   {button, 3},
                                   {button, 4, velmora::ControlText::Hint},
                                   {list, 5, velmora::ControlText::Name},
                                   {icon, 6, velmora::ControlText::Hint}});
        QCOMPARE(shownText(label), QStringLiteral("<b>Begin"));
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(box->text(), QStringLiteral("A much longer caption than before"));
        QVERIFY(box->width() > narrow);
        QCOMPARE(box->size(), box->sizeHint());
        QCOMPARE(button->text(), QStringLiteral("Open"));
        QTextDocument hint;
        hint.setHtml(button->toolTip());
        QCOMPARE(hint.toPlainText(), QStringLiteral("<i>Opens</i> a file"));
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                 QStringLiteral("Configurations:"));
        QCOMPARE(QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name),
                 QStringLiteral("Information"));
        QCOMPARE(icon->text(), QString());
    }
};

QTEST_MAIN(LookTest)
#include "look_qt_test.moc"
