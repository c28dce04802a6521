/*
 * Turns a finished ArrayMap into three exports: semicolon-separated lines, JSON and a plain-text
 * report. Each export walks the input side, then the output side, and reads the ordered `uses`,
 * `unmapped` and `problems` lists of each side as they stand, without sorting or checking them
 * again. The text report depends on `uses` being sorted by position: both the grid and the problem
 * list consume the uses with a single forward pass. When a use names a frame row that has no
 * frame, the CSV and JSON items fall back to an empty Cob-ID and mnemonic and a format of 11.
 */
#include "map/array_map_export.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "base/text_utils.h"

namespace velmora {
namespace {

const std::string& frameCobId(const ArrayMapSide& side, std::size_t row) {
    // Static, so the returned reference stays valid after the call when the row has no frame.
    static const std::string kNone;
    const MapFrame* frame = side.frame(row);
    return frame ? frame->cobId : kNone;
}

// One line per use, in the order of `uses`. The Cob-ID and the mnemonic go through csvField
// because they are stored text and may contain the separator.
void csvLines(const ArrayMapSide& side, std::string& out) {
    for (const ArrayUse& use : side.uses) {
        const MapFrame* frame = side.frame(use.frameRow);
        out += arrayName(side.side);
        out += ';' + std::to_string(use.position) + ';' + std::to_string(use.frameRow) + ';';
        out += csvField(cobIdText(frame ? frame->cobId : std::string())) + ';';
        out += std::to_string(frame ? frame->format : 11) + ';' + std::to_string(use.dataByte) + ';';
        out += csvField(frame ? frame->mnemonic : std::string()) + ';';
        out += stateName(use.state);
        out += '\n';
    }
}

// A JSON list with one item a line, as the lists of a side are written.
template <class Item, class ItemJson>
void appendJsonList(std::string& out, const std::vector<Item>& items, ItemJson itemJson) {
    // No items gives "[]". Two items give "[\n    a,\n    b\n  ]": the separator is a plain line
    // break before the first item and ",\n" before every later one.
    out += "[";
    const char* separator = "\n";
    for (const Item& item : items) {
        out += separator;
        out += "    " + itemJson(item);
        separator = ",\n";
    }
    out += items.empty() ? "]" : "\n  ]";
}

// Writes the side's size and its three lists under fixed keys. Problems give only the file's name,
// without its folder, along with their row and byte number.
void jsonSide(const ArrayMapSide& side, std::string& out) {
    out += "{\"size\": " + std::to_string(side.size) + ", \"uses\": ";
    appendJsonList(out, side.uses, [&](const ArrayUse& use) {
        const MapFrame* frame = side.frame(use.frameRow);
        return "{\"array\": " + jsonString(arrayName(side.side)) +
               ", \"position\": " + std::to_string(use.position) +
               ", \"frame_row\": " + std::to_string(use.frameRow) +
               ", \"cob_id\": " + jsonString(cobIdText(frame ? frame->cobId : std::string())) +
               ", \"type\": " + std::to_string(frame ? frame->format : 11) +
               ", \"data_byte\": " + std::to_string(use.dataByte) +
               ", \"mnemonic\": " + jsonString(frame ? frame->mnemonic : std::string()) +
               ", \"state\": " + jsonString(stateName(use.state)) + "}";
    });
    out += ", \"unmapped\": ";
    appendJsonList(out, side.unmapped, [&](const UnmappedByte& byte) {
        return "{\"frame_row\": " + std::to_string(byte.frameRow) +
               ", \"cob_id\": " + jsonString(cobIdText(frameCobId(side, byte.frameRow))) +
               ", \"data_byte\": " + std::to_string(byte.dataByte) + "}";
    });
    out += ", \"problems\": ";
    appendJsonList(out, side.problems, [](const FileProblem& problem) {
        // Only the file name is written, so two problems from files of the same name in different
        // folders cannot be told apart here.
        return "{\"file\": " + jsonString(problem.file.filename().string()) +
               ", \"frame_row\": " + std::to_string(problem.row) +
               ", \"data_byte\": " + std::to_string(problem.byteNumber) +
               ", \"message\": " + jsonString(problem.message) + "}";
    });
    out += "}";
}

std::string padLeft(const std::string& text, std::size_t width) {
    // Never cuts text. A cell wider than the width is written whole and pushes the rest of its
    // line to the right.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A grid cell: frame row and data byte ("3.2") of the first user, "!" when an input
// position is used twice, "+" when an output position fans out, "." when free.
std::string cellText(const std::vector<ArrayUse>& usesHere) {
    // Only the first use decides the marker. An out-of-range use gets none, but such positions lie
    // beyond the positions the grid shows.
    if (usesHere.empty())
        return ".";
    const ArrayUse& first = usesHere.front();
    std::string text = std::to_string(first.frameRow) + "." + std::to_string(first.dataByte);
    if (first.state == UseState::DoubleUse)
        text += "!";
    else if (first.state == UseState::FanOut)
        text += "+";
    return text;
}

std::string userText(const ArrayMapSide& side, std::size_t row, int dataByte) {
    return "frame " + std::to_string(row) + " (" + cobIdText(frameCobId(side, row)) + ") byte " +
           std::to_string(dataByte);
}

std::string usersText(const ArrayMapSide& side, const std::vector<ArrayUse>& uses) {
    std::string text;
    for (const ArrayUse& use : uses) {
        if (!text.empty())
            text += ", ";
        text += userText(side, use.frameRow, use.dataByte);
    }
    return text;
}

// Writes a heading line of "+0" to "+15", then one line per 16 positions, each starting with the
// offset of its first position. The last line is shorter when the shown count is not a multiple of
// 16. An array with no positions to show writes nothing, not even the heading.
void textGrid(const ArrayMapSide& side, std::ostringstream& out) {
    constexpr std::size_t kCellWidth = 7;
    constexpr std::size_t kOffsetWidth = 6;
    const std::int32_t shown = positionsShown(side.size);
    if (shown == 0)
        return;
    out << std::string(kOffsetWidth, ' ');
    for (int column = 0; column < kGridColumns; ++column)
        out << padLeft("+" + std::to_string(column), kCellWidth);
    out << '\n';
    // The single cursor works only because `uses` is ordered by position. Uses at positions at or
    // beyond `shown` are never reached.
    std::size_t next = 0;  // first use not yet shown
    for (std::int32_t offset = 0; offset < shown; offset += kGridColumns) {
        std::string line = padLeft(std::to_string(offset), kOffsetWidth);
        for (std::int32_t position = offset; position < std::min(offset + kGridColumns, shown); ++position) {
            std::vector<ArrayUse> here;
            // Takes every use of this position. With uses (5, row 3, byte 2) and (5, row 4, byte
            // 1), position 5 shows "3.2" followed by the first use's state marker.
            while (next < side.uses.size() && side.uses[next].position == position)
                here.push_back(side.uses[next++]);
            line += padLeft(cellText(here), kCellWidth);
        }
        out << line << '\n';
    }
}

void textFrames(const ArrayMapSide& side, std::ostringstream& out) {
    if (side.frames.empty())
        return;
    out << "Frames (row, Cob-ID, format, data bytes, mnemonic):\n";
    for (const MapFrame& frame : side.frames) {
        out << padLeft(std::to_string(frame.row), 5) << "  " << cobIdText(frame.cobId) << "  " << frame.format
            << " bits  " << frame.dimension << (frame.dimension == 1 ? " byte" : " bytes");
        if (!frame.mnemonic.empty())
            out << "  " << frame.mnemonic;
        out << '\n';
    }
}

void textProblems(const ArrayMapSide& side, std::ostringstream& out) {
    // Collects the problem lines in a fixed order: position groups, then unmapped bytes, then file
    // problems. This order decides the order of the printed report.
    std::vector<std::string> lines;
    for (std::size_t first = 0; first < side.uses.size();) {
        std::size_t end = first;
        // Groups the neighbouring uses that share a position. The first use's state stands for the
        // whole group, and groups in the Ok state add no line.
        while (end < side.uses.size() && side.uses[end].position == side.uses[first].position)
            ++end;
        const std::vector<ArrayUse> here(side.uses.begin() + static_cast<std::ptrdiff_t>(first),
                                         side.uses.begin() + static_cast<std::ptrdiff_t>(end));
        const std::string position = "position " + std::to_string(here.front().position) + ": ";
        switch (here.front().state) {
            case UseState::Ok:
                break;
            case UseState::DoubleUse:
                lines.push_back(position + "used " + std::to_string(here.size()) +
                                " times: " + usersText(side, here));
                break;
            case UseState::FanOut:
                lines.push_back(position + "feeds " + std::to_string(here.size()) +
                                " data bytes (fan-out, allowed): " + usersText(side, here));
                break;
            case UseState::OutOfRange:
                lines.push_back(position + "beyond the array of " + std::to_string(side.size) +
                                " bytes: " + usersText(side, here));
                break;
        }
        first = end;
    }
    for (const UnmappedByte& byte : side.unmapped)
        lines.push_back("not mapped: " + userText(side, byte.frameRow, byte.dataByte));
    for (const FileProblem& problem : side.problems)
        lines.push_back(problem.message);
    if (lines.empty()) {
        out << "No problems.\n";
        return;
    }
    out << "Problems:\n";
    for (const std::string& line : lines)
        out << "  " << line << '\n';
}

void textSide(const ArrayMapSide& side, std::ostringstream& out) {
    // A set, because several uses can share one position. Out-of-range positions are left out so
    // that the used and free counts add up to the shown count. For example, a size of 20 with uses
    // at 0, 0 and 5 gives "2 used, 18 free".
    std::set<std::uint16_t> usedInside;
    for (const ArrayUse& use : side.uses)
        if (use.state != UseState::OutOfRange)
            usedInside.insert(use.position);
    const std::int32_t shown = positionsShown(side.size);
    out << (side.side == ArraySide::Input ? "Input array" : "Output array") << ": " << side.size << " bytes, "
        << usedInside.size() << " used, " << shown - static_cast<std::int32_t>(usedInside.size())
        << " free\n";
    textGrid(side, out);
    textFrames(side, out);
    textProblems(side, out);
}

}  // namespace

std::string arrayMapCsv(const ArrayMap& map) {
    // The header line is written even when both sides have no uses.
    std::string out = std::string(kArrayMapCsvHeader) + "\n";
    csvLines(map.input, out);
    csvLines(map.output, out);
    return out;
}

// The result has the form {"input": {...},\n "output": {...}}\n, and each side is written by
// jsonSide.
std::string arrayMapJson(const ArrayMap& map) {
    std::string out = "{\"input\": ";
    jsonSide(map.input, out);
    out += ",\n \"output\": ";
    jsonSide(map.output, out);
    out += "}\n";
    return out;
}

std::string arrayMapText(const ArrayMap& map) {
    std::ostringstream out;
    textSide(map.input, out);
    // A blank line separates the input report from the output report.
    out << '\n';
    textSide(map.output, out);
    return out.str();
}

}  // namespace velmora
