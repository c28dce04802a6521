/*
 * Turns one array side's uses into what its grid cells show and what the problem list says.
 * gridCell derives a cell's text and colours from the first use of a position, and paintGridCell
 * draws that cell; the printable page calls paintGridCell too. summaryText and problemEntries
 * build their words from a PositionIndex or from side.uses, using the TextTable. problemEntries
 * needs the uses of one position to sit next to each other in side.uses. setUpArrayGrid and
 * arrayGridHeading give a table view fixed cells and its headings.
 */
#include "map/array_map_paint_qt.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "language/text_table.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

namespace tx = array_map_text;

QString tableText(const TextTable& texts, int number) {
    return QString::fromStdString(texts[number]);
}

// A row with no frame still yields a text: cobIdText is given an empty Cob-ID instead of failing.
QString cobIdOf(const ArrayMapSide& side, std::size_t row) {
    const MapFrame* frame = side.frame(row);
    return QString::fromStdString(cobIdText(frame ? frame->cobId : std::string()));
}

}  // namespace

QColor frameColour(std::size_t frameRow) {
    // Hues a golden angle apart: neighbouring frames never look alike, and the colours
    // stay light so that the red of a double use stands out from all of them.
    const double hue = std::fmod(static_cast<double>(frameRow) * 137.508 + 40.0, 360.0);
    // Worked numbers: row 1 gets hue 177.5° at value 0.99, row 2 gets 315.0° at 0.93, and row 3
    // wraps from 452.5 to 92.5° at 0.99. The alternating value keeps neighbours apart even where
    // their hues come close.
    const double value = frameRow % 2 == 0 ? 0.93 : 0.99;
    const QColor colour = QColor::fromHsvF(static_cast<float>(hue / 360.0), 0.30f, static_cast<float>(value));
    // In 8 bits a channel, as the screen and the page show it.
    return QColor(colour.red(), colour.green(), colour.blue());
}

// A null first use gives the default cell: no text, the free colour, and unused. Otherwise the
// text is "frameRow.dataByte", for example "3.2" for row 3, byte 2. userCount is read only for a
// double use, which then shows "3.2 ×2" in white on red.
GridCell gridCell(const ArrayUse* first, std::size_t userCount) {
    GridCell cell;
    if (!first)
        return cell;
    cell.used = true;
    cell.text = QStringLiteral("%1.%2").arg(first->frameRow).arg(first->dataByte);
    cell.doubleUse = first->state == UseState::DoubleUse;
    cell.fanOut = first->state == UseState::FanOut;
    cell.background = cell.doubleUse ? kDoubleUseColour : frameColour(first->frameRow);
    if (cell.doubleUse) {
        cell.textColour = Qt::white;
        cell.text += QStringLiteral(" ×%1").arg(userCount);
    }
    return cell;
}

