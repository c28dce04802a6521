/*
 * Feeds an array map to Qt views: a table model for the 16-column position grid, a delegate that
 * paints its cells, and a table model for the legend that lists the frames. The grid model answers
 * each cell through a PositionIndex built in setSide. The side must therefore stay alive,
 * unchanged, until the next setSide. setView and setFound only change how cells look, so they
 * refresh the data of all cells without resetting the model. Displayed words come from the
 * AppContext texts so that they follow the chosen language.
 */
#include "map/array_map_models_qt.h"

#include <QPainter>
#include <QStyle>

#include "ui/app_context_qt.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

namespace tx = array_map_text;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Built from the context's texts, so the wording follows the chosen language, with the row, Cob-ID
// and data byte placed between them.
QString userText(const ArrayMapSide& side, std::size_t row, int dataByte, const AppContext& context) {
    const MapFrame* frame = side.frame(row);
    return context.text(tx::kFrame) + QString::number(row) + QStringLiteral(" (") +
           qs(cobIdText(frame ? frame->cobId : std::string())) + QStringLiteral(")") +
           context.text(tx::kDataByte) + QString::number(dataByte);
}

}  // namespace

// ---------------------------------------------------------------------------------
// The grid of one array

ArrayGridModel::ArrayGridModel(const AppContext& context, QObject* parent)
    : QAbstractTableModel(parent), context_(context) {}

// The model is reset because the row count follows the new side. A null side gives an empty index
// and no rows.
void ArrayGridModel::setSide(const ArrayMapSide* side) {
    beginResetModel();
    side_ = side;
    index_ = side ? PositionIndex(*side) : PositionIndex();
    endResetModel();
}

void ArrayGridModel::setView(const std::set<std::size_t>& found, CellFilter filter) {
    found_ = found;
    filter_ = filter;
    // The row count does not change, so refreshing the data is enough. The check avoids asking for
    // index(-1, ...) on an empty grid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kGridColumns - 1));
}

bool ArrayGridModel::exists(const QModelIndex& index) const {
    // The last line can be partly empty. With 20 positions there are 2 lines, and cells 20 to 31
    // do not exist.
    return index.isValid() && position(index) < index_.shownPositions();
}

const ArrayUse* ArrayGridModel::firstUse(const QModelIndex& index) const {
    return index_.firstUse(position(index));
}

GridCell ArrayGridModel::cell(const QModelIndex& index) const {
    return gridCell(index_.firstUse(position(index)), index_.userCount(position(index)));
}

bool ArrayGridModel::highlighted(const QModelIndex& index) const {
    // Checks every user of the position, not only the first, so a shared position lights up when
    // any of its frames was found.
    for (const ArrayUse& use : index_.users(position(index)))
        if (found_.contains(use.frameRow))
            return true;
    return false;
}

bool ArrayGridModel::dimmed(const QModelIndex& index) const {
    // Cells past the end are always dimmed, so rowShown ignores them.
    if (!exists(index))
        return true;
    const ArrayUse* use = firstUse(index);
    switch (filter_) {
        case CellFilter::All:
            return false;
        case CellFilter::Mapped:
            return !use;
        case CellFilter::Free:
            return use != nullptr;
        case CellFilter::Problems:
            // Only cells whose first use is a double use count as problems, so fan-out cells are
            // dimmed here.
            return !use || use->state != UseState::DoubleUse;
    }
    return false;
}

bool ArrayGridModel::rowShown(int row) const {
    for (int column = 0; column < kGridColumns; ++column)
        if (!dimmed(index(row, column)))
            return true;
    return false;
}

int ArrayGridModel::rowCount(const QModelIndex& parent) const {
    // Rounds up: 20 positions give (20 + 15) / 16 = 2 lines.
    return parent.isValid() ? 0 : (index_.shownPositions() + kGridColumns - 1) / kGridColumns;
}

int ArrayGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumns;
}

Qt::ItemFlags ArrayGridModel::flags(const QModelIndex& index) const {
    // Cells past the end can be neither selected nor focused.
    return exists(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant ArrayGridModel::data(const QModelIndex& index, int role) const {
    if (!exists(index))
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return cell(index).text;
        case Qt::BackgroundRole:
            return cell(index).background;
        case Qt::ForegroundRole:
            return cell(index).textColour;
        case Qt::ToolTipRole:
        // The tooltip text also serves as the accessible text.
        case Qt::AccessibleTextRole:
            return toolTip(index);
        default:
            return {};
    }
}

QVariant ArrayGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return arrayGridHeading(section, orientation, role);
}

