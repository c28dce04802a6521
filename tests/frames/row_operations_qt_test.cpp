/*
 * Drives velmora::EditableTable through the row operations and bindTableConveniences with real Qt
 * events and signals. The Table fixture adds a 3-row, 4-column widget to WindowContext, whose
 * messages record the texts shown and give scripted answers, and whose workspace holds the
 * settings and the row clipboard read by the operations. The helpers convert between grid rows,
 * where row 0 is the header and data rows start at 1, and the model's 0-based rows; column 0
 * carries each row's number. The tests cover copy and paste through workspace.RowClipboard, insert
 * and delete with a single dataChanged, the Enter-to-next-field setting, keys typed right after a
 * cell is opened, and column fitting on a header double click.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "frames/row_operations_qt.h"
#include "support/window_fixture.h"

using velmora::testing::WindowContext;

namespace {

// A 3-row, 4-column table (grid rows 1..3, data columns 1..3) with its numbers.
struct Table : WindowContext {
    velmora::EditableTable widget{3, 4};

    Table() { widget.resize(400, 200); }
    // Grid row 1 is model row 0. The column passes through unchanged, so column 0 is the number
    // column.
    QModelIndex index(int row, int column) const { return widget.model()->index(row - 1, column); }
    QString cell(int row, int column) const { return index(row, column).data().toString(); }
    // Fills columns 1 .. cells.size(), so the number in column 0 is never written.
    void setRow(int row, const QStringList& cells) {
        for (int column = 1; column <= cells.size(); ++column)
            widget.model()->setData(index(row, column), cells[column - 1]);
    }
    void setCurrent(int row, int column) { widget.setCurrentIndex(index(row, column)); }
    // The reverse of index: the current model position comes back as {column, grid row}, matching
    // GridCell's order.
    velmora::GridCell current() const {
        return {widget.currentIndex().column(), widget.currentIndex().row() + 1};
    }
};

// Keys as the keyboard sends them: to whatever has the focus at that moment (the
// table, or the cell editor a key has just opened), with no pause between them.
void typeIntoFocus(const QString& keys) {
    // With a null widget QTest delivers to the current focus widget, so a cell editor opened by
    // the first key receives the later keys. Return then ends the entry.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), keys);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
}

}  // namespace

class RowOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void copyAndPasteGoThroughTheSharedClipboardAndTheMessages() {
        Table table;
        table.setRow(1, {"0x181", "2.0A (11 bits)", "8"});
        table.setRow(2, {"", "", "x"});

        // The copied flag is false, so the paste only reports the "copy first" error and writes
        // nothing.
        velmora::Paste_Grid_Row(&table.widget, 2, false, table.context);
        QCOMPARE(table.messages.texts(), QStringList{"Error!!! Copy a valid row before Paste it"});

        // Only data columns 1..3 are copied; the number column stays out of the clipboard.
        velmora::Copy_Grid_Row(&table.widget, 1, table.workspace);
        QCOMPARE(table.workspace.RowClipboard, (std::vector<std::string>{"0x181", "2.0A (11 bits)", "8"}));

        table.messages.clear();
        // The answers are used in order: No for the first overwrite question, Yes for the second.
        // Row 2 counts as in use because column 3 holds "x".
        table.messages.answers = {false, true};
        velmora::Paste_Grid_Row(&table.widget, 2, true, table.context);
        // After No, the row keeps its old text.
        QCOMPARE(table.cell(2, 3), QStringLiteral("x"));
        velmora::Paste_Grid_Row(&table.widget, 2, true, table.context);
        QCOMPARE(table.messages.texts(),
                 QStringList(2, "Row Already used. Do you want to overwrite the values?"));
        QCOMPARE(table.cell(2, 1), QStringLiteral("0x181"));
        QCOMPARE(table.cell(2, 3), QStringLiteral("8"));
        // The number column is not overwritten by the paste.
        QCOMPARE(table.cell(2, 0), QStringLiteral("2"));

        // A row copied from a table of another width is refused.
        table.messages.clear();
        // Five cells against three data columns: a row from a table of another width.
        table.workspace.RowClipboard = {"1", "2", "3", "4", "5"};
        velmora::Paste_Grid_Row(&table.widget, 3, true, table.context);
        QCOMPARE(table.messages.texts(),
                 QStringList{"Error in the Copy values!!! Copy a valid row before Paste it"});
        // Row 3 stays empty after the refusal.
        QCOMPARE(table.cell(3, 1), QString());
    }

    // Insert and delete move the texts of the model's rows and tell the view once,
    // however many rows moved; the numbers stay.
    void insertAndDeleteMoveTheRowsAndTellTheViewOnce() {
        Table table;
        table.setRow(1, {"0x181", "2.0A (11 bits)", "8"});
        table.setRow(3, {"0x183", "", "2"});
        QSignalSpy changed(table.widget.model(), &QAbstractItemModel::dataChanged);

        // The table has a fixed 3 rows, so inserting at row 1 shifts rows 1 and 2 down and drops
        // row 3's "0x183".
        velmora::Insert_Grid_Row(1, &table.widget);
        // One signal covers the whole move, not one signal per changed cell.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(table.cell(1, 1), QString());
        QCOMPARE(table.cell(2, 1), QStringLiteral("0x181"));
        QCOMPARE(table.cell(2, 3), QStringLiteral("8"));
        QCOMPARE(table.cell(3, 1), QString());  // the last row was pushed out
        QCOMPARE(table.cell(2, 0), QStringLiteral("2"));

        // After the insert, row 1 is empty and row 2 holds "0x181". Deleting row 1 pulls "0x181"
        // up and leaves rows 2 and 3 empty.
        velmora::Delete_Grid_Row(1, &table.widget);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(table.cell(1, 1), QStringLiteral("0x181"));
        QCOMPARE(table.cell(2, 1), QString());
        QCOMPARE(table.cell(3, 1), QString());
        QCOMPARE(table.cell(1, 0), QStringLiteral("1"));

        // The header and rows outside the table are no data rows.
        velmora::Insert_Grid_Row(0, &table.widget);
        // Rows 0 and 4 lie outside data rows 1..3, so no signal is sent and the count stays 2.
        velmora::Delete_Grid_Row(4, &table.widget);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(table.cell(1, 1), QStringLiteral("0x181"));
    }

    void enterMovesToTheNextFieldOnlyWithTheSetting() {
        Table table;
        velmora::bindTableConveniences(&table.widget, table.workspace);
        table.widget.show();
        table.widget.setFocus();
        // Row 1, column 3: the last data column.
        table.setCurrent(1, 3);

        // With the setting off, Return leaves the current cell at column 3, row 1.
        QTest::keyClick(&table.widget, Qt::Key_Return);
        QCOMPARE(table.current(), (velmora::GridCell{3, 1}));

        table.workspace.JumpFieldOnEnter = true;
        QTest::keyClick(&table.widget, Qt::Key_Return);
        // With the setting on, column 3 wraps to column 1 of the next row.
        QCOMPARE(table.current(), (velmora::GridCell{1, 2}));
        QTest::keyClick(&table.widget, Qt::Key_Enter);
        // The keypad Enter is handled like Return.
        QCOMPARE(table.current(), (velmora::GridCell{2, 2}));
        table.setCurrent(3, 3);
        QTest::keyClick(&table.widget, Qt::Key_Return);
        // From the last cell (row 3, column 3) the jump wraps to row 1, column 1.
        QCOMPARE(table.current(), (velmora::GridCell{1, 1}));
    }

    void enterInAnOpenEditorKeepsTheTextAndMovesOn() {
        Table table;
        table.workspace.JumpFieldOnEnter = true;
        velmora::bindTableConveniences(&table.widget, table.workspace);
        table.widget.show();
        // edit() can open an editor only once the widget is shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&table.widget));
        table.setCurrent(1, 1);
        table.widget.edit(table.index(1, 1));
        // The editor that edit() opened is a QLineEdit in the viewport; findChild finds it there.
        auto* editor = table.widget.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("385"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the queued commit and the move to the next cell run before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(table.cell(1, 1), QStringLiteral("385"));
        // Return in the editor both stores "385" and moves to column 2 of the same row.
        QCOMPARE(table.current(), (velmora::GridCell{2, 1}));
    }

    // However the cell is opened and however fast the user types after it, every key
    // reaches the cell.
    void typedKeysAreNeverLost_data() {
        // One row per way of opening the cell; the opening string selects the branches below.
        QTest::addColumn<QString>("opening");
        // clang-format off
        QTest::newRow("click on the current cell, keys at once") << "click";
        QTest::newRow("click on the current cell, keys once its editor is open") << "click, editor";
        QTest::newRow("double click, keys at once") << "double click";
        QTest::newRow("click on another cell, keys at once") << "other cell";
        QTest::newRow("keys only") << "";
        // clang-format on
    }

    void typedKeysAreNeverLost() {
        QFETCH(QString, opening);
        velmora::EditableTable table(3, 4);
        table.resize(400, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowActive(&table));
        table.setFocus();
        // For "other cell" the current index starts on model row 1, so the click lands on a cell
        // that is not current. Every other case starts on the cell that is clicked.
        table.setCurrentIndex(table.model()->index(opening == QStringLiteral("other cell") ? 1 : 0, 1));
        const QModelIndex index = table.model()->index(0, 1);
        // The middle of model cell (0, 1), which is grid row 1, column 1.
        const QPoint cell = table.visualRect(index).center();
        if (opening.startsWith(QStringLiteral("click")) || opening == QStringLiteral("other cell"))
            QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell);
        if (opening == QStringLiteral("double click"))
            QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
        if (opening.endsWith(QStringLiteral("editor")))
            QTRY_VERIFY(table.indexWidget(index));
        typeIntoFocus(QStringLiteral("$181"));
        QCOMPARE(index.data().toString(), QStringLiteral("$181"));
        // No editor opens late over the finished entry.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!table.indexWidget(index));
        QCOMPARE(index.data().toString(), QStringLiteral("$181"));
    }

    void headerDoubleClickFitsTheColumnOnlyWithTheSetting() {
        Table table;
        velmora::bindTableConveniences(&table.widget, table.workspace);
        // The column is narrowed to 30 pixels, far less than the text set below needs.
        table.widget.setColumnWidth(2, 30);
        table.setRow(1, {"", "a rather long mnemonic of a frame", ""});
        QHeaderView* header = table.widget.horizontalHeader();

        // With the setting off, a header double click leaves the width unchanged.
        emit header->sectionDoubleClicked(2);
        QCOMPARE(table.widget.columnWidth(2), 30);

        table.workspace.AutoSizeOnDoubleClick = true;
        // A double click on a data cell does not fit the column, even with the setting on.
        emit table.widget.doubleClicked(table.index(1, 2));
        QCOMPARE(table.widget.columnWidth(2), 30);
        emit header->sectionDoubleClicked(2);
        // A header double click with the setting on widens the column past 100 pixels to fit the
        // long text.
        QVERIFY(table.widget.columnWidth(2) > 100);
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(RowOperationsTest)
#include "row_operations_qt_test.moc"
