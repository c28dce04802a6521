#pragma once
#include <QColor>
#include <QString>
#include <cstddef>
#include <vector>

#include "map/array_map.h"

class QPainter;
class QRect;

namespace velmora {

class TextTable;

// Text numbers of the array map window, shared by the window and its printable page.
namespace array_map_text {
inline constexpr int kCaption = 2500;
inline constexpr int kDescription = 2501;
inline constexpr int kMainButton = 2502;
inline constexpr int kMainButtonHint = 2503;
inline constexpr int kInputArray = 2504;
inline constexpr int kOutputArray = 2505;
inline constexpr int kFind = 2506;
inline constexpr int kFindPlaceholder = 2507;
inline constexpr int kShow = 2508;
inline constexpr int kShowAll = 2509;
inline constexpr int kShowMapped = 2510;
inline constexpr int kShowFree = 2511;
inline constexpr int kShowProblems = 2512;
inline constexpr int kFrames = 2513;
inline constexpr int kCobId = 2514;
inline constexpr int kFormat = 2515;
inline constexpr int kBytes = 2516;
inline constexpr int kMnemonic = 2517;
inline constexpr int kProblemList = 2518;
inline constexpr int kAssign = 2519;
inline constexpr int kExport = 2520;
inline constexpr int kClose = 2521;
inline constexpr int kBits = 2522;
inline constexpr int kByte = 2523;
inline constexpr int kFree = 2524;
inline constexpr int kFrame = 2525;
inline constexpr int kDataByte = 2526;
inline constexpr int kDoubleUseNote = 2527;
inline constexpr int kFanOutNote = 2528;
inline constexpr int kBeyondEntry = 2529;
inline constexpr int kUnmappedEntry = 2530;
inline constexpr int kDoubleUseEntry = 2531;
inline constexpr int kFanOutEntry = 2532;
inline constexpr int kAssignQuestion = 2533;
inline constexpr int kAssigned = 2534;
inline constexpr int kNothingToAssign = 2535;
inline constexpr int kTooFewFree = 2536;
inline constexpr int kMendFirst = 2537;
inline constexpr int kExportTitle = 2538;
inline constexpr int kCsvFilter = 2539;
inline constexpr int kPdfFilter = 2540;
inline constexpr int kPageTitle = 2541;
inline constexpr int kArrayColumn = 2542;
inline constexpr int kPositionColumn = 2543;
inline constexpr int kRowColumn = 2544;
inline constexpr int kTypeColumn = 2545;
inline constexpr int kDataByteColumn = 2546;
inline constexpr int kStateColumn = 2547;
inline constexpr int kStateOk = 2548;  // then double use, fan-out, out of range
inline constexpr int kPage = 2552;
inline constexpr int kPageOf = 2553;
inline constexpr int kSummaryBytes = 2554;
inline constexpr int kSummaryUsed = 2555;
inline constexpr int kSummaryFree = 2556;
inline constexpr int kInputName = 2557;
inline constexpr int kOutputName = 2558;
}  // namespace array_map_text

// Colours of the grid: each frame its own light colour, so that its bytes are found at
// a glance and dark text stays readable on it; a position used twice is red.
QColor frameColour(std::size_t frameRow);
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
