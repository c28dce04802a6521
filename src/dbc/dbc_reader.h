#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A CAN database (DBC file) as far as the system uses it: the nodes, the messages with
// their signals, comments, cycle times and value descriptions. Everything else a DBC
// file may hold (environment variables, signal groups, other attributes, ...) is read
// and passed over.

// Bit 31 of a message's identifier in the file marks a 29-bit (extended) identifier.
inline constexpr std::uint32_t kDbcExtendedFlag = 0x80000000u;

// The transmitter or receiver a file names when there is none.
inline constexpr const char* kDbcNoNode = "Vector__XXX";

// The pseudo-message that holds signals of no message; it is no frame.
inline constexpr const char* kDbcIndependentSignals = "VECTOR__INDEPENDENT_SIG_MSG";

// The symbols an NS_ block lists, in the order the tools write them; each is also the
// keyword of a section.
// clang-format off
inline constexpr std::string_view kDbcNewSymbols[] = {
    "NS_DESC_", "CM_", "BA_DEF_", "BA_", "VAL_", "CAT_DEF_", "CAT_", "FILTER",
    "BA_DEF_DEF_", "EV_DATA_", "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_", "BA_DEF_SGTYPE_",
    "BA_SGTYPE_", "SIG_TYPE_REF_", "VAL_TABLE_", "SIG_GROUP_", "SIG_VALTYPE_", "SIGTYPE_VALTYPE_",
    "BO_TX_BU_", "BA_DEF_REL_", "BA_REL_", "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_",
    "BU_BO_REL_", "SG_MUL_VAL_"};
// clang-format on

enum class DbcByteOrder { BigEndian, LittleEndian };  // @0 (Motorola), @1 (Intel)
enum class DbcValueType { Integer, Float, Double };   // SIG_VALTYPE_ 0, 1, 2

struct DbcValueDescription {
    double value = 0;
    std::string text;
    bool operator==(const DbcValueDescription&) const = default;
};

struct DbcSignal {
    std::string name;
    bool isMultiplexer = false;                   // "M" (also "m<n>M")
    std::optional<std::uint32_t> multiplexValue;  // "m<n>": present when that multiplexer value is n
    std::uint32_t startBit = 0;
    std::uint32_t length = 0;
    DbcByteOrder byteOrder = DbcByteOrder::LittleEndian;
    bool isSigned = false;
    double factor = 1;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    std::string unit;
    std::vector<std::string> receivers;  // without Vector__XXX
    std::string comment;
    std::vector<DbcValueDescription> values;  // VAL_, in file order
    DbcValueType valueType = DbcValueType::Integer;
    bool operator==(const DbcSignal&) const = default;
};

struct DbcMessage {
    std::uint32_t rawId = 0;  // as in the file: bit 31 the extended flag
    std::string name;         // a SystemMessageLongSymbol attribute replaces the short name
    std::uint32_t length = 0;
    std::string transmitter;                     // empty for Vector__XXX
    std::vector<std::string> otherTransmitters;  // BO_TX_BU_
    std::vector<DbcSignal> signalList;
    std::string comment;
    std::optional<double> cycleTime;  // GenMsgCycleTime in ms, when above 0
    bool canFd = false;               // its VFrameFormat is a CAN FD format
    std::size_t line = 0;             // of its BO_ line

    bool extended() const { return (rawId & kDbcExtendedFlag) != 0; }
    std::uint32_t identifier() const { return rawId & ~kDbcExtendedFlag; }
    bool operator==(const DbcMessage&) const = default;
};

struct DbcValueTable {
    std::string name;
    std::vector<DbcValueDescription> values;
    bool operator==(const DbcValueTable&) const = default;
};

// What a reader passed over: a section that breaks the grammar, from its keyword up to
// the next keyword at the start of a line.
enum class DbcSkipped {
    Entry,    // a section, named by its keyword
    Message,  // a message whose BO_ line cannot be read, with the SG_ lines under it
    Signal,   // a signal's SG_ line
    Text      // text that begins no section
};

struct DbcWarning {
    std::string file;          // as the user knows it
    std::size_t line = 0;      // where the skipped part begins
    std::size_t lastLine = 0;  // and where it ends
    DbcSkipped skipped = DbcSkipped::Entry;
    std::string what;          // the keyword, the BO_ line, the signal's name or the text's first line
    bool withSignals = false;  // a message skipped with signals under it
    std::string problem;       // what was expected and what was found instead
    bool operator==(const DbcWarning&) const = default;
};

struct DbcDatabase {
    std::string version;
    std::vector<std::string> nodes;
    std::string comment;  // of the network
    std::vector<DbcValueTable> valueTables;
    std::vector<DbcMessage> messages;  // in file order, without VECTOR__INDEPENDENT_SIG_MSG
    std::vector<DbcWarning> warnings;  // what the reading passed over, in file order
    bool operator==(const DbcDatabase&) const = default;
};

// Parses the text of a DBC file (UTF-8) as engineers have them: a section that breaks
// the grammar is skipped up to the next keyword at the start of a line and told among
// the warnings; nothing of it is guessed. Throws FileError naming `fileName`, the line
// and what was expected there when nothing of the text is a section, or when sections
// were skipped and no message could be read.
DbcDatabase parseDbc(std::string_view text, const std::string& fileName);

// Reads a DBC file through the shared reader (regular files only, size limit) in UTF-8
// or, when it is not valid UTF-8, Windows-1252. Throws FileError.
DbcDatabase readDbcFile(const std::filesystem::path& file);

// Whether a text is a name a DBC file can hold: a C identifier of at most 32
// characters that is no keyword of the format.
bool isDbcName(std::string_view text);

}  // namespace velmora
