#pragma once
#include <QPersistentModelIndex>
#include <QTableWidget>
#include <QTimer>
#include <set>

#include "can/row_operations.h"
#include "ui/app_context_qt.h"

namespace velmora {

// The view of a frame table. A cell opens for editing on a double click, on F2, on
// any typed key, and on a click on the cell that is already current; that last one
// waits for the double-click interval, so that a double click opens the cell once.
// A key typed while such an opening is pending opens the editor at once with the
// key in it, and the pending opening is dropped: no keystroke is lost, however fast
// the user types after the click.
class EditableTable : public QTableWidget {
    Q_OBJECT
public:
    EditableTable(int rows, int columns, QWidget* parent = nullptr);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void openClickedCell();

    QTimer clickOpening_;
    QPersistentModelIndex clickedCell_;
    EditTrigger lastTrigger_ = NoEditTriggers;
};

// A QTableWidget seen as a frame table: its horizontal header is row 0 and table
// row r - 1 is grid row r; column 0 is the numbering column. Cells without an item
// read as empty and get one when written.
class TableWidgetGrid : public TextGrid {
public:
    explicit TableWidgetGrid(QTableWidget* table, std::set<int> checkBoxColumns = {});
    int rowCount() const override;
    int columnCount() const override;
    std::string cell(int column, int row) const override;
    void setCell(int column, int row, const std::string& text) override;
    bool isCheckBoxColumn(int column) const override { return checkBoxColumns_.count(column) > 0; }

private:
    QTableWidget* table_;
    std::set<int> checkBoxColumns_;
};

// The grid row of the focused cell; 0 (the header) when no cell has the focus.
int currentGridRow(const QTableWidget* table);

// The shared operations on a dialog's table, at a grid row.
void Insert_Grid_Row(int row, QTableWidget* grid);
void Delete_Grid_Row(int row, QTableWidget* grid);
void Copy_Grid_Row(QTableWidget* grid, int row, Workspace& workspace);
// Shows 1802, 1801 or asks 1800 through the context's message service.
void Paste_Grid_Row(QTableWidget* grid, int row, bool copied, AppContext& context,
                    const std::set<int>& checkBoxColumns = {});
// Fits column `column` to its content after a double click on the header row (grid
// row 0), when AutoSizeOnDoubleClick is set.
void AutoSize_Grid_Col(QTableWidget* grid, int row, int column, const Workspace& workspace);

// Binds the header double click (auto-size) and the Enter key (next field, while
// JumpFieldOnEnter is set, also from inside an open cell editor) to a table. For
// table dialogs that offer these conveniences.
void bindTableConveniences(QTableWidget* grid, const Workspace& workspace);

}  // namespace velmora
