#pragma once
#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_problem.h"
#include "base/project_folder.h"
#include "comm/par_gen.h"
#include "frames/project_files.h"
#include "language/text_numbers.h"
#include "language/text_table.h"

namespace velmora {

inline constexpr int kFrameBytes = 8;

// The byte map of one frame: its number of data bytes and, for data byte k, the position
// in the EtherNet/IP array (PosB[k - 1], stored as the attribute Bk of the frame's row).
struct TRecInfo {
    std::uint8_t Dim = 0;  // the frame list's Dimension, as the byte map keeps it
    std::array<std::uint16_t, kFrameBytes> PosB{kNotMapped, kNotMapped, kNotMapped, kNotMapped,
                                                kNotMapped, kNotMapped, kNotMapped, kNotMapped};

    // Data bytes the frame really has: Dim, but never more than eight.
    int byteCount() const { return Dim < kFrameBytes ? Dim : kFrameBytes; }
    bool operator==(const TRecInfo&) const = default;
};

// What differs between the receive map (input array) and the send map (output array).
struct ByteMapKind {
    std::optional<std::string> ParGenTexts::*arraySize;  // the ParGen.xml value holding the array size
    std::int32_t defaultArraySize;                   // when ParGen.xml is missing or the size is not a number
    bool sendFrames;                                 // the frames come from the send list
    const char* infoRoot;                            // root element of the byte-map file
    const byte_map_text::Numbers& texts;             // the window's texts
    bool checksDoubleUse;                            // an input byte may be written by one CAN byte only
    std::filesystem::path ProjectFiles::*frameFile;  // the frame-list file it follows
    std::filesystem::path ProjectFiles::*infoFile;   // its own file
};

extern const ByteMapKind kReceiveByteMap;  // Receive_Info.xml over the input array
extern const ByteMapKind kSendByteMap;     // Send_Info.xml over the output array

// The three files one byte-map dialog reads and the one it writes.
struct ByteMapFiles {
    std::filesystem::path parGen;
    std::filesystem::path frames;
    std::filesystem::path info;
};
ByteMapFiles byteMapFiles(const ByteMapKind& kind, const ProjectFiles& files);

// The stored texts of the eight positions of one frame, kept where the file holds
// a position that cannot be read.
using PositionTexts = std::array<std::optional<std::string>, kFrameBytes>;

// Everything the dialog shows, rebuilt at every showing.
struct ByteMap {
    std::int32_t Num_Byte_Max = 0;
    std::vector<TRecInfo> Data_arr;
    std::vector<std::string> cobIds;  // Cob_Id text of each frame, the list's items
    // Per frame, the stored text of each position the file holds but the compilation
    // cannot read (a missing attribute as empty text); its byte is not mapped in
    // Data_arr. The text is shown as it is and becomes a position only through the
    // edit's own rule: when the user leaves the edit, or at OK.
    std::vector<PositionTexts> unconfirmed;
    // What the window tells when it opens: files that exist but cannot be read, and
    // what the compilation refuses in the map file, and in the frame list where it
    // concerns the map (the list element, a frame's Dimension).
    std::vector<FileProblem> problems;
    // Set when the frame list, or a frame's number of data bytes, could not be read:
    // saving would then replace the map on disk for frames that only look empty.
    std::optional<std::string> frameListProblem;
};

// Reads the three files. Missing files give the defaults; unreadable ones give the
// defaults too and are listed in `problems`. Never throws for file content.
ByteMap loadByteMap(const ByteMapKind& kind, const ByteMapFiles& files);

// The array size from what ParGen.xml holds, or the kind's default.
std::int32_t arraySizeFrom(const ParGenTexts& parGen, const ByteMapKind& kind);

// Frames of a loaded frame-list file, read by that file's reader: their Cob_Id texts
// and records with their Dim and nothing mapped. A frame whose Dimension is not an
// integer gets Dim 0 (nothing of its row is read); its problem, like that of a missing
// list element, goes to `problems` and `frameListProblem`.
void appendFrames(const pugi::xml_document& frameList, const std::filesystem::path& file,
                  const ByteMapKind& kind, ByteMap& map);

// A byte-map file as its one reader takes it, for its window, the check and the
// compilation alike. Row i belongs to frame i (both in document order), and only
// the first min(frames, rows) rows are used. For a frame of d data bytes the first d
// of B1 .. B8 are read with the number conversion and kept in 16 bits; every byte
// above d is not mapped. A needed attribute that is missing or not an integer is a
// problem (the compilation refuses it, naming row and byte): its byte stays not
// mapped and its stored text is kept in `unreadable`, unless the caller has no use
// for the texts (the compilation, which stops at the first problem).
struct StoredByteMap {
    std::vector<TRecInfo> records;          // the frames' records with their positions
    std::vector<PositionTexts> unreadable;  // one per frame; none when the texts are dropped
    std::vector<FileProblem> problems;      // in reading order: rows, then bytes
};
enum class UnreadableTexts { Keep, Drop };
StoredByteMap readByteMapRows(const pugi::xml_document& info, const std::filesystem::path& file,
                              std::vector<TRecInfo> records, UnreadableTexts texts = UnreadableTexts::Keep);
// The same for the rows of a file read with readRowFile (`kByteAttributeNames`, no list).
StoredByteMap readByteMapRows(const RowCells& rows, const std::filesystem::path& file,
                              std::vector<TRecInfo> records, UnreadableTexts texts = UnreadableTexts::Keep);

// The value typed for one position: kNotMapped for an empty text or "none" in any
// case, a number v with 0 <= v < numByteMax, or nothing when refused. Positions never
// reach 65535, which would read back as "not mapped".
std::optional<std::uint16_t> positionFromText(std::string_view text, std::int32_t numByteMax);

// The refusal of a typed position for byte `byteNumber` (1 .. 8).
std::string rangeErrorMessage(const ByteMapKind& kind, const TextTable& texts, int byteNumber,
                              std::int32_t numByteMax);

// Leaving the edit of byte `byteNumber`: stores the typed position in `record` and
// returns nothing, or leaves the record as it was and returns the message to show.
std::optional<std::string> editPosition(TRecInfo& record, int byteNumber, std::string_view text,
                                        std::int32_t numByteMax, const ByteMapKind& kind,
                                        const TextTable& texts);

// The same for byte `byteNumber` of frame `frame` of the map; a stored text that
// could not be read is then replaced by what the user confirmed.
std::optional<std::string> editPosition(ByteMap& map, std::size_t frame, int byteNumber,
                                        std::string_view text, const ByteMapKind& kind,
                                        const TextTable& texts);

// What the edit of byte `byteNumber` (1 .. 8) of a frame shows: the stored text that
// could not be read, else "none" or the position.
std::string shownPosition(const ByteMap& map, std::size_t frame, int byteNumber);

// A stored text the position rule refuses: where it is and the range message.
struct PositionRefusal {
    std::size_t frame = 0;
    int byteNumber = 0;
    std::string message;
};

// OK's turn for the stored texts no edit has confirmed yet: each is taken as if the
// user had typed it into its edit and left it, frames in list order and bytes 1 .. 8.
// When the rule accepts them all they become positions; otherwise nothing changes and
// the first refusal is returned.
std::optional<PositionRefusal> confirmStoredTexts(ByteMap& map, const ByteMapKind& kind,
                                                  const TextTable& texts);

// A data byte whose position an earlier byte (in frame order, then byte order)
// already claimed. Frames count from 0, bytes from 1.
struct DoubleUse {
    std::uint16_t position = 0;
    std::size_t frame = 0;
    int byteNumber = 0;
    std::size_t ownerFrame = 0;
    int ownerByteNumber = 0;
};

// Every double use of the map, in visiting order; each names the first owner.
std::vector<DoubleUse> doubleUses(const ByteMap& map);

// The message of one double use: position, visited frame and byte, owning ones.
std::string doubleUseMessage(const ByteMap& map, const DoubleUse& use, const TextTable& texts);

// The double-use check of the receive map: the message naming the first position
// claimed twice (the visited frame and byte, then the owning ones), or nothing.
// Every position a record can hold is covered, not only those of the largest array.
std::optional<std::string> findDoubleUse(const ByteMap& map, const TextTable& texts);

// The text shown in an edit for a position.
std::string positionText(std::uint16_t position);

// The byte-map file: root, one row per record with B1 .. B8, then the version comment.
void buildByteMapDocument(pugi::xml_document& document, const ByteMapKind& kind,
                          const std::vector<TRecInfo>& records);
// Writes it atomically; throws FileError naming the file when it cannot.
void saveByteMap(const ByteMapKind& kind, const std::vector<TRecInfo>& records,
                 const std::filesystem::path& file);

}  // namespace velmora
