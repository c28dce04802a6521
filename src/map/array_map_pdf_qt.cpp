/*
 * Writes the array map as a PDF by running the same layout twice through PageFlow. The first pass
 * only moves y and counts page breaks; the second paints, now knowing the total for each "Page n
 * of m" footer. Sections call need before each block and advance after it, and text paints nothing
 * while counting. The painting pass therefore breaks pages exactly where the counting pass did, as
 * long as every section calls need and advance the same way in both passes. layOut fixes the
 * order: title, then grid and legend of each side, then the problems, then the use table.
 */
#include "map/array_map_pdf_qt.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "language/text_table.h"
#include "map/array_map_paint_qt.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

namespace tx = array_map_text;

QString tableText(const TextTable& texts, int number) {
    return QString::fromStdString(texts[number]);
}

QString cobIdOf(const ArrayMapSide& side, std::size_t row) {
    const MapFrame* frame = side.frame(row);
    return QString::fromStdString(cobIdText(frame ? frame->cobId : std::string()));
}

// At 96 dpi the pixel sizes below carry over to paper: a 38-pixel cell is 38/96 inch, about 10 mm.
constexpr int kResolution = 96;  // the page is laid out in screen pixels
constexpr int kCellWidth = 38;
constexpr int kCellHeight = 16;
constexpr int kOffsetWidth = 44;
constexpr int kLineHeight = 15;
constexpr int kSectionGap = 14;

// Lays the page out twice: once to count the pages, once to paint them with
// "Page n of m" under each.
class PageFlow {
public:
    PageFlow(QPdfWriter& writer, QPainter& painter, const TextTable& texts)
        : writer_(writer), painter_(painter), texts_(texts) {
        width_ = painter.viewport().width();
        // Two line heights are kept free at the bottom of the viewport; the footer is drawn in the
        // lowest of them.
        bodyHeight_ = painter.viewport().height() - 2 * kLineHeight;
    }

    // Must be called before each pass: it resets the page number and y to the top of page 1.
    void start(bool painting, int pageCount) {
        painting_ = painting;
        pageCount_ = pageCount;
        page_ = 1;
        y_ = 0;
    }
    // Draws the last page's footer and returns the page count, which the counting pass hands on to
    // the painting pass.
    int finish() {
        footer();
        return page_;
    }

    int width() const { return width_; }
    int y() const { return y_; }
    bool painting() const { return painting_; }
    QPainter& painter() { return painter_; }

    // Room for `height` more pixels on this page, else a new page.
    bool need(int height) {
        // A fresh page (y_ 0) never breaks, so a block taller than the body is placed anyway
        // rather than pushing blank pages. With a body of 1000, y 990 and a need of 16, the page
        // breaks. A true result tells callers to repeat their column header.
        if (y_ + height <= bodyHeight_ || y_ == 0)
            return false;
        footer();
        // Only the painting pass starts real pages; the counting pass just counts.
        if (painting_)
            writer_.newPage();
        ++page_;
        y_ = 0;
        return true;
    }
    void advance(int height) { y_ += height; }

    // Does nothing while counting. Otherwise it draws one kLineHeight-high box at the current y,
    // with the text cut short by an ellipsis to fit `width`.
    void text(int x, int width, const QString& text, const QFont& font, Qt::Alignment align = Qt::AlignLeft,
              const QColor& colour = QColor(32, 32, 32)) {
        if (!painting_)
            return;
        painter_.setFont(font);
        painter_.setPen(colour);
        // The metrics are taken on the writer, so the eliding measures at the PDF's resolution.
        const QFontMetrics metrics(font, &writer_);
        painter_.drawText(QRect(x, y_, width, kLineHeight), align | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, width));
    }

private:
    void footer() {
        if (!painting_)
            return;
        const QString footer = tableText(texts_, tx::kPage) + QString::number(page_) +
                               tableText(texts_, tx::kPageOf) + QString::number(pageCount_);
        painter_.setFont(velmoraFont(9));
        painter_.setPen(kTitleGrey);
        painter_.drawText(QRect(0, painter_.viewport().height() - kLineHeight, width_, kLineHeight),
                          Qt::AlignRight | Qt::AlignVCenter, footer);
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    const TextTable& texts_;
    int width_ = 0;
    int bodyHeight_ = 0;
    bool painting_ = false;
    int pageCount_ = 0;
    int page_ = 1;
    int y_ = 0;
};

