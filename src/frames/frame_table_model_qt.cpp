/*
 * Keeps a fixed grid of texts behind a Qt table view. The cells sit in one flat vector, row by
 * row. Column 0 is never stored: it is worked out on the fly as a 1-based row number with its own
 * background, and only columns 1 and up can be edited. Single edits go through setData or setText,
 * which emit dataChanged for one cell and only when the text differs. Bulk writes use
 * setTextQuietly, setRowTexts or setRows, followed by a single cellsChanged over the rows touched.
 */
#include "frames/frame_table_model_qt.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

namespace velmora {
namespace {

const QColor kNumberColumnBackground{236, 234, 222};

}  // namespace

// Negative sizes are clamped to zero before cells_ is sized, and the product is taken in size_t.
// For example, 100 rows by 6 columns gives 600 strings, of which the 100 in column 0 stay unused.
FrameTableModel::FrameTableModel(int rows, int columns, QObject* parent)
    : QAbstractTableModel(parent),
      rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {
    // Adds one empty title per column, so headers_[section] is valid for every section below
    // columns_.
    for (int column = 0; column < columns_; ++column)
        headers_ << QString();
}

int FrameTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int FrameTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

bool FrameTableModel::isDataCell(int row, int column) const {
    return row >= 0 && row < rows_ && column >= 1 && column < columns_;
}

QString& FrameTableModel::cell(int row, int column) {
    // Row-major index. With 6 columns, row 2 column 3 is cells_[2*6+3], which is cells_[15].
    // Callers must pass a cell inside the table.
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

const QString& FrameTableModel::cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const {
    // An index may reach beyond this model's size, so the row and column are checked against the
    // stored counts.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    if (index.column() == 0) {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                // The number column stores nothing: model row r shows r+1, so row 0 reads "1".
                return QString::number(index.row() + 1);
            case Qt::TextAlignmentRole:
                return int(Qt::AlignCenter);
            case Qt::BackgroundRole:
                return QBrush(kNumberColumnBackground);
            default:
                return {};
        }
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    return {};
}

bool FrameTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Rejects column 0 and out-of-range cells, so the row number can never be written.
    if (!index.isValid() || !isDataCell(index.row(), index.column()))
        return false;
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    // Goes through setText, so writing an unchanged value emits no signal.
    setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags FrameTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The number column is enabled but neither selectable nor editable, so edit triggers pass over
    // it.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return headers_[section];
    // The number column's title stands over the centred numbers.
    if (role == Qt::TextAlignmentRole && section == 0)
        return int(Qt::AlignCenter);
    return {};
}

bool FrameTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_ ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    const QString title = value.toString();
    // The signal is emitted only when the title actually changes, but an equal title still counts
    // as success.
    if (headers_[section] != title) {
        headers_[section] = title;
        emit headerDataChanged(Qt::Horizontal, section, section);
    }
    return true;
}

QString FrameTableModel::text(int row, int column) const {
    return isDataCell(row, column) ? cell(row, column) : QString();
}

void FrameTableModel::setText(int row, int column, const QString& text) {
    // Unchanged text returns early, so repeated writes of the same value do not repaint the view.
    if (!isDataCell(row, column) || cell(row, column) == text)
        return;
    cell(row, column) = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

QStringList FrameTableModel::rowTexts(int row) const {
    QStringList texts;
    for (int column = 1; column < columns_; ++column)
        texts << text(row, column);
    return texts;
}

void FrameTableModel::setRowTexts(int row, const QStringList& texts) {
    if (row < 0 || row >= rows_)
        return;
    for (int column = 1; column < columns_; ++column)
        setTextQuietly(row, column, column - 1 < texts.size() ? texts[column - 1] : QString());
    // One signal for the whole row after the quiet writes.
    cellsChanged(row, row);
}

void FrameTableModel::setRows(const std::vector<std::vector<std::string>>& rows) {
    for (int row = 0; row < rows_; ++row) {
        // A row beyond the end of `rows` gets null, which empties all of its cells.
        const std::vector<std::string>* given =
            static_cast<std::size_t>(row) < rows.size() ? &rows[static_cast<std::size_t>(row)] : nullptr;
        for (int column = 1; column < columns_; ++column) {
            const auto at = static_cast<std::size_t>(column - 1);
            // Writes cells directly, without a signal per cell. For example, {{"7","x","y"}} into
            // 3 rows by 3 columns sets row 0 to "7", "x" and empties rows 1 and 2.
            cell(row, column) =
                given && at < given->size() ? QString::fromStdString((*given)[at]) : QString();
        }
    }
    // With no rows this becomes cellsChanged(0, -1), which emits nothing.
    cellsChanged(0, rows_ - 1);
}

std::vector<std::vector<std::string>> FrameTableModel::rows() const {
    std::vector<std::vector<std::string>> result(static_cast<std::size_t>(rows_));
    for (int row = 0; row < rows_; ++row) {
        std::vector<std::string>& texts = result[static_cast<std::size_t>(row)];
        // The clamp at zero keeps a table with no columns from converting -1 to a huge reserve
        // size.
        texts.reserve(static_cast<std::size_t>(std::max(columns_ - 1, 0)));
        for (int column = 1; column < columns_; ++column)
            texts.push_back(cell(row, column).toStdString());
    }
    return result;
}

void FrameTableModel::setTextQuietly(int row, int column, const QString& text) {
    // Uses the same range rule as setText, but does no comparison and emits no signal;
    // cellsChanged must follow.
    if (isDataCell(row, column))
        cell(row, column) = text;
}

void FrameTableModel::cellsChanged(int firstRow, int lastRow) {
    // Clamps the span to the table, so an untouched range such as (INT_MAX, -1) becomes first >
    // last and emits nothing.
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows_ - 1);
    if (firstRow > lastRow || columns_ < 2)
        return;
    emit dataChanged(index(firstRow, 1), index(lastRow, columns_ - 1), {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace velmora
