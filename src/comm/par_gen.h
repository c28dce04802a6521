#pragma once
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "language/text_table.h"

namespace velmora {

// The communication parameters as the dialog holds them: the texts of its fields as
// typed, the gateway check box and the index of the CAN rate list.
struct ParGenValues {
    std::array<std::string, 4> ip;       // Eth_IP1 .. Eth_IP4 of the file
    std::array<std::string, 4> mask;     // Eth_SM1 .. Eth_SM4
    std::array<std::string, 4> gateway;  // Eth_GAT1 .. Eth_GAT4
    bool gatewayEnabled = false;         // Eth_EN_GAT
    std::string port;                    // Eth_PORT
    std::string bytesIn;                 // Eth_NumByte_IN
    std::string bytesOut;                // Eth_NumByte_OUT
    int canBaudIndex = 9;                // Can_Baud

    bool operator==(const ParGenValues&) const = default;
};

// The names of ParGen.xml: its root and its 17 elements, in the order they are written.
inline constexpr const char* kParGenRoot = "Par_Gen";
inline constexpr std::array<const char*, 4> kIpElements = {"Eth_IP1", "Eth_IP2", "Eth_IP3", "Eth_IP4"};
inline constexpr std::array<const char*, 4> kMaskElements = {"Eth_SM1", "Eth_SM2", "Eth_SM3", "Eth_SM4"};
inline constexpr std::array<const char*, 4> kGatewayElements = {"Eth_GAT1", "Eth_GAT2", "Eth_GAT3",
                                                                "Eth_GAT4"};
inline constexpr const char* kGatewayEnabledElement = "Eth_EN_GAT";
inline constexpr const char* kPortElement = "Eth_PORT";
inline constexpr const char* kBytesInElement = "Eth_NumByte_IN";
inline constexpr const char* kBytesOutElement = "Eth_NumByte_OUT";
inline constexpr const char* kCanBaudElement = "Can_Baud";

// The EtherNet/IP port: the only one the converter takes, and the one its record holds.
inline constexpr std::uint16_t kEtherNetIpPort = 44818;
inline constexpr int kMaxBytesIn = 500;
inline constexpr int kMaxBytesOut = 496;
// What the dialog shows for either array size when the file holds none.
inline constexpr int kDefaultArrayBytes = 496;

// The CAN rate list, in index order; the file stores the index.
inline constexpr std::array<const char*, 10> kCanBaudItems = {"10K",  "20K",  "50K",  "62.5K", "100K",
                                                              "125K", "250K", "500K", "800K",  "1000K"};
inline constexpr int kDefaultCanBaudIndex = 9;

// What the dialog shows when the file or a value is missing: 192.168.0.5,
// 255.255.255.0, gateway 192.168.0.1 (off), the EtherNet/IP port, kDefaultArrayBytes
// for both arrays, 1000K.
ParGenValues defaultParGenValues();

// What ParGen.xml holds, each value read by itself: the text of the first child
// element of the root (the document's first node, whatever it is) with the value's
// name, empty for an element with nothing in it, and nothing when there is no such
// element or it holds anything but one run of text. A processing instruction of the
// same name is no element. The communication dialog, the byte maps and the
// compilation all read the file through this and apply their own defaults to it, so
// they always see the same values.
struct ParGenTexts {
    std::array<std::optional<std::string>, 4> ip;       // Eth_IP1 .. Eth_IP4 of the file
    std::array<std::optional<std::string>, 4> mask;     // Eth_SM1 .. Eth_SM4
    std::array<std::optional<std::string>, 4> gateway;  // Eth_GAT1 .. Eth_GAT4
    std::optional<std::string> gatewayEnabled;          // Eth_EN_GAT
    std::optional<std::string> port;                    // Eth_PORT
    std::optional<std::string> bytesIn;                 // Eth_NumByte_IN
    std::optional<std::string> bytesOut;                // Eth_NumByte_OUT
    std::optional<std::string> canBaud;                 // Can_Baud

    // The gateway is on only for the text "1", as stored.
    bool isGatewayEnabled() const { return gatewayEnabled == std::optional<std::string>("1"); }
};

ParGenTexts readParGenTexts(const pugi::xml_document& document);

// Reads `file`: nothing when it does not exist; a file that cannot be read or is not
// well-formed throws FileError naming it.
std::optional<ParGenTexts> loadParGenTexts(const std::filesystem::path& file);

// The dialog's fields for what the file holds: a value without text keeps its
// default, an empty element gives empty text, and a rate that is not a number or
// lies outside the list selects 1000K.
ParGenValues parGenValuesOf(const ParGenTexts& texts);

// parGenValuesOf(readParGenTexts(document)).
ParGenValues readParGen(const pugi::xml_document& document);

// Reads `file` for the dialog: a missing file gives the defaults; a file that cannot
// be read or is not well-formed throws FileError naming it.
ParGenValues loadParGenFile(const std::filesystem::path& file);

// Every failing value of the check before saving, in check order.
std::vector<std::string> parGenFailures(const ParGenValues& values, const TextTable& texts);

// The check before saving: the message of the first failing value in the order
// address, mask, gateway (only when enabled), port, input size, output size; nothing
// when all pass. A text that is not a number fails its range.
// The dialog's data check under its fixed name Controllo_Dati.
std::optional<std::string> Controllo_Dati(const ParGenValues& values, const TextTable& texts);

// The file's exact text: root Par_Gen with its 17 elements in their fixed order,
// each holding its text as typed, then the version comment.
std::string parGenDocument(const ParGenValues& values);

// Replaces `file` atomically with parGenDocument; throws FileError on failure, the
// old file then stays as it was.
void saveParGenFile(const ParGenValues& values, const std::filesystem::path& file);

}  // namespace velmora
