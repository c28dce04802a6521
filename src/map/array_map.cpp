#include "map/array_map.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/text_utils.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "frames/frame_lists.h"
#include "frames/project_files.h"

namespace velmora {
namespace {

constexpr int kGridColumns = 16;

// Positions the map can show: a file holds at most 65534 (65535 is "not mapped").
std::int32_t positionsShown(std::int32_t size) {
    return std::clamp<std::int32_t>(size, 0, kNotMapped);
}

template <class Frame>
MapFrame mapFrameOf(const Frame& frame, std::size_t row) {
    MapFrame shown;
    shown.row = row;
    shown.cobId = frame.Cob_Id;
    // The compilation marks 29 bits by the frame check's comparison; any other text is 11.
    shown.format = identifierFormat(frame.Type) == IdentifierFormat::Bits29 ? 29 : 11;
    shown.mnemonic = frame.Mnemonic;
    return shown;
}

template <class Frame>
void takeFrameList(const FrameListFile<Frame>& list, ArraySideContent& content) {
    for (std::size_t i = 0; i < list.frames.size(); ++i) {
        TRecInfo record;
        // The dimension as the byte map and the device keep it, in 8 bits.
        record.Dim = storedDimension(list.frames[i].Dimension).value_or(0);
        content.records.push_back(record);
        content.frames.push_back(mapFrameOf(list.frames[i], i + 1));
    }
    content.problems = list.problems;
}

void readFrames(ArraySide side, const ProjectFiles& files, ArraySideContent& content) {
    if (side == ArraySide::Output)
        takeFrameList(readSendFramesAndProblems(files.sendFrames), content);
    else
        takeFrameList(readReceiveFramesAndProblems(files.receiveFrames), content);
}

void readPositions(const std::filesystem::path& infoFile, ArraySideContent& content) {
    if (content.records.empty() || isMissingFile(infoFile))
        return;
    pugi::xml_document document;
    loadXmlFile(document, infoFile);
    StoredByteMap stored = readByteMapRows(document, infoFile, std::move(content.records));
    content.records = std::move(stored.records);
    content.problems.insert(content.problems.end(), stored.problems.begin(), stored.problems.end());
}

// A problem of a byte-map position (only those name a data byte).
bool isPositionProblem(const FileProblem& problem) {
    return problem.byteNumber > 0;
}

// Bytes whose stored position could not be read: neither used nor unmapped.
std::set<std::pair<std::size_t, int>> unreadableBytes(const std::vector<FileProblem>& problems) {
    std::set<std::pair<std::size_t, int>> bytes;
    for (const FileProblem& problem : problems)
        if (isPositionProblem(problem))
            bytes.insert({problem.row, problem.byteNumber});
    return bytes;
}

// What keeps the map from being rewritten: an unreadable position (its text would be
// lost), a frame list without its list element or a frame whose number of data bytes
// cannot be read (the map would be written for frames that only look empty).
bool blocksWriting(const FileProblem& problem) {
    return isPositionProblem(problem) || problem.row == 0 || problem.attribute == kDimensionAttribute;
}

void markFramesWithProblems(std::vector<MapFrame>& frames, const std::vector<FileProblem>& problems) {
    for (const FileProblem& problem : problems)
        if (problem.row >= 1 && problem.row <= frames.size())
            frames[problem.row - 1].hasProblem = true;
}

void setStates(std::vector<ArrayUse>& uses, ArraySide side, std::int32_t size) {
    const UseState shared = side == ArraySide::Input ? UseState::DoubleUse : UseState::FanOut;
    for (std::size_t first = 0; first < uses.size();) {
        std::size_t end = first;
        while (end < uses.size() && uses[end].position == uses[first].position)
            ++end;
        const bool outside = uses[first].position >= size;
        for (std::size_t i = first; i < end; ++i)
            uses[i].state = outside ? UseState::OutOfRange : end - first > 1 ? shared : UseState::Ok;
        first = end;
    }
}

// ---------------------------------------------------------------------------------
// Writers

const std::string& frameCobId(const ArrayMapSide& side, std::size_t row) {
    static const std::string kNone;
    const MapFrame* frame = side.frame(row);
    return frame ? frame->cobId : kNone;
}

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
    out += "[";
    const char* separator = "\n";
    for (const Item& item : items) {
        out += separator;
        out += "    " + itemJson(item);
        separator = ",\n";
    }
    out += items.empty() ? "]" : "\n  ]";
}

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
        return "{\"file\": " + jsonString(problem.file.filename().string()) +
               ", \"frame_row\": " + std::to_string(problem.row) +
               ", \"data_byte\": " + std::to_string(problem.byteNumber) +
               ", \"message\": " + jsonString(problem.message) + "}";
    });
    out += "}";
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A grid cell: frame row and data byte ("3.2") of the first user, "!" when an input
// position is used twice, "+" when an output position fans out, "." when free.
std::string cellText(const std::vector<ArrayUse>& usesHere) {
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
    std::size_t next = 0;  // first use not yet shown
    for (std::int32_t offset = 0; offset < shown; offset += kGridColumns) {
        std::string line = padLeft(std::to_string(offset), kOffsetWidth);
        for (std::int32_t position = offset; position < std::min(offset + kGridColumns, shown); ++position) {
            std::vector<ArrayUse> here;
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
    std::vector<std::string> lines;
    for (std::size_t first = 0; first < side.uses.size();) {
        std::size_t end = first;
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

const ByteMapKind& byteMapKindOf(ArraySide side) {
    return side == ArraySide::Input ? kReceiveByteMap : kSendByteMap;
}

const char* arrayName(ArraySide side) {
    return side == ArraySide::Input ? "input" : "output";
}

const char* stateName(UseState state) {
    switch (state) {
        case UseState::Ok:
            return "ok";
        case UseState::DoubleUse:
            return "double_use";
        case UseState::FanOut:
            return "fan_out";
        case UseState::OutOfRange:
            return "out_of_range";
    }
    return "ok";
}

const MapFrame* ArrayMapSide::frame(std::size_t row) const {
    return row >= 1 && row <= frames.size() ? &frames[row - 1] : nullptr;
}

std::vector<ArrayUse> ArrayMapSide::usesAt(std::uint16_t position) const {
    const auto first =
        std::lower_bound(uses.begin(), uses.end(), position,
                         [](const ArrayUse& use, std::uint16_t p) { return use.position < p; });
    auto end = first;
    while (end != uses.end() && end->position == position)
        ++end;
    return {first, end};
}

ArrayMapSide makeArrayMapSide(ArraySide side, ArraySideContent content) {
    ArrayMapSide map;
    map.side = side;
    map.size = content.size;
    const auto unreadable = unreadableBytes(content.problems);
    for (std::size_t i = 0; i < content.records.size() && i < content.frames.size(); ++i) {
        const TRecInfo& record = content.records[i];
        const std::size_t row = i + 1;
        content.frames[i].dimension = record.byteCount();
        for (int k = 1; k <= record.byteCount(); ++k) {
            const std::uint16_t position = record.PosB[static_cast<std::size_t>(k - 1)];
            if (position != kNotMapped)
                map.uses.push_back({position, row, k, UseState::Ok});
            else if (!unreadable.contains({row, k}))
                map.unmapped.push_back({row, k});
        }
    }
    // Frames in file order and bytes ascending already: a stable sort by position keeps
    // that order within a position.
    std::stable_sort(map.uses.begin(), map.uses.end(),
                     [](const ArrayUse& a, const ArrayUse& b) { return a.position < b.position; });
    setStates(map.uses, side, map.size);
    markFramesWithProblems(content.frames, content.problems);
    map.frames = std::move(content.frames);
    map.records = std::move(content.records);
    map.problems = std::move(content.problems);
    return map;
}

ArrayMapSide readArrayMapSide(ArraySide side, const ProjectFiles& files) {
    const ByteMapKind& kind = byteMapKindOf(side);
    ArraySideContent content;
    const std::optional<ParGenTexts> parGen = loadParGenTexts(files.parGen);
    content.size = parGen ? arraySizeFrom(*parGen, kind) : kind.defaultArraySize;
    readFrames(side, files, content);
    readPositions(files.*kind.infoFile, content);
    return makeArrayMapSide(side, std::move(content));
}

ArrayMap readArrayMap(const ProjectFiles& files) {
    return {readArrayMapSide(ArraySide::Input, files), readArrayMapSide(ArraySide::Output, files)};
}

std::string cobIdText(const std::string& stored) {
    const std::optional<std::int32_t> value = toInt(stored);
    if (!value || *value < 0)
        return stored;
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(*value));
    return text;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string arrayMapCsv(const ArrayMap& map) {
    std::string out = std::string(kArrayMapCsvHeader) + "\n";
    csvLines(map.input, out);
    csvLines(map.output, out);
    return out;
}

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
    out << '\n';
    textSide(map.output, out);
    return out.str();
}

AutomapPlan planAutomap(const ArrayMapSide& side) {
    AutomapPlan plan;
    plan.records = side.records;
    const auto blocking = std::find_if(side.problems.begin(), side.problems.end(), blocksWriting);
    if (blocking != side.problems.end())
        plan.blockedBy = blocking->message;
    const std::int32_t shown = positionsShown(side.size);
    std::vector<bool> used(static_cast<std::size_t>(shown), false);
    for (const ArrayUse& use : side.uses)
        if (use.position < shown)
            used[use.position] = true;
    plan.free = static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
    plan.needed = side.unmapped.size();
    if (!plan.canWrite())
        return plan;
    std::size_t next = 0;
    for (const UnmappedByte& byte : side.unmapped) {
        while (used[next])
            ++next;
        used[next] = true;
        const auto position = static_cast<std::uint16_t>(next);
        plan.records[byte.frameRow - 1].PosB[static_cast<std::size_t>(byte.dataByte - 1)] = position;
        plan.assigned.push_back({byte.frameRow, byte.dataByte, position});
    }
    return plan;
}

std::string automapRefusal(const ArrayMapSide& side, const AutomapPlan& plan) {
    if (plan.blockedBy)
        return "Nothing assigned: " + *plan.blockedBy;
    if (plan.missing() > 0)
        return "Nothing assigned: the " + std::string(arrayName(side.side)) + " array of " +
               std::to_string(side.size) + " bytes has " + std::to_string(plan.free) +
               " free positions for " + std::to_string(plan.needed) + " unmapped data bytes, " +
               std::to_string(plan.missing()) + " missing";
    return {};
}

AutomapPlan automap(const ArrayMapSide& side, const ProjectFiles& files) {
    AutomapPlan plan = planAutomap(side);
    const ByteMapKind& kind = byteMapKindOf(side.side);
    if (plan.canWrite() && !plan.assigned.empty())
        saveByteMap(kind, plan.records, files.*kind.infoFile);
    return plan;
}

AutomapPlan automap(ArraySide side, const ProjectFiles& files) {
    return automap(readArrayMapSide(side, files), files);
}

}  // namespace velmora
