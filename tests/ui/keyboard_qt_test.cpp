// The keys every window answers alike, on a small dialog of the usual controls: a field,
// an editable table, a list, a link and OK and Cancel.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "ui/look_qt.h"

namespace {

// The widget holding keyboard focus in the application, which is where most keys below are sent.
QWidget* focus() {
    return QApplication::focusWidget();
}

// In Tab order: the field, the table, the list, the link, OK, Cancel. OK is the
// default button; neither button presses itself on Enter by Qt's own rule.
struct Dialog {
    QDialog window;
    QLineEdit* field = new QLineEdit(&window);
    QStandardItemModel cells{3, 3};
    QTableView* table = new QTableView(&window);
    QListWidget* list = new QListWidget(&window);
    QLabel* link = velmora::makeLabel(&window, "L_Link", 0, 160);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &window);
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    // The spies come after the buttons and the link in declaration order, so the widgets they
    // watch are already built when they are initialized.
    QSignalSpy okPressed{ok, &QPushButton::clicked};
    QSignalSpy cancelPressed{cancel, &QPushButton::clicked};
    QSignalSpy linkFollowed{link, &QLabel::linkActivated};

    Dialog() {
        velmora::applyWindowLook(&window);
        window.resize(400, 260);
        field->setGeometry(0, 0, 200, 20);
        table->setGeometry(0, 30, 300, 100);
        table->setModel(&cells);
        list->setGeometry(0, 140, 200, 20);
        list->addItems({QStringLiteral("Plant A"), QStringLiteral("Plant B")});
        velmora::setLinkText(link, QStringLiteral("home"), QStringLiteral("www.example.com"));
        // With keyboard access the link label becomes a Tab stop and can be followed with Enter,
        // which the link test relies on.
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        ok->setGeometry(0, 200, 80, 24);
        cancel->setGeometry(90, 200, 80, 24);
        // With auto-default off and only OK the default, Qt's own button handling gives Cancel no
        // press on Enter, so what the Enter tests expect rests on the look applied above.
        for (QPushButton* button : {ok, cancel})
            button->setAutoDefault(false);
        ok->setDefault(true);
        window.show();
        window.activateWindow();
        // Key events go to the active window, so a dialog that never becomes active ends the test
        // program at once.
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("dialog not active");
    }

    // A name not in this table gives a null pointer, so data rows must use exactly these names.
    QWidget* control(const QString& name) const {
        const QHash<QString, QWidget*> controls{{"field", field}, {"table", table}, {"list", list},
                                                {"link", link},   {"OK", ok},       {"Cancel", cancel}};
        return controls.value(name);
    }

