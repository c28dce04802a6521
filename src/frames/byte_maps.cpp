/*
 * Loads, edits, checks and saves byte maps, which give each data byte of each frame a position in
 * an array. loadByteMap takes the array size from the parameter file and one record plus Cob-ID
 * per frame from the frame list, then positions from the info file. Texts that cannot be read as
 * numbers are kept per byte in unconfirmed until confirmed. editPosition and confirmStoredTexts
 * turn texts into positions, doubleUses finds positions claimed twice, and saveByteMap writes the
 * records back. The two kinds differ only in what ByteMapKind selects.
 */
#include "frames/byte_maps.h"

#include <algorithm>
#include <exception>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/text_utils.h"
#include "base/xml_file.h"
#include "frames/frame_lists.h"
#include "frames/project_files.h"

namespace velmora {

// Receive kind: its array size comes from bytesIn, and double use is checked.
const ByteMapKind kReceiveByteMap{.arraySize = &ParGenTexts::bytesIn,
                                  .defaultArraySize = kDefaultArrayBytes,
                                  .sendFrames = false,
                                  .infoRoot = kReceiveInfoRoot,
                                  .texts = byte_map_text::kReceive,
                                  .checksDoubleUse = true,
                                  .frameFile = &ProjectFiles::receiveFrames,
                                  .infoFile = &ProjectFiles::receiveInfo};
// Send kind: array size from bytesOut, no double-use check.
const ByteMapKind kSendByteMap{.arraySize = &ParGenTexts::bytesOut,
                               // 500, not the dialog's default: the send map always took it.
                               .defaultArraySize = 500,
                               .sendFrames = true,
                               .infoRoot = kSendInfoRoot,
                               .texts = byte_map_text::kSend,
                               .checksDoubleUse = false,
                               .frameFile = &ProjectFiles::sendFrames,
                               .infoFile = &ProjectFiles::sendInfo};

namespace {

namespace tx = byte_map_text;

// A file that exists but cannot be read: its problem, said once for the file.
FileProblem unreadableFile(const std::filesystem::path& file, const std::exception& error) {
    // Row and byte 0 mark a problem of the whole file rather than of one row.
    return {file, 0, 0, {}, error.what()};
}

// Loads `file` when it is there. A file that cannot be read leaves the document
// empty and its problem in `problems`.
bool loadIfExisting(pugi::xml_document& document, const std::filesystem::path& file,
                    std::vector<FileProblem>& problems) {
    // A missing file is no problem: false with `problems` unchanged, which loadByteMap uses to
    // tell missing from unreadable.
    if (isMissingFile(file))
        return false;
    try {
        loadXmlFile(document, file);
        return true;
    } catch (const std::exception& error) {
        // Drops whatever was parsed before the failure, so the caller never works on half a
        // document.
        document.reset();
        problems.push_back(unreadableFile(file, error));
        return false;
    }
}

// Keeps the first reason only; later problems do not replace it.
void refuseSaving(ByteMap& map, const FileProblem& problem) {
    if (!map.frameListProblem)
        map.frameListProblem = problem.message;
}

template <class Frame>
void takeFrames(const FrameListFile<Frame>& list, ByteMap& map) {
    for (const Frame& frame : list.frames) {
        TRecInfo record;
        // The dimension is kept in 8 bits, as the frame table of the device holds it.
        record.Dim = storedDimension(frame.Dimension).value_or(0);
        map.Data_arr.push_back(record);
        // Data_arr and cobIds stay parallel: index i is the i-th frame of the list in both.
        map.cobIds.push_back(frame.Cob_Id);
    }
    // Only what decides the map's rows concerns it; the frame list's window tells the rest.
    for (const FileProblem& problem : list.problems) {
        // Row 0 means the whole file, and a dimension problem changes how many bytes a row has.
        // Both also block saving.
        if (problem.row == 0 || problem.attribute == kDimensionAttribute) {
            map.problems.push_back(problem);
            refuseSaving(map, problem);
        }
    }
}

const std::optional<std::string>& storedText(const ByteMap& map, std::size_t frame, int byteNumber) {
    // Static, so the returned reference stays valid after the call.
    static const std::optional<std::string> kNone;
    if (frame >= map.unconfirmed.size() || byteNumber < 1 || byteNumber > kFrameBytes)
        return kNone;
    return map.unconfirmed[frame][static_cast<std::size_t>(byteNumber - 1)];
}

bool isNone(std::string_view text) {
    return equalsIgnoringCase(text, "NONE");
}

}  // namespace

ByteMapFiles byteMapFiles(const ByteMapKind& kind, const ProjectFiles& files) {
    // The pointers to members pick the frame list and info file of this kind from the project
    // files.
    return {files.parGen, files.*kind.frameFile, files.*kind.infoFile};
}

std::int32_t arraySizeFrom(const ParGenTexts& parGen, const ByteMapKind& kind) {
    const std::optional<std::string>& text = parGen.*kind.arraySize;
    // Example: bytesIn "128" gives 128. An absent text or one toIntOr cannot read gives the kind's
    // default.
    return text ? toIntOr(*text, kind.defaultArraySize) : kind.defaultArraySize;
}

void appendFrames(const pugi::xml_document& frameList, const std::filesystem::path& file,
                  const ByteMapKind& kind, ByteMap& map) {
    // Picks the send or receive reader; both feed the same takeFrames.
    if (kind.sendFrames)
        takeFrames(sendFramesAndProblemsOfDocument(frameList, file), map);
    else
        takeFrames(receiveFramesAndProblemsOfDocument(frameList, file), map);
}

StoredByteMap readByteMapRows(const RowCells& rows, const std::filesystem::path& file,
                              std::vector<TRecInfo> records, UnreadableTexts texts) {
    StoredByteMap stored;
    const bool keepTexts = texts == UnreadableTexts::Keep;
    // Only with Keep is there a text slot per record; otherwise unreadable stays empty.
    if (keepTexts)
        stored.unreadable.resize(records.size());
    // Rows beyond the frames are ignored. Frames beyond the rows keep the positions they came in
    // with: 3 rows and 5 frames read only the first 3.
    const std::size_t count = std::min(rows.rows, records.size());
    for (std::size_t i = 0; i < count; ++i) {
        TRecInfo& record = records[i];
        const std::string_view* cells = rows.row(i);
        // Only the bytes the frame has are read; cells of the others are left alone.
        for (int k = 0; k < record.byteCount(); ++k) {
            const auto at = static_cast<std::size_t>(k);
            std::int32_t value = 0;
            // The problem is reported with 1-based row and byte numbers.
            const bool read = requiredInteger(cells[at], kByteAttributeNames[at], file, i + 1, k + 1,
                                              stored.problems, value);
            // An unreadable cell maps nothing. Under Keep its raw text is kept so it can be shown
            // and confirmed later.
            record.PosB[at] = read ? static_cast<std::uint16_t>(value) : kNotMapped;
            if (!read && keepTexts)
                stored.unreadable[i][at] = std::string(cells[at]);
        }
    }
    stored.records = std::move(records);
    return stored;
}

StoredByteMap readByteMapRows(const pugi::xml_document& info, const std::filesystem::path& file,
                              std::vector<TRecInfo> records, UnreadableTexts texts) {
    return readByteMapRows(rowCellsOf(info, nullptr, kByteAttributeNames), file, std::move(records), texts);
}

ByteMap loadByteMap(const ByteMapKind& kind, const ByteMapFiles& files) {
    ByteMap map;
    // The default stands unless the parameter file gives a size.
    map.Num_Byte_Max = kind.defaultArraySize;

    try {
        if (const std::optional<ParGenTexts> parGen = loadParGenTexts(files.parGen))
            map.Num_Byte_Max = arraySizeFrom(*parGen, kind);
    } catch (const std::exception& error) {
        // An unreadable parameter file is reported but does not refuse saving; the default size is
        // used.
        map.problems.push_back(unreadableFile(files.parGen, error));
    }

    pugi::xml_document document;
    const std::size_t problemsBefore = map.problems.size();
    if (loadIfExisting(document, files.frames, map.problems))
        appendFrames(document, files.frames, kind, map);
    else if (map.problems.size() > problemsBefore)
        refuseSaving(map, map.problems.back());
    // One text slot per frame, even when no info file is read.
    map.unconfirmed.resize(map.Data_arr.size());
    // No frames: the info file is not read at all.
    if (map.Data_arr.empty())
        return map;

    if (loadIfExisting(document, files.info, map.problems)) {
        // The records are moved in and come back with their positions filled.
        StoredByteMap stored = readByteMapRows(document, files.info, std::move(map.Data_arr));
        map.Data_arr = std::move(stored.records);
        map.unconfirmed = std::move(stored.unreadable);
        map.problems.insert(map.problems.end(), stored.problems.begin(), stored.problems.end());
    }
    return map;
}

std::optional<std::uint16_t> positionFromText(std::string_view text, std::int32_t numByteMax) {
    text = trimBlanks(text);
    // Blank or NONE in any case means not mapped.
    if (text.empty() || isNone(text))
        return kNotMapped;
    const std::optional<std::int32_t> value = toInt(text);
    // 65535 itself means "not mapped", so no array size lets a typed position reach it.
    const std::int32_t limit = std::min<std::int32_t>(numByteMax, kNotMapped);
    if (!value || *value < 0 || *value >= limit)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

std::string rangeErrorMessage(const ByteMapKind& kind, const TextTable& texts, int byteNumber,
                              std::int32_t numByteMax) {
    // Computed in 64 bits so subtracting one cannot overflow. An array of 128 shows 127.
    const std::int64_t largest = std::int64_t{std::min<std::int32_t>(numByteMax, kNotMapped)} - 1;
    // One range text per byte number, then the largest allowed, then the "or none" text.
    return texts[kind.texts.firstRangeError + byteNumber - 1] + std::to_string(largest) +
           texts[kind.texts.orNone];
}

std::optional<std::string> editPosition(TRecInfo& record, int byteNumber, std::string_view text,
                                        std::int32_t numByteMax, const ByteMapKind& kind,
                                        const TextTable& texts) {
    // A byte number outside 1 to kFrameBytes changes nothing and counts as accepted.
    if (byteNumber < 1 || byteNumber > kFrameBytes)
        return std::nullopt;
    const std::optional<std::uint16_t> position = positionFromText(text, numByteMax);
    if (!position)
        return rangeErrorMessage(kind, texts, byteNumber, numByteMax);
    // The record changes only when the text was accepted.
    record.PosB[byteNumber - 1] = *position;
    return std::nullopt;
}

std::optional<std::string> editPosition(ByteMap& map, std::size_t frame, int byteNumber,
                                        std::string_view text, const ByteMapKind& kind,
                                        const TextTable& texts) {
    // A frame past the list changes nothing and counts as accepted.
    if (frame >= map.Data_arr.size())
        return std::nullopt;
    std::optional<std::string> refusal =
        editPosition(map.Data_arr[frame], byteNumber, text, map.Num_Byte_Max, kind, texts);
    if (!refusal && frame < map.unconfirmed.size() && byteNumber >= 1 && byteNumber <= kFrameBytes)
        map.unconfirmed[frame][static_cast<std::size_t>(byteNumber - 1)].reset();
    return refusal;
}

std::string shownPosition(const ByteMap& map, std::size_t frame, int byteNumber) {
    // A kept unreadable text wins over the stored number, so the user sees what the file held.
    if (const std::optional<std::string>& stored = storedText(map, frame, byteNumber))
        return *stored;
    if (frame >= map.Data_arr.size() || byteNumber < 1 || byteNumber > kFrameBytes)
        return positionText(kNotMapped);
    return positionText(map.Data_arr[frame].PosB[static_cast<std::size_t>(byteNumber - 1)]);
}

std::optional<PositionRefusal> confirmStoredTexts(ByteMap& map, const ByteMapKind& kind,
                                                  const TextTable& texts) {
    // Works on a copy, so one refusal leaves every record as it was: all or nothing.
    std::vector<TRecInfo> confirmed = map.Data_arr;
    for (std::size_t frame = 0; frame < confirmed.size(); ++frame) {
        // Only the bytes the frame has; texts of others are never confirmed.
        for (int k = 1; k <= confirmed[frame].byteCount(); ++k) {
            const std::optional<std::string>& stored = storedText(map, frame, k);
            if (!stored)
                continue;
            if (auto refusal = editPosition(confirmed[frame], k, *stored, map.Num_Byte_Max, kind, texts))
                return PositionRefusal{frame, k, std::move(*refusal)};
        }
    }
    // Everything was accepted: commit, then clear every kept text.
    map.Data_arr = std::move(confirmed);
    for (PositionTexts& frameTexts : map.unconfirmed)
        frameTexts.fill(std::nullopt);
    return std::nullopt;
}

std::vector<DoubleUse> doubleUses(const ByteMap& map) {
    struct Owner {
        std::size_t frame = 0;
        int byteNumber = 0;  // 0: the position is free
    };
    // One entry per position up to the largest one used, so that positions loaded
    // from a file beyond the array are checked too.
    std::uint16_t largest = 0;
    for (const TRecInfo& record : map.Data_arr)
        for (std::uint16_t position : record.PosB)
            if (position != kNotMapped)
                largest = std::max(largest, position);
    // Sized to the largest used position plus one. Positions 3 and 10 give 11 entries; kNotMapped
    // is never counted.
    std::vector<Owner> owners(std::size_t{largest} + 1);
    std::vector<DoubleUse> uses;
    for (std::size_t frame = 0; frame < map.Data_arr.size(); ++frame) {
        for (int k = 1; k <= kFrameBytes; ++k) {
            const std::uint16_t position = map.Data_arr[frame].PosB[k - 1];
            if (position == kNotMapped)
                continue;
            Owner& owner = owners[position];
            // The first byte using a position owns it; each later one is reported against that
            // owner.
            if (owner.byteNumber == 0)
                owner = {frame, k};
            else
                uses.push_back({position, frame, k, owner.frame, owner.byteNumber});
        }
    }
    return uses;
}

std::string doubleUseMessage(const ByteMap& map, const DoubleUse& use, const TextTable& texts) {
    // An index past cobIds gives an empty Cob-ID rather than failing.
    const auto cobId = [&](std::size_t i) { return i < map.cobIds.size() ? map.cobIds[i] : std::string(); };
    return texts[tx::kDoubleUsePosition] + std::to_string(use.position) + texts[tx::kDoubleUseVisitedFrame] +
           cobId(use.frame) + texts[tx::kDoubleUseVisitedByte] + std::to_string(use.byteNumber) +
           texts[tx::kDoubleUseOwnerFrame] + cobId(use.ownerFrame) + texts[tx::kDoubleUseOwnerByte] +
           std::to_string(use.ownerByteNumber);
}

std::optional<std::string> findDoubleUse(const ByteMap& map, const TextTable& texts) {
    const std::vector<DoubleUse> uses = doubleUses(map);
    if (uses.empty())
        return std::nullopt;
    // Only the first double use is reported, in frame and byte order.
    return doubleUseMessage(map, uses.front(), texts);
}

std::string positionText(std::uint16_t position) {
    // "none" is read back by positionFromText as not mapped.
    return position == kNotMapped ? std::string("none") : std::to_string(position);
}

void buildByteMapDocument(pugi::xml_document& document, const ByteMapKind& kind,
                          const std::vector<TRecInfo>& records) {
    // Starts from an empty document, so the file holds only these records.
    document.reset();
    pugi::xml_node root = document.append_child(kind.infoRoot);
    for (const TRecInfo& record : records) {
        pugi::xml_node row = root.append_child(kRowElement);
        for (int k = 0; k < kFrameBytes; ++k) {
            // Bytes the frame does not have are written as not mapped.
            const std::uint16_t position = k < record.byteCount() ? record.PosB[k] : kNotMapped;
            row.append_attribute(byteAttributeName(k)).set_value(std::to_string(position).c_str());
        }
    }
    // The project comment follows the root element.
    document.append_child(pugi::node_comment).set_value(kProjectFileComment);
}

void saveByteMap(const ByteMapKind& kind, const std::vector<TRecInfo>& records,
                 const std::filesystem::path& file) {
    pugi::xml_document document;
    buildByteMapDocument(document, kind, records);
    // The whole file is written from the records; nothing of the old file is kept.
    saveXmlFile(document, file);
}

}  // namespace velmora
