/*
 * Builds the array map from the project files, one side at a time: the array size from the
 * parameter texts or the kind's default, the frame list, then the byte positions stored in the
 * side's info XML. makeArrayMapSide turns each frame's record into one use per mapped byte, lists
 * unmapped bytes, sorts the uses by position and gives each use a state. Because the uses are
 * sorted, ArrayMapSide::usesAt can search them by halves, and PositionIndex keeps for each shown
 * position the first use and a count, so the uses of a position can be read as one contiguous
 * span.
 */
#include "map/array_map.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "frames/frame_lists.h"
#include "frames/project_files.h"

namespace velmora {
namespace {

// A position of the grid that no data byte uses.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// row counts frames from 1, in the order of the list file.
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

// Records and frames are pushed in step, so index i of each is the same frame, row i + 1.
template <class Frame>
void takeFrameList(const FrameListFile<Frame>& list, ArraySideContent& content) {
    for (std::size_t i = 0; i < list.frames.size(); ++i) {
        TRecInfo record;
        // The dimension as the byte map and the device keep it, in 8 bits.
        record.Dim = storedDimension(list.frames[i].Dimension).value_or(0);
        content.records.push_back(record);
        content.frames.push_back(mapFrameOf(list.frames[i], i + 1));
    }
    // The list's problems replace any already held; readPositions appends its own after them.
    content.problems = list.problems;
}

void readFrames(ArraySide side, const ProjectFiles& files, ArraySideContent& content) {
    if (side == ArraySide::Output)
        takeFrameList(readSendFramesAndProblems(files.sendFrames), content);
    else
        takeFrameList(readReceiveFramesAndProblems(files.receiveFrames), content);
}

void readPositions(const std::filesystem::path& infoFile, ArraySideContent& content) {
    // With no frames, or no info file, the records keep only their dimensions.
    if (content.records.empty() || isMissingFile(infoFile))
        return;
    pugi::xml_document document;
    loadXmlFile(document, infoFile);
    // The records go in and come back with their positions; problems of the info file follow those
    // of the frame list.
    StoredByteMap stored = readByteMapRows(document, infoFile, std::move(content.records));
    content.records = std::move(stored.records);
    content.problems.insert(content.problems.end(), stored.problems.begin(), stored.problems.end());
}

// Bytes whose stored position could not be read: neither used nor unmapped.
std::set<std::pair<std::size_t, int>> unreadableBytes(const std::vector<FileProblem>& problems) {
    std::set<std::pair<std::size_t, int>> bytes;
    for (const FileProblem& problem : problems)
        if (isPositionProblem(problem))
            bytes.insert({problem.row, problem.byteNumber});
    return bytes;
}

void markFramesWithProblems(std::vector<MapFrame>& frames, const std::vector<FileProblem>& problems) {
    // Problems of row 0, or of a row past the last frame, mark no frame.
    for (const FileProblem& problem : problems)
        if (problem.row >= 1 && problem.row <= frames.size())
            frames[problem.row - 1].hasProblem = true;
}

// Expects uses sorted by position and takes each run of equal positions together; on Input, size 6
// and positions 4, 4, 7 give DoubleUse twice and one OutOfRange, since 7 ≥ 6 and out of range
// comes before shared use; on Output the shared state is FanOut.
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
    // Reached only for a value outside the named states.
    return "ok";
}

std::int32_t positionsShown(std::int32_t size) {
    // A negative size shows no positions; a size above kNotMapped shows kNotMapped.
    return std::clamp<std::int32_t>(size, 0, kNotMapped);
}

bool isPositionProblem(const FileProblem& problem) {
    // A problem with a byte number above 0 concerns one byte's stored position.
    return problem.byteNumber > 0;
}

const MapFrame* ArrayMapSide::frame(std::size_t row) const {
    // Rows count from 1; row 0 or one past the last frame gives nullptr.
    return row >= 1 && row <= frames.size() ? &frames[row - 1] : nullptr;
}

std::vector<ArrayUse> ArrayMapSide::usesAt(std::uint16_t position) const {
    // A search by halves, which needs the uses sorted by position, as makeArrayMapSide leaves
    // them; no use gives an empty vector.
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
    // Only frames that have both a record and a frame entry are counted.
    for (std::size_t i = 0; i < content.records.size() && i < content.frames.size(); ++i) {
        const TRecInfo& record = content.records[i];
        const std::size_t row = i + 1;
        content.frames[i].dimension = record.byteCount();
        for (int k = 1; k <= record.byteCount(); ++k) {
            const std::uint16_t position = record.PosB[static_cast<std::size_t>(k - 1)];
            // kNotMapped marks a byte with no position; such a byte goes to unmapped unless its
            // stored position was unreadable.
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
    // Marked before the frames are moved into the map.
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
    // Without readable parameter texts, the array size is the kind's default.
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
    // Text that is no number, or a negative value, is shown as stored; 385 becomes "0x181".
    if (!value || *value < 0)
        return stored;
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(*value));
    return text;
}

PositionIndex::PositionIndex(const ArrayMapSide& side) : side_(&side) {
    const std::int32_t shown = positionsShown(side.size);
    // kNone marks a position that no use starts; counts start at 0.
    first_.assign(static_cast<std::size_t>(shown), kNone);
    count_.assign(static_cast<std::size_t>(shown), 0);
    for (std::size_t i = 0; i < side.uses.size(); ++i) {
        const std::uint16_t position = side.uses[i].position;
        // Uses at or past the shown positions are left out of the index.
        if (position >= shown)
            break;  // the uses are ordered by position
        if (first_[position] == kNone)
            first_[position] = static_cast<std::uint32_t>(i);
        ++count_[position];
    }
}

const ArrayUse* PositionIndex::firstUse(int position) const {
    if (!side_ || position < 0 || position >= shownPositions() || first_[position] == kNone)
        return nullptr;
    return &side_->uses[first_[position]];
}

std::size_t PositionIndex::userCount(int position) const {
    return position >= 0 && position < shownPositions() ? count_[position] : 0;
}

std::span<const ArrayUse> PositionIndex::users(int position) const {
    const ArrayUse* first = firstUse(position);
    // The uses of one position lie side by side in the sorted list, so the first use and its count
    // make the span; an unused position gives an empty span.
    return first ? std::span<const ArrayUse>(first, count_[position]) : std::span<const ArrayUse>();
}

}  // namespace velmora
