/*
 * Drives the DBC import picker and the two frame list dialogs through their real widgets, finding
 * controls by object name, clicking, typing and reading cells back. Each test builds a Project
 * whose parsed database and bus.dbc file hold the same five messages. The first group builds a
 * picker directly and checks its listing, the greying of messages that cannot become a row,
 * filtering, choosing, the time-out factor and the reader's warnings. The second group opens the
 * picker through a frame list's Import DBC button. There PickerScript works the picker from a
 * zero-delay timer while the click is still running, and the tests check which grid rows are
 * filled and that errors or Cancel leave the grid and the saved files as they were.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "dbc/UDbc_Picker.h"
#include "dbc/dbc_reader.h"
#include "frames/UCAN_Rec_Frames.h"
#include "frames/UCAN_Send_Frame.h"
#include "support/frame_list_dialog.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

using velmora::DbcDatabase;
using velmora::FrameListDialog;
using velmora::FrameListSide;
using velmora::TFCAN_Rec_Frames;
using velmora::TFCAN_Send_Frame;
using velmora::TFDbc_Picker;
using velmora::testing::cell;
using velmora::testing::child;
using velmora::testing::click;
using velmora::testing::ConfigurationContext;
using velmora::testing::readBytes;
using velmora::testing::setRow;
using velmora::testing::table;
using velmora::testing::writeBytes;

namespace {

// Five messages: two classic ones with a cycle time, a 29-bit one without, a CAN FD one
// and one whose cycle time makes a receive time-out too long at the factor 3.
const char* kBus =
    "VERSION \"\"\n"
    "BU_: Engine Body\n"
    "BO_ 385 EngineData: 8 Engine\n"
    "BO_ 2566848741 BodyStatus: 4 Body\n"
    "BO_ 1536 Diagnosis: 2 Body\n"
    "BO_ 16 FdFrame: 64 Engine\n"
    "BO_ 1537 SlowFrame: 8 Body\n"
    "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000000;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 385 100;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 1536 25;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 1537 4000000;\n";

// Positions in file order. With no filter active they equal the picker's row numbers and the
// indices chosenMessages returns.
enum Message { kEngine, kBody, kDiagnosis, kFd, kSlow };

// Builds on ConfigurationContext's dir, workspace, context and messages. The database parsed here
// and the file written in the constructor come from the same text, so a picker built from database
// lists what the import reads from dbc.
struct Project : ConfigurationContext {
    std::filesystem::path dbc = dir / "bus.dbc";
    DbcDatabase database = velmora::parseDbc(kBus, "bus.dbc");

    Project() {
        // ProjectDir is set before Set_Files is called; later tests read
        // workspace.ReceiveFrameFile after this.
        workspace.ProjectDir = dir.path();
        workspace.Set_Files();
        // The file is written after database has been parsed from the same string, so both
        // describe the same five messages.
        writeBytes(dbc, kBus);
    }
};

// Waits for the window to be exposed so geometry, focus and mouse positions are real; a window
// that never appears ends the whole run through qFatal, not just the test.
void show(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("window %s not shown", qPrintable(window->objectName()));
}

QTableView* view(QWidget* picker) {
    return child<QTableView>(picker, "TV_Messages");
}

// Reads through the view's model, so row is a shown position: under the filter "Body", row 0 is
// BodyStatus, not EngineData.
QString shownCell(QWidget* picker, int row, int column) {
    return view(picker)->model()->index(row, column).data().toString();
}

QStringList shownNames(QWidget* picker) {
    QStringList names;
    for (int row = 0; row < view(picker)->model()->rowCount(); ++row)
        names << shownCell(picker, row, 0);
    return names;
}

QString countText(QWidget* picker) {
    return child<QLabel>(picker, "L_Count")->text();
}

// Clicks a row's check box where the view draws it.
void clickCheckBox(QWidget* picker, int row) {
    // A click at the cell's centre would land on the text, not the box, so the box's rect is asked
    // from the style with the options a checkable item is drawn with.
    QTableView* table = view(picker);
    const QModelIndex index = table->model()->index(row, 0);
    // Scrolls first so visualRect gives a rect inside the viewport that the click can hit.
    table->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualRect(index);
    // Without HasCheckIndicator and HasDisplay the style would not place a check box beside the
    // text, and the rect would not match what the view draws.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
}

void filter(QWidget* picker, const QString& text) {
    auto* edit = child<QLineEdit>(picker, "E_Filter");
    // Clearing first and then typing key by key makes the filter see the text the way a user
    // enters it; an empty text just leaves the field cleared.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The data cells of a frame list's grid row `number`.
QStringList row(QWidget* dialog, int number) {
    QStringList cells;
    // Starts at column 1, so column 0 is never part of the compared cells.
    for (int column = 1; column < table(dialog)->model()->columnCount(); ++column)
        cells << cell(dialog, number, column);
    return cells;
}

QList<QStringList> allRows(QWidget* dialog) {
    QList<QStringList> rows;
    // Reads grid rows 1 to 500, the whole grid: a later test fills 498 rows and is told that only
    // 2 fit, so 500 rows in all.
    for (int number = 1; number <= 500; ++number)
        rows << row(dialog, number);
    return rows;
}

// Works the picker once the import has opened it; records whether it came.
struct PickerScript {
    bool ran = false;
    void schedule(QWidget* dialog, std::function<void(TFDbc_Picker*)> steps) {
        // The dialog is the timer's context object, so the call is dropped if the dialog is gone;
        // the script itself must stay alive until the timer fires, which each test ensures by
        // keeping it on the stack across the click.
        QTimer::singleShot(0, dialog, [this, dialog, steps] {
            auto* picker = dialog->findChild<TFDbc_Picker*>();
            // If no visible picker was opened, ran stays false, and the test's QVERIFY(script.ran)
            // fails instead of the steps acting on nothing.
            if (!picker || !picker->isVisible())
                return;
            ran = true;
            steps(picker);
        });
    }
};

}  // namespace

class DbcPickerTest : public QObject {
    Q_OBJECT

private slots:
    void listsEveryMessageAndGreysWhatCannotBeARow() {
        Project project;
        // Receive side with 500 free rows, so only the time-out limit and the frame length can
        // grey a message here.
        TFDbc_Picker picker(project.context, project.database, FrameListSide::Receive, 500);
        show(&picker);
        QCOMPARE(picker.objectName(), QStringLiteral("TFDbc_Picker"));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Import CAN Frames from a DBC File"));
        QCOMPARE(shownNames(&picker),
                 (QStringList{"EngineData", "BodyStatus", "Diagnosis", "FdFrame", "SlowFrame"}));
        const QStringList headers{"Name",        "Identifier", "Format", "Length", "Cycle Time (ms)",
                                  "Transmitter", "Note"};
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(view(&picker)->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        // 385 written in hex is 0x181, an 11-bit identifier; EngineData has a cycle time of 100
        // and no note.
        const QStringList engine{"EngineData", "0x181", "11 bits", "8", "100", "Engine", ""};
        // 2566848741 minus 2^31 (2147483648) is 419365093, which is 0x18FF00E5; the high bit marks
        // a 29-bit identifier in DBC. BodyStatus has no GenMsgCycleTime, so its cycle cell is
        // empty.
        const QStringList body{"BodyStatus", "0x18FF00E5", "29 bits", "4", "", "Body", ""};
        for (int column = 0; column < 7; ++column) {
            QCOMPARE(shownCell(&picker, kEngine, column), engine[column]);
            QCOMPARE(shownCell(&picker, kBody, column), body[column]);
        }
        // CAN FD and a time-out beyond the list's range: greyed, with the reason.
        QCOMPARE(shownCell(&picker, kFd, 6), QStringLiteral("Length 64 is above 8 (CAN FD)"));
        // SlowFrame's cycle time is 4000000 ms; at the factor 3 that gives 12000000 ms, above the
        // limit of 10000000 ms.
        QCOMPARE(shownCell(&picker, kSlow, 6), QStringLiteral("Time-out above 10000000 ms"));
        for (const int refused : {kFd, kSlow}) {
            const QModelIndex index = view(&picker)->model()->index(refused, 0);
            // Greyed means not enabled, so neither mouse nor keyboard can check the message; the
            // tooltip repeats the note for a reader who cannot see the Note column.
            QVERIFY(!(index.flags() & Qt::ItemIsEnabled));
            QCOMPARE(index.data(Qt::ToolTipRole).toString(), shownCell(&picker, refused, 6));
        }
        QVERIFY(view(&picker)->model()->index(kEngine, 0).flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(countText(&picker), QStringLiteral("5 shown, 0 chosen"));
        QVERIFY(child<QSpinBox>(&picker, "SE_TimeoutFactor")->isVisible());
        QCOMPARE(child<QSpinBox>(&picker, "SE_TimeoutFactor")->value(), 3);
        QVERIFY(!child<QLineEdit>(&picker, "E_Filter")->accessibleName().isEmpty());
        QVERIFY(!child<QSpinBox>(&picker, "SE_TimeoutFactor")->accessibleName().isEmpty());
        QVERIFY(!view(&picker)->accessibleName().isEmpty());
        // The buttons are found by object name, and their accessible names must equal their
        // visible texts.
        for (const char* button : {"Btn_SelectAllShown", "Btn_OK", "Btn_Cancel"})
            QCOMPARE(child<QPushButton>(&picker, button)->accessibleName(),
                     child<QPushButton>(&picker, button)->text());
    }

    void filtersByNameIdentifierAndTransmitter() {
        Project project;
        TFDbc_Picker picker(project.context, project.database, FrameListSide::Receive, 500);
        show(&picker);
        // Matching ignores case and looks at several columns: BodyStatus matches by name, while
        // Diagnosis and SlowFrame match by their transmitter Body.
        filter(&picker, QStringLiteral("body"));
        QCOMPARE(shownNames(&picker), (QStringList{"BodyStatus", "Diagnosis", "SlowFrame"}));
        QCOMPARE(countText(&picker), QStringLiteral("3 shown, 0 chosen"));
        // The hexadecimal identifier is matched as text, without regard to case: "0x18ff" finds
        // 0x18FF00E5.
        filter(&picker, QStringLiteral("0x18ff"));
        QCOMPARE(shownNames(&picker), QStringList{"BodyStatus"});
        // The decimal value from the file also matches: EngineData is BO_ 385.
        filter(&picker, QStringLiteral("385"));
        QCOMPARE(shownNames(&picker), QStringList{"EngineData"});
        filter(&picker, QStringLiteral("Gearbox"));
        QVERIFY(shownNames(&picker).isEmpty());
        filter(&picker, QString());
        QCOMPARE(shownNames(&picker).size(), 5);
    }

    void boxesAndSelectAllShownChooseOnlyWhatCanBeARow() {
        Project project;
        TFDbc_Picker picker(project.context, project.database, FrameListSide::Receive, 500);
        show(&picker);
        // chosenMessages returns file indices in ascending order, whatever order the boxes were
        // checked in.
        clickCheckBox(&picker, kEngine);
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine}));
        clickCheckBox(&picker, kFd);  // greyed: the click changes nothing
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine}));

        // Only the shown messages are chosen, the greyed one among them not; a choice
        // made under another filter stays.
        filter(&picker, QStringLiteral("Body"));
        // Under "Body", BodyStatus, Diagnosis and SlowFrame are shown; SlowFrame is greyed at
        // factor 3, so only kBody and kDiagnosis join kEngine.
        click(&picker, "Btn_SelectAllShown");
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine, kBody, kDiagnosis}));
        QCOMPARE(countText(&picker), QStringLiteral("3 shown, 3 chosen"));
        clickCheckBox(&picker, 0);  // BodyStatus again: unchecked
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine, kDiagnosis}));
        filter(&picker, QString());
        // With no filter, every enabled message except BodyStatus is already checked, so Select
        // All Shown only adds BodyStatus back; FdFrame and SlowFrame stay out, giving 3 chosen out
        // of 5 shown.
        click(&picker, "Btn_SelectAllShown");
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine, kBody, kDiagnosis}));
        QCOMPARE(countText(&picker), QStringLiteral("5 shown, 3 chosen"));
    }

    // From the filter, Tab passes the list of messages on to OK and Cancel and comes
    // round; in the list the arrows move, Space and Enter check a message and Enter
    // never closes the picker; Enter on OK does.
    void aKeyboardUserChoosesAndConfirms() {
        Project project;
        TFDbc_Picker picker(project.context, project.database, FrameListSide::Receive, 500);
        show(&picker);
        picker.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &picker);
        // Sends the key to whatever has focus and returns the name of the widget that has focus
        // afterwards, or an empty name if none does.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_Filter"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_SelectAllShown"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("SE_TimeoutFactor"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("TV_Messages"));
        // The current cell starts on row 0, EngineData.
        press(Qt::Key_Space);  // EngineData
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        // Two Downs reach row 2, Diagnosis; focus staying on the table shows Return did not act as
        // the dialog's default button.
        QCOMPARE(press(Qt::Key_Return), QStringLiteral("TV_Messages"));  // Diagnosis, by its name
        press(Qt::Key_Up);
        // Right moves to the identifier column of BodyStatus; Return toggles the check there too,
        // and the second Return toggles it back off.
        press(Qt::Key_Right);
        press(Qt::Key_Return);  // BodyStatus, by its identifier
        press(Qt::Key_Return);  // and back
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine, kDiagnosis}));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_OK"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_Cancel"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("E_Filter"));
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringLiteral("Btn_Cancel"));
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringLiteral("Btn_OK"));
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringLiteral("TV_Messages"));
        // Ctrl+Tab leaves the table forward to OK, skipping nothing between them.
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier), QStringLiteral("Btn_OK"));
        press(Qt::Key_Return);
        QVERIFY(!picker.isVisible());
        // Enter on the focused OK accepts, and the choice survives the dialog closing.
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kEngine, kDiagnosis}));
    }

    void theTimeoutFactorDecidesWhatFits() {
        Project project;
        TFDbc_Picker picker(project.context, project.database, FrameListSide::Receive, 500);
        show(&picker);
        auto* factor = child<QSpinBox>(&picker, "SE_TimeoutFactor");
        // At factor 1 SlowFrame's time-out is 4000000 ms and at factor 2 it is 8000000 ms; both
        // fit, so it can be checked and stays chosen.
        factor->setValue(1);
        QCOMPARE(shownCell(&picker, kSlow, 6), QString());
        clickCheckBox(&picker, kSlow);
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kSlow}));
        factor->setValue(2);
        QCOMPARE(picker.chosenMessages(), (std::vector<std::size_t>{kSlow}));
        // At factor 3 the time-out is 12000000 ms, so SlowFrame is greyed again and its earlier
        // check is dropped from the choice.
        factor->setValue(3);
        QCOMPARE(shownCell(&picker, kSlow, 6), QStringLiteral("Time-out above 10000000 ms"));
        QVERIFY(picker.chosenMessages().empty());
        QCOMPARE(picker.timeoutFactor(), 3);

        // The send side has no time-out: no factor, and the slow frame fits.
        TFDbc_Picker send(project.context, project.database, FrameListSide::Send, 500);
        show(&send);
        QVERIFY(!child<QSpinBox>(&send, "SE_TimeoutFactor")->isVisible());
        QVERIFY(!child<QLabel>(&send, "L_TimeoutFactor")->isVisible());
        QCOMPARE(shownCell(&send, kSlow, 6), QString());
    }

    void okRefusesMoreMessagesThanFreeRows() {
        Project project;
        // Only 2 free rows, on the send side: Select All Shown chooses 4 messages, EngineData,
        // BodyStatus, Diagnosis and SlowFrame, since only FdFrame is greyed there.
        TFDbc_Picker picker(project.context, project.database, FrameListSide::Send, 2);
        show(&picker);
        click(&picker, "Btn_SelectAllShown");
        click(&picker, "Btn_OK");
        QCOMPARE(project.messages.texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("Too many messages chosen: 4. Only 2 fit in the table.")});
        QVERIFY(picker.isVisible());
        // Refused OK keeps the picker open with no result set, and the error goes through the
        // context's message sink.
        QCOMPARE(picker.result(), 0);
        clickCheckBox(&picker, kBody);
        // Unchecking two of the four leaves 2, which fit, so OK now accepts.
        clickCheckBox(&picker, kSlow);
        click(&picker, "Btn_OK");
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }

    // What the reader skipped stands above the list, the first warnings whole and the
    // rest counted; every described control stays where it is and the list keeps its
    // height.
    void showsWhatTheReaderSkippedAboveTheList() {
        Project project;
        const DbcDatabase database = velmora::parseDbc(
            "// exported by hand\n"
            "BO_ 385 EngineData: 8 Engine\n"
            "CM_ 385 \"engine\";\n"
            "BO_ 1 Broken 8 X\n"
            "BO_ 1536 Diagnosis: 2 Body\n"
            "VAL_ 1536 S 0 \"Off\"\n",
            "bus.dbc");
        TFDbc_Picker picker(project.context, database, FrameListSide::Receive, 500);
        show(&picker);
        QCOMPARE(shownNames(&picker), (QStringList{"EngineData", "Diagnosis"}));
        auto* warnings = child<QLabel>(&picker, "L_Warnings");
        QVERIFY(warnings->isVisible());
        QCOMPARE(
            warnings->text(),
            QStringLiteral("bus.dbc, line 1: skipped the text \"// exported by hand\" (unexpected character "
                           "\"/\")\n"
                           "bus.dbc, line 3: skipped the entry CM_ (expected the comment text in quotes, or "
                           "BU_, BO_, SG_ or EV_, found \"385\")\n"
                           "bus.dbc, line 4: skipped the message \"BO_ 1 Broken 8 X\" (expected \":\" after "
                           "the message name, found \"8\")\n"
                           "More warnings: 1"));
        QCOMPARE(warnings->accessibleName(), warnings->text());
        // The counted warning is not lost: the tooltip holds it in full.
        QVERIFY(warnings->toolTip().contains(QStringLiteral(
            "bus.dbc, line 6: skipped the entry VAL_ (expected a value or \";\" to end the VAL_ "
            "entry (a number), found the end of the file)")));

        // A picker with no warnings is the reference: the warnings label must take no space from
        // the controls around it or from the table.
        TFDbc_Picker plain(project.context, project.database, FrameListSide::Receive, 500);
        show(&plain);
        QVERIFY(!child<QLabel>(&plain, "L_Warnings")->isVisible());
        for (const char* control : {"L_Filter", "E_Filter", "Btn_SelectAllShown", "L_TimeoutFactor",
                                    "SE_TimeoutFactor", "Btn_OK", "Btn_Cancel"})
            QCOMPARE(child<QWidget>(&picker, control)->geometry(),
                     child<QWidget>(&plain, control)->geometry());
        QCOMPARE(view(&picker)->size(), view(&plain)->size());
        // The label sits between the Select All Shown button and the table.
        QVERIFY(warnings->y() > child<QWidget>(&picker, "Btn_SelectAllShown")->geometry().bottom());
        QVERIFY(warnings->geometry().bottom() < view(&picker)->y());

        // A narrower window cuts the lines, never the window's edge.
        picker.resize(480, picker.height());
        // Layout runs after the resize, so the check waits for the label to shrink.
        QTRY_VERIFY(warnings->width() <= 480 - 16);
        const QFontMetrics metrics(warnings->font());
        // Each warning line must have been wrapped or cut so that its drawn width fits the label.
        for (const QString& line : warnings->text().split(QLatin1Char('\n')))
            QVERIFY2(metrics.horizontalAdvance(line) <= warnings->width(), qPrintable(line));
        QVERIFY(warnings->geometry().bottom() < view(&picker)->y());
    }

    // ---- Through the frame lists ----

    void theImportButtonLeavesTheDescribedButtonsWhereTheyAre() {
        Project project;
        for (FrameListDialog* dialog : std::initializer_list<FrameListDialog*>{
                 new TFCAN_Rec_Frames(project.context), new TFCAN_Send_Frame(project.context)}) {
            // Each dialog is built with new so one loop body serves both types; the unique_ptr
            // deletes it at the end of its pass.
            std::unique_ptr<FrameListDialog> owner(dialog);
            show(dialog);
            const std::pair<const char*, int> described[] = {
                {"Btn_OK", 8}, {"Btn_Cancel", 126}, {"Btn_DelRow", 523}, {"Btn_InsRow", 641}};
            for (const auto& [name, left] : described)
                QCOMPARE(child<QPushButton>(dialog, name)->geometry(), QRect(left, 6, 110, 28));
            auto* import = child<QPushButton>(dialog, "Btn_ImportDbc");
            QCOMPARE(import->parentWidget()->objectName(), QStringLiteral("P_Button"));
            QCOMPARE(import->text(), QStringLiteral("Import DBC…"));
            QCOMPARE(import->accessibleName(), QStringLiteral("Import DBC…"));
            // The import button's right edge plus 1 plus the 8-pixel gap lands on 523, so it ends
            // right before Btn_DelRow; its left edge is past Cancel's right edge 236 plus the gap.
            QCOMPARE(import->geometry().right() + 1 + 8, 523);
            QVERIFY(import->x() > 126 + 110 + 8);
            QCOMPARE(import->height(), 28);
        }
    }

    void chosenMessagesFillTheFirstFreeRowsAndNothingIsSavedBeforeOk() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        // The file choice is replaced, so no file dialog opens; the caption and filter it is given
        // are recorded as an info message and checked below.
        dialog.setFileChoice([&](QWidget*, const QString& caption, const QString& filter) {
            project.messages.info(caption + QLatin1Char('|') + filter);
            return QString::fromStdString(project.dbc.string());
        });
        show(&dialog);
        setRow(&dialog, 1, {"0x100", "2.0A (11 bits)", "1", "0", "Kept"});
        setRow(&dialog, 3, {"0x101", "2.0A (11 bits)", "1", "0", "Kept too"});
        PickerScript script;
        script.schedule(&dialog, [](TFDbc_Picker* picker) {
            // Factor 2 here: EngineData's 100 ms becomes a 200 ms time-out, Diagnosis's 25 ms
            // becomes 50 ms, and BodyStatus, with no cycle time, gets 0.
            child<QSpinBox>(picker, "SE_TimeoutFactor")->setValue(2);
            clickCheckBox(picker, kDiagnosis);
            clickCheckBox(picker, kEngine);
            clickCheckBox(picker, kBody);
            click(picker, "Btn_OK");
        });
        // The click returns only after the picker has closed, so the script has already run when
        // ran is checked.
        click(&dialog, "Btn_ImportDbc");
        QVERIFY(script.ran);
        QCOMPARE(project.messages.texts(), QStringList{"Open DBC File|DBC files (*.dbc);;All files (*)"});
        // In file order, into rows 2, 4 and 5.
        QCOMPARE(row(&dialog, 1), (QStringList{"0x100", "2.0A (11 bits)", "1", "0", "Kept"}));
        QCOMPARE(row(&dialog, 2), (QStringList{"0x181", "2.0A (11 bits)", "8", "200", "EngineData"}));
        QCOMPARE(row(&dialog, 3), (QStringList{"0x101", "2.0A (11 bits)", "1", "0", "Kept too"}));
        QCOMPARE(row(&dialog, 4), (QStringList{"0x18FF00E5", "2.0B (29 bits)", "4", "0", "BodyStatus"}));
        QCOMPARE(row(&dialog, 5), (QStringList{"0x600", "2.0A (11 bits)", "2", "50", "Diagnosis"}));
        QCOMPARE(row(&dialog, 6), (QStringList{"", "", "", "", ""}));
        // Importing only fills the grid; the receive frame file does not exist until the dialog's
        // OK.
        QVERIFY(!std::filesystem::exists(project.workspace.ReceiveFrameFile));

        // The dialog's own OK checks and saves them like typed rows.
        click(&dialog, "Btn_OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Two typed rows plus three imported ones make 5.
        QCOMPARE(velmora::readReceiveFramesRequiringList(project.workspace.ReceiveFrameFile).size(), 5u);
    }

    void sendFramesGoOnTimerOrOnDataChange() {
        Project project;
        TFCAN_Send_Frame dialog(project.context);
        dialog.setFileChoice([&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(project.dbc.string());
        });
        show(&dialog);
        PickerScript script;
        script.schedule(&dialog, [](TFDbc_Picker* picker) {
            // "Data" matches only EngineData, so Select All Shown chooses it alone; under "Body",
            // row 0 is BodyStatus.
            filter(picker, QStringLiteral("Data"));
            click(picker, "Btn_SelectAllShown");
            filter(picker, QStringLiteral("Body"));
            clickCheckBox(picker, 0);
            click(picker, "Btn_OK");
        });
        click(&dialog, "Btn_ImportDbc");
        QVERIFY(script.ran);
        // A message with a cycle time is sent On Timer with that time, 100 ms for EngineData.
        QCOMPARE(row(&dialog, 1),
                 (QStringList{"0x181", "2.0A (11 bits)", "8", "On Timer", "100", "EngineData"}));
        // Without a cycle time, BodyStatus is sent On Data Change with 0.
        QCOMPARE(row(&dialog, 2),
                 (QStringList{"0x18FF00E5", "2.0B (29 bits)", "4", "On Data Change", "0", "BodyStatus"}));
        QCOMPARE(row(&dialog, 3), (QStringList{"", "", "", "", "", ""}));
    }

    void cancelChangesNothing() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.setFileChoice([&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(project.dbc.string());
        });
        show(&dialog);
        setRow(&dialog, 2, {"0x100", "2.0A (11 bits)", "1", "0", "Kept"});
        // Every grid row is captured, so any change anywhere is caught, not only near the typed
        // row.
        const QList<QStringList> before = allRows(&dialog);
        PickerScript script;
        script.schedule(&dialog, [](TFDbc_Picker* picker) {
            click(picker, "Btn_SelectAllShown");
            click(picker, "Btn_Cancel");
        });
        click(&dialog, "Btn_ImportDbc");
        QVERIFY(script.ran);
        QCOMPARE(allRows(&dialog), before);
        // Cancel shows no message at all and writes no file.
        QVERIFY(project.messages.shown.empty());
        QVERIFY(!std::filesystem::exists(project.workspace.ReceiveFrameFile));
    }

    void moreMessagesThanFreeRowsAreRefusedBeforeAnythingChanges() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.setFileChoice([&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(project.dbc.string());
        });
        show(&dialog);
        // 498 of the 500 rows are filled, leaving 2 free.
        for (int number = 1; number <= 498; ++number)
            setRow(&dialog, number, {QString::number(number), "2.0A (11 bits)", "1", "0", ""});
        const QList<QStringList> before = allRows(&dialog);
        PickerScript script;
        script.schedule(&dialog, [&](TFDbc_Picker* picker) {
            // On the receive side at factor 3, FdFrame and SlowFrame are greyed, so Select All
            // Shown chooses 3, one more than fits.
            click(picker, "Btn_SelectAllShown");
            click(picker, "Btn_OK");
            QCOMPARE(project.messages.texts(QStringLiteral("error")),
                     QStringList{QStringLiteral("Too many messages chosen: 3. Only 2 fit in the table.")});
            // Checked while the picker is still open: a refused OK changes no row.
            QCOMPARE(allRows(&dialog), before);
            click(picker, "Btn_Cancel");
        });
        click(&dialog, "Btn_ImportDbc");
        QVERIFY(script.ran);
        QCOMPARE(allRows(&dialog), before);
    }

    void aFileThatIsNoDbcIsToldWithItsLineAndNothingChanges() {
        Project project;
        // The second line lacks the ":" after the message name.
        writeBytes(project.dbc, "VERSION \"\"\nBO_ 1 Broken 8 X\n");
        TFCAN_Rec_Frames dialog(project.context);
        dialog.setFileChoice([&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(project.dbc.string());
        });
        show(&dialog);
        const QList<QStringList> before = allRows(&dialog);
        click(&dialog, "Btn_ImportDbc");
        QCOMPARE(
            project.messages.texts(QStringLiteral("error")),
            QStringList{QStringLiteral("DBC file \"") + QString::fromStdString(project.dbc.string()) +
                        QStringLiteral("\", line 2: expected \":\" after the message name, found \"8\"")});
        // A file that cannot be read opens no picker.
        QVERIFY(!dialog.findChild<TFDbc_Picker*>());
        QCOMPARE(allRows(&dialog), before);
    }

    void noFileChosenDoesNothingAndAnEmptyFileIsTold() {
        Project project;
        TFCAN_Send_Frame dialog(project.context);
        QString chosen;
        // An empty path stands for no file chosen; the import then shows nothing.
        dialog.setFileChoice([&](QWidget*, const QString&, const QString&) { return chosen; });
        show(&dialog);
        click(&dialog, "Btn_ImportDbc");
        QVERIFY(project.messages.shown.empty());
        // A file with nodes but no BO_ entry reads without error but has nothing to list.
        writeBytes(project.dbc, "VERSION \"\"\nBU_: A\n");
        chosen = QString::fromStdString(project.dbc.string());
        click(&dialog, "Btn_ImportDbc");
        QCOMPARE(project.messages.texts(QStringLiteral("info")),
                 QStringList{QStringLiteral("The DBC file holds no CAN message.")});
    }
};

// Creates the QApplication that the widget tests need and runs every private slot as a test.
QTEST_MAIN(DbcPickerTest)
#include "UDbc_Picker_test.moc"
