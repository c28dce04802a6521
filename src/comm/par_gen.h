#pragma once
#include <pugixml.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "language/text_table.h"

namespace velmora {

// The communication parameters as the dialog holds them: the texts of its fields as
// typed, the gateway check box and the index of the CAN rate list.
struct ParGenValues {
    std::array<std::string, 4> ip;
    std::array<std::string, 4> mask;
    std::array<std::string, 4> gateway;
    bool gatewayEnabled = false;
    std::string port;
    std::string bytesIn;
    std::string bytesOut;
    int canBaudIndex = 9;

    bool operator==(const ParGenValues&) const = default;
};

inline constexpr const char* kParGenRoot = "Par_Gen";
inline constexpr int kRequiredPort = 44818;
inline constexpr int kMaxBytesIn = 500;
inline constexpr int kMaxBytesOut = 496;

// The CAN rate list, in index order; the file stores the index.
inline constexpr std::array<const char*, 10> kCanBaudItems = {"10K",  "20K",  "50K",  "62.5K", "100K",
                                                              "125K", "250K", "500K", "800K",  "1000K"};
inline constexpr int kDefaultCanBaudIndex = 9;

// What the dialog shows when the file or a value is missing: 192.168.0.5,
// 255.255.255.0, gateway 192.168.0.1 (off), port 44818, 496 and 496 bytes, 1000K.
ParGenValues defaultParGenValues();

// Reads the values one by one from a loaded document. The root is the document's
// first node whatever it is; a value whose element is missing, or holds anything
// but one run of text, keeps its default; an empty element gives empty text. The
// gateway is on only for the text "1"; a rate that is not a number or lies outside
// the list selects 1000K.
ParGenValues readParGen(const pugi::xml_document& document);

// Reads `file`: a missing file gives the defaults; a file that cannot be read or is
// not well-formed throws FileError naming it.
ParGenValues loadParGenFile(const std::filesystem::path& file);

// Every failing value of the check before saving, in check order.
std::vector<std::string> parGenFailures(const ParGenValues& values, const TextTable& texts);

// The check before saving: the message of the first failing value in the order
// address, mask, gateway (only when enabled), port, input size, output size; nothing
// when all pass. A text that is not a number fails its range.
std::optional<std::string> Controllo_Dati(const ParGenValues& values, const TextTable& texts);

// The file's exact text: root Par_Gen with its 17 elements in their fixed order,
// each holding its text as typed, then the version comment.
std::string parGenDocument(const ParGenValues& values);

// Replaces `file` atomically with parGenDocument; throws FileError on failure, the
// old file then stays as it was.
void saveParGenFile(const ParGenValues& values, const std::filesystem::path& file);

}  // namespace velmora