QString ArrayGridModel::toolTip(const QModelIndex& index) const {
    const int at = position(index);
    const QString byte = context_.text(tx::kByte) + QString::number(at);
    const std::span<const ArrayUse> users = index_.users(at);
    if (users.empty())
        return byte + context_.text(tx::kFree);
    QStringList lines{byte};
    for (const ArrayUse& use : users)
        lines << userText(*side_, use.frameRow, use.dataByte, context_);
    // As in the text export, the first user's state chooses the note.
    if (users.front().state == UseState::DoubleUse)
        lines << context_.text(tx::kDoubleUseNote);
    else if (users.front().state == UseState::FanOut)
        lines << context_.text(tx::kFanOutNote);
    return lines.join(QLatin1Char('\n'));
}

ArrayCellDelegate::ArrayCellDelegate(ArrayGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void ArrayCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Cells past the end get a plain fill and no text.
    if (!model_->exists(index)) {
        painter->fillRect(option.rect, kDimmedCellColour);
        return;
    }
    painter->setFont(option.font);
    paintGridCell(*painter, option.rect, model_->cell(index), model_->highlighted(index),
                  model_->dimmed(index));
    if (option.state & QStyle::State_HasFocus) {
        // The pen is saved and restored so the dotted focus pen does not carry over into later
        // painting. The rectangle is shrunk by one pixel so its right and bottom edges stay inside
        // the cell.
        painter->save();
        painter->setPen(QPen(QColor(32, 32, 32), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

// ---------------------------------------------------------------------------------
// The legend

FrameLegendModel::FrameLegendModel(const AppContext& context, QObject* parent)
    : QAbstractTableModel(parent), context_(context) {}

void FrameLegendModel::setSide(const ArrayMapSide* side) {
    beginResetModel();
    side_ = side;
    endResetModel();
}

void FrameLegendModel::setFound(const std::set<std::size_t>& found) {
    found_ = found;
    // Refreshes every cell so the bold font of found rows is asked for again.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void FrameLegendModel::retext() {
    // Only the headings are announced as changed. The cell texts are not refreshed here.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

const MapFrame* FrameLegendModel::frame(int row) const {
    // Model rows count from 0 and frame rows from 1, so model row 0 shows frame 1.
    return side_ ? side_->frame(static_cast<std::size_t>(row) + 1) : nullptr;
}

int FrameLegendModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !side_ ? 0 : static_cast<int>(side_->frames.size());
}

int FrameLegendModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant FrameLegendModel::data(const QModelIndex& index, int role) const {
    const MapFrame* shown = frame(index.row());
    if (!shown)
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(*shown, index.column());
        case Qt::DecorationRole:
            // The frame's colour appears only in the first column, keyed by its frame row.
            return index.column() == 0 ? QVariant(frameColour(shown->row)) : QVariant();
        case Qt::FontRole: {
            if (!found_.contains(shown->row))
                return {};
            QFont font = velmoraFont();
            font.setBold(true);
            return font;
        }
        case Qt::ForegroundRole:
            return shown->hasProblem ? QVariant(kDoubleUseColour) : QVariant();
        case Qt::ToolTipRole:
            return problemsOf(*shown);
        default:
            return {};
    }
}

QVariant FrameLegendModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    static constexpr int kHeadings[] = {tx::kCobId, tx::kFormat, tx::kBytes, tx::kMnemonic};
    // The headings follow the column order of text(): Cob-ID, format, byte count and mnemonic.
    return section >= 0 && section < 4 ? context_.text(kHeadings[section]) : QString();
}

QString FrameLegendModel::text(const MapFrame& shown, int column) const {
    switch (column) {
        case 0:
            return qs(cobIdText(shown.cobId));
        case 1:
            return QString::number(shown.format) + context_.text(tx::kBits);
        case 2:
            return QString::number(shown.dimension);
        default:
            return qs(shown.mnemonic);
    }
}

QString FrameLegendModel::problemsOf(const MapFrame& shown) const {
    QStringList lines;
    // side_ is non-null here, because data() reaches this only after frame() has found a frame. A
    // frame with no problems gets an empty tooltip.
    for (const FileProblem& problem : side_->problems)
        if (problem.row == shown.row)
            lines << qs(problem.message);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace velmora
