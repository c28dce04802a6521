#include "frames/row_operations_qt.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <limits>
#include <utility>

namespace velmora {
namespace {

// Enter as "next field": watches the table and every cell editor opened on it
// (editors are children of the viewport), and moves the focused cell.
class EnterJumpFilter : public QObject {
public:
    EnterJumpFilter(QTableView* table, const Workspace& workspace)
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
        const QModelIndex current = table_->currentIndex();
        GridCell cell{current.column(), current.row() + 1};
        const GridCell before = cell;
        const QAbstractItemModel* model = table_->model();
        if (!Jump_Grid_Field(workspace_.JumpFieldOnEnter, ch, cell, model->rowCount() + 1,
                             model->columnCount()))
            return false;
        // Leaving the cell commits and closes an open editor.
        if (!(cell == before))
            table_->setCurrentIndex(model->index(cell.row - 1, cell.column));
        return true;
    }

    QTableView* table_;
    QObject* viewport_;
    const Workspace& workspace_;
};

}  // namespace

EditableTable::EditableTable(int rows, int columns, QWidget* parent)
    : QTableView(parent), cells_(new FrameTableModel(rows, columns, this)) {
    // Column 0 numbers the rows. Hidden before the rows arrive, the row header never
    // lays out the texts of hundreds of row numbers to find its width.
    verticalHeader()->hide();
    setModel(cells_);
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
        return QTableView::edit(index, trigger, event);
    }
    // The release that ends a double click is no click of its own.
    if (previous == DoubleClicked || !(editTriggers() & SelectedClicked) || !index.isValid())
        return false;
    clickedCell_ = index;
    clickOpening_.start(QApplication::doubleClickInterval());
    return true;
}

// Enter opens the current cell, as F2 does: the table's own use of the key, which
// a dialog's default button never takes from it.
void EditableTable::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != EditingState && edit(currentIndex(), EditKeyPressed, nullptr)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void EditableTable::openClickedCell() {
    // Nothing opens over an editor already open, nor on a cell the user has left.
    if (state() == EditingState || !clickedCell_.isValid() || clickedCell_ != currentIndex())
        return;
    QTableView::edit(clickedCell_, AllEditTriggers, nullptr);
}

TableModelGrid::TableModelGrid(FrameTableModel* model, std::set<int> checkBoxColumns)
    : model_(model),
      checkBoxColumns_(std::move(checkBoxColumns)),
      firstChanged_(std::numeric_limits<int>::max()),
      lastChanged_(-1) {}

TableModelGrid::~TableModelGrid() {
    model_->cellsChanged(firstChanged_, lastChanged_);
}

int TableModelGrid::rowCount() const {
    return model_->rowCount() + 1;
}

int TableModelGrid::columnCount() const {
    return model_->columnCount();
}

std::string TableModelGrid::cell(int column, int row) const {
    const QString text =
        row == 0 ? model_->headerData(column, Qt::Horizontal).toString() : model_->text(row - 1, column);
    return text.toStdString();
}

void TableModelGrid::setCell(int column, int row, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (row == 0) {
        model_->setHeaderData(column, Qt::Horizontal, value);
        return;
    }
    model_->setTextQuietly(row - 1, column, value);
    firstChanged_ = std::min(firstChanged_, row - 1);
    lastChanged_ = std::max(lastChanged_, row - 1);
}

int currentGridRow(const QTableView* table) {
    return table->currentIndex().row() + 1;
}

void Insert_Grid_Row(int row, EditableTable* grid) {
    TableModelGrid cells(grid->cells());
    Insert_Grid_Row(row, cells);
}

void Delete_Grid_Row(int row, EditableTable* grid) {
    TableModelGrid cells(grid->cells());
    Delete_Grid_Row(row, cells);
}

void Copy_Grid_Row(EditableTable* grid, int row, Workspace& workspace) {
    Copy_Grid_Row(TableModelGrid(grid->cells()), row, workspace.RowClipboard);
}

void Paste_Grid_Row(EditableTable* grid, int row, bool copied, AppContext& context,
                    const std::set<int>& checkBoxColumns) {
    TableModelGrid cells(grid->cells(), checkBoxColumns);
    const PastePrompts prompts{[&context](int n) { context.messages.error(context.text(n)); },
                               [&context](int n) { return context.messages.question(context.text(n)); }};
    Paste_Grid_Row(cells, row, copied, context.workspace.RowClipboard, prompts);
}

void AutoSize_Grid_Col(QTableView* grid, int row, int column, const Workspace& workspace) {
    if (shouldAutoSizeColumn(workspace.AutoSizeOnDoubleClick, row))
        grid->resizeColumnToContents(column);
}

void bindTableConveniences(QTableView* grid, const Workspace& workspace) {
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, grid,
                     [grid, &workspace](int column) { AutoSize_Grid_Col(grid, 0, column, workspace); });
    QObject::connect(grid, &QAbstractItemView::doubleClicked, grid,
                     [grid, &workspace](const QModelIndex& index) {
                         AutoSize_Grid_Col(grid, index.row() + 1, index.column(), workspace);
                     });
    new EnterJumpFilter(grid, workspace);
}

}  // namespace velmora
