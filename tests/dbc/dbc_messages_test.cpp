/*
 * Tests the rules that decide whether a parsed DBC message may become a row of a frame table, the
 * picker's text filter, the texts shown for too many messages and for skipped parts, and the
 * choice of messages by command-line arguments. Messages are built with message(), which sets only
 * the fields these functions read. Every expected text is English, taken from one TextTable that
 * is built on first use and shared by all tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbc/dbc_messages.h"
#include "dbc/dbc_reader.h"
#include "language/text_table.h"

namespace velmora {
namespace {

const TextTable& englishTexts() {
    // A function-local static is built once, on the first call, and reused by every test;
    // Set_Default_Texts fills in the texts that the expected strings below are written in.
    static const TextTable table = [] {
        TextTable texts;
        texts.Set_Default_Texts();
        return texts;
    }();
    return table;
}

// Leaves every other field at its default; the cycle time stays empty unless given, so most cases
// test only length and identifier.
DbcMessage message(std::uint32_t rawId, std::uint32_t length, std::optional<double> cycle = std::nullopt,
                   const std::string& name = "Frame", const std::string& transmitter = "") {
    DbcMessage m;
    m.rawId = rawId;
    m.name = name;
    m.length = length;
    m.cycleTime = cycle;
    m.transmitter = transmitter;
    return m;
}

// Takes the message by value so it can wrap a call to message() and return the copy with the flag
// set.
DbcMessage canFd(DbcMessage m) {
    m.canFd = true;
    return m;
}

// ORed into rawId to mark a 29-bit identifier, as in kExt | 0x1FFFFFFF.
constexpr std::uint32_t kExt = kDbcExtendedFlag;
constexpr FrameListSide kRx = FrameListSide::Receive;
constexpr FrameListSide kTx = FrameListSide::Send;

// ---- What cannot become a row --------------------------------------------------------

struct RefusalCase {
    const char* name;
    DbcMessage message;
    FrameListSide side;
    // Multiplies the cycle time into the time-out that is checked for receive frames. With 3, a
    // cycle of 3333333.3 gives 9999999.9, which rounds to the limit 10000000 and passes, while
    // 3333334 gives 10000002 and is refused. Send frames check the cycle time alone.
    int factor;
    std::string reason;  // empty: importable
};

class DbcImportRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DbcImportRefusal, GivesTheReasonInTheUsersLanguage) {
    const RefusalCase& c = GetParam();
    // value_or turns an accepted message, which has no refusal, into the empty string that the
    // importable cases expect.
    EXPECT_EQ(importRefusal(c.message, c.side, c.factor, englishTexts()).value_or(""), c.reason);
}

// The length refusal names the length itself, so those texts are written out in each case instead
// of being kept here.
const std::string kFd = "CAN FD frame";
const std::string kId11 = "11-bit identifier above 0x7FF";
const std::string kId29 = "29-bit identifier above 0x1FFFFFFF";
const std::string kNoData = "A receive frame needs 1 to 8 data bytes";
const std::string kTimeout = "Time-out above 10000000 ms";
const std::string kCycle = "Cycle time above 10000000 ms";

// The cases fix the order of the checks as well as the limits. A 0x800 identifier with 12 bytes
// reports the length, not the identifier. 0x7FF and 0x1FFFFFFF are the largest accepted
// identifiers. Zero data bytes are refused only for a receive frame, and a frame flagged CAN FD is
// refused even with 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Rules, DbcImportRefusal,
    ::testing::Values(
        RefusalCase{"Classic", message(0x181, 8, 100), kRx, 3, ""},
        RefusalCase{"LengthNine", message(0x181, 9), kRx, 3, "Length 9 is above 8 (CAN FD)"},
        RefusalCase{"LengthSixtyFourSend", message(0x181, 64), kTx, 3, "Length 64 is above 8 (CAN FD)"},
        RefusalCase{"LengthBeforeIdentifier", message(0x800, 12), kTx, 3, "Length 12 is above 8 (CAN FD)"},
        RefusalCase{"FdFormatWithEightBytes", canFd(message(0x181, 8)), kTx, 3, kFd},
        RefusalCase{"Largest11Bit", message(0x7FF, 8), kRx, 3, ""},
        RefusalCase{"Above11Bit", message(0x800, 8), kRx, 3, kId11},
        RefusalCase{"Largest29Bit", message(kExt | 0x1FFFFFFF, 8), kRx, 3, ""},
        RefusalCase{"Above29Bit", message(kExt | 0x20000000, 8), kTx, 3, kId29},
        RefusalCase{"ReceiveWithoutData", message(0x181, 0), kRx, 3, kNoData},
        RefusalCase{"SendWithoutData", message(0x181, 0), kTx, 3, ""},
        RefusalCase{"TimeoutRoundsToTheLimit", message(0x181, 8, 3333333.3), kRx, 3, ""},
        RefusalCase{"TimeoutAboveTheLimit", message(0x181, 8, 3333334), kRx, 3, kTimeout},
        RefusalCase{"TimeoutHalfAboveRoundsUp", message(0x181, 8, 10000000.5), kRx, 1, kTimeout},
        RefusalCase{"HugeCycle", message(0x181, 8, 1e300), kRx, 3, kTimeout},
        RefusalCase{"FactorOnlyOnReceive", message(0x181, 8, 3333334), kTx, 3, ""},
        RefusalCase{"SendCycleAtTheLimit", message(0x181, 8, 10000000), kTx, 3, ""},
        RefusalCase{"SendCycleAboveTheLimit", message(0x181, 8, 10000001), kTx, 3, kCycle}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The picker's filter ----------------------------------------------------------------

struct FilterCase {
    const char* filter;
    bool matches;
};

class DbcPickerFilter : public ::testing::TestWithParam<FilterCase> {};

// The message carries every field the filter looks at. Case and surrounding blanks are ignored,
// and an empty or blank filter matches. The identifier matches in hex, with or without 0x, or in
// decimal without the extended flag: 419365093 matches and 2566848741, the raw value with the
// flag, does not. 0x0 matches nothing although 18FF00E5 holds zeros.
TEST_P(DbcPickerFilter, LooksAtNameIdentifierAndTransmitter) {
    const DbcMessage m = message(kExt | 0x18FF00E5, 8, 100, "EngineSpeed", "Gateway");
    EXPECT_EQ(matchesFilter(m, GetParam().filter), GetParam().matches) << GetParam().filter;
}

INSTANTIATE_TEST_SUITE_P(Texts, DbcPickerFilter,
                         ::testing::Values(FilterCase{"", true}, FilterCase{"   ", true},
                                           FilterCase{"Engine", true}, FilterCase{"gines", true},
                                           FilterCase{" SPEED ", true}, FilterCase{"0x18FF00E5", true},
                                           FilterCase{"18ff", true}, FilterCase{"0x18f", true},
                                           FilterCase{"419365093", true}, FilterCase{"gate", true},
                                           FilterCase{"0x0", false}, FilterCase{"Brake", false},
                                           FilterCase{"2566848741", false}));

// ---- How many fit ------------------------------------------------------------------------

TEST(DbcImport, TooManyMessagesSaysHowManyFit) {
    // The first argument is how many fit, the second how many were chosen.
    EXPECT_EQ(tooManyMessages(3, 5, englishTexts()), "Too many messages chosen: 5. Only 3 fit in the table.");
}

// ---- What the reader skipped ------------------------------------------------------------------

DbcWarning warning(std::size_t line, std::size_t lastLine, DbcSkipped skipped, const std::string& what,
                   bool withSignals = false) {
    // Fills a DbcWarning in field order: file name, first and last line, the kind of part skipped,
    // its text, whether its signals went with it, and the problem.
    return {"bus.dbc", line, lastLine, skipped, what, withSignals, "expected X, found Y"};
}

// The part skipped, its lines, then what was expected: each kind names what the user
// finds in the file.
TEST(DbcImport, AWarningNamesFileLinesAndWhatWasSkipped) {
    // One line is written as line N and a span as lines N to M. Messages and stray text are
    // quoted, entries and signals are not, and "with its signals" appears only when withSignals is
    // set.
    const std::pair<DbcWarning, std::string> cases[] = {
        {warning(3, 3, DbcSkipped::Entry, "CM_"),
         "bus.dbc, line 3: skipped the entry CM_ (expected X, found Y)"},
        {warning(3, 5, DbcSkipped::Entry, "CM_"),
         "bus.dbc, lines 3 to 5: skipped the entry CM_ (expected X, found Y)"},
        {warning(7, 7, DbcSkipped::Message, "BO_ 1 M: 8 X Y"),
         "bus.dbc, line 7: skipped the message \"BO_ 1 M: 8 X Y\" (expected X, found Y)"},
        {warning(7, 9, DbcSkipped::Message, "BO_ 1 M 8 X", true),
         "bus.dbc, lines 7 to 9: skipped the message \"BO_ 1 M 8 X\" with its signals (expected X, found Y)"},
        {warning(2, 2, DbcSkipped::Signal, "Speed"),
         "bus.dbc, line 2: skipped the signal Speed (expected X, found Y)"},
        {warning(1, 2, DbcSkipped::Text, "// remark"),
         "bus.dbc, lines 1 to 2: skipped the text \"// remark\" (expected X, found Y)"}};
    for (const auto& [skipped, text] : cases)
        EXPECT_EQ(dbcWarningText(skipped, englishTexts()), text);
}

// ---- Messages named on a command line -------------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> chosen;
    std::string unknown;
};

class DbcMessageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DbcMessageChoice, ByNameOrIdentifierInFileOrder) {
    DbcDatabase database;
    // This order is the file order that every result must follow; 0x181 is 385 in decimal.
    database.messages = {message(0x181, 8, {}, "Engine"), message(kExt | 0x18FF00E5, 8, {}, "Body"),
                         message(0x7FF, 1, {}, "Last")};
    // A message is chosen by exact name, or by its identifier in hex, in decimal, or as the raw
    // value with the extended flag. Results follow file order whatever the order of the arguments,
    // and a message named twice is taken once. No arguments choose all messages. One unknown
    // argument leaves nothing chosen and is reported.
    const MessageChoice choice = chooseMessages(database, GetParam().arguments);
    std::vector<std::string> chosen;
    // The pointers point into database.messages, so they are read only while the database is
    // alive.
    for (const DbcMessage* m : choice.messages)
        chosen.push_back(m->name);
    EXPECT_EQ(chosen, GetParam().chosen);
    EXPECT_EQ(choice.unknown.value_or(""), GetParam().unknown);
}

INSTANTIATE_TEST_SUITE_P(Arguments, DbcMessageChoice,
                         ::testing::Values(ChoiceCase{"None", {}, {"Engine", "Body", "Last"}, ""},
                                           ChoiceCase{"ByName", {"Last", "Engine"}, {"Engine", "Last"}, ""},
                                           ChoiceCase{"ByHex", {"0x18FF00E5"}, {"Body"}, ""},
                                           ChoiceCase{"ByDecimal", {"385"}, {"Engine"}, ""},
                                           ChoiceCase{"ByRawIdentifier", {"2566848741"}, {"Body"}, ""},
                                           ChoiceCase{"Twice", {"Engine", "0x181"}, {"Engine"}, ""},
                                           ChoiceCase{"NameIsCaseSensitive", {"engine"}, {}, "engine"},
                                           ChoiceCase{"Unknown", {"Engine", "0x999"}, {}, "0x999"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
