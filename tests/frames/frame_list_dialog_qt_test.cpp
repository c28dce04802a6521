/*
 * Runs every frame-list dialog case twice, once for the receive list and once for the send list,
 * using a data column that holds an index into a static table of FrameList descriptions. Each
 * case's _data slot calls listRows or builds its own rows. The case then fetches its FrameList,
 * makes a fresh ConfigurationContext, and may write the list's file first. It builds the dialog
 * through the FrameList's factory and drives it with the fixture helpers (setRow, setCell, click,
 * setCurrentCell). Checks read table cells, the messages the context recorded, and the bytes on
 * disk. The table of lists is built once, read by every case and never changed.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UVelmoraeFirmWare.h"
#include "frames/UCAN_Rec_Frames.h"
#include "frames/UCAN_Send_Frame.h"
#include "support/frame_list_dialog.h"
#include "support/save_faults.h"
#include "support/window_fixture.h"

using velmora::AppContext;
using velmora::FrameListDialog;
using velmora::Workspace;
using velmora::testing::at;
using velmora::testing::cell;
using velmora::testing::child;
using velmora::testing::click;
using velmora::testing::clickThenType;
using velmora::testing::ConfigurationContext;
using velmora::testing::header;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::setCell;
using velmora::testing::setCurrentCell;
using velmora::testing::setRow;
using velmora::testing::table;
using velmora::testing::writeBytes;

// The receive list (TFCAN_Rec_Frames) and the send list (TFCAN_Send_Frame) behave
// alike wherever the frame-list dialog they share decides: every case here runs once
// for each, a row of its data per list. What one list alone does is tested with it.
namespace {

// The data columns both lists begin with; the mnemonic is the last of each.
constexpr int kCobId = 1;
// Column indices count the "N" column as 0. The row lists of validRow and twoFrameRows leave N
// out, so a column's entry sits at index column - 1: Dimension, column 3, is entry 2.
constexpr int kType = 2;
constexpr int kDimension = 3;

// The numbers of a list's texts in the language files.
struct TextNumbers {
    // Each number is a key that cases pass to project.texts.set or write as STR<number> into a
    // language file. Caption and cobIdHeader serve the language-change case; the other three serve
    // usesItsOwnTexts.
    int caption;
    int cobIdHeader;
    int errorRow;
    int deleteQuestion;
    int dropQuestion;
};

// What tells the two lists apart in these cases.
struct FrameList {
    const char* name;  // in the names of the cases' rows
    // Compared with the built dialog's objectName, and used to find the dialog among the main
    // window's children.
    const char* objectName;
    const char* mainWindowButton;  // the main window's step that opens the list
    QString caption;
    TextNumbers numbers;
    // Builds a new dialog over the given context. Each case holds it in a unique_ptr declared
    // after the ConfigurationContext, so reverse destruction removes the dialog before the context
    // it was built on.
    std::function<std::unique_ptr<FrameListDialog>(AppContext&)> make;
    // Pointer to the Workspace member holding this list's file path; path, read and write apply it
    // to whichever workspace they are given.
    std::filesystem::path Workspace::*file;
    // Error texts must contain this name, and the main-window case writes the file under it into
    // the project folder.
    QString fileName;
    std::string framesElement;  // the element of the list's file that holds the rows
    QStringList headers;        // "N", then the data columns
    // The check's words for a dimension out of range: the smallest one differs.
    QString dimensionRule;
    // A file of two frames exactly as the list saves it, and its rows in the table.
    std::string twoFrames;
    // Must match twoFrames exactly: okChecksWritesTheFileAndCloses types these rows and expects
    // the saved bytes to equal twoFrames. The mnemonic appears here unescaped, where the file
    // holds &lt; and &amp;.
    QList<QStringList> twoFrameRows;
    // A valid row of the table with this Cob-ID and mnemonic.
    std::function<QStringList(const QString&, const QString&)> validRow;
    // A row of the list's file the reader takes without a word.
    std::function<std::string(int cobId)> fileRow;

    // Counts the N column: 6 for the receive list, 7 for the send list.
    int columnCount() const { return static_cast<int>(headers.size()); }
    // The mnemonic is always the last header: column 5 for receive, 6 for send.
    int mnemonicColumn() const { return columnCount() - 1; }
    // Dereferences the member pointer on the given workspace, so the same FrameList serves any
    // project's paths.
    std::filesystem::path path(const Workspace& workspace) const { return workspace.*file; }
    std::string read(const Workspace& workspace) const { return readBytes(workspace.*file); }
    void write(const Workspace& workspace, const std::string& bytes) const {
        writeBytes(workspace.*file, bytes);
    }
};

// A function-local static is built on the first call and shared afterwards. Index 0 is always the
// receive list and 1 the send list, the values the "list" data column stores.
const std::vector<FrameList>& frameLists() {
    static const std::vector<FrameList> lists{
        {"receive",
         "TFCAN_Rec_Frames",
         "Btn_CAN_Rec_Frame",
         QStringLiteral("Receive CAN Frames"),
         {1900, 1907, 1912, 1918, 1919},
         [](AppContext& context) { return std::make_unique<velmora::TFCAN_Rec_Frames>(context); },
         &Workspace::ReceiveFrameFile,
         QStringLiteral("Receive_Frame.xml"),
         "Receive_Frames",
         {"N", "Cob-ID", "Type", "Dimension", "TimeOut", "Mnemonic"},
         QStringLiteral("CAN Dimension must be between 1 and 8"),
         "<PROFINET_to_Receive_CAN><Receive_Frames>"
         "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"100\" "
         "Mnemonic=\"Drive &lt;1> &amp; co\"/>"
         "<row Cob_Id=\"385\" Type=\"2.0B (29 bits)\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
         "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->",
         {{"0x181", "2.0A (11 bits)", "8", "100", "Drive <1> & co"}, {"385", "2.0B (29 bits)", "1", "0", ""}},
         [](const QString& cobId, const QString& mnemonic) {
             // Type is the first of the two fixed items, Dimension 1 lies inside both lists'
             // ranges, and TimeOut is 0. Cases expect OK to accept this row without a message.
             return QStringList{cobId, "2.0A (11 bits)", "1", "0", mnemonic};
         },
         [](int cobId) {
             // Leaves out Type and Mnemonic; the oversized-file case relies on the reader taking
             // such rows silently, with Cob-ID i in row i.
             return "<row Cob_Id=\"" + std::to_string(cobId) + "\" Dimension=\"1\" TimeOut=\"0\"/>";
         }},
        {"send",
         "TFCAN_Send_Frame",
         "Btn_CAN_Send_Frame",
         QStringLiteral("Send CAN Frames"),
         {2100, 2107, 2113, 2119, 2120},
         [](AppContext& context) { return std::make_unique<velmora::TFCAN_Send_Frame>(context); },
         &Workspace::SendFrameFile,
         QStringLiteral("Send_Frame.xml"),
         "Send_Frames",
         {"N", "Cob-ID", "Type", "Dimension", "Send Frame Type", "Timer Send", "Mnemonic"},
         QStringLiteral("CAN Dimension must be between 0 and 8"),
         "<PROFINET_to_Send_CAN><Send_Frames>"
         "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"On Timer\" "
         "Timer_Send=\"100\" Mnemonic=\"Drive &lt;1> &amp; co\"/>"
         "<row Cob_Id=\"385\" Type=\"2.0B (29 bits)\" Dimension=\"1\" Send_Type=\"On Data Change\" "
         "Timer_Send=\"0\" Mnemonic=\"\"/>"
         "</Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->",
         {{"0x181", "2.0A (11 bits)", "8", "On Timer", "100", "Drive <1> & co"},
          {"385", "2.0B (29 bits)", "1", "On Data Change", "0", ""}},
         [](const QString& cobId, const QString& mnemonic) {
             // The Send Frame Type entry is empty, yet cases that press OK with this row expect it
             // to save, so the check must accept an empty send type.
             return QStringList{cobId, "2.0A (11 bits)", "1", "", "0", mnemonic};
         },
         [](int cobId) {
             // Leaves out Type, Send_Type and Mnemonic, like the receive form, so the 700-row file
             // is read without any error message.
             return "<row Cob_Id=\"" + std::to_string(cobId) + "\" Dimension=\"1\" Timer_Send=\"0\"/>";
         }},
    };
    // Returns a reference to the static vector, so FrameList references handed to cases stay valid
    // for the whole run.
    return lists;
}

// The data column "list": one row per frame list.
void listRows() {
    // One int column; each row's name is the list's name, so a failure reports "receive" or
    // "send".
    QTest::addColumn<int>("list");
    for (std::size_t index = 0; index < frameLists().size(); ++index)
        QTest::newRow(frameLists()[index].name) << static_cast<int>(index);
}

// The frame list of the current row.
const FrameList& fetchList() {
    // QFETCH declares a local `list` from the current data row, so this works only inside a case
    // whose _data slot added an int column named "list".
    QFETCH(int, list);
    // at() throws for an index past the two lists instead of reading outside the vector.
    return frameLists().at(static_cast<std::size_t>(list));
}

}  // namespace

// QtTest runs each private slot in declaration order, calling a slot's X_data partner first and
// then X once per data row it added.
class FrameListDialogTest : public QObject {
    Q_OBJECT

private slots:
    void looksLikeAFrameList_data() { listRows(); }
    // Builds the dialog with no file written, so the 500-row count and headers hold for an empty
    // table too.
    void looksLikeAFrameList() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        QCOMPARE(dialog->objectName(), QString::fromLatin1(list.objectName));
        QCOMPARE(dialog->size(), QSize(759, 337));
        QCOMPARE(dialog->windowTitle(), list.caption);
        QCOMPARE(child<QLabel>(dialog.get(), "L_SW_Code")->text(), QStringLiteral("SW80352"));
        QCOMPARE(child<QLabel>(dialog.get(), "L_SW_Desc")->text(), list.caption);
        QTableView* sga = table(dialog.get());
        // The grid always has 500 rows whatever the file holds; later cases fill, shift and
        // truncate within them.
        QCOMPARE(sga->model()->rowCount(), 500);
        QCOMPARE(sga->model()->columnCount(), list.columnCount());
        for (int column = 0; column < list.columnCount(); ++column)
            QCOMPARE(header(sga, column), list.headers[column]);
        QCOMPARE(sga->columnWidth(0), 64);
        QCOMPARE(sga->columnWidth(kCobId), 110);
        // The Type column is only bounded below, leaving room for the style to widen it to fit its
        // drop-down items.
        QVERIFY(sga->columnWidth(kType) >= 85);
        // The buttons sit on the button panel from left to right, 110 x 28.
        int left = -1;
        // Matched by position with the names loop below: the index advances once per button.
        const QStringList captions{"OK", "Cancel", "Delete Row", "Insert Row"};
        int index = 0;
        for (const char* name : {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow"}) {
            auto* button = child<QPushButton>(dialog.get(), name);
            QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("P_Button"));
            QCOMPARE(button->size(), QSize(110, 28));
            QCOMPARE(button->text(), captions[index++]);
            QVERIFY(button->x() > left);
            left = button->x();
        }
    }

    void showingLoadsTheFileBelowTheNumbers_data() { listRows(); }
    // cell() takes 1-based grid rows, so row 1 holds the file's first frame. Column 0 shows the
    // row number whether or not the row has data, as row 500 reading "500" shows.
    void showingLoadsTheFileBelowTheNumbers() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("0x181"));
        QCOMPARE(cell(dialog.get(), 1, list.mnemonicColumn()), QStringLiteral("Drive <1> & co"));
        QCOMPARE(cell(dialog.get(), 2, kType), QStringLiteral("2.0B (29 bits)"));
        for (int row = 1; row <= 2; ++row)
            QCOMPARE(dialog->rowTexts(row), list.twoFrameRows[row - 1]);
        // Row 3 is past the two frames of the file and stays empty.
        QCOMPARE(cell(dialog.get(), 3, kCobId), QString());
        QCOMPARE(cell(dialog.get(), 500, 0), QStringLiteral("500"));
        // Column 0 (N) is read-only, while data cells such as Cob-ID are editable.
        QVERIFY(!(at(table(dialog.get()), 1, 0).flags() & Qt::ItemIsEditable));
        QVERIFY(at(table(dialog.get()), 1, kCobId).flags() & Qt::ItemIsEditable);
        // Lets any queued message box event run before asserting that none was shown while
        // loading.
        QCoreApplication::processEvents();
        QVERIFY(project.messages.shown.empty());
    }

    // Other windows (the import of frames) fill rows through the dialog: the rows
    // read and written are grid rows, and the list ends at the first empty Cob-ID.
    void rowsCanBeSetThroughTheDialog_data() { listRows(); }
    // setRowTexts with fewer texts than data columns: the texts fill columns from Cob-ID on, and
    // the rest stay empty.
    void rowsCanBeSetThroughTheDialog() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        // Two frames fill rows 1 and 2, so the first row with an empty Cob-ID is 3.
        QCOMPARE(dialog->firstEmptyRow(), 3);
        QCOMPARE(dialog->rowTexts(2), list.twoFrameRows[1]);
        // Three texts fill Cob-ID, Type and Dimension only; column 4 stays empty, and N still
        // reads the row number 3.
        dialog->setRowTexts(3, {"0x300", "2.0A (11 bits)", "2"});
        QCOMPARE(cell(dialog.get(), 3, kCobId), QStringLiteral("0x300"));
        QCOMPARE(cell(dialog.get(), 3, 4), QString());
        QCOMPARE(cell(dialog.get(), 3, 0), QStringLiteral("3"));
        // Row 3 now has a Cob-ID, so the first empty row moves to 4.
        QCOMPARE(dialog->firstEmptyRow(), 4);
        for (int row = 4; row <= 500; ++row)
            dialog->setRowTexts(row, {QString::number(row), "2.0A (11 bits)", "1", "0"});
        // With all 500 Cob-IDs filled there is no empty row, and firstEmptyRow reports 0.
        QCOMPARE(dialog->firstEmptyRow(), 0);
        QCOMPARE(cell(dialog.get(), 500, kCobId), QStringLiteral("500"));
    }

    // Screen readers and test tools reach every cell through the table's accessible
    // interface, by row and column.
    void cellsAreReachableThroughAccessibility_data() { listRows(); }
    void cellsAreReachableThroughAccessibility() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        // The accessible table counts rows from 0 and includes no header row, so cellAt(0, ...) is
        // grid row 1 and cellAt(499, 0) is row 500.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table(dialog.get()));
        QVERIFY(accessible && accessible->tableInterface());
        QAccessibleTableInterface* cells = accessible->tableInterface();
        QCOMPARE(cells->rowCount(), 500);
        QCOMPARE(cells->columnCount(), list.columnCount());
        QCOMPARE(cells->cellAt(0, kCobId)->text(QAccessible::Name), QStringLiteral("0x181"));
        QCOMPARE(cells->cellAt(1, kType)->text(QAccessible::Name), QStringLiteral("2.0B (29 bits)"));
        QCOMPARE(cells->cellAt(499, 0)->text(QAccessible::Name), QStringLiteral("500"));
        // The accessible column description is the header text.
        QCOMPARE(cells->columnDescription(kCobId), QStringLiteral("Cob-ID"));
    }

    void okChecksWritesTheFileAndCloses_data() { listRows(); }
    // Starts with no file, types both rows of twoFrameRows and presses OK. Success means no
    // message, an accepted and hidden dialog, and a file equal byte for byte to twoFrames.
    void okChecksWritesTheFileAndCloses() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        dialog->show();
        setRow(dialog.get(), 1, list.twoFrameRows[0]);
        setRow(dialog.get(), 2, list.twoFrameRows[1]);
        click(dialog.get(), "Btn_OK");
        QVERIFY(project.messages.shown.empty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(list.read(project.workspace), list.twoFrames);
    }

    void invalidRowIsReportedAndNothingIsWritten_data() { listRows(); }
    // 0x20000000 is one above 0x1FFFFFFF, the top of the Cob-ID range. The error reads "Error row
    // " + row + "!! " + rule, leaves the dialog open with the bad text still in the cell, and
    // leaves the file as it was.
    void invalidRowIsReportedAndNothingIsWritten() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        setCell(dialog.get(), 2, kCobId, QStringLiteral("0x20000000"));
        click(dialog.get(), "Btn_OK");
        QCOMPARE(
            project.messages.texts(QStringLiteral("error")),
            QStringList{QStringLiteral("Error row 2!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(cell(dialog.get(), 2, kCobId), QStringLiteral("0x20000000"));
        QCOMPARE(list.read(project.workspace), list.twoFrames);
    }

    void cancelWritesNothingAndTheNextShowingReloads_data() { listRows(); }
    // Cancel rejects without writing, and the next show reloads from the file. The edit in row 1
    // reverts to 0x181, and the stray text in row 7, which had no Cob-ID, is gone.
    void cancelWritesNothingAndTheNextShowingReloads() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        setCell(dialog.get(), 1, kCobId, QStringLiteral("999"));
        setCell(dialog.get(), 7, list.mnemonicColumn(), QStringLiteral("stray"));
        click(dialog.get(), "Btn_Cancel");
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(list.read(project.workspace), list.twoFrames);
        dialog->show();
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("0x181"));
        QCOMPARE(cell(dialog.get(), 7, list.mnemonicColumn()), QString());
    }

    void deleteAsksWithTheRowNumberAndOnlyYesDeletes_data() { listRows(); }
    // Delete acts on the current cell's row whatever its column, here Dimension, and asks first.
    // The recorded answers are consumed in order: the first question gets no and nothing changes;
    // the second gets yes.
    void deleteAsksWithTheRowNumberAndOnlyYesDeletes() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        setCurrentCell(dialog.get(), 1, kDimension);
        // First Delete answered no, second answered yes.
        project.messages.answers = {false, true};
        click(dialog.get(), "Btn_DelRow");
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("0x181"));
        click(dialog.get(), "Btn_DelRow");
        QCOMPARE(project.messages.texts(QStringLiteral("question")),
                 QStringList({QStringLiteral("Are you sure to delete the Row number 1"),
                              QStringLiteral("Are you sure to delete the Row number 1")}));
        // After the delete, the former row 2 (385) moves up to row 1, row 2 becomes empty, and N
        // in row 1 still reads 1.
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("385"));
        QCOMPARE(cell(dialog.get(), 2, kCobId), QString());
        QCOMPARE(cell(dialog.get(), 1, 0), QStringLiteral("1"));

        // Forgets the recorded messages so the next check sees only the question for row 7.
        project.messages.clear();
        // Row 7 is empty, yet Delete still asks with its number.
        setCurrentCell(dialog.get(), 7, kType);
        click(dialog.get(), "Btn_DelRow");
        QCOMPARE(project.messages.texts(),
                 QStringList{QStringLiteral("Are you sure to delete the Row number 7")});
    }

    // Each list's check, delete and drop texts are its own entries of the language file.
    void usesItsOwnTexts_data() { listRows(); }
    // Sets this list's three text entries, then makes each appear. First, a Dimension of 9 fails
    // the check with the custom row prefix. Next, rows 1 and 3 with a gap between them make OK ask
    // the custom drop question. Last, deleting row 3 uses the custom delete text.
    void usesItsOwnTexts() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        project.texts.set(list.numbers.errorRow, "List row ");
        project.texts.set(list.numbers.deleteQuestion, "Delete list row ");
        project.texts.set(list.numbers.dropQuestion, "Drop the rows below?");
        const auto dialog = list.make(project.context);
        dialog->show();
        QStringList tooLong = list.validRow(QStringLiteral("1"), QString());
        // Entry kDimension - 1 = 2 is the Dimension column in a list without N; 9 is above both
        // lists' upper bound of 8.
        tooLong[kDimension - 1] = QStringLiteral("9");
        setRow(dialog.get(), 1, tooLong);
        click(dialog.get(), "Btn_OK");
        // The message is built as the errorRow text, the row number, "!! ", then the list's own
        // range rule.
        QCOMPARE(project.messages.texts(), QStringList{"List row 1!! " + list.dimensionRule});

        project.messages.clear();
        // Both the drop question and the delete question get no.
        project.messages.answers = {false, false};
        setRow(dialog.get(), 1, list.validRow(QStringLiteral("1"), QString()));
        setRow(dialog.get(), 3, list.validRow(QStringLiteral("3"), QString()));
        click(dialog.get(), "Btn_OK");
        setCurrentCell(dialog.get(), 3, kCobId);
        click(dialog.get(), "Btn_DelRow");
        // The drop question comes from OK, answered no, so nothing is saved; the delete question
        // comes from Btn_DelRow.
        QCOMPARE(project.messages.texts(), QStringList({"Drop the rows below?", "Delete list row 3"}));
        QVERIFY(dialog->isVisible());
        // No file existed at the start and both answers were no, so no save ever ran.
        QVERIFY(!std::filesystem::exists(list.path(project.workspace)));
    }

    // Crosses each list with the JumpFieldOnEnter setting off and on, giving four rows.
    void enterOpensACellAndStoresItNeverPressingOk_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("jumpFieldOnEnter");
        for (std::size_t index = 0; index < frameLists().size(); ++index) {
            const int list = static_cast<int>(index);
            QTest::addRow("%s, jump field on Enter off", frameLists()[index].name) << list << false;
            // The setting has no effect in the frame lists: Enter neither jumps nor presses OK.
            QTest::addRow("%s, jump field on Enter on", frameLists()[index].name) << list << true;
        }
    }

    // Enter opens the current cell, and in its editor keeps the text and closes it, on the
    // same cell: OK, the dialog's default button, never takes the key from the table.
    void enterOpensACellAndStoresItNeverPressingOk() {
        const FrameList& list = fetchList();
        QFETCH(bool, jumpFieldOnEnter);
        ConfigurationContext project;
        // Set before the dialog is built, so whatever the dialog reads from the workspace at
        // construction already has this value.
        project.workspace.JumpFieldOnEnter = jumpFieldOnEnter;
        const auto dialog = list.make(project.context);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // OK is the default button, which would normally take an unhandled Return; the case checks
        // that the table keeps the key.
        QVERIFY(child<QPushButton>(dialog.get(), "Btn_OK")->isDefault());
        QTableView* sga = table(dialog.get());
        sga->setFocus();
        // The current cell at start is row 1, Cob-ID, and Return opens an editor there that
        // becomes the focus widget.
        QTest::keyClick(sga, Qt::Key_Return);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("385"));
        // Return in the editor commits "385", closes the editor and returns focus to the table on
        // the same cell.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("385"));
        QCOMPARE(sga->currentIndex(), at(sga, 1, kCobId));
        QCOMPARE(QApplication::focusWidget(), sga);
        // A second Return opens the cell again instead of pressing OK.
        QTest::keyClick(sga, Qt::Key_Return);  // the cell again, not OK
        QVERIFY(dialog->isVisible());
        // The file never appears, proving that OK, which would save, was not pressed.
        QVERIFY(!std::filesystem::exists(list.path(project.workspace)));
    }

    // The list opens with the focus in the table; Tab and Shift+Tab leave it at once,
    // from an open cell too, for every button; Ctrl+Tab always leaves it; Enter presses
    // the focused button.
    void aKeyboardUserReachesEveryButtonAndConfirms_data() { listRows(); }
    // Replaces the file picker with a lambda that records its caption and returns an empty path.
    // Pressing Import then shows which caption it asks with and selects nothing.
    void aKeyboardUserReachesEveryButtonAndConfirms() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        QStringList fileChoices;
        dialog->setFileChoice([&fileChoices](QWidget*, const QString& caption, const QString&) {
            fileChoices << caption;
            return QString();
        });
        dialog->show();
        dialog->activateWindow();
        // Waits until the window system actually activates the dialog, since focus checks mean
        // nothing before that.
        QTRY_COMPARE(QApplication::activeWindow(), dialog.get());
        QTableView* sga = table(dialog.get());
        QCOMPARE(QApplication::focusWidget(), sga);
        // Cob-ID is left empty so that the keystrokes below provide it; "Drive" fills the
        // mnemonic.
        setRow(dialog.get(), 1, list.validRow(QString(), QStringLiteral("Drive")));
        // Sends the key to whatever has focus and returns the new focus widget's objectName, or an
        // empty string if nothing has focus.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };

        QTest::keyClick(sga, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0x181"));
        // Tab from an open editor both commits the typed text and moves focus out to the first
        // button.
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_OK"));
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("0x181"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_Cancel"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_ImportDbc"));
        // Return on the focused Import button calls the replaced file choice once.
        press(Qt::Key_Return);
        QCOMPARE(fileChoices, QStringList{QStringLiteral("Open DBC File")});
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_DelRow"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("Btn_InsRow"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("sga"));
        // Shift+Tab from the table goes back to the last button, so the Tab cycle is table, OK,
        // Cancel, Import, Delete, Insert, table.
        QCOMPARE(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringLiteral("Btn_InsRow"));
        QCOMPARE(press(Qt::Key_Tab), QStringLiteral("sga"));
        // Ctrl+Tab leaves the table for OK even with no editor open.
        QCOMPARE(press(Qt::Key_Tab, Qt::ControlModifier), QStringLiteral("Btn_OK"));
        press(Qt::Key_Return);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The accepted dialog saved row 1 with the Cob-ID typed through the editor.
        QVERIFY(list.read(project.workspace).find("Cob_Id=\"0x181\"") != std::string::npos);
    }

    void insertPushesTheRowsDownWithoutAsking_data() { listRows(); }
    // Insert puts an empty row at the current row, row 1 here, and shifts the two frames down to
    // rows 2 and 3 without any question. N in row 2 shows the new row number.
    void insertPushesTheRowsDownWithoutAsking() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        setCurrentCell(dialog.get(), 1, list.mnemonicColumn());
        click(dialog.get(), "Btn_InsRow");
        QVERIFY(project.messages.shown.empty());
        QCOMPARE(cell(dialog.get(), 1, kCobId), QString());
        QCOMPARE(cell(dialog.get(), 2, kCobId), QStringLiteral("0x181"));
        QCOMPARE(cell(dialog.get(), 3, kCobId), QStringLiteral("385"));
        QCOMPARE(cell(dialog.get(), 2, 0), QStringLiteral("2"));
    }

    // Rows below the first empty Cob-ID are not part of the list; OK says so first.
    void rowsBelowAGapAreOnlyDroppedAfterYes_data() { listRows(); }
    // Row 4 holds a frame while row 3 is empty, so OK asks before dropping row 4. With the answer
    // no, the dialog stays open and the file keeps its old bytes.
    void rowsBelowAGapAreOnlyDroppedAfterYes() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, list.twoFrames);
        const auto dialog = list.make(project.context);
        dialog->show();
        setRow(dialog.get(), 4, list.validRow(QStringLiteral("0x300"), QStringLiteral("after the gap")));
        // One answer only: no to the first drop question.
        project.messages.answers = {false};
        click(dialog.get(), "Btn_OK");
        QCOMPARE(
            project.messages.texts(),
            QStringList{QStringLiteral(
                "The rows below the first empty Cob-ID are not saved. Do you want to save without them?")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(list.read(project.workspace), list.twoFrames);

        // The second OK closes the dialog and saves rows 1 and 2 with the renamed mnemonic, but
        // not row 4, below the gap.
        setCell(dialog.get(), 1, list.mnemonicColumn(), QStringLiteral("renamed"));
        click(dialog.get(), "Btn_OK");
        QVERIFY(!dialog->isVisible());
        const std::string saved = list.read(project.workspace);
        QVERIFY(saved.find("Mnemonic=\"renamed\"") != std::string::npos);
        QVERIFY(saved.find("0x300") == std::string::npos);
        // Showing again reloads the saved file, so row 4 is empty too.
        dialog->show();
        QCOMPARE(cell(dialog.get(), 4, kCobId), QString());
    }

    void unreadableFileIsToldAndOkMayReplaceIt_data() { listRows(); }
    // The file declares the list's element but leaves the row element unclosed, so it is not
    // well-formed XML. Showing reports one error naming the file and leaves the table empty; OK
    // then writes the table over it.
    void unreadableFileIsToldAndOkMayReplaceIt() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        list.write(project.workspace, "<R><" + list.framesElement + "><row Cob_Id=\"1\"></R>");
        const auto dialog = list.make(project.context);
        dialog->show();
        QCoreApplication::processEvents();
        const QStringList errors = project.messages.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // QVERIFY2 prints the actual error text if the file name is missing from it.
        QVERIFY2(errors.front().contains(list.fileName), qPrintable(errors.front()));
        QCOMPARE(cell(dialog.get(), 1, kCobId), QString());
        setRow(dialog.get(), 1, list.validRow(QStringLiteral("1"), QString()));
        click(dialog.get(), "Btn_OK");
        QVERIFY(!dialog->isVisible());
        const std::string saved = list.read(project.workspace);
        QVERIFY(saved.find("Cob_Id=\"1\"") != std::string::npos);
        // The table replaced the unreadable file rather than adding to it.
        QVERIFY(saved.find("</R>") == std::string::npos);
    }

    void onlyTheFirst500FramesOfAnOversizedFileAreShown_data() { listRows(); }
    // Writes 700 rows, each with Cob-ID equal to its position. The table keeps rows 1 to 500, with
    // Cob-ID 500 last, and reports the overflow as one notice that gives the file's count.
    void onlyTheFirst500FramesOfAnOversizedFileAreShown() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        std::string file = "<R><" + list.framesElement + ">";
        for (int i = 1; i <= 700; ++i)
            file += list.fileRow(i);
        list.write(project.workspace, file + "</" + list.framesElement + "></R>");
        const auto dialog = list.make(project.context);
        dialog->show();
        QCoreApplication::processEvents();
        QCOMPARE(cell(dialog.get(), 500, kCobId), QStringLiteral("500"));
        // A notice, not an error: the file is read and shown as far as the table goes.
        QCOMPARE(project.messages.shown.size(), std::size_t{1});
        const QStringList notes = project.messages.texts(QStringLiteral("info"));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.front().contains(QStringLiteral("700 frames")), qPrintable(notes.front()));
    }

    void failedSaveIsToldAndTheDialogStaysOpen_data() { listRows(); }
    // A directory stands at the list's file path, so the save cannot write the file. The file
    // inside makes the directory non-empty, so std::filesystem::remove cannot clear it either. The
    // failure is told once, naming the file, and the dialog stays open.
    void failedSaveIsToldAndTheDialogStaysOpen() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        dialog->show();
        std::filesystem::create_directory(list.path(project.workspace));
        writeBytes(list.path(project.workspace) / "keep", "x");
        setRow(dialog.get(), 1, list.validRow(QStringLiteral("1"), QString()));
        click(dialog.get(), "Btn_OK");
        const QStringList errors = project.messages.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.front().contains(list.fileName), qPrintable(errors.front()));
        QVERIFY(dialog->isVisible());
    }

    // The type cell offers the two fixed items; a text that is none of them stays
    // until one is picked.
    void typeCellIsADropDownOfTheTwoItems_data() { listRows(); }
    // The Type cell holds a text that differs from both items by case and a leading space. Its
    // delegate builds a combo box with exactly the two items. Storing the editor back without a
    // pick keeps the odd text; picking index 1 stores that item's text.
    void typeCellIsADropDownOfTheTwoItems() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        dialog->show();
        QTableView* sga = table(dialog.get());
        setCell(dialog.get(), 1, kType, QStringLiteral(" 2.0a (11 BITS)"));
        QAbstractItemDelegate* delegate = sga->itemDelegateForColumn(kType);
        QVERIFY(delegate);
        // Model row 0 is grid row 1, the row setCell wrote.
        const QModelIndex index = sga->model()->index(0, kType);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(sga->viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("2.0A (11 bits)"));
        QCOMPARE(box->itemText(1), QStringLiteral("2.0B (29 bits)"));
        delegate->setEditorData(box, index);
        // No item was picked, so storing leaves " 2.0a (11 BITS)" untouched rather than replacing
        // it with a near match.
        delegate->setModelData(box, sga->model(), index);
        QCOMPARE(cell(dialog.get(), 1, kType), QStringLiteral(" 2.0a (11 BITS)"));
        box->setCurrentIndex(1);
        delegate->setModelData(box, sga->model(), index);
        QCOMPARE(cell(dialog.get(), 1, kType), QStringLiteral("2.0B (29 bits)"));
    }

    // A value of megabytes read from a file: the editor neither cuts it nor does the
    // cell lay all of it out on every repaint.
    void longValuesSurviveTheEditorAndAreShownShortened_data() { listRows(); }
    // 300000 characters is far above QLineEdit's default maxLength of 32767. The round trip
    // through the editor must therefore keep every character, while the displayed text is cut to
    // at most 1000.
    void longValuesSurviveTheEditorAndAreShownShortened() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        dialog->show();
        QTableView* sga = table(dialog.get());
        const QString longText(300000, QLatin1Char('m'));
        setCell(dialog.get(), 1, list.mnemonicColumn(), longText);
        QAbstractItemDelegate* delegate = sga->itemDelegateForColumn(list.mnemonicColumn());
        const QModelIndex index = sga->model()->index(0, list.mnemonicColumn());
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(sga->viewport(), QStyleOptionViewItem(), index));
        QVERIFY(qobject_cast<QLineEdit*>(editor.get()));
        delegate->setEditorData(editor.get(), index);
        delegate->setModelData(editor.get(), sga->model(), index);
        // Compares lengths only: the full 300000-character value came back from the editor.
        QCOMPARE(cell(dialog.get(), 1, list.mnemonicColumn()).size(), longText.size());
        auto* styled = qobject_cast<QStyledItemDelegate*>(delegate);
        // displayText is what the cell paints, so repaints lay out at most 1000 characters.
        QVERIFY(styled && styled->displayText(longText, QLocale()).size() <= 1000);
    }

    // The list's step of the main window opens the dialog; a language change re-texts it.
    void mainWindowOpensItAndChangesItsLanguage_data() { listRows(); }
    // Starts the whole program from a folder whose Velmora.xml names Plant as the last project,
    // with the list's file in Plant. The step's button then opens the dialog loaded from that
    // file. Afterwards a new language file and Change_Language re-text the already-built dialog.
    void mainWindowOpensItAndChangesItsLanguage() {
        const FrameList& list = fetchList();
        ProgramWindow program;
        std::filesystem::create_directories(program.dir / "PROJECTS" / "Plant");
        writeBytes(program.dir / "Velmora.xml",
                   "<C><lastproj><projectname>Plant</projectname></lastproj></C>");
        writeBytes(program.dir / "PROJECTS" / "Plant" / list.fileName.toStdString(), list.twoFrames);
        velmora::TFVelmoraeFirmWare& window = program.start();
        const QString name = QString::fromLatin1(list.objectName);
        // The dialog is built when the step is first taken.
        QVERIFY(!window.findChild<FrameListDialog*>(name));
        FrameListDialog* dialog = nullptr;
        QString seen;
        // The zero-delay call runs from the event loop once the click's handling processes events,
        // which happens while the dialog is up. It records row 1's Cob-ID and rejects, so a modal
        // showing ends and mouseClick returns.
        QTimer::singleShot(0, &window, [&window, &dialog, &seen, &name] {
            dialog = window.findChild<FrameListDialog*>(name);
            seen = cell(dialog, 1, kCobId);
            dialog->reject();
        });
        QTest::mouseClick(child<QPushButton>(&window, list.mainWindowButton), Qt::LeftButton);
        QVERIFY(dialog);
        QCOMPARE(seen, QStringLiteral("0x181"));

        // Two entries keyed by this list's caption and Cob-ID header numbers, in the STR<number> =
        // text form.
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   QStringLiteral("STR%1 = Elenco dei frame\nSTR%2 = Identificatore\n")
                       .arg(list.numbers.caption)
                       .arg(list.numbers.cobIdHeader)
                       .toStdString());
        // The name must be set before Load_Language reads that file into the window's texts, and
        // Change_Language must come last so it sees the loaded texts.
        window.workspace().LanguageName = "Italiano";
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        window.Change_Language();
        // The dialog opened earlier takes the new caption and header without being rebuilt.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Elenco dei frame"));
        QCOMPARE(header(table(dialog), kCobId), QStringLiteral("Identificatore"));
    }

    // A click on the current cell followed at once by keys: every key reaches the cell
    // ($181 must not become 181, which would pass the check as another identifier).
    void keysTypedRightAfterAClickAreAllKept_data() { listRows(); }
    // Each key typed right after a click must land in the cell. Losing the "$" would turn "$181"
    // into "181", a different valid Cob-ID. The second half first clicks the mnemonic cell to make
    // it current, then clicks it again and types.
    void keysTypedRightAfterAClickAreAllKept() {
        const FrameList& list = fetchList();
        ConfigurationContext project;
        const auto dialog = list.make(project.context);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QTableView* sga = table(dialog.get());
        // The dialog opens with the current cell in the Cob-ID column, so the first click lands on
        // the current cell.
        QCOMPARE(sga->currentIndex().column(), kCobId);
        clickThenType(sga, 1, kCobId, QStringLiteral("$181"));
        QCOMPARE(cell(dialog.get(), 1, kCobId), QStringLiteral("$181"));
        // A cell that only the first click makes current.
        const int mnemonic = list.mnemonicColumn();
        // This click only moves the current cell to the mnemonic; the click inside clickThenType
        // is then on the current cell.
        QTest::mouseClick(sga->viewport(), Qt::LeftButton, {},
                          sga->visualRect(at(sga, 1, mnemonic)).center());
        clickThenType(sga, 1, mnemonic, QStringLiteral("Drive"));
        QCOMPARE(cell(dialog.get(), 1, mnemonic), QStringLiteral("Drive"));
    }

    // A save that fails underneath the dialog (support/save_faults.h) is told, naming
    // the file, and leaves the folder as it was.
    void failedSaveIsToldAndChangesNothing_data() {
        // Crosses each list with every cause in kSaveFaultCauses, naming rows "list, cause".
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("cause");
        for (std::size_t index = 0; index < frameLists().size(); ++index) {
            for (const char* cause : velmora::testing::kSaveFaultCauses)
                QTest::addRow("%s, %s", frameLists()[index].name, cause)
                    << static_cast<int>(index) << QString::fromLatin1(cause);
        }
    }
    void failedSaveIsToldAndChangesNothing() {
        const FrameList& list = fetchList();
        // Hands the factory and file name to the shared check, which provokes the fault and checks
        // the message and the folder; the cause column is read there, not here.
        velmora::testing::checkFailedSave(list.make, list.fileName);
    }
};

QTEST_MAIN(FrameListDialogTest)
#include "frame_list_dialog_qt_test.moc"
