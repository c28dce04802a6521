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
#include "can/frame_lists.h"
#include "can/project_files.h"
#include "device/compiler.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// One loaded frame list: the document must stay alive as long as its nodes are used.
struct FrameList {
    fs::path file;
    bool present = false;  // the file is not missing; its byte map is read only then
    pugi::xml_document document;
    std::vector<pugi::xml_node> frames;
};

// Reads the frame nodes of a frame file; a missing file is an empty list.
void loadFrameList(FrameList& list, const fs::path& file, const char* listName) {
    list.file = file;
    list.present = !isMissingFile(file);
    if (!list.present)
        return;
    loadXmlFile(list.document, file);
    bool hasList = false;
    list.frames = frameNodes(list.document, listName, &hasList);
    if (!hasList) {
        throw CompileError("File \"" + displayName(file) + "\" has no \"" + listName + "\" element", file);
    }
}

[[noreturn]] void failAttribute(const char* attribute, const fs::path& file, std::size_t row,
                                const std::string& problem, int byteNumber) {
    throw CompileError("File \"" + displayName(file) + "\", row " + std::to_string(row) + ": attribute \"" +
                           attribute + "\" " + problem,
                       file, row, byteNumber);
}

// The integer of a required attribute; `row` counts from 1 as the user sees it, and
// `byteNumber` (1 .. 8) tells a byte-map position.
std::int32_t requiredInteger(pugi::xml_node node, const char* attribute, const fs::path& file,
                             std::size_t row, int byteNumber = 0) {
    const pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        failAttribute(attribute, file, row, "is missing", byteNumber);
    const std::optional<std::int32_t> value = toInt(found.value());
    if (!value)
        failAttribute(attribute, file, row, "is not an integer: \"" + std::string(found.value()) + "\"",
                      byteNumber);
    return *value;
}

// Identifier, format and dimension, common to both directions.
FrameEntry commonFields(pugi::xml_node row, const fs::path& file, std::size_t rowNumber) {
    FrameEntry entry;
    entry.Positions.fill(kNotMapped);
    entry.CobId = static_cast<std::uint32_t>(requiredInteger(row, "Cob_Id", file, rowNumber));
    // Marked by the same comparison as the frame check, so that a type the check
    // accepts as 29-bit never loses its bit here.
    if (identifierFormat(attributeText(row, "Type")) == IdentifierFormat::Bits29)
        entry.CobId += kExtendedIdFlag;
    entry.Dimension = static_cast<std::uint8_t>(requiredInteger(row, "Dimension", file, rowNumber) & 0xFF);
    return entry;
}

FrameEntry receiveEntry(pugi::xml_node row, const fs::path& file, std::size_t rowNumber) {
    FrameEntry entry = commonFields(row, file, rowNumber);
    entry.TimeOut = static_cast<std::uint32_t>(requiredInteger(row, "TimeOut", file, rowNumber));
    entry.Direction = kReceiveDirection;
    return entry;
}

FrameEntry sendEntry(pugi::xml_node row, const fs::path& file, std::size_t rowNumber) {
    FrameEntry entry = commonFields(row, file, rowNumber);
    entry.TimerSend = static_cast<std::uint32_t>(requiredInteger(row, "Timer_Send", file, rowNumber));
    // A frame sent on data change has no period, whatever Timer_Send holds.
    SendFrame frame;
    frame.Send_Type = attributeText(row, "Send_Type");
    if (sentOnDataChange(frame))
        entry.TimerSend = 0;
    entry.Direction = kSendDirection;
    return entry;
}

// Applies the byte map of one side to its entries, those from `firstEntry` on: row i
// belongs to the i-th frame of that side, and only the first `Dimension` positions of a
// row are read.
void readByteMap(std::vector<FrameEntry>& entries, std::size_t firstEntry, const fs::path& infoFile) {
    if (isMissingFile(infoFile))
        return;
    pugi::xml_document document;
    loadXmlFile(document, infoFile);
    const std::vector<pugi::xml_node> rows = mapRowNodes(document);
    const std::size_t mapped = std::min(entries.size() - firstEntry, rows.size());
    for (std::size_t i = 0; i < mapped; ++i) {
        FrameEntry& entry = entries[firstEntry + i];
        const std::size_t used = std::min<std::size_t>(entry.Dimension, entry.Positions.size());
        for (std::size_t k = 0; k < used; ++k) {
            const std::int32_t position = requiredInteger(rows[i], byteAttributeName(static_cast<int>(k)),
                                                          infoFile, i + 1, static_cast<int>(k) + 1);
            entry.Positions[k] = static_cast<std::uint16_t>(position & 0xFFFF);
        }
    }
}

// The device holds 1024 entries; a project with more (only possible with edited files)
// is refused instead of being cut silently.
void checkFrameCount(const FrameList& receive, const FrameList& send) {
    const std::size_t total = receive.frames.size() + send.frames.size();
    if (total <= kFrameEntryCount)
        return;
    throw CompileError("The configuration holds " + std::to_string(total) + " CAN frames (" +
                       std::to_string(receive.frames.size()) + " in \"" + displayName(receive.file) + "\", " +
                       std::to_string(send.frames.size()) + " in \"" + displayName(send.file) +
                       "\"); the converter holds at most " + std::to_string(kFrameEntryCount));
}

}  // namespace

void Clear_Frame_Table(FrameTable& table) {
    for (FrameEntry& entry : table) {
        entry = FrameEntry{};
        entry.Positions.fill(kNotMapped);
    }
}

int Read_Frames(FrameTable& table, DeviceParameters& parameters, const Workspace& workspace) {
    parameters.setWord32(parameter_offset::kFrameCount, 0);
    // The receive side is read whole (frames, then their map) before the send side, so
    // that of several faulty files the first one in that order is reported. The entries
    // reach the table only once their number is known to fit.
    std::vector<FrameEntry> entries;
    FrameList receive;
    loadFrameList(receive, workspace.ReceiveFrameFile, kReceiveFrameList);
    for (std::size_t i = 0; i < receive.frames.size(); ++i)
        entries.push_back(receiveEntry(receive.frames[i], receive.file, i + 1));
    if (receive.present)
        readByteMap(entries, 0, workspace.ReceiveInfoFile);
    const std::size_t receiveCount = entries.size();

    FrameList send;
    loadFrameList(send, workspace.SendFrameFile, kSendFrameList);
    checkFrameCount(receive, send);
    for (std::size_t i = 0; i < send.frames.size(); ++i)
        entries.push_back(sendEntry(send.frames[i], send.file, i + 1));
    if (send.present)
        readByteMap(entries, receiveCount, workspace.SendInfoFile);

    std::copy(entries.begin(), entries.end(), table.begin());
    parameters.setWord32(parameter_offset::kFrameCount, static_cast<std::uint32_t>(entries.size()));
    return static_cast<int>(entries.size());
}

std::vector<std::uint8_t> Build_Frame_Image(const FrameTable& table) {
    std::vector<std::uint8_t> image(kFrameImageSize, 0);
    std::uint8_t* at = image.data();
    for (const FrameEntry& entry : table) {
        putLe32(at, entry.CobId);
        putLe32(at + 4, entry.TimerSend);
        putLe32(at + 8, entry.TimeOut);
        at[12] = entry.Reserved12;
        at[13] = entry.Direction;
        at[14] = entry.Dimension;
        at[15] = entry.Reserved15;
        for (std::size_t k = 0; k < entry.Positions.size(); ++k)
            putLe16(at + 16 + 2 * k, entry.Positions[k]);
        at += kFrameEntrySize;
    }
    return image;
}

}  // namespace velmora
