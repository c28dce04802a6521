#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "app/UVelmoraeFirmWare.h"
#include "frames/UCAN_Rec_Frames.h"
#include "support/save_faults.h"
#include "support/window_fixture.h"

using velmora::TFCAN_Rec_Frames;
using velmora::testing::child;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;

namespace {

// A configuration folder, English texts and a recorder instead of message boxes.
struct Project : WindowContext {
    Project() {
        workspace.ProjectDir = dir.path();
        workspace.Set_Files();
    }
    std::string file() const { return readBytes(workspace.ReceiveFrameFile); }
};

const std::string kTwoFrames =
    "<PROFINET_to_Receive_CAN><Receive_Frames>"
    "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"100\" Mnemonic=\"Drive &lt;1> "
    "&amp; co\"/>"
    "<row Cob_Id=\"385\" Type=\"2.0B (29 bits)\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->";

QTableView* table(QWidget* dialog) {
    return child<QTableView>(dialog, "sga");
}

// The cell of grid row `row` (1 .. 500, under the header) and `column`.
QModelIndex at(QTableView* sga, int row, int column) {
    return sga->model()->index(row - 1, column);
}

QString cell(QWidget* dialog, int row, int column) {
    return at(table(dialog), row, column).data().toString();
}

void setCell(QWidget* dialog, int row, int column, const QString& text) {
    table(dialog)->model()->setData(at(table(dialog), row, column), text);
}

QString header(QTableView* sga, int column) {
    return sga->model()->headerData(column, Qt::Horizontal).toString();
}

void setCurrentCell(QWidget* dialog, int row, int column) {
    table(dialog)->setCurrentIndex(at(table(dialog), row, column));
}

void setRow(QWidget* dialog, int row, const QStringList& cells) {
    for (int column = 1; column <= cells.size(); ++column)
        setCell(dialog, row, column, cells[column - 1]);
}

void click(QWidget* dialog, const char* button) {
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Clicks a cell and types at once, as a quick user does: the keys go to whatever has
// the focus at that moment (the table, or the cell editor a key has just opened).
void clickThenType(QTableView* sga, int row, int column, const QString& keys) {
    QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, sga->visualRect(at(sga, row, column)).center());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), keys);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
}

}  // namespace

class ReceiveFramesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void looksLikeTheReceiveList() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        QCOMPARE(dialog.objectName(), QStringLiteral("TFCAN_Rec_Frames"));
        QCOMPARE(dialog.size(), QSize(759, 337));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Receive CAN Frames"));
        QCOMPARE(child<QLabel>(&dialog, "L_SW_Code")->text(), QStringLiteral("SW80352"));
        QCOMPARE(child<QLabel>(&dialog, "L_SW_Desc")->text(), QStringLiteral("Receive CAN Frames"));
        QTableView* sga = table(&dialog);
        QCOMPARE(sga->model()->rowCount(), 500);
        QCOMPARE(sga->model()->columnCount(), 6);
        const QStringList headers{"N", "Cob-ID", "Type", "Dimension", "TimeOut", "Mnemonic"};
        for (int column = 0; column < 6; ++column)
            QCOMPARE(header(sga, column), headers[column]);
        QCOMPARE(sga->columnWidth(0), 64);
        QCOMPARE(sga->columnWidth(1), 110);
        QVERIFY(sga->columnWidth(2) >= 85);
        // The buttons sit on the button panel from left to right, 110 x 28.
        int left = -1;
        const QStringList captions{"OK", "Cancel", "Delete Row", "Insert Row"};
        int index = 0;
        for (const char* name : {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow"}) {
            auto* button = child<QPushButton>(&dialog, name);
            QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("P_Button"));
            QCOMPARE(button->size(), QSize(110, 28));
            QCOMPARE(button->text(), captions[index++]);
            QVERIFY(button->x() > left);
            left = button->x();
        }
    }

    void showingLoadsTheFileBelowTheNumbers() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("0x181"));
        QCOMPARE(cell(&dialog, 1, 5), QStringLiteral("Drive <1> & co"));
        QCOMPARE(cell(&dialog, 2, 2), QStringLiteral("2.0B (29 bits)"));
        QCOMPARE(cell(&dialog, 3, 1), QString());
        QCOMPARE(cell(&dialog, 500, 0), QStringLiteral("500"));
        QVERIFY(!(at(table(&dialog), 1, 0).flags() & Qt::ItemIsEditable));
        QVERIFY(at(table(&dialog), 1, 1).flags() & Qt::ItemIsEditable);
        QCoreApplication::processEvents();
        QVERIFY(project.messages.shown.empty());
    }

    // Other windows (the import of frames) fill rows through the dialog: the rows
    // read and written are grid rows, and the list ends at the first empty Cob-ID.
    void rowsCanBeSetThroughTheDialog() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QCOMPARE(dialog.firstEmptyRow(), 3);
        QCOMPARE(dialog.rowTexts(2), QStringList({"385", "2.0B (29 bits)", "1", "0", ""}));
        dialog.setRowTexts(3, {"0x300", "2.0A (11 bits)", "2"});
        QCOMPARE(cell(&dialog, 3, 1), QStringLiteral("0x300"));
        QCOMPARE(cell(&dialog, 3, 4), QString());
        QCOMPARE(cell(&dialog, 3, 0), QStringLiteral("3"));
        QCOMPARE(dialog.firstEmptyRow(), 4);
        for (int row = 4; row <= 500; ++row)
            dialog.setRowTexts(row, {QString::number(row), "2.0A (11 bits)", "1", "0"});
        QCOMPARE(dialog.firstEmptyRow(), 0);
        QCOMPARE(cell(&dialog, 500, 1), QStringLiteral("500"));
    }

    // Screen readers and test tools reach every cell through the table's accessible
    // interface, by row and column.
    void cellsAreReachableThroughAccessibility() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table(&dialog));
        QVERIFY(accessible && accessible->tableInterface());
        QAccessibleTableInterface* cells = accessible->tableInterface();
        QCOMPARE(cells->rowCount(), 500);
        QCOMPARE(cells->columnCount(), 6);
        QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("0x181"));
        QCOMPARE(cells->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("2.0B (29 bits)"));
        QCOMPARE(cells->cellAt(499, 0)->text(QAccessible::Name), QStringLiteral("500"));
        QCOMPARE(cells->columnDescription(1), QStringLiteral("Cob-ID"));
    }

    void okChecksWritesTheFileAndCloses() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        setRow(&dialog, 1, {"0x181", "2.0A (11 bits)", "8", "100", "Drive <1> & co"});
        setRow(&dialog, 2, {"385", "2.0B (29 bits)", "1", "0", ""});
        click(&dialog, "Btn_OK");
        QVERIFY(project.messages.shown.empty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(project.file(), kTwoFrames);
    }

    void invalidRowIsReportedAndNothingIsWritten() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        setCell(&dialog, 2, 1, QStringLiteral("0x20000000"));
        click(&dialog, "Btn_OK");
        QCOMPARE(
            project.messages.texts(QStringLiteral("error")),
            QStringList{QStringLiteral("Error row 2!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(cell(&dialog, 2, 1), QStringLiteral("0x20000000"));
        QCOMPARE(project.file(), kTwoFrames);
    }

    void cancelWritesNothingAndTheNextShowingReloads() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        setCell(&dialog, 1, 1, QStringLiteral("999"));
        setCell(&dialog, 7, 5, QStringLiteral("stray"));
        click(&dialog, "Btn_Cancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(project.file(), kTwoFrames);
        dialog.show();
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("0x181"));
        QCOMPARE(cell(&dialog, 7, 5), QString());
    }

    void deleteAsksWithTheRowNumberAndOnlyYesDeletes() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        setCurrentCell(&dialog, 1, 3);
        project.messages.answers = {false, true};
        click(&dialog, "Btn_DelRow");
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("0x181"));
        click(&dialog, "Btn_DelRow");
        QCOMPARE(project.messages.texts(QStringLiteral("question")),
                 QStringList({QStringLiteral("Are you sure to delete the Row number 1"),
                              QStringLiteral("Are you sure to delete the Row number 1")}));
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("385"));
        QCOMPARE(cell(&dialog, 2, 1), QString());
        QCOMPARE(cell(&dialog, 1, 0), QStringLiteral("1"));

        project.messages.clear();
        setCurrentCell(&dialog, 7, 2);
        click(&dialog, "Btn_DelRow");
        QCOMPARE(project.messages.texts(),
                 QStringList{QStringLiteral("Are you sure to delete the Row number 7")});
    }

    void enterOpensACellAndStoresItNeverPressingOk_data() {
        QTest::addColumn<bool>("jumpFieldOnEnter");
        QTest::newRow("jump field on Enter off") << false;
        // The setting has no effect in the frame lists: Enter neither jumps nor presses OK.
        QTest::newRow("jump field on Enter on") << true;
    }

    // Enter opens the current cell, and in its editor keeps the text and closes it, on the
    // same cell: OK, the dialog's default button, never takes the key from the table.
    void enterOpensACellAndStoresItNeverPressingOk() {
        QFETCH(bool, jumpFieldOnEnter);
        Project project;
        project.workspace.JumpFieldOnEnter = jumpFieldOnEnter;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(child<QPushButton>(&dialog, "Btn_OK")->isDefault());
        QTableView* sga = table(&dialog);
        sga->setFocus();
        QTest::keyClick(sga, Qt::Key_Return);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("385"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(dialog.isVisible());
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("385"));
        QCOMPARE(sga->currentIndex(), at(sga, 1, 1));
        QCOMPARE(QApplication::focusWidget(), sga);
        QTest::keyClick(sga, Qt::Key_Return);  // the cell again, not OK
        QVERIFY(dialog.isVisible());
        QVERIFY(!std::filesystem::exists(project.workspace.ReceiveFrameFile));
    }

    // The list opens with the focus in the table; Tab and Shift+Tab leave it at once,
    // from an open cell too, for every button; Ctrl+Tab always leaves it; Enter presses
    // the focused button.
    void aKeyboardUserReachesEveryButtonAndConfirms() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        QStringList fileChoices;
        dialog.setFileChoice([&fileChoices](QWidget*, const QString& caption, const QString&) {
            fileChoices << caption;
            return QString();
        });
        dialog.show();
        dialog.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        QTableView* sga = table(&dialog);
        QCOMPARE(QApplication::focusWidget(), sga);
        setRow(&dialog, 1,
               {QString(), QStringLiteral("2.0A (11 bits)"), QStringLiteral("8"), QStringLiteral("100"),
                QStringLiteral("Drive")});
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };

        QTest::keyClick(sga, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0x181"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_OK"));
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("0x181"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_Cancel"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_ImportDbc"));
        press(Qt::Key_Return);
        QCOMPARE(fileChoices, QStringList{QStringLiteral("Open DBC File")});
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_DelRow"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_InsRow"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("sga"));
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringLiteral("Btn_InsRow"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("sga"));
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier), QStringLiteral("Btn_OK"));
        press(Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(project.file().find("Cob_Id=\"0x181\"") != std::string::npos);
    }

    void insertPushesTheRowsDownWithoutAsking() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        setCurrentCell(&dialog, 1, 5);
        click(&dialog, "Btn_InsRow");
        QVERIFY(project.messages.shown.empty());
        QCOMPARE(cell(&dialog, 1, 1), QString());
        QCOMPARE(cell(&dialog, 2, 1), QStringLiteral("0x181"));
        QCOMPARE(cell(&dialog, 3, 1), QStringLiteral("385"));
        QCOMPARE(cell(&dialog, 2, 0), QStringLiteral("2"));
    }

    // Rows below the first empty Cob-ID are not part of the list; OK says so first.
    void rowsBelowAGapAreOnlyDroppedAfterYes() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, kTwoFrames);
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        setRow(&dialog, 4, {"0x300", "2.0A (11 bits)", "2", "0", "after the gap"});
        project.messages.answers = {false};
        click(&dialog, "Btn_OK");
        QCOMPARE(
            project.messages.texts(),
            QStringList{QStringLiteral(
                "The rows below the first empty Cob-ID are not saved. Do you want to save without them?")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(project.file(), kTwoFrames);

        setCell(&dialog, 1, 5, QStringLiteral("renamed"));
        click(&dialog, "Btn_OK");
        QVERIFY(!dialog.isVisible());
        QVERIFY(project.file().find("Mnemonic=\"renamed\"") != std::string::npos);
        QVERIFY(project.file().find("0x300") == std::string::npos);
        dialog.show();
        QCOMPARE(cell(&dialog, 4, 1), QString());
    }

    // Rows the compilation refuses are told when the list opens, in its words, and
    // shown as stored: a comment among the rows is a row without attributes.
    void rowsTheCompilationRefusesAreToldWhenTheListOpens() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile,
                   "<PROFINET_to_Receive_CAN><Receive_Frames>"
                   "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"1 0\"/><!--x-->"
                   "<row Cob_Id=\"0x183\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\"/>"
                   "</Receive_Frames></PROFINET_to_Receive_CAN>");
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QCoreApplication::processEvents();
        const QString file = QString::fromStdString(project.workspace.ReceiveFrameFile.string());
        QCOMPARE(project.messages.texts(QStringLiteral("error")),
                 QStringList{
                     QStringLiteral("File \"%1\", row 1: attribute \"TimeOut\" is not an integer: \"1 0\"\n"
                                    "File \"%1\", row 2: attribute \"Cob_Id\" is missing\n"
                                    "File \"%1\", row 2: attribute \"Dimension\" is missing\n"
                                    "File \"%1\", row 2: attribute \"TimeOut\" is missing")
                         .arg(file)});
        QCOMPARE(cell(&dialog, 1, 4), QStringLiteral("1 0"));
        QCOMPARE(cell(&dialog, 2, 1), QString());
        QCOMPARE(cell(&dialog, 3, 1), QStringLiteral("0x183"));
    }

    void unreadableFileIsToldAndOkMayReplaceIt() {
        Project project;
        writeBytes(project.workspace.ReceiveFrameFile, "<R><Receive_Frames><row Cob_Id=\"1\"></R>");
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QCoreApplication::processEvents();
        const QStringList errors = project.messages.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.front().contains(QStringLiteral("Receive_Frame.xml")), qPrintable(errors.front()));
        QCOMPARE(cell(&dialog, 1, 1), QString());
        setRow(&dialog, 1, {"1", "2.0A (11 bits)", "1", "0", ""});
        click(&dialog, "Btn_OK");
        QVERIFY(!dialog.isVisible());
        QVERIFY(project.file().find("Cob_Id=\"1\"") != std::string::npos);
    }

    void onlyTheFirst500FramesOfAnOversizedFileAreShown() {
        Project project;
        std::string file = "<R><Receive_Frames>";
        for (int i = 1; i <= 700; ++i)
            file += "<row Cob_Id=\"" + std::to_string(i) + "\" Dimension=\"1\" TimeOut=\"0\"/>";
        writeBytes(project.workspace.ReceiveFrameFile, file + "</Receive_Frames></R>");
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QCoreApplication::processEvents();
        QCOMPARE(cell(&dialog, 500, 1), QStringLiteral("500"));
        // A notice, not an error: the file is read and shown as far as the table goes.
        QCOMPARE(project.messages.shown.size(), std::size_t{1});
        const QStringList notes = project.messages.texts(QStringLiteral("info"));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.front().contains(QStringLiteral("700 frames")), qPrintable(notes.front()));
    }

    void failedSaveIsToldAndTheDialogStaysOpen() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        std::filesystem::create_directory(project.workspace.ReceiveFrameFile);
        writeBytes(project.workspace.ReceiveFrameFile / "keep", "x");
        setRow(&dialog, 1, {"1", "2.0A (11 bits)", "1", "0", ""});
        click(&dialog, "Btn_OK");
        const QStringList errors = project.messages.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.front().contains(QStringLiteral("Receive_Frame.xml")), qPrintable(errors.front()));
        QVERIFY(dialog.isVisible());
    }

    // The type cell offers the two fixed items; a text that is none of them stays
    // until one is picked.
    void typeCellIsADropDownOfTheTwoItems() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QTableView* sga = table(&dialog);
        setCell(&dialog, 1, 2, QStringLiteral(" 2.0a (11 BITS)"));
        QAbstractItemDelegate* delegate = sga->itemDelegateForColumn(2);
        QVERIFY(delegate);
        const QModelIndex index = sga->model()->index(0, 2);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(sga->viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("2.0A (11 bits)"));
        QCOMPARE(box->itemText(1), QStringLiteral("2.0B (29 bits)"));
        delegate->setEditorData(box, index);
        delegate->setModelData(box, sga->model(), index);
        QCOMPARE(cell(&dialog, 1, 2), QStringLiteral(" 2.0a (11 BITS)"));
        box->setCurrentIndex(1);
        delegate->setModelData(box, sga->model(), index);
        QCOMPARE(cell(&dialog, 1, 2), QStringLiteral("2.0B (29 bits)"));
    }

    // A value of megabytes read from a file: the editor neither cuts it nor does the
    // cell lay all of it out on every repaint.
    void longValuesSurviveTheEditorAndAreShownShortened() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QTableView* sga = table(&dialog);
        const QString longText(300000, QLatin1Char('m'));
        setCell(&dialog, 1, 5, longText);
        QAbstractItemDelegate* delegate = sga->itemDelegateForColumn(5);
        const QModelIndex index = sga->model()->index(0, 5);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(sga->viewport(), QStyleOptionViewItem(), index));
        QVERIFY(qobject_cast<QLineEdit*>(editor.get()));
        delegate->setEditorData(editor.get(), index);
        delegate->setModelData(editor.get(), sga->model(), index);
        QCOMPARE(cell(&dialog, 1, 5).size(), longText.size());
        auto* styled = qobject_cast<QStyledItemDelegate*>(delegate);
        QVERIFY(styled && styled->displayText(longText, QLocale()).size() <= 1000);
    }

    // Step 3 of the main window opens the dialog; a language change re-texts it.
    void mainWindowOpensItAndChangesItsLanguage() {
        ProgramWindow program;
        std::filesystem::create_directories(program.dir / "PROJECTS" / "Plant");
        writeBytes(program.dir / "Velmora.xml",
                   "<C><lastproj><projectname>Plant</projectname></lastproj></C>");
        writeBytes(program.dir / "PROJECTS" / "Plant" / "Receive_Frame.xml", kTwoFrames);
        velmora::TFVelmoraeFirmWare& window = program.start();
        // The dialog is built when the step is first taken.
        QVERIFY(!window.findChild<TFCAN_Rec_Frames*>(QStringLiteral("TFCAN_Rec_Frames")));
        TFCAN_Rec_Frames* dialog = nullptr;
        QString seen;
        QTimer::singleShot(0, &window, [&window, &dialog, &seen] {
            dialog = window.findChild<TFCAN_Rec_Frames*>(QStringLiteral("TFCAN_Rec_Frames"));
            seen = cell(dialog, 1, 1);
            dialog->reject();
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_CAN_Rec_Frame"), Qt::LeftButton);
        QVERIFY(dialog);
        QCOMPARE(seen, QStringLiteral("0x181"));

        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR1900 = Frame ricevuti\nSTR1907 = Identificatore\n");
        window.workspace().LanguageName = "Italiano";
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        window.Change_Language();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Frame ricevuti"));
        QCOMPARE(header(table(dialog), 1), QStringLiteral("Identificatore"));
    }

    // A click on the current cell followed at once by keys: every key reaches the cell
    // ($181 must not become 181, which would pass the check as another identifier).
    void keysTypedRightAfterAClickAreAllKept() {
        Project project;
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableView* sga = table(&dialog);
        QCOMPARE(sga->currentIndex().column(), 1);
        clickThenType(sga, 1, 1, QStringLiteral("$181"));
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("$181"));
        // A cell that only the first click makes current.
        QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, sga->visualRect(at(sga, 1, 5)).center());
        clickThenType(sga, 1, 5, QStringLiteral("Drive"));
        QCOMPARE(cell(&dialog, 1, 5), QStringLiteral("Drive"));
    }

    // A save that fails underneath the dialog (support/save_faults.h) is told, naming
    // the file, and leaves the folder as it was.
    void failedSaveIsToldAndChangesNothing_data() { velmora::testing::saveFaultRows(); }
    void failedSaveIsToldAndChangesNothing() {
        velmora::testing::checkFailedSave<velmora::TFCAN_Rec_Frames>(QStringLiteral("Receive_Frame.xml"));
    }
};

QTEST_MAIN(ReceiveFramesDialogTest)
#include "UCAN_Rec_Frames_test.moc"
