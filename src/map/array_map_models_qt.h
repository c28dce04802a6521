#pragma once
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <set>

#include "map/array_map.h"
#include "map/array_map_paint_qt.h"

namespace velmora {

struct AppContext;

// What the grids show: every byte, or only those mapped, free or used twice.
enum class CellFilter { All, Mapped, Free, Problems };

// The grid of one array: 16 byte cells a line, the offsets as row labels.
class ArrayGridModel : public QAbstractTableModel {
public:
    ArrayGridModel(const AppContext& context, QObject* parent);

    void setSide(const ArrayMapSide* side);
    // The frames the search found (by row) and the filter chosen.
    void setView(const std::set<std::size_t>& found, CellFilter filter);

    int position(const QModelIndex& index) const { return index.row() * kGridColumns + index.column(); }
    bool exists(const QModelIndex& index) const;
    const ArrayUse* firstUse(const QModelIndex& index) const;
    GridCell cell(const QModelIndex& index) const;
    // A byte of a frame the search found.
    bool highlighted(const QModelIndex& index) const;
    // A byte the filter leaves out.
    bool dimmed(const QModelIndex& index) const;
    // A line with at least one byte the filter shows.
    bool rowShown(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString toolTip(const QModelIndex& index) const;

    const AppContext& context_;
    const ArrayMapSide* side_ = nullptr;
    PositionIndex index_;
    std::set<std::size_t> found_;
    CellFilter filter_ = CellFilter::All;
};

// Paints the cells the way the printable page does.
class ArrayCellDelegate : public QStyledItemDelegate {
public:
    ArrayCellDelegate(ArrayGridModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ArrayGridModel* model_;
};

// The legend: the frames of the array shown, each with its colour.
class FrameLegendModel : public QAbstractTableModel {
public:
    FrameLegendModel(const AppContext& context, QObject* parent);

    void setSide(const ArrayMapSide* side);
    // The frames the search found, by row: their lines are bold.
    void setFound(const std::set<std::size_t>& found);
    // The headings again, in the language now chosen.
    void retext();
    const MapFrame* frame(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const MapFrame& shown, int column) const;
    QString problemsOf(const MapFrame& shown) const;

    const AppContext& context_;
    const ArrayMapSide* side_ = nullptr;
    std::set<std::size_t> found_;
};

}  // namespace velmora
