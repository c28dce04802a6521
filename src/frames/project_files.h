#pragma once
#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/file_problem.h"
#include "base/numbers.h"

namespace velmora {

// Names of the frame-list and byte-map files (their roots, lists and rows).
inline constexpr const char* kReceiveFrameRoot = "PROFINET_to_Receive_CAN";
inline constexpr const char* kReceiveFrameList = "Receive_Frames";
inline constexpr const char* kSendFrameRoot = "PROFINET_to_Send_CAN";
inline constexpr const char* kSendFrameList = "Send_Frames";
inline constexpr const char* kReceiveInfoRoot = "Receive_Frames_Info";
inline constexpr const char* kSendInfoRoot = "Send_Frames_Info";
inline constexpr const char* kRowElement = "row";

// The attributes of a frame row, as stored (the receive list has TimeOut, the send
// list Send_Type and Timer_Send).
inline constexpr const char* kCobIdAttribute = "Cob_Id";
inline constexpr const char* kTypeAttribute = "Type";
inline constexpr const char* kDimensionAttribute = "Dimension";
inline constexpr const char* kTimeOutAttribute = "TimeOut";
inline constexpr const char* kSendTypeAttribute = "Send_Type";
inline constexpr const char* kTimerSendAttribute = "Timer_Send";
inline constexpr const char* kMnemonicAttribute = "Mnemonic";

// The two identifier formats of the type column, as stored.
inline constexpr const char* kType11Bit = "2.0A (11 bits)";
inline constexpr const char* kType29Bit = "2.0B (29 bits)";

// The position of a data byte that is linked to no array byte, in the byte-map files,
// the dialogs and the device's frame table alike.
inline constexpr std::uint16_t kNotMapped = 65535;

// The attribute values of a file's rows: for each row the values of the attributes
// asked for, one cell per name in the order of the names. A missing attribute is a
// cell without data (see isMissingCell); an attribute present but empty is an empty
// cell with data. The cells point into the document they were read from.
struct RowCells {
    std::size_t width = 0;  // names asked for, cells per row
    std::size_t rows = 0;
    std::vector<std::string_view> cells;
    bool hasList = true;  // false: the file has no list element, and no rows

    const std::string_view* row(std::size_t index) const { return cells.data() + index * width; }
};

inline bool isMissingCell(std::string_view cell) {
    return cell.data() == nullptr;
}

// Reading rules shared by the frame dialogs, the byte maps and the compiler:
// the root is the document's first top-level node (its name is not compared); the
// list is the root's first child element named `listName` (a processing instruction
// of that name is no element); every child node of the list is one frame, in document
// order, whatever its name. Without a list element there are no rows and `hasList` is
// false. A byte-map file (`listName` null) has every child node of its root as a row.
// Each row's cells are the values of the first attribute of each name, found in one
// pass over its attributes.
RowCells rowCellsOf(const pugi::xml_document& document, const char* listName,
                    std::span<const char* const> names);

// A row file read for its cells, which point into the document kept here, itself
// parsed where the file's text lies.
struct RowFile {
    FileBytes text;
    pugi::xml_document document;
    RowCells cells;
};

// Reads the rows of `file` by the rules of rowCellsOf, the text parsed in place
// (loadXmlFileInPlace). Throws FileError naming the file when it cannot be read or is
// not well-formed, as loadXmlFile does.
void readRowFile(RowFile& rows, const std::filesystem::path& file, const char* listName,
                 std::span<const char* const> names);

// The names of the byte-map attributes B1 .. B8 (index 0 .. 7).
inline constexpr std::array<const char*, 8> kByteAttributeNames{"B1", "B2", "B3", "B4",
                                                                "B5", "B6", "B7", "B8"};
const char* byteAttributeName(int index);

// What the compilation refuses in a project file, in its own words, found by the
// file's reader so that every window and check can tell it the same way.
FileProblem missingListProblem(const std::filesystem::path& file, const char* listName);

// The integer in a cell the device needs, into `value`. A missing attribute or a text
// that is not an integer adds its problem (row from 1; byteNumber 1 .. 8 for a byte-map
// position, else 0) and gives false. Inline, since every row of a file comes this way;
// the number comes back through `value` rather than an optional, which the compiler
// would pass through memory in a way the processor cannot forward.
void addIntegerProblem(std::string_view cell, const char* attribute, const std::filesystem::path& file,
                       std::size_t rowNumber, int byteNumber, std::vector<FileProblem>& problems);

inline bool requiredInteger(std::string_view cell, const char* attribute, const std::filesystem::path& file,
                            std::size_t rowNumber, int byteNumber, std::vector<FileProblem>& problems,
                            std::int32_t& value) {
    if (!isMissingCell(cell) && toInt(cell, value))
        return true;
    addIntegerProblem(cell, attribute, file, rowNumber, byteNumber, problems);
    return false;
}

}  // namespace velmora