    // Opens the table's cell (row, column) for editing; its editor has the focus.
    QLineEdit* openCell(int row, int column) {
        // F2 opens the current cell's editor, which takes the focus; if the focus is not then a
        // line edit the result is null, which tabLeavesATableAtOnce checks.
        table->setFocus();
        table->setCurrentIndex(cells.index(row, column));
        QTest::keyClick(table, Qt::Key_F2);
        return qobject_cast<QLineEdit*>(focus());
    }
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Tab order is field, table, list, so each forward key from the table reaches the list and
    // each backward one reaches the field, with or without Ctrl.
    void tabLeavesATableAtOnce_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("reached");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        // clang-format off
        QTest::newRow("Tab") << Qt::Key_Tab << none << "list";
        QTest::newRow("Shift+Tab") << Qt::Key_Tab << shift << "field";
        QTest::newRow("Backtab") << Qt::Key_Backtab << shift << "field";
        QTest::newRow("Ctrl+Tab") << Qt::Key_Tab << ctrl << "list";
        QTest::newRow("Ctrl+Shift+Tab") << Qt::Key_Backtab << (ctrl | shift) << "field";
        // clang-format on
    }

    // From the table itself and from a cell being edited, which keeps what was typed;
    // the current cell stays where it was.
    void tabLeavesATableAtOnce() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, reached);
        Dialog dialog;
        dialog.table->setFocus();
        dialog.table->setCurrentIndex(dialog.cells.index(1, 1));
        QTest::keyClick(focus(), key, modifiers);
        QCOMPARE(focus(), dialog.control(reached));
        // The key moved the focus only; the current cell is still (1, 1).
        QCOMPARE(dialog.table->currentIndex(), dialog.cells.index(1, 1));

        QLineEdit* editor = dialog.openCell(2, 2);
        QVERIFY(editor);
        // The 385 typed into cell (2, 2) must be committed by the same key that leaves the table.
        QTest::keyClicks(editor, QStringLiteral("385"));
        QTest::keyClick(editor, key, modifiers);
        QCOMPARE(focus(), dialog.control(reached));
        QCOMPARE(dialog.cells.index(2, 2).data().toString(), QStringLiteral("385"));
        QCOMPARE(dialog.table->currentIndex(), dialog.cells.index(2, 2));
    }

    void arrowsMoveBetweenTheCells() {
        Dialog dialog;
        dialog.table->setFocus();
        dialog.table->setCurrentIndex(dialog.cells.index(0, 0));
        // Right then Down from (0, 0) reaches (1, 1), and the focus stays in the table: arrows
        // move between cells without leaving it.
        QTest::keyClick(dialog.table, Qt::Key_Right);
        QTest::keyClick(dialog.table, Qt::Key_Down);
        QCOMPARE(dialog.table->currentIndex(), dialog.cells.index(1, 1));
        QCOMPARE(focus(), dialog.table);
    }

    // A link is one stop either way, and Enter follows it.
    void aLinkIsOneStopAndEnterFollowsIt() {
        Dialog dialog;
        dialog.list->setFocus();
        // From the list, Tab reaches the link and then OK; Shift+Tab walks back the same way, one
        // stop each.
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), dialog.link);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), dialog.ok);
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), dialog.link);
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), dialog.list);

        dialog.link->setFocus();
        // Return on the link emits linkActivated with its target, home, not its shown text, and
        // does not also press the default OK.
        QTest::keyClick(dialog.link, Qt::Key_Return);
        QCOMPARE(dialog.linkFollowed.size(), 1);
        QCOMPARE(dialog.linkFollowed.at(0).at(0).toString(), QStringLiteral("home"));
        QCOMPARE(dialog.okPressed.size(), 0);
    }

    void enterPressesTheFocusedButtonOnce_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("presses");
        // clang-format off
        QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << false << 1;
        QTest::newRow("Enter of the keypad") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1;
        QTest::newRow("held down") << Qt::Key_Return << Qt::KeyboardModifiers() << true << 0;
        QTest::newRow("with Ctrl") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 0;
        // clang-format on
    }

    // Cancel, not the default OK; and a held key does not press again and again.
    void enterPressesTheFocusedButtonOnce() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(int, presses);
        Dialog dialog;
        dialog.cancel->setFocus();
        // The event is built by hand and sent straight to Cancel so that it can carry the
        // auto-repeat flag.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(dialog.cancel, &press);
        QCOMPARE(dialog.cancelPressed.size(), presses);
        QCOMPARE(dialog.okPressed.size(), 0);
    }

    void enterPressesTheDefaultButtonOutsideTables_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("okPresses");
        // clang-format off
        QTest::newRow("field") << "field" << false << 1;
        QTest::newRow("list") << "list" << false << 1;
        QTest::newRow("table") << "table" << false << 0;
        QTest::newRow("cell editor") << "table" << true << 0;
        // clang-format on
    }

    void enterPressesTheDefaultButtonOutsideTables() {
        QFETCH(QString, control);
        QFETCH(bool, editing);
        QFETCH(int, okPresses);
        Dialog dialog;
        dialog.control(control)->setFocus();
        if (editing)
            QTest::keyClicks(dialog.openCell(0, 0), QStringLiteral("7"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(dialog.okPressed.size(), okPresses);
        if (editing) {
            // Lets queued handling of the Return run before the cell is read; the typed 7 must be
            // in the model, not lost.
            QCoreApplication::processEvents();
            QCOMPARE(dialog.cells.index(0, 0).data().toString(), QStringLiteral("7"));
        }
    }
};

// QTEST_MAIN builds the application the widgets need and runs each private slot as a test, each
// data slot supplying the rows of its test.
QTEST_MAIN(KeyboardTest)
#include "keyboard_qt_test.moc"
