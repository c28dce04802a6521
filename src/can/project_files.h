#pragma once
#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Reading rules shared by the frame dialogs, the byte maps and the compiler:
// the root is the document's first top-level node (its name is not compared); the
// list is the root's first child element named `listName` (a processing instruction
// of that name is no element); every child node of the list is one frame, in document
// order, whatever its name. Without a list element the result is empty and `hasList`
// (when given) is false.
std::vector<pugi::xml_node> frameNodes(const pugi::xml_document& document, const char* listName,
                                       bool* hasList = nullptr);

// Rows of a byte-map file: every child node of the first top-level node.
std::vector<pugi::xml_node> mapRowNodes(const pugi::xml_document& document);

// An attribute's text; a missing attribute reads as the empty string.
std::string attributeText(pugi::xml_node node, const char* name);

namespace detail {
// Equality of two attribute names, small enough to be compared in place.
inline bool sameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
}  // namespace detail

// The values of the attributes `names` of an element, found in one pass over its
// attributes: for each name the value of the first attribute of that name, or null
// when it has none. Attributes in the order of `names`, as the program writes them,
// each match at the first comparison.
template <std::size_t N>
std::array<const char*, N> attributeValues(pugi::xml_node node, const std::array<const char*, N>& names) {
    static_assert(N <= 32, "the names found are kept as bits");
    std::array<const char*, N> values{};
    const std::uint32_t all = N == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << N) - 1;
    std::uint32_t seen = 0;
    std::size_t expected = 0;  // the name most likely next
    // An attribute always has a name: the empty name is the end of the list.
    for (pugi::xml_attribute attribute = node.first_attribute(); seen != all;
         attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        if (*name == '\0')
            break;
        std::size_t match = N;
        if (expected < N && !(seen & (std::uint32_t{1} << expected)) &&
            detail::sameName(name, names[expected])) {
            match = expected;
        } else {
            for (std::size_t i = 0; i < N; ++i) {
                if (!(seen & (std::uint32_t{1} << i)) && detail::sameName(name, names[i])) {
                    match = i;
                    break;
                }
            }
        }
        if (match < N) {
            values[match] = attribute.value();
            seen |= std::uint32_t{1} << match;
            expected = match + 1;
        }
    }
    return values;
}

// The names of the byte-map attributes B1 .. B8 (index 0 .. 7).
inline constexpr std::array<const char*, 8> kByteAttributeNames{"B1", "B2", "B3", "B4",
                                                                "B5", "B6", "B7", "B8"};
const char* byteAttributeName(int index);

// What the compilation refuses in a project file, in its own words, found by the
// file's reader so that every window and check can tell it the same way.
FileProblem missingListProblem(const std::filesystem::path& file, const char* listName);

// The integer an attribute the device needs holds. A missing attribute or a text that
// is not an integer adds its problem (row from 1; byteNumber 1 .. 8 for a byte-map
// position, else 0) and gives nothing.
std::optional<std::int32_t> requiredInteger(pugi::xml_node row, const char* attribute,
                                            const std::filesystem::path& file, std::size_t rowNumber,
                                            int byteNumber, std::vector<FileProblem>& problems);
// The problem of a needed attribute whose value (null: missing) is not an integer.
void addIntegerProblem(const char* value, const char* attribute, const std::filesystem::path& file,
                       std::size_t rowNumber, int byteNumber, std::vector<FileProblem>& problems);

// The same for an attribute value found by attributeValues (null: missing), of the
// attribute `attribute`. Read here, since every row of a file comes this way.
inline std::optional<std::int32_t> requiredInteger(const char* value, const char* attribute,
                                                   const std::filesystem::path& file, std::size_t rowNumber,
                                                   int byteNumber, std::vector<FileProblem>& problems) {
    if (value) {
        if (const std::optional<std::int32_t> number = toInt(value))
            return number;
    }
    addIntegerProblem(value, attribute, file, rowNumber, byteNumber, problems);
    return std::nullopt;
}

}  // namespace velmora
