#pragma once
#include <QColor>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <vector>

#include "language/text_numbers.h"
#include "map/array_map.h"

class QPainter;
class QRect;

class QTableView;

namespace velmora {

class TextTable;

// Colours of the grid: each frame its own light colour, so that its bytes are found at
// a glance and dark text stays readable on it; a position used twice is red.
QColor frameColour(std::size_t frameRow);

// The look both array grids share, the array map's and the bus window's: cells of a
// fixed size, headers that do not light up, the row offsets as wide as the largest a
// file can hold (so that both grids are alike), the vertical scroll bar always shown.
void setUpArrayGrid(QTableView* grid, int cellWidth, int cellHeight);
// The grids' headings: "+0" to "+15" across, each row's first position down.
QVariant arrayGridHeading(int section, Qt::Orientation orientation, int role);
inline const QColor kDoubleUseColour{200, 30, 30};
inline const QColor kFreeCellColour{255, 255, 255};
inline const QColor kDimmedCellColour{236, 235, 228};
inline const QColor kHighlightColour{20, 60, 160};

// What one byte cell shows: "row.byte" of its first user, on its frame's colour.
struct GridCell {
    QString text;
    QColor background = kFreeCellColour;
    QColor textColour{32, 32, 32};
    bool used = false;
    bool doubleUse = false;
    bool fanOut = false;
};
GridCell gridCell(const ArrayUse* first, std::size_t userCount);

// Paints a cell as the window and the printable page show it: `highlighted` for the
// cells of a frame found by the search, `dimmed` for cells a filter leaves out.
void paintGridCell(QPainter& painter, const QRect& rect, const GridCell& cell, bool highlighted, bool dimmed);

// One line of the list beside the grids: a position used more than once or fanning
// out, a use beyond the array, an unmapped byte or what the compilation refuses. It
// names the frame and byte to open for mending (frameRow 0: none).
struct ProblemEntry {
    QString text;
    std::size_t frameRow = 0;
    int dataByte = 0;
    bool problem = false;  // false for what is allowed (fan-out) or only not yet done
};
std::vector<ProblemEntry> problemEntries(const ArrayMapSide& side, const TextTable& texts);

// "500 bytes, 20 used, 480 free".
QString summaryText(const ArrayMapSide& side, const TextTable& texts);

// The state's words in the user's language.
QString stateText(UseState state, const TextTable& texts);

}  // namespace velmora
