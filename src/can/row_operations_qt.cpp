#include "can/row_operations_qt.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <utility>

namespace velmora {
namespace {

// Enter as "next field": watches the table and every cell editor opened on it
// (editors are children of the viewport), and moves the focused cell.
class EnterJumpFilter : public QObject {
public:
    EnterJumpFilter(QTableWidget* table, const Workspace& workspace)
        : QObject(table), table_(table), viewport_(table->viewport()), workspace_(workspace) {
        table->installEventFilter(this);
        viewport_->installEventFilter(this);
    }

protected:
    // Events keep coming while the table is being destroyed (it hides itself), when
    // its scroll-area part is already gone: the viewport is compared as kept, never
    // asked from the table.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && watched == viewport_) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        return jump();
    }

private:
    bool jump() {
        char ch = '\r';
        GridCell cell{table_->currentColumn(), table_->currentRow() + 1};
        const GridCell before = cell;
        if (!Jump_Grid_Field(workspace_.JumpFieldOnEnter, ch, cell, table_->rowCount() + 1,
                             table_->columnCount()))
            return false;
        // Leaving the cell commits and closes an open editor.
        if (!(cell == before))
            table_->setCurrentCell(cell.row - 1, cell.column);
        return true;
    }

    QTableWidget* table_;
    QObject* viewport_;
    const Workspace& workspace_;
};

}  // namespace

EditableTable::EditableTable(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    clickOpening_.setSingleShot(true);
    connect(&clickOpening_, &QTimer::timeout, this, &EditableTable::openClickedCell);
}

// The view's own delayed opening after a click refuses every key while it waits
// and opens later over an editor a key may have opened: the delay is kept here
// instead, where any other opening (a key, a double click, a move) supersedes it.
bool EditableTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const EditTrigger previous = std::exchange(lastTrigger_, trigger);
    if (trigger != SelectedClicked) {
        clickOpening_.stop();
        return QTableWidget::edit(index, trigger, event);
    }
    // The release that ends a double click is no click of its own.
    if (previous == DoubleClicked || !(editTriggers() & SelectedClicked) || !index.isValid())
        return false;
    clickedCell_ = index;
    clickOpening_.start(QApplication::doubleClickInterval());
    return true;
}

void EditableTable::openClickedCell() {
    // Nothing opens over an editor already open, nor on a cell the user has left.
    if (state() == EditingState || !clickedCell_.isValid() || clickedCell_ != currentIndex())
        return;
    QTableWidget::edit(clickedCell_, AllEditTriggers, nullptr);
}

TableWidgetGrid::TableWidgetGrid(QTableWidget* table, std::set<int> checkBoxColumns)
    : table_(table), checkBoxColumns_(std::move(checkBoxColumns)) {}

int TableWidgetGrid::rowCount() const {
    return table_->rowCount() + 1;
}

int TableWidgetGrid::columnCount() const {
    return table_->columnCount();
}

std::string TableWidgetGrid::cell(int column, int row) const {
    const QTableWidgetItem* item =
        row == 0 ? table_->horizontalHeaderItem(column) : table_->item(row - 1, column);
    return item ? item->text().toStdString() : std::string();
}

void TableWidgetGrid::setCell(int column, int row, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (row == 0) {
        if (QTableWidgetItem* header = table_->horizontalHeaderItem(column))
            header->setText(value);
        else
            table_->setHorizontalHeaderItem(column, new QTableWidgetItem(value));
    } else if (QTableWidgetItem* item = table_->item(row - 1, column)) {
        item->setText(value);
    } else {
        table_->setItem(row - 1, column, new QTableWidgetItem(value));
    }
}

int currentGridRow(const QTableWidget* table) {
    return table->currentRow() + 1;
}

void Insert_Grid_Row(int row, QTableWidget* grid) {
    TableWidgetGrid cells(grid);
    Insert_Grid_Row(row, cells);
}

void Delete_Grid_Row(int row, QTableWidget* grid) {
    TableWidgetGrid cells(grid);
    Delete_Grid_Row(row, cells);
}

void Copy_Grid_Row(QTableWidget* grid, int row, Workspace& workspace) {
    Copy_Grid_Row(TableWidgetGrid(grid), row, workspace.RowClipboard);
}

void Paste_Grid_Row(QTableWidget* grid, int row, bool copied, AppContext& context,
                    const std::set<int>& checkBoxColumns) {
    TableWidgetGrid cells(grid, checkBoxColumns);
    const PastePrompts prompts{[&context](int n) { context.messages.error(context.text(n)); },
                               [&context](int n) { return context.messages.question(context.text(n)); }};
    Paste_Grid_Row(cells, row, copied, context.workspace.RowClipboard, prompts);
}

void AutoSize_Grid_Col(QTableWidget* grid, int row, int column, const Workspace& workspace) {
    if (shouldAutoSizeColumn(workspace.AutoSizeOnDoubleClick, row))
        grid->resizeColumnToContents(column);
}

void bindTableConveniences(QTableWidget* grid, const Workspace& workspace) {
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, grid,
                     [grid, &workspace](int column) { AutoSize_Grid_Col(grid, 0, column, workspace); });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, grid, [grid, &workspace](int row, int column) {
        AutoSize_Grid_Col(grid, row + 1, column, workspace);
    });
    new EnterJumpFilter(grid, workspace);
}

}  // namespace velmora