void gridSection(PageFlow& flow, const ArrayMapSide& side, const TextTable& texts) {
    const QFont heading = velmoraFont(13, true);
    const QFont small = velmoraFont(9);
    // Heading, column header and one row take 21 + 16 + 16 = 53 px, within the 61 asked for, so a
    // heading is never left alone at a page's foot.
    flow.need(3 * kLineHeight + kCellHeight);
    flow.text(0, flow.width(),
              tableText(texts, side.side == ArraySide::Input ? tx::kInputArray : tx::kOutputArray) +
                  QStringLiteral("   ") + summaryText(side, texts),
              heading);
    flow.advance(kLineHeight + 6);
    const PositionIndex index(side);
    const auto columnHeader = [&] {
        for (int column = 0; column < kGridColumns; ++column)
            flow.text(kOffsetWidth + column * kCellWidth, kCellWidth, QStringLiteral("+%1").arg(column),
                      small, Qt::AlignCenter, kTitleGrey);
        flow.advance(kCellHeight);
    };
    columnHeader();
    // Each row holds kGridColumns positions. After a page break the column header is drawn again,
    // and the last row may stop short at shownPositions.
    for (int offset = 0; offset < index.shownPositions(); offset += kGridColumns) {
        if (flow.need(kCellHeight))
            columnHeader();
        flow.text(0, kOffsetWidth - 6, QString::number(offset), small, Qt::AlignRight, kTitleGrey);
        if (flow.painting()) {
            QPainter& painter = flow.painter();
            painter.setFont(small);
            for (int column = 0; column < kGridColumns && offset + column < index.shownPositions();
                 ++column) {
                const int position = offset + column;
                const QRect cell(kOffsetWidth + column * kCellWidth, flow.y(), kCellWidth, kCellHeight);
                paintGridCell(painter, cell, gridCell(index.firstUse(position), index.userCount(position)),
                              false, false);
                // The page has no table view to draw grid lines, so each cell gets a thin border
                // painted after its content.
                painter.setPen(QPen(QColor(190, 188, 178), 0.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(cell);
            }
        }
        flow.advance(kCellHeight);
    }
    // Only half a gap, since the legend of the same side follows.
    flow.advance(kSectionGap / 2);
}

void legendSection(PageFlow& flow, const ArrayMapSide& side, const TextTable& texts) {
    if (side.frames.empty())
        return;
    const QFont bold = velmoraFont(10, true);
    const QFont normal = velmoraFont(10);
    // Column x positions in page pixels; widths passed to text are chosen so that neighbouring
    // columns do not overlap.
    const int columns[] = {0, 54, 160, 230, 280};  // swatch and row, Cob-ID, format, bytes, mnemonic
    const auto header = [&] {
        flow.text(columns[0] + 16, 38, tableText(texts, tx::kRowColumn), bold);
        flow.text(columns[1], 100, tableText(texts, tx::kCobId), bold);
        flow.text(columns[2], 66, tableText(texts, tx::kFormat), bold);
        flow.text(columns[3], 46, tableText(texts, tx::kBytes), bold);
        flow.text(columns[4], flow.width() - columns[4], tableText(texts, tx::kMnemonic), bold);
        flow.advance(kLineHeight);
    };
    flow.need(2 * kLineHeight);
    flow.text(0, flow.width(), tableText(texts, tx::kFrames), velmoraFont(11, true));
    flow.advance(kLineHeight + 2);
    header();
    for (const MapFrame& frame : side.frames) {
        if (flow.need(kLineHeight))
            header();
        if (flow.painting())
            flow.painter().fillRect(QRect(columns[0], flow.y() + 2, 11, 11), frameColour(frame.row));
        flow.text(columns[0] + 16, 38, QString::number(frame.row), normal);
        flow.text(columns[1], 104, QString::fromStdString(cobIdText(frame.cobId)), normal);
        flow.text(columns[2], 66, QString::number(frame.format) + tableText(texts, tx::kBits), normal);
        flow.text(columns[3], 46, QString::number(frame.dimension), normal);
        flow.text(columns[4], flow.width() - columns[4], QString::fromStdString(frame.mnemonic), normal);
        flow.advance(kLineHeight);
    }
    flow.advance(kSectionGap);
}

void problemSection(PageFlow& flow, const ArrayMap& map, const TextTable& texts) {
    std::vector<QString> lines;
    // Both sides' lines are gathered first, each prefixed with its array's name, so that no
    // heading is printed when there are no lines.
    for (const ArrayMapSide* side : {&map.input, &map.output}) {
        const QString array =
            tableText(texts, side->side == ArraySide::Input ? tx::kInputName : tx::kOutputName) +
            QStringLiteral(": ");
        for (const ProblemEntry& entry : problemEntries(*side, texts))
            lines.push_back(array + entry.text);
    }
    if (lines.empty())
        return;
    flow.need(2 * kLineHeight);
    flow.text(0, flow.width(), tableText(texts, tx::kProblemList), velmoraFont(11, true));
    flow.advance(kLineHeight + 2);
    for (const QString& line : lines) {
        flow.need(kLineHeight);
        flow.text(0, flow.width(), line, velmoraFont(10));
        flow.advance(kLineHeight);
    }
    flow.advance(kSectionGap);
}

void useTableSection(PageFlow& flow, const ArrayMap& map, const TextTable& texts) {
    const QFont bold = velmoraFont(10, true);
    const QFont normal = velmoraFont(10);
    // array, position, row, Cob-ID, type, data byte, mnemonic, state
    const int x[] = {0, 70, 136, 178, 278, 326, 400, 560};
    // A column reaches to the next column's x minus a 4-pixel gap, and the last one to the page
    // width. Column 0 is 70 − 0 − 4 = 66 px wide; column 7 is width − 564.
    const auto width = [&](int column) {
        return (column + 1 < 8 ? x[column + 1] : flow.width()) - x[column] - 4;
    };
    const int headings[] = {tx::kArrayColumn, tx::kPositionColumn, tx::kRowColumn, tx::kCobId,
                            tx::kTypeColumn,  tx::kDataByteColumn, tx::kMnemonic,  tx::kStateColumn};
    const auto header = [&] {
        for (int column = 0; column < 8; ++column)
            flow.text(x[column], width(column), tableText(texts, headings[column]), bold);
        flow.advance(kLineHeight);
    };
    flow.need(3 * kLineHeight);
    header();
    for (const ArrayMapSide* side : {&map.input, &map.output}) {
        const QString array =
            tableText(texts, side->side == ArraySide::Input ? tx::kInputName : tx::kOutputName);
        for (const ArrayUse& use : side->uses) {
            if (flow.need(kLineHeight))
                header();
            const MapFrame* frame = side->frame(use.frameRow);
            // Double uses and uses beyond the array are printed red; fan-out stays dark, as it is
            // allowed.
            const bool problem = use.state == UseState::DoubleUse || use.state == UseState::OutOfRange;
            const QColor colour = problem ? kDoubleUseColour : QColor(32, 32, 32);
            const QString cells[] = {array,
                                     QString::number(use.position),
                                     QString::number(use.frameRow),
                                     cobIdOf(*side, use.frameRow),
                                     QString::number(frame ? frame->format : 11),
                                     QString::number(use.dataByte),
                                     frame ? QString::fromStdString(frame->mnemonic) : QString(),
                                     stateText(use.state, texts)};
            for (int column = 0; column < 8; ++column)
                flow.text(x[column], width(column), cells[column], normal, Qt::AlignLeft, colour);
            flow.advance(kLineHeight);
        }
    }
}

void layOut(PageFlow& flow, const ArrayMap& map, const TextTable& texts, const QString& configuration) {
    // The title needs no need call: it is the first thing on page 1, where y is 0.
    flow.text(0, flow.width(), tableText(texts, tx::kPageTitle) + configuration, velmoraFont(16, true));
    flow.advance(kLineHeight + kSectionGap);
    for (const ArrayMapSide* side : {&map.input, &map.output}) {
        gridSection(flow, *side, texts);
        legendSection(flow, *side, texts);
    }
    problemSection(flow, map, texts);
    useTableSection(flow, map, texts);
}

}  // namespace

int writeArrayMapPdf(QIODevice& device, const ArrayMap& map, const TextTable& texts,
                     const QString& configuration) {
    // Both passes paint into this one writer and painter: A4 portrait with 15 mm margins, and the
    // painter is ended only after the second pass.
    QPdfWriter writer(&device);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    writer.setTitle(QString::fromStdString(texts[tx::kPageTitle]) + configuration);
    writer.setCreator(QStringLiteral("Velmora"));
    QPainter painter(&writer);
    PageFlow flow(writer, painter, texts);
    flow.start(false, 0);
    layOut(flow, map, texts, configuration);
    const int pages = flow.finish();
    // The counting pass never called newPage, so the painting pass starts on the writer's first
    // page. The count returned by the second finish is not used.
    flow.start(true, pages);
    layOut(flow, map, texts, configuration);
    flow.finish();
    painter.end();
    return pages;
}

}  // namespace velmora
