/*
 * Checks the DBC reader on text and on files. It covers the messages, signals, comments,
 * attributes and value descriptions taken from a database, and the sections that are read and
 * passed over. It also covers what happens when the text breaks the grammar: either the whole file
 * is refused with a FileError naming file, line and what was expected, or only the broken section
 * is skipped, a DbcWarning is recorded and reading goes on. Text is parsed under the name bus.dbc.
 * The helpers rowsOf and warningsOf turn a result into short strings, so a whole outcome is
 * compared in one expectation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "dbc/dbc_messages.h"
#include "dbc/dbc_reader.h"
#include "support/english_texts.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::writeBytes;

// Every error and warning in these tests names bus.dbc because that is the name passed here;
// readDbcFile is used only where the file system matters.
DbcDatabase parse(const std::string& text) {
    return parseDbc(text, "bus.dbc");
}

// Throws instead of using ASSERT so that it can return a reference. Googletest reports an
// exception thrown in a test body as a failure of that test, and the text gives the count found.
const DbcMessage& onlyMessage(const DbcDatabase& database) {
    if (database.messages.size() != 1)
        throw std::runtime_error("expected one message, found " + std::to_string(database.messages.size()));
    return database.messages.front();
}

// ---- Messages and signals --------------------------------------------------------

TEST(DbcReader, ReadsAMessageWithItsSignal) {
    // One message with one signal. After the colon of SG_ come the start bit, the length, @1 for
    // little-endian and - for signed, then factor and offset in parentheses, minimum and maximum
    // in brackets, the unit in quotes and the receivers separated by commas.
    const DbcDatabase database = parse(
        "VERSION \"1.0\"\n"
        "BU_: Engine Dash Gateway\n"
        "BO_ 291 EngineData: 8 Engine\n"
        " SG_ Speed : 0|16@1- (0.1,-5) [-3281.8|3271.7] \"km/h\" Dash,Gateway\n");
    EXPECT_EQ(database.version, "1.0");
    EXPECT_EQ(database.nodes, (std::vector<std::string>{"Engine", "Dash", "Gateway"}));
    const DbcMessage& message = onlyMessage(database);
    EXPECT_EQ(message.rawId, 291u);
    // Without the extended flag the identifier equals the raw value.
    EXPECT_EQ(message.identifier(), 291u);
    EXPECT_FALSE(message.extended());
    EXPECT_EQ(message.name, "EngineData");
    EXPECT_EQ(message.length, 8u);
    EXPECT_EQ(message.transmitter, "Engine");
    EXPECT_EQ(message.line, 3u);
    ASSERT_EQ(message.signalList.size(), 1u);
    DbcSignal expected;
    expected.name = "Speed";
    expected.startBit = 0;
    expected.length = 16;
    expected.byteOrder = DbcByteOrder::LittleEndian;
    expected.isSigned = true;
    expected.factor = 0.1;
    expected.offset = -5;
    expected.minimum = -3281.8;
    expected.maximum = 3271.7;
    expected.unit = "km/h";
    expected.receivers = {"Dash", "Gateway"};
    // One equality comparison of DbcSignal covers every field at once, including the receivers in
    // file order.
    EXPECT_EQ(message.signalList.front(), expected);
}

// One SG_ line and the parts of it that are checked: multiplexing, byte order, sign and receivers.
struct SignalCase {
    const char* name;
    const char* line;  // an SG_ line of message 1
    bool isMultiplexer;
    // Empty for a signal that is not multiplexed; an indicator m<n> sets it to n.
    std::optional<std::uint32_t> multiplexValue;
    DbcByteOrder byteOrder;
    bool isSigned;
    std::vector<std::string> receivers;
};

class DbcSignalLine : public ::testing::TestWithParam<SignalCase> {};

TEST_P(DbcSignalLine, ReadsMultiplexingByteOrderSignAndReceivers) {
    const SignalCase& c = GetParam();
    // Each case is the only signal of a message whose transmitter is the placeholder Vector__XXX;
    // in the Plain case the same placeholder as receiver yields no receivers at all.
    const DbcDatabase database = parse(std::string("BO_ 1 M1: 8 Vector__XXX\n") + c.line + "\n");
    const DbcSignal& signal = onlyMessage(database).signalList.at(0);
    EXPECT_EQ(signal.isMultiplexer, c.isMultiplexer);
    EXPECT_EQ(signal.multiplexValue, c.multiplexValue);
    EXPECT_EQ(signal.byteOrder, c.byteOrder);
    EXPECT_EQ(signal.isSigned, c.isSigned);
    EXPECT_EQ(signal.receivers, c.receivers);
}

// M marks the multiplexer, m12 a signal sent when the multiplexer holds 12, and m3M both at once;
// @0 is big-endian. Blanks around punctuation may be absent, blanks after commas are dropped, a
// unit may hold a line break and the receivers may be missing. Numbers may carry exponents, a
// leading plus, or start with a dot.
INSTANTIATE_TEST_SUITE_P(Corners, DbcSignalLine,
                         ::testing::Values(SignalCase{"Plain",
                                                      " SG_ S : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX",
                                                      false,
                                                      {},
                                                      DbcByteOrder::LittleEndian,
                                                      false,
                                                      {}},
                                           SignalCase{"Multiplexer",
                                                      " SG_ S M : 0|8@1+ (1,0) [0|255] \"\" A",
                                                      true,
                                                      {},
                                                      DbcByteOrder::LittleEndian,
                                                      false,
                                                      {"A"}},
                                           SignalCase{"Multiplexed",
                                                      " SG_ S m12 : 8|8@1- (1,0) [0|0] \"\" A",
                                                      false,
                                                      12u,
                                                      DbcByteOrder::LittleEndian,
                                                      true,
                                                      {"A"}},
                                           SignalCase{"MultiplexedMultiplexer",
                                                      " SG_ S m3M : 8|8@1+ (1,0) [0|0] \"\" A",
                                                      true,
                                                      3u,
                                                      DbcByteOrder::LittleEndian,
                                                      false,
                                                      {"A"}},
                                           SignalCase{"BigEndian",
                                                      " SG_ S : 7|16@0+ (1,0) [0|0] \"\" A",
                                                      false,
                                                      {},
                                                      DbcByteOrder::BigEndian,
                                                      false,
                                                      {"A"}},
                                           SignalCase{"NoBlanks",
                                                      " SG_ S:7|16@0-(1,0)[0|0]\"\" A,B",
                                                      false,
                                                      {},
                                                      DbcByteOrder::BigEndian,
                                                      true,
                                                      {"A", "B"}},
                                           SignalCase{"BlanksAfterCommas",
                                                      " SG_ S : 0|1@1+ (1,0) [0|1] \"\" A, B , C",
                                                      false,
                                                      {},
                                                      DbcByteOrder::LittleEndian,
                                                      false,
                                                      {"A", "B", "C"}},
                                           SignalCase{"UnitOverTwoLines",
                                                      " SG_ S : 0|1@1+ (1,0) [0|1] \"k\nm\" A,B",
                                                      false,
                                                      {},
                                                      DbcByteOrder::LittleEndian,
                                                      false,
                                                      {"A", "B"}},
                                           SignalCase{"NoReceivers",
                                                      " SG_ S : 0|1@1+ (1,0) [0|1] \"\"",
                                                      false,
                                                      {},
                                                      DbcByteOrder::LittleEndian,
                                                      false,
                                                      {}},
                                           SignalCase{"ExponentsAndSigns",
                                                      " SG_ S : 0|32@1- (1E-3,+2.5e+1) [-1.5E6|.5] \"\" A",
                                                      false,
                                                      {},
                                                      DbcByteOrder::LittleEndian,
                                                      true,
                                                      {"A"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Start bit and length are kept as written even with big-endian order: 3 stays 3.
TEST(DbcReader, NumbersInASignalLineKeepTheirValues) {
    const DbcSignal signal =
        onlyMessage(parse("BO_ 1 M: 8 X\n SG_ S : 3|12@0- (1E-3,+2.5e+1) [-1.5E6|.5] \"°C\" A\n"))
            .signalList.at(0);
    EXPECT_EQ(signal.startBit, 3u);
    EXPECT_EQ(signal.length, 12u);
    // 1E-3 is 0.001, +2.5e+1 is 25 and .5 is 0.5; EXPECT_DOUBLE_EQ allows for the rounding of
    // decimal fractions.
    EXPECT_DOUBLE_EQ(signal.factor, 0.001);
    EXPECT_DOUBLE_EQ(signal.offset, 25);
    EXPECT_DOUBLE_EQ(signal.minimum, -1.5e6);
    EXPECT_DOUBLE_EQ(signal.maximum, 0.5);
    EXPECT_EQ(signal.unit, "°C");
}

// Bit 31 of the written number is the flag and the other bits are the identifier; a length of 0 is
// read without complaint.
TEST(DbcReader, Bit31OfTheIdentifierIsTheExtendedFlag) {
    const DbcDatabase database = parse(
        "BO_ 2566848741 Ext: 8 X\n"  // 0x80000000 | 0x18FF00E5
        "BO_ 2147483648 ExtZero: 0 X\n"
        "BO_ 2047 Std: 1 X\n");
    ASSERT_EQ(database.messages.size(), 3u);
    EXPECT_TRUE(database.messages[0].extended());
    EXPECT_EQ(database.messages[0].identifier(), 0x18FF00E5u);
    EXPECT_TRUE(database.messages[1].extended());
    // 2147483648 is the flag alone, so this is an extended identifier of 0.
    EXPECT_EQ(database.messages[1].identifier(), 0u);
    EXPECT_FALSE(database.messages[2].extended());
    // 2047 has bit 31 clear, so this is the standard identifier 0x7FF.
    EXPECT_EQ(database.messages[2].identifier(), 0x7FFu);
}

// The pseudo-message VECTOR__INDEPENDENT_SIG_MSG and its signal are dropped. The comment on that
// signal is read without error even though nothing takes it.
TEST(DbcReader, TheIndependentSignalsMessageIsNoFrame) {
    const DbcDatabase database = parse(
        "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
        " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
        "BO_ 16 Real: 2 Vector__XXX\n"
        "CM_ SG_ 3221225472 Loose \"a signal of no message\";\n");
    const DbcMessage& message = onlyMessage(database);
    EXPECT_EQ(message.name, "Real");
    // Vector__XXX as transmitter is read as no transmitter.
    EXPECT_TRUE(message.transmitter.empty());
    EXPECT_TRUE(message.signalList.empty());
}

// ---- Comments, attributes, values --------------------------------------------------

TEST(DbcReader, CommentsRunOverLinesAndKeepEscapedQuotes) {
    // A CM_ with only a text is the comment of the whole database. Comments on a node, on an
    // environment variable and on an unknown message 999 are read without error and attached to
    // nothing checked here.
    const DbcDatabase database = parse(
        "BU_: Engine\n"
        "BO_ 100 M: 8 Engine\n"
        " SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
        "CM_ \"The \\\"whole\\\" bus\";\n"
        "CM_ BU_ Engine \"node\";\n"
        "CM_ BO_ 100 \"first line\r\nsecond \\\\ line\n third\";\n"
        "CM_ SG_ 100 S \"signal\";\n"
        "CM_ EV_ Var \"variable\";\n"
        "CM_ BO_ 999 \"of no message\";\n");
    // Backslash escapes are undone: an escaped quote in the file becomes a plain quote.
    EXPECT_EQ(database.comment, "The \"whole\" bus");
    const DbcMessage& message = onlyMessage(database);
    // A text may run over several lines. Its CR LF becomes a line feed, a doubled backslash
    // becomes one, and the blank at the start of the third line stays.
    EXPECT_EQ(message.comment, "first line\nsecond \\ line\n third");
    EXPECT_EQ(message.signalList.at(0).comment, "signal");
}

TEST(DbcReader, LineEndsInTextsAreLineFeeds) {
    // CR LF and CR CR LF each become one line feed, while a lone CR between three and four stays
    // as it is.
    const DbcDatabase database = parse("CM_ \"one\r\ntwo\r\r\nthree\rfour\nfive\";\n");
    EXPECT_EQ(database.comment, "one\ntwo\nthree\rfour\nfive");
}

struct CycleCase {
    const char* name;
    // Appended after the BO_ line of message 100, so it may define, default or set attributes.
    const char* attributes;
    std::optional<double> cycleTime;
};

class DbcCycleTime : public ::testing::TestWithParam<CycleCase> {};

// The cycle time comes from the GenMsgCycleTime attribute of message 100, or from that attribute's
// default.
TEST_P(DbcCycleTime, IsTheMessageAttributeOrItsDefault) {
    const CycleCase& c = GetParam();
    const DbcDatabase database = parse(std::string("BO_ 100 M: 8 X\n") + c.attributes);
    EXPECT_EQ(onlyMessage(database).cycleTime, c.cycleTime);
}

// A message's own BA_ beats the BA_DEF_DEF_ default, and the later of two BA_ lines wins. A value
// of 0 means no cycle time. A quoted value counts when it reads as a number, and inf does not. A
// value given to message 101, or to a signal attribute, leaves message 100 without a cycle time.
INSTANTIATE_TEST_SUITE_P(
    Attributes, DbcCycleTime,
    ::testing::Values(
        CycleCase{"None", "", std::nullopt},
        CycleCase{"Integer",
                  "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\nBA_ \"GenMsgCycleTime\" BO_ 100 250;\n",
                  250.0},
        CycleCase{"Float",
                  "BA_DEF_ BO_ \"GenMsgCycleTime\" FLOAT 0 1000;\nBA_ \"GenMsgCycleTime\" BO_ 100 12.5;\n",
                  12.5},
        CycleCase{"Default", "BA_DEF_DEF_ \"GenMsgCycleTime\" 40;\n", 40.0},
        CycleCase{"OwnBeatsDefault",
                  "BA_DEF_DEF_ \"GenMsgCycleTime\" 40;\nBA_ \"GenMsgCycleTime\" BO_ 100 20;\n", 20.0},
        CycleCase{"ZeroIsNone", "BA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n", std::nullopt},
        CycleCase{"OfAnotherMessage", "BA_ \"GenMsgCycleTime\" BO_ 101 20;\n", std::nullopt},
        CycleCase{"AsText", "BA_ \"GenMsgCycleTime\" BO_ 100 \"75\";\n", 75.0},
        CycleCase{"TextThatIsNoNumber", "BA_ \"GenMsgCycleTime\" BO_ 100 \"inf\";\n", std::nullopt},
        CycleCase{"SignalCycleIsNotTheMessages", "BA_ \"GenSigCycleTime\" SG_ 100 S 20;\n", std::nullopt},
        CycleCase{"LastOneCounts",
                  "BA_ \"GenMsgCycleTime\" BO_ 100 10;\nBA_ \"GenMsgCycleTime\" BO_ 100 30;\n", 30.0}),
    [](const auto& info) { return std::string(info.param.name); });

// VFrameFormat marks CAN FD either by an index into the ENUM list, where 3 is the fourth entry
// StandardCAN_FD, or by a quoted name. A message left at the default StandardCAN is classic CAN,
// and so is one given index 17, which lies beyond the list.
TEST(DbcReader, TheFrameFormatAttributeTellsCanFd) {
    const DbcDatabase database = parse(
        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"StandardCAN_FD\";\n"
        "BA_DEF_DEF_ \"VFrameFormat\" \"StandardCAN\";\n"
        "BO_ 1 ByIndex: 8 X\n"
        "BO_ 2 ByName: 8 X\n"
        "BO_ 3 Classic: 8 X\n"
        "BO_ 4 Unknown: 8 X\n"
        "BA_ \"VFrameFormat\" BO_ 1 3;\n"
        "BA_ \"VFrameFormat\" BO_ 2 \"ExtendedCAN_FD\";\n"
        "BA_ \"VFrameFormat\" BO_ 4 17;\n");
    ASSERT_EQ(database.messages.size(), 4u);
    EXPECT_TRUE(database.messages[0].canFd);
    // The quoted ExtendedCAN_FD counts even though it is not among the listed ENUM values.
    EXPECT_TRUE(database.messages[1].canFd);
    EXPECT_FALSE(database.messages[2].canFd);
    EXPECT_FALSE(database.messages[3].canFd);
}

// The names written after BO_ and SG_ are cut short, and the SystemMessageLongSymbol and
// SystemSignalLongSymbol attributes give the full names. The signal attribute finds its signal by
// the short name and takes effect although no BA_DEF_ declares it.
TEST(DbcReader, LongNamesReplaceTheNamesCutTo32Characters) {
    const DbcDatabase database = parse(
        "BO_ 1 A_very_long_message_name_that_is_: 8 X\n"
        " SG_ A_very_long_signal_name_that_is_c : 0|8@1+ (1,0) [0|0] \"\" X\n"
        "BA_DEF_ BO_ \"SystemMessageLongSymbol\" STRING;\n"
        "BA_ \"SystemMessageLongSymbol\" BO_ 1 \"A_very_long_message_name_that_is_cut\";\n"
        "BA_ \"SystemSignalLongSymbol\" SG_ 1 A_very_long_signal_name_that_is_c "
        "\"A_very_long_signal_name_that_is_cut\";\n");
    const DbcMessage& message = onlyMessage(database);
    EXPECT_EQ(message.name, "A_very_long_message_name_that_is_cut");
    EXPECT_EQ(message.signalList.at(0).name, "A_very_long_signal_name_that_is_cut");
}

// VAL_TABLE_ tables are kept at database level in file order, negative values included. BO_TX_BU_
// gives further transmitters, split on commas with blanks dropped. VAL_ with a message number and
// a signal name fills that signal's values, while VAL_ of an environment variable is read and not
// attached. SIG_VALTYPE_ 1 makes Temp a Float, and Gear, with no entry, stays Integer.
TEST(DbcReader, ValueDescriptionsTablesTypesAndTransmitters) {
    const DbcDatabase database = parse(
        "VAL_TABLE_ Gears 0 \"Neutral\" 1 \"First\" -1 \"Reverse\";\n"
        "BO_ 200 M: 8 A\n"
        " SG_ Gear : 0|8@1- (1,0) [0|0] \"\" X\n"
        " SG_ Temp : 8|32@1- (1,0) [0|0] \"\" X\n"
        "BO_TX_BU_ 200 : A,B, C;\n"
        "VAL_ 200 Gear 0 \"Neutral\" -1 \"Reverse\" ;\n"
        "VAL_ SomeVariable 0 \"Off\" 1 \"On\";\n"
        "SIG_VALTYPE_ 200 Temp : 1;\n");
    ASSERT_EQ(database.valueTables.size(), 1u);
    EXPECT_EQ(database.valueTables[0].name, "Gears");
    EXPECT_EQ(database.valueTables[0].values,
              (std::vector<DbcValueDescription>{{0, "Neutral"}, {1, "First"}, {-1, "Reverse"}}));
    const DbcMessage& message = onlyMessage(database);
    EXPECT_EQ(message.otherTransmitters, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(message.signalList.at(0).values,
              (std::vector<DbcValueDescription>{{0, "Neutral"}, {-1, "Reverse"}}));
    EXPECT_EQ(message.signalList.at(0).valueType, DbcValueType::Integer);
    EXPECT_EQ(message.signalList.at(1).valueType, DbcValueType::Float);
}

// ---- The whole file ----------------------------------------------------------------

// A file as the tools write it, with every section the format knows; those without use
// for the system are read and passed over.
constexpr const char* kFullFile =
    "VERSION \"\"\r\n"
    "\r\n"
    "\r\n"
    "NS_ : \r\n"
    "\tNS_DESC_\r\n"
    "\tCM_\r\n"
    "\tBA_DEF_\r\n"
    "\tBA_\r\n"
    "\tVAL_\r\n"
    "\tCAT_DEF_\r\n"
    "\tSIG_GROUP_\r\n"
    "\tBO_TX_BU_\r\n"
    "\r\n"
    "BS_: 500 : 12,34\r\n"
    "\r\n"
    "BU_: Engine Dash\r\n"
    "VAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\r\n"
    "\r\n"
    "BO_ 1024 Status: 4 Engine\r\n"
    " SG_ Running : 0|1@1+ (1,0) [0|1] \"\"  Dash\r\n"
    "\r\n"
    "BO_TX_BU_ 1024 : Engine;\r\n"
    "EV_ Ignition: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\r\n"
    "ENVVAR_DATA_ Blob: 8;\r\n"
    "SGTYPE_ Flag : 1@1+ (1,0) [0|1] \"\" 0, OnOff;\r\n"
    "CM_ BO_ 1024 \"Engine status\";\r\n"
    "BA_DEF_ \"BusType\" STRING ;\r\n"
    "BA_DEF_ BU_ \"NodeLayer\" HEX 0 255;\r\n"
    "BA_DEF_ SG_ \"GenSigStartValue\" FLOAT 0 100;\r\n"
    "BA_DEF_ EV_ \"Kind\" ENUM ;\r\n"
    "BA_DEF_REL_ BU_SG_REL_ \"Gain\" INT 0 10;\r\n"
    "BA_DEF_DEF_ \"BusType\" \"CAN\";\r\n"
    "BA_DEF_DEF_REL_ \"Gain\" 1;\r\n"
    "BA_ \"BusType\" \"CAN\";\r\n"
    "BA_ \"NodeLayer\" BU_ Engine 3;\r\n"
    "BA_ \"GenSigStartValue\" SG_ 1024 Running 0;\r\n"
    "BA_ \"Kind\" EV_ Ignition 0;\r\n"
    "BA_REL_ \"Gain\" BU_SG_REL_ Dash SG_ 1024 Running 2;\r\n"
    "VAL_ 1024 Running 1 \"On\" 0 \"Off\" ;\r\n"
    "SIG_GROUP_ 1024 All 1 : Running;\r\n"
    "SG_MUL_VAL_ 1024 Running Running 0-1;\r\n"
    "CAT_DEF_ 1 \"Cat\" 0;\r\n"
    "FILTER 0 \"x\";\r\n"
    "FUTURE_SECTION_ whatever \"text; with a semicolon\" 1 2;\r\n";

// The file uses CR LF throughout and holds sections the system has no use for, including an
// unknown one whose quoted text contains a semicolon; only nodes, the message, its comment,
// receivers and values are checked.
TEST(DbcReader, ReadsEverySectionAndPassesOverThoseWithoutUse) {
    const DbcDatabase database = parse(kFullFile);
    EXPECT_EQ(database.nodes, (std::vector<std::string>{"Engine", "Dash"}));
    const DbcMessage& message = onlyMessage(database);
    EXPECT_EQ(message.name, "Status");
    EXPECT_EQ(message.line, 19u);
    EXPECT_EQ(message.comment, "Engine status");
    ASSERT_EQ(message.signalList.size(), 1u);
    EXPECT_EQ(message.signalList[0].receivers, (std::vector<std::string>{"Dash"}));
    // The two VAL_ descriptions reach the signal although many sections stand between it and them.
    EXPECT_EQ(message.signalList[0].values.size(), 2u);
}

// The two files carry the same comment, the first in Windows-1252 with no byte-order mark and the
// second in UTF-8 after one. Both must come out as the same UTF-8 text, so the encodings are told
// apart and the mark is dropped.
TEST(DbcReader, ReadsAWindows1252FileAndAUtf8FileWithByteOrderMark) {
    TempDir dir;
    writeBytes(dir / "cp1252.dbc", "BO_ 1 M: 8 X\nCM_ BO_ 1 \"Geschwindigkeit \xFC\x62\x65r Grund\";\n");
    writeBytes(dir / "utf8.dbc",
               "\xEF\xBB\xBF"
               "BO_ 1 M: 8 X\nCM_ BO_ 1 \"Geschwindigkeit \xC3\xBC\x62\x65r Grund\";\n");
    // The streamed name tells which of the two files failed.
    for (const char* name : {"cp1252.dbc", "utf8.dbc"})
        EXPECT_EQ(onlyMessage(readDbcFile(dir / name)).comment,
                  "Geschwindigkeit \xC3\xBC"
                  "ber Grund")
            << name;
}

// A directory with a .dbc name and a path that does not exist are both refused with FileError.
TEST(DbcReader, ReadsOnlyRegularFiles) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.dbc");
    EXPECT_THROW(readDbcFile(dir / "folder.dbc"), FileError);
    EXPECT_THROW(readDbcFile(dir / "missing.dbc"), FileError);
}

// ---- Refusals: the file, the line and what was expected ----------------------------

// A file is refused whole when nothing of it is a section, or when sections were
// skipped and no message could be read; the first problem is told.

struct ErrorCase {
    const char* name;
    const char* text;
    // The error text expected after the prefix with the file name.
    const char* message;
};

class DbcReaderError : public ::testing::TestWithParam<ErrorCase> {};

// The error text starts with DBC file and the quoted file name, then gives the line and the
// problem; a parse that returns is a failure.
TEST_P(DbcReaderError, NamesFileLineAndWhatWasExpected) {
    const ErrorCase& c = GetParam();
    try {
        parse(c.text);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), std::string("DBC file \"bus.dbc\", ") + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DbcReaderError,
    ::testing::Values(
        ErrorCase{"Empty", "",
                  "line 1: expected a DBC section such as VERSION, BU_ or BO_, found the end of the file"},
        ErrorCase{"OnlyBlankLines", "\r\n\r\n  \n",
                  "line 4: expected a DBC section such as VERSION, BU_ or BO_, found the end of the file"},
        ErrorCase{"XmlFile", "<?xml version=\"1.0\"?>\n<Receive_Frames/>",
                  "line 1: unexpected character \"<\""},
        ErrorCase{"PlainText", "Hello world\n",
                  "line 1: expected a DBC section such as VERSION, BU_ or BO_, found \"Hello\""},
        ErrorCase{"VersionWithoutText", "VERSION 1.0\n",
                  "line 1: expected the version text in quotes, found \"1.0\""},
        ErrorCase{"NamespaceWithoutColon", "NS_\n  CM_\n", "line 2: expected \":\" after NS_, found \"CM_\""},
        ErrorCase{"IdentifierNotANumber", "\nBO_ abc Name: 8 X\n",
                  "line 2: expected the message identifier (an unsigned integer), found \"abc\""},
        ErrorCase{"NegativeIdentifier", "BO_ -1 Name: 8 X\n",
                  "line 1: expected the message identifier (an unsigned integer), found \"-1\""},
        ErrorCase{"IdentifierAbove32Bits", "BO_ 4294967296 Name: 8 X\n",
                  "line 1: expected the message identifier (an unsigned integer of at most 32 bits), found "
                  "\"4294967296\""},
        ErrorCase{"NoColonAfterName", "BO_ 1 Name 8 X\n",
                  "line 1: expected \":\" after the message name, found \"8\""},
        ErrorCase{"LengthNotANumber", "BO_ 1 Name: eight X\n",
                  "line 1: expected the message length in bytes (an unsigned integer), found \"eight\""},
        ErrorCase{"NoTransmitter", "BO_ 1 Name: 8",
                  "line 1: expected the transmitting node (or Vector__XXX), found the end of the file"},
        ErrorCase{"SignalOutsideAMessage", "BU_: A\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" A\n",
                  "line 2: SG_ outside a message: a signal must follow its message's BO_ line"},
        ErrorCase{"CommentOfUnknownObject", "CM_ XX_ 1 \"c\";\n",
                  "line 1: expected the comment text in quotes, or BU_, BO_, SG_ or EV_, found \"XX_\""},
        ErrorCase{"AttributeTypeUnknown", "BA_DEF_ BO_ \"A\" LONG 0 1;\n",
                  "line 1: expected the attribute type (INT, HEX, FLOAT, STRING or ENUM), found \"LONG\""},
        ErrorCase{"AttributeRangeMissing", "BA_DEF_ BO_ \"A\" INT 0;\n",
                  "line 1: expected the largest value of attribute A (a number), found \";\""},
        ErrorCase{"AttributeWithoutValue", "BA_ \"GenMsgCycleTime\" BO_ 1 ;\n",
                  "line 1: expected the value of attribute GenMsgCycleTime (a number), found \";\""},
        ErrorCase{"AttributeNameWithoutQuotes", "BA_DEF_DEF_ GenMsgCycleTime 0;\n",
                  "line 1: expected the attribute name in quotes, found \"GenMsgCycleTime\""},
        ErrorCase{"ValueWithoutDescription", "VAL_ 1 S 0 \"Off\" 1;\n",
                  "line 1: expected the description of value 1, found \";\""},
        ErrorCase{"ValueTypeNotANumber", "SIG_VALTYPE_ 1 S : float;\n",
                  "line 1: expected the value type (an unsigned integer), found \"float\""},
        ErrorCase{"LineCountedAfterCrLfAndLongComment",
                  "VERSION \"\"\r\nCM_ \"a\r\nb\r\nc\";\r\nBO_ 1 M 8 X\r\n",
                  "line 5: expected \":\" after the message name, found \"8\""},
        ErrorCase{"NoMessageCanBeRead",
                  "VERSION \"\"\nBO_ 1 A 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\nBO_ 2 B: 8 X Y\n",
                  "line 2: expected \":\" after the message name, found \"8\""},
        ErrorCase{"OnlyStrayText", "// nothing but a remark\n", "line 1: unexpected character \"/\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of only VERSION and BU_ has nothing skipped, so it is accepted with no messages and no
// warnings.
TEST(DbcReader, AFileWithoutMessagesAndWithoutFaultsIsNoError) {
    const DbcDatabase database = parse("VERSION \"\"\nBU_: A\n");
    EXPECT_TRUE(database.messages.empty());
    EXPECT_TRUE(database.warnings.empty());
}

// ---- Files as engineers have them --------------------------------------------------

// A file whose last line has no line break: its last signal is read whole.
TEST(DbcReader, AFileMayEndWithoutALineBreak) {
    const DbcDatabase database = parse("BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X");
    const DbcMessage& message = onlyMessage(database);
    ASSERT_EQ(message.signalList.size(), 1u);
    // The receiver just before the end of the text is read whole.
    EXPECT_EQ(message.signalList[0].receivers, (std::vector<std::string>{"X"}));
    EXPECT_TRUE(database.warnings.empty());
}

// Ranges are not imported; a number beyond a double's range does not cost the message.
TEST(DbcReader, ANumberBeyondADoublesRangeIsInfinite) {
    // The maximum of the first signal and 1E+400 exceed a double and read as infinity, while
    // 1E-400 is too small and reads as 0. None of them leaves a warning.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const DbcDatabase database = parse(
        "BO_ 2566848741 M: 8 X\n"
        " SG_ Text : 0|64@1+ (1,0) [0|4.446241647709404462001681407E+481] \"\" X\n"
        " SG_ Wide : 0|8@1- (1E-400,0) [-1E+400|1] \"\" X\n");
    const DbcMessage& message = onlyMessage(database);
    ASSERT_EQ(message.signalList.size(), 2u);
    EXPECT_EQ(message.signalList[0].maximum, kInfinity);
    EXPECT_EQ(message.signalList[1].minimum, -kInfinity);
    EXPECT_EQ(message.signalList[1].factor, 0.0);
    EXPECT_TRUE(database.warnings.empty());
}

// A message as a row of what the reader offers: "<identifier> <name>: <length>
// <transmitter>", its cycle time if any, and its signals in braces.
std::vector<std::string> rowsOf(const DbcDatabase& database) {
    // identifierText writes the identifier in hex with 0x, so 1275 shows as 0x4FB, 145 as 0x91 and
    // 304 as 0x130. The cycle part appears only when a cycle time is set, and a message without
    // signals ends in {}.
    std::vector<std::string> rows;
    for (const DbcMessage& message : database.messages) {
        std::string row = identifierText(message) + " " + message.name + ": " +
                          std::to_string(message.length) + " " + message.transmitter;
        if (message.cycleTime)
            row += " cycle " + cycleTimeText(message);
        row += " {";
        for (const DbcSignal& signal : message.signalList)
            row += (&signal == &message.signalList.front() ? "" : " ") + signal.name;
        rows.push_back(row + "}");
    }
    return rows;
}

// The English texts come from the support header, so each line reads as the user would see the
// warning.
std::vector<std::string> warningsOf(const DbcDatabase& database) {
    std::vector<std::string> texts;
    for (const DbcWarning& warning : database.warnings)
        texts.push_back(dbcWarningText(warning, testing::englishTexts()));
    return texts;
}

// rows as rowsOf writes them and the full warning texts, both in file order.
struct SkipCase {
    const char* name;
    const char* text;
    std::vector<std::string> rows;
    std::vector<std::string> warnings;
};

// A section that breaks the grammar is skipped up to the next keyword that begins a
// line, told with the file, the line and what was expected; the reading goes on.
class DbcSkippedSection : public ::testing::TestWithParam<SkipCase> {};

// Both lists are compared whole and in order, so a case fails if a section is lost, kept when it
// should be skipped, or told more than once.
TEST_P(DbcSkippedSection, IsToldAndTheRestIsRead) {
    const SkipCase& c = GetParam();
    const DbcDatabase database = parse(c.text);
    EXPECT_EQ(rowsOf(database), c.rows);
    EXPECT_EQ(warningsOf(database), c.warnings);
}

// Deviations from the grammar that files in use carry.
INSTANTIATE_TEST_SUITE_P(
    FilesInUse, DbcSkippedSection,
    ::testing::Values(
        SkipCase{"NoLineBreakAtTheEnd",
                 "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X",
                 {"0x1 M: 8 X {S}"},
                 {}},
        SkipCase{"NumberBeyondADouble",
                 "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1E+400] \"\" X\n",
                 {"0x1 M: 8 X {S}"},
                 {}},
        SkipCase{"NamesBeginningWithADigit",
                 "BO_ 1275 2017_5: 8 XXX\n"
                 " SG_ 64_BIT_LE : 0|8@1+ (1,0) [0|1] \"\" XXX\n"
                 " SG_ 0_COUNTER : 8|8@1+ (1,0) [0|1] \"\" XXX\n",
                 {"0x4FB 2017_5: 8 XXX {64_BIT_LE 0_COUNTER}"},
                 {}},
        // A remark between the signals leaves them with their message.
        SkipCase{"SlashComments",
                 "// written by hand\n"
                 "BO_ 1 M: 8 X\n"
                 " SG_ A : 0|8@1+ (1,0) [0|1] \"\" X\n"
                 "// the second signal\n"
                 " SG_ B : 8|8@1+ (1,0) [0|1] \"\" X\n",
                 {"0x1 M: 8 X {A B}"},
                 {"bus.dbc, line 1: skipped the text \"// written by hand\" (unexpected character \"/\")",
                  "bus.dbc, line 4: skipped the text \"// the second signal\" (unexpected character \"/\")"}},
        SkipCase{"BoolAttributeType",
                 "BO_ 1 M: 8 X\n"
                 "BA_DEF_ BO_ \"Active\" BOOL 0 1;\n"
                 "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 1000;\n"
                 "BA_ \"GenMsgCycleTime\" BO_ 1 100;\n",
                 {"0x1 M: 8 X cycle 100 {}"},
                 {"bus.dbc, line 2: skipped the entry BA_DEF_ (expected the attribute type (INT, HEX, FLOAT, "
                  "STRING or ENUM), found \"BOOL\")"}},
        SkipCase{
            "MultiplexerWithoutItsNumber",
            "BO_ 1 M: 8 X\n"
            " SG_ Mode M : 0|8@1+ (1,0) [0|1] \"\" X\n"
            " SG_ A m : 8|8@1+ (1,0) [0|1] \"\" X\n"
            " SG_ B m1 : 8|8@1+ (1,0) [0|1] \"\" X\n",
            {"0x1 M: 8 X {Mode B}"},
            {"bus.dbc, line 3: skipped the signal A (expected \":\" or a multiplexer indicator (M, m<n>) "
             "after the signal name, found \"m\")"}},
        SkipCase{
            "ValuesWithoutSemicolonBeforeAKeyword",
            "BO_ 1 M: 8 X\n"
            " SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
            "VAL_ 1 S 0 \"Off\" 1 \"On\"\n"
            "BO_ 2 N: 8 X\n",
            {"0x1 M: 8 X {S}", "0x2 N: 8 X {}"},
            {"bus.dbc, line 3: skipped the entry VAL_ (expected a value or \";\" to end the VAL_ entry (a "
             "number), found \"BO_\")"}},
        SkipCase{
            "ValuesWithoutSemicolonAtTheEnd",
            "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\nVAL_ 1 S 0 \"Off\" 1 \"On\"",
            {"0x1 M: 8 X {S}"},
            {"bus.dbc, line 3: skipped the entry VAL_ (expected a value or \";\" to end the VAL_ entry (a "
             "number), found the end of the file)"}},
        SkipCase{"CommentWithoutSemicolon",
                 "BO_ 1 M: 8 X\nCM_ BO_ 1 \"first\nsecond\"\nBO_ 2 N: 8 X\n",
                 {"0x1 M: 8 X {}", "0x2 N: 8 X {}"},
                 {"bus.dbc, lines 2 to 3: skipped the entry CM_ (expected \";\" to end the CM_ entry, found "
                  "\"BO_\")"}},
        SkipCase{
            "MessageCommentWithoutBO",
            "BO_ 145 M: 8 X\nCM_ 145 \"the message\";\n",
            {"0x91 M: 8 X {}"},
            {"bus.dbc, line 2: skipped the entry CM_ (expected the comment text in quotes, or BU_, BO_, SG_ "
             "or EV_, found \"145\")"}},
        SkipCase{
            "SignalCommentWithoutTheSignal",
            "BO_ 304 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\nCM_ SG_ 304 \"the signal\";\n",
            {"0x130 M: 8 X {S}"},
            {"bus.dbc, line 3: skipped the entry CM_ (expected the signal name, found a text in quotes)"}},
        // Nothing is guessed: a message whose own line cannot be read is not offered,
        // and its signals go with it.
        SkipCase{
            "MessageLineThatCannotBeRead",
            "BO_ 1 Before: 8 X\n"
            " SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
            "BO_ 2 Broken 8 X\n"
            " SG_ T : 0|8@1+ (1,0) [0|1] \"\" X\n"
            " SG_ U : 8|8@1+ (1,0) [0|1] \"\" X\n"
            "BO_ 3 After: 8 X\n",
            {"0x1 Before: 8 X {S}", "0x3 After: 8 X {}"},
            {"bus.dbc, lines 3 to 5: skipped the message \"BO_ 2 Broken 8 X\" with its signals (expected "
             "\":\" after the message name, found \"8\")"}},
        SkipCase{"MessageWithTwoTransmitters",
                 "BO_ 1 M: 8 X Y\nBO_ 2 N: 8 X\n",
                 {"0x2 N: 8 X {}"},
                 {"bus.dbc, line 1: skipped the message \"BO_ 1 M: 8 X Y\" (expected the end of the line "
                  "after the "
                  "transmitting node, found \"Y\")"}},
        SkipCase{"MessageWithoutTransmitter",
                 "BO_ 1 M: 8\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\nBO_ 2 N: 8 X\n",
                 {"0x2 N: 8 X {}"},
                 {"bus.dbc, lines 1 to 2: skipped the message \"BO_ 1 M: 8\" with its signals (expected the "
                  "transmitting node (or Vector__XXX), found \"SG_\")"}},
        SkipCase{
            "PassedOverSectionWithoutSemicolon",
            "BO_ 1 M: 8 X\nSIG_GROUP_ 1 G 1 : S\nBO_ 2 N: 8 X\n",
            {"0x1 M: 8 X {}", "0x2 N: 8 X {}"},
            {"bus.dbc, line 2: skipped the entry SIG_GROUP_ (expected \";\" to end the SIG_GROUP_ entry of "
             "line 2, found \"BO_\")"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults that once refused the whole file now cost only their section, with the same
// problem told.
INSTANTIATE_TEST_SUITE_P(
    OnceRefusals, DbcSkippedSection,
    ::testing::Values(
        SkipCase{"SignalAfterAnotherSection",
                 "BO_ 1 M: 8 X\nCM_ \"c\";\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" A\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 3: skipped the entry SG_ (SG_ outside a message: a signal must follow its "
                  "message's BO_ line)"}},
        SkipCase{
            "BadMultiplexer",
            "BO_ 1 M: 8 X\n SG_ S Q : 0|8@1+ (1,0) [0|0] \"\" A\n",
            {"0x1 M: 8 X {}"},
            {"bus.dbc, line 2: skipped the signal S (expected \":\" or a multiplexer indicator (M, m<n>) "
             "after the signal name, found \"Q\")"}},
        SkipCase{
            "MultiplexerWithoutValue",
            "BO_ 1 M: 8 X\n SG_ S mM : 0|8@1+ (1,0) [0|0] \"\" A\n",
            {"0x1 M: 8 X {}"},
            {"bus.dbc, line 2: skipped the signal S (expected \":\" or a multiplexer indicator (M, m<n>) "
             "after the signal name, found \"mM\")"}},
        SkipCase{"NoBar",
                 "BO_ 1 M: 8 X\n SG_ S : 0 8@1+ (1,0) [0|0] \"\" A\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 2: skipped the signal S (expected \"|\" between start bit and length, found "
                  "\"8\")"}},
        SkipCase{
            "ByteOrderTwo",
            "BO_ 1 M: 8 X\n SG_ S : 0|8@2+ (1,0) [0|0] \"\" A\n",
            {"0x1 M: 8 X {}"},
            {"bus.dbc, line 2: skipped the signal S (expected the byte order (0 or 1) after \"@\", found "
             "\"2\")"}},
        SkipCase{
            "NoSign",
            "BO_ 1 M: 8 X\n SG_ S : 0|8@1 (1,0) [0|0] \"\" A\n",
            {"0x1 M: 8 X {}"},
            {"bus.dbc, line 2: skipped the signal S (expected the sign (+ or -) after the byte order, found "
             "\"(\")"}},
        SkipCase{"FactorNotANumber",
                 "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (x,0) [0|0] \"\" A\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 2: skipped the signal S (expected the factor (a number), found \"x\")"}},
        SkipCase{"NoRange",
                 "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) \"\" A\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 2: skipped the signal S (expected \"[\" before the range, found a text in "
                  "quotes)"}},
        SkipCase{"UnitWithoutQuotes",
                 "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] km A\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 2: skipped the signal S (expected the unit in quotes, found \"km\")"}},
        SkipCase{"ReceiverNotAName",
                 "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" A,5\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 2: skipped the signal S (expected the receiving nodes, separated by commas, "
                  "found \"5\")"}},
        SkipCase{
            "UnclosedComment",
            "BO_ 1 M: 8 X\n\nCM_ BO_ 1 \"first\nsecond;\n",
            {"0x1 M: 8 X {}"},
            {"bus.dbc, lines 3 to 4: skipped the entry CM_ (the text in quotes begun on this line has no "
             "closing quote)"}},
        SkipCase{"CommentWithoutSemicolon",
                 "CM_ \"one\nline two\"\nBO_ 1 M: 8 X\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, lines 1 to 2: skipped the entry CM_ (expected \";\" to end the CM_ entry, found "
                  "\"BO_\")"}},
        SkipCase{
            "SkippedSectionWithoutEnd",
            "BO_ 1 M: 8 X\nSIG_GROUP_ 1 G 1 : S\n",
            {"0x1 M: 8 X {}"},
            {"bus.dbc, line 2: skipped the entry SIG_GROUP_ (expected \";\" to end the SIG_GROUP_ entry of "
             "line 2, found the end of the file)"}},
        SkipCase{"InvisibleCharacterShownByItsCode",
                 "BO_ 1 M: 8 X\n\x01\n",
                 {"0x1 M: 8 X {}"},
                 {"bus.dbc, line 2: skipped the text \"?\" (unexpected character U+0001)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a skipped section says is not taken: neither the comment nor the values of an
// entry without its ";".
TEST(DbcReader, TakesNothingOfASkippedSection) {
    // Three sections lack their proper end. The CM_ and the VAL_ reach a line end without a
    // semicolon, and the BA_ has a stray X before its semicolon. Each is skipped, and nothing it
    // holds reaches the message.
    const DbcDatabase database = parse(
        "BO_ 1 M: 8 X\n"
        " SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
        "CM_ BO_ 1 \"unfinished\"\n"
        "VAL_ 1 S 0 \"Off\" 1 \"On\"\n"
        "BA_ \"GenMsgCycleTime\" BO_ 1 100 X;\n");
    const DbcMessage& message = onlyMessage(database);
    EXPECT_EQ(message.comment, "");
    EXPECT_TRUE(message.signalList.at(0).values.empty());
    EXPECT_EQ(message.cycleTime, std::nullopt);
    // One warning for each skipped section, in file order.
    ASSERT_EQ(database.warnings.size(), 3u);
    EXPECT_EQ(database.warnings[0].line, 3u);
    EXPECT_EQ(database.warnings[0].file, "bus.dbc");
    // problem holds the bare explanation without file, line or the skipped part; dbcWarningText
    // adds those.
    EXPECT_EQ(database.warnings[2].problem, "expected \";\" to end the BA_ entry, found \"X\"");
}

TEST(DbcReader, ShowsAnInvisibleCharacterByItsCode) {
    try {
        // The explicit length 12 keeps the NUL byte after the newline, where the string literal
        // would otherwise end. With no message read, the file is refused and the byte is shown by
        // its code point.
        parse(std::string("VERSION \"\"\n\0", 12));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "DBC file \"bus.dbc\", line 2: unexpected character U+0000");
    }
}

TEST(DbcReader, NamesTheFileAsTheUserKnowsIt) {
    TempDir dir;
    // The missing colon after M refuses the file.
    writeBytes(dir / "vehicle.dbc", "BO_ 1 M 8 X\n");
    try {
        readDbcFile(dir / "vehicle.dbc");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("\"" + displayName(dir / "vehicle.dbc") + "\", line 1: "),
                  std::string::npos)
            << error.what();
    }
}

// ---- Names ---------------------------------------------------------------------------

TEST(DbcReader, NamesAreShortIdentifiersThatAreNoKeyword) {
    // A name starts with a letter or an underscore and goes on with letters, digits and
    // underscores, up to 32 characters: the last name here has 32, and the last refused one has
    // 33.
    for (const char* name : {"EngineData", "_x", "A1", "RX_181", "abcdefghijklmnopqrstuvwxyz012345"})
        EXPECT_TRUE(isDbcName(name)) << name;
    // Keywords and the placeholder names Vector__XXX and VECTOR__INDEPENDENT_SIG_MSG are refused,
    // as are blanks, hyphens, non-ASCII bytes and a leading digit. The reader still accepts names
    // such as 2017_5 inside a file.
    for (const char* name :
         {"", "1abc", "Engine Data", "Motor-Drehzahl", "Geschwindigkeit\xC3\xBC", "BO_", "SG_", "Vector__XXX",
          "VECTOR__INDEPENDENT_SIG_MSG", "abcdefghijklmnopqrstuvwxyz0123456"})
        EXPECT_FALSE(isDbcName(name)) << name;
}

}  // namespace
}  // namespace velmora
