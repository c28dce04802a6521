#include "device/frame_table.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/little_endian.h"
#include "base/numbers.h"
#include "base/xml_file.h"
#include "device/compiler.h"
#include "frames/byte_maps.h"
#include "frames/frame_lists.h"
#include "frames/project_files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Zero fields, all eight positions not mapped.
FrameEntry emptyEntry() {
    FrameEntry entry;
    entry.Positions.fill(kNotMapped);
    return entry;
}

// The compilation stops at the first thing a file's reader refuses in it.
void refuseFirst(const std::vector<FileProblem>& problems) {
    if (problems.empty())
        return;
    const FileProblem& problem = problems.front();
    throw CompileError(problem.message, problem.file, problem.row, problem.byteNumber);
}

// A frame file without its list element is refused before anything else of it.
void refuseMissingList(const std::vector<FileProblem>& problems) {
    for (const FileProblem& problem : problems) {
        if (problem.row == 0)
            refuseFirst({problem});
    }
}

// The reader has refused every value that is not an integer, so these all are.
std::int32_t integerOf(const std::string& text) {
    return toInt(text).value_or(0);
}

// Identifier, format and dimension, common to both directions.
template <class Frame>
FrameEntry commonFields(const Frame& frame) {
    FrameEntry entry = emptyEntry();
    entry.CobId = static_cast<std::uint32_t>(integerOf(frame.Cob_Id));
    // Marked by the same comparison as the frame check, so that a type the check
    // accepts as 29-bit never loses its bit here.
    if (identifierFormat(frame.Type) == IdentifierFormat::Bits29)
        entry.CobId += kExtendedIdFlag;
    entry.Dimension = storedDimension(frame.Dimension).value_or(0);
    return entry;
}

FrameEntry receiveEntry(const ReceiveFrame& frame) {
    FrameEntry entry = commonFields(frame);
    entry.TimeOut = static_cast<std::uint32_t>(integerOf(frame.TimeOut));
    entry.Direction = kReceiveDirection;
    return entry;
}

FrameEntry sendEntry(const SendFrame& frame) {
    FrameEntry entry = commonFields(frame);
    // A frame sent on data change has no period, whatever Timer_Send holds.
    entry.TimerSend = sentOnDataChange(frame) ? 0 : static_cast<std::uint32_t>(integerOf(frame.Timer_Send));
    entry.Direction = kSendDirection;
    return entry;
}

// Applies the byte map of one side to its entries, those from `firstEntry` on, through
// the map file's reader: row i belongs to the i-th frame of that side, and only the
// first `Dimension` positions of a row are read.
void readByteMap(std::vector<FrameEntry>& entries, std::size_t firstEntry, const fs::path& infoFile) {
    if (isMissingFile(infoFile))
        return;
    RowFile rows;
    readRowFile(rows, infoFile, nullptr, kByteAttributeNames);
    std::vector<TRecInfo> records(entries.size() - firstEntry);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].Dim = entries[firstEntry + i].Dimension;
    const StoredByteMap stored =
        readByteMapRows(rows.cells, infoFile, std::move(records), UnreadableTexts::Drop);
    refuseFirst(stored.problems);
    for (std::size_t i = 0; i < stored.records.size(); ++i)
        entries[firstEntry + i].Positions = stored.records[i].PosB;
}

// The device holds 1024 entries; a project with more (only possible with edited files)
// is refused instead of being cut silently.
void checkFrameCount(std::size_t receiveCount, std::size_t sendCount, const ProjectFiles& files) {
    const std::size_t total = receiveCount + sendCount;
    if (total <= kFrameEntryCount)
        return;
    throw CompileError("The configuration holds " + std::to_string(total) + " CAN frames (" +
                       std::to_string(receiveCount) + " in \"" + displayName(files.receiveFrames) + "\", " +
                       std::to_string(sendCount) + " in \"" + displayName(files.sendFrames) +
                       "\"); the converter holds at most " + std::to_string(kFrameEntryCount));
}

}  // namespace

void Clear_Frame_Table(FrameTable& table) {
    table.fill(emptyEntry());
}

int Read_Frames(FrameTable& table, DeviceParameters& parameters, const ProjectFiles& files) {
    parameters.setWord32(parameter_offset::kFrameCount, 0);
    // The receive side is read whole (frames, then their map) before the send side, so
    // that of several faulty files the first one in that order is reported. The entries
    // reach the table only once their number is known to fit.
    std::vector<FrameEntry> entries;
    const ReceiveFrameList receive = readReceiveFramesAndProblems(files.receiveFrames);
    refuseFirst(receive.problems);
    for (const ReceiveFrame& frame : receive.frames)
        entries.push_back(receiveEntry(frame));
    if (!isMissingFile(files.receiveFrames))
        readByteMap(entries, 0, files.receiveInfo);
    const std::size_t receiveCount = entries.size();

    const SendFrameList send = readSendFramesAndProblems(files.sendFrames);
    refuseMissingList(send.problems);
    checkFrameCount(receiveCount, send.frames.size(), files);
    refuseFirst(send.problems);
    for (const SendFrame& frame : send.frames)
        entries.push_back(sendEntry(frame));
    if (!isMissingFile(files.sendFrames))
        readByteMap(entries, receiveCount, files.sendInfo);

    std::copy(entries.begin(), entries.end(), table.begin());
    parameters.setWord32(parameter_offset::kFrameCount, static_cast<std::uint32_t>(entries.size()));
    return static_cast<int>(entries.size());
}

std::vector<std::uint8_t> Build_Frame_Image(const FrameTable& table) {
    std::vector<std::uint8_t> image(kBank2Size, 0);
    std::uint8_t* at = image.data();
    for (const FrameEntry& entry : table) {
        encodeFrameEntry(entry, at);
        at += kFrameEntrySize;
    }
    return image;
}

void encodeFrameEntry(const FrameEntry& entry, std::uint8_t* at) {
    for (const auto& field : frame_entry_layout::kWords)
        putLe32(at + field.offset, entry.*field.member);
    for (const auto& field : frame_entry_layout::kBytes)
        at[field.offset] = entry.*field.member;
    for (std::size_t k = 0; k < entry.Positions.size(); ++k)
        putLe16(at + frame_entry_layout::kPositions + 2 * k, entry.Positions[k]);
}

FrameEntry decodeFrameEntry(const std::uint8_t* at) {
    FrameEntry entry;
    for (const auto& field : frame_entry_layout::kWords)
        entry.*field.member = getLe32(at + field.offset);
    for (const auto& field : frame_entry_layout::kBytes)
        entry.*field.member = at[field.offset];
    for (std::size_t k = 0; k < entry.Positions.size(); ++k)
        entry.Positions[k] = getLe16(at + frame_entry_layout::kPositions + 2 * k);
    return entry;
}

bool isEmptyFrameEntry(const FrameEntry& entry) {
    return entry == emptyEntry();
}

}  // namespace velmora
