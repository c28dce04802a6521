#pragma once
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>
#include <set>

#include "frames/frame_table_model_qt.h"
#include "frames/row_operations.h"
#include "ui/app_context_qt.h"

namespace velmora {

// The view of a frame table, over a FrameTableModel of its own. A cell opens for editing on a double click,
// on F2 or Enter, on any typed key, and on a click on the cell that is already current; that last one waits
// for the double-click interval, so that a double click opens the cell once. A key typed while such an
// opening is pending opens the editor at once with the key in it, and the pending opening is dropped: no
// keystroke is lost, however fast the user types after the click. Enter in an open editor stores the text
// and closes it; the arrow keys move between the cells, Tab leaves the table (installKeyboardPaths).
class EditableTable : public QTableView {
    Q_OBJECT
public:
    // A table of `rows` data rows and `columns` columns, the number column included.
    EditableTable(int rows, int columns, QWidget* parent = nullptr);

    FrameTableModel* cells() const { return cells_; }
    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openClickedCell();

    FrameTableModel* cells_;
    QTimer clickOpening_;
    QPersistentModelIndex clickedCell_;
    EditTrigger lastTrigger_ = NoEditTriggers;
};

// A frame table's model seen as the grid of the row operations: the header is row 0
// and model row r - 1 is grid row r; column 0 is the numbering column. What the
// operations write reaches the views once, when the grid goes away, however many
// cells they moved.
class TableModelGrid : public TextGrid {
public:
    explicit TableModelGrid(FrameTableModel* model, std::set<int> checkBoxColumns = {});
    ~TableModelGrid() override;
    TableModelGrid(const TableModelGrid&) = delete;
    TableModelGrid& operator=(const TableModelGrid&) = delete;

    int rowCount() const override;
    int columnCount() const override;
    std::string cell(int column, int row) const override;
    void setCell(int column, int row, const std::string& text) override;
    bool isCheckBoxColumn(int column) const override { return checkBoxColumns_.count(column) > 0; }

private:
    FrameTableModel* model_;
    std::set<int> checkBoxColumns_;
    int firstChanged_;  // model rows written, not yet told
    int lastChanged_;
};

// The grid row of the focused cell; 0 (the header) when no cell has the focus.
int currentGridRow(const QTableView* table);

// The shared operations on a dialog's table, at a grid row.
void Insert_Grid_Row(int row, EditableTable* grid);
void Delete_Grid_Row(int row, EditableTable* grid);
void Copy_Grid_Row(EditableTable* grid, int row, Workspace& workspace);
// Shows the paste refusals or asks whether to overwrite (row_text) through the
// context's message service.
void Paste_Grid_Row(EditableTable* grid, int row, bool copied, AppContext& context,
                    const std::set<int>& checkBoxColumns = {});
// Fits column `column` to its content after a double click on the header row (grid
// row 0), when AutoSizeOnDoubleClick is set.
void AutoSize_Grid_Col(QTableView* grid, int row, int column, const Workspace& workspace);

// Binds the header double click (auto-size) and the Enter key (next field, while
// JumpFieldOnEnter is set, also from inside an open cell editor) to a table. For
// table dialogs that offer these conveniences.
void bindTableConveniences(QTableView* grid, const Workspace& workspace);

}  // namespace velmora