void paintGridCell(QPainter& painter, const QRect& rect, const GridCell& cell, bool highlighted,
                   bool dimmed) {
    // save and restore keep the bold font, pen and brush set below from leaking into the caller's
    // painter.
    painter.save();
    painter.fillRect(rect, dimmed ? kDimmedCellColour : cell.background);
    // A dimmed cell gets only its fill: no text, no fan-out corner and no highlight frame.
    if (!dimmed) {
        if (cell.doubleUse || highlighted) {
            QFont font = painter.font();
            font.setBold(true);
            painter.setFont(font);
        }
        painter.setPen(cell.textColour);
        painter.drawText(rect, Qt::AlignCenter, cell.text);
        if (cell.fanOut) {
            // A dark corner marks the bytes that feed several data bytes.
            const int side = std::max(5, rect.height() / 3);
            QPainterPath corner;
            // QRect::topRight lies one pixel inside the right edge, hence the +1. The triangle
            // runs `side` pixels along the top edge and down the right edge.
            corner.moveTo(rect.topRight() + QPoint(1, 0));
            corner.lineTo(rect.topRight() + QPoint(1 - side, 0));
            corner.lineTo(rect.topRight() + QPoint(1, side));
            corner.closeSubpath();
            painter.fillPath(corner, QColor(40, 40, 40));
        }
        if (highlighted) {
            painter.setPen(QPen(kHighlightColour, 2));
            painter.setBrush(Qt::NoBrush);
            // The frame is inset by one pixel so that the 2-pixel pen lies inside the cell's
            // rectangle.
            painter.drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }
    painter.restore();
}

// Ok breaks out of the switch to the Ok text, as does any value outside the four cases.
QString stateText(UseState state, const TextTable& texts) {
    switch (state) {
        case UseState::Ok:
            break;
        case UseState::DoubleUse:
            return tableText(texts, tx::kStateDoubleUse);
        case UseState::FanOut:
            return tableText(texts, tx::kStateFanOut);
        case UseState::OutOfRange:
            return tableText(texts, tx::kStateOutOfRange);
    }
    return tableText(texts, tx::kStateOk);
}

// Counts the shown positions that have a first use; free is shown positions minus used. The first
// number is side.size, not the shown count, and uses beyond the shown positions are not counted.
QString summaryText(const ArrayMapSide& side, const TextTable& texts) {
    const PositionIndex index(side);
    int used = 0;
    for (int position = 0; position < index.shownPositions(); ++position)
        used += index.firstUse(position) ? 1 : 0;
    return QString::number(side.size) + tableText(texts, tx::kSummaryBytes) + QString::number(used) +
           tableText(texts, tx::kSummaryUsed) + QString::number(index.shownPositions() - used) +
           tableText(texts, tx::kSummaryFree);
}

// Walks side.uses in runs of equal position, and the first use's state decides the whole run. A
// double use or fan-out gives one entry listing every user joined by "; " and points at the first
// user; only a double use counts as a problem. An out-of-range run gives one entry per use, and an
// Ok run gives none. Unmapped bytes follow as non-problems, then the file problems as problems.
std::vector<ProblemEntry> problemEntries(const ArrayMapSide& side, const TextTable& texts) {
    const auto user = [&](std::size_t row, int dataByte) {
        return tableText(texts, tx::kFrame) + QString::number(row) + QStringLiteral(" (") +
               cobIdOf(side, row) + QStringLiteral(")") + tableText(texts, tx::kDataByte) +
               QString::number(dataByte);
    };
    std::vector<ProblemEntry> entries;
    for (std::size_t first = 0; first < side.uses.size();) {
        std::size_t end = first;
        // end starts at first, and first always matches itself, so each run holds at least one use
        // and the outer loop always advances.
        while (end < side.uses.size() && side.uses[end].position == side.uses[first].position)
            ++end;
        const ArrayUse& use = side.uses[first];
        const QString position = QString::number(use.position);
        if (use.state == UseState::DoubleUse || use.state == UseState::FanOut) {
            QString users;
            for (std::size_t i = first; i < end; ++i)
                users += (i > first ? QStringLiteral("; ") : QString()) +
                         user(side.uses[i].frameRow, side.uses[i].dataByte);
            const int entry = use.state == UseState::DoubleUse ? tx::kDoubleUseEntry : tx::kFanOutEntry;
            entries.push_back(
                {tableText(texts, entry) + position + QStringLiteral(" (") + users + QStringLiteral(")"),
                 use.frameRow, use.dataByte, use.state == UseState::DoubleUse});
        } else if (use.state == UseState::OutOfRange) {
            for (std::size_t i = first; i < end; ++i)
                entries.push_back({tableText(texts, tx::kBeyondEntry) + position + QStringLiteral(" (") +
                                       user(side.uses[i].frameRow, side.uses[i].dataByte) +
                                       QStringLiteral(")"),
                                   side.uses[i].frameRow, side.uses[i].dataByte, true});
        }
        first = end;
    }
    for (const UnmappedByte& byte : side.unmapped)
        entries.push_back({tableText(texts, tx::kUnmappedEntry) + user(byte.frameRow, byte.dataByte),
                           byte.frameRow, byte.dataByte, false});
    for (const FileProblem& problem : side.problems)
        entries.push_back({QString::fromStdString(problem.message), problem.row, problem.byteNumber, true});
    return entries;
}

void setUpArrayGrid(QTableView* grid, int cellWidth, int cellHeight) {
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setGridStyle(Qt::SolidLine);
    QHeaderView* across = grid->horizontalHeader();
    across->setSectionResizeMode(QHeaderView::Fixed);
    across->setMinimumSectionSize(cellWidth);
    across->setDefaultSectionSize(cellWidth);
    across->setHighlightSections(false);
    QHeaderView* down = grid->verticalHeader();
    down->setSectionResizeMode(QHeaderView::Fixed);
    down->setDefaultSectionSize(cellHeight);
    down->setHighlightSections(false);
    // The row headers are as wide as the text "65520" plus both header margins and 6 px, whatever
    // the array's size. This keeps every grid set up here alike.
    down->setFixedWidth(grid->fontMetrics().horizontalAdvance(QStringLiteral("65520")) +
                        2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin) + 6);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// For alignment, row headings are right-aligned and column headings centred. For display, column
// section n reads "+n" and row section n reads n × kGridColumns. Any other role gets an empty
// QVariant.
QVariant arrayGridHeading(int section, Qt::Orientation orientation, int role) {
    if (role == Qt::TextAlignmentRole)
        return orientation == Qt::Vertical ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? QStringLiteral("+%1").arg(section)
                                         : QString::number(section * kGridColumns);
}

}  // namespace velmora
