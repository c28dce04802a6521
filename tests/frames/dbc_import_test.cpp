/*
 * Tests turning DBC messages into rows of the receive and send frame lists. importRefusal gives
 * the reason a message cannot be imported for one side, or nothing. importedCells gives the texts
 * the user would have typed, which receiveFrameOf and sendFrameOf make into frames that
 * controllo_dati must accept. Free-row helpers find the blank rows to fill, and a DBC file written
 * by an independent tool is read with readDbcFile to check the rows, signals, comments and nodes
 * that come out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbc/dbc_reader.h"
#include "frames/dbc_import.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "support/dbc_oracle.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;

// Built once, on first call, with the default texts, so every expected message below is in
// English.
const TextTable& englishTexts() {
    static const TextTable table = [] {
        TextTable texts;
        texts.Set_Default_Texts();
        return texts;
    }();
    return table;
}

// Only the fields the import looks at are set; rawId may carry kDbcExtendedFlag to mark a 29-bit
// identifier.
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

// ORed into rawId: the cells then show the identifier without the flag, with the type "2.0B (29
// bits)".
constexpr std::uint32_t kExt = kDbcExtendedFlag;
constexpr FrameListSide kRx = FrameListSide::Receive;
constexpr FrameListSide kTx = FrameListSide::Send;

// ---- Rows as the user would have typed them -------------------------------------------

struct CellsCase {
    const char* name;
    DbcMessage message;
    FrameListSide side;
    // Timeout factor; a receive row's timeout is the cycle time times this factor.
    int factor;
    // Expected texts in column order: receive has id, type, length, timeout, name; send has id,
    // type, length, mode, cycle, name.
    std::vector<std::string> cells;
};

class DbcImportedCells : public ::testing::TestWithParam<CellsCase> {};

TEST_P(DbcImportedCells, AreWhatTheUserWouldHaveTyped) {
    const CellsCase& c = GetParam();
    EXPECT_EQ(importedCells(c.message, c.side, c.factor), c.cells);
}

// Type texts of standard and extended frames, as they stand in the rows.
constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";

// Ids print as "0x" plus uppercase hex, and 0 as "0x0". A receive timeout rounds half up, 12.5 x 3
// = 37.5 giving "38", with no cycle giving "0". A send cycle also rounds half up, 12.5 giving 13
// "On Timer", while 0.4 rounds to 0 and becomes "On Data Change" with "0".
INSTANTIATE_TEST_SUITE_P(
    Rows, DbcImportedCells,
    ::testing::Values(
        CellsCase{"Receive",
                  message(0x181, 8, 100, "EngineData"),
                  kRx,
                  3,
                  {"0x181", k11, "8", "300", "EngineData"}},
        CellsCase{"ReceiveFactorOne", message(0x1a5, 2, 40, "M"), kRx, 1, {"0x1A5", k11, "2", "40", "M"}},
        CellsCase{"ReceiveWithoutCycle",
                  message(0x181, 8, std::nullopt, "M"),
                  kRx,
                  3,
                  {"0x181", k11, "8", "0", "M"}},
        CellsCase{"ReceiveExtended",
                  message(kExt | 0x18FF00E5, 8, 10, "X"),
                  kRx,
                  3,
                  {"0x18FF00E5", k29, "8", "30", "X"}},
        CellsCase{
            "ReceiveIdentifierZero", message(0, 1, std::nullopt, "Z"), kRx, 3, {"0x0", k11, "1", "0", "Z"}},
        CellsCase{
            "ReceiveRoundsHalfUp", message(0x181, 8, 12.5, "M"), kRx, 3, {"0x181", k11, "8", "38", "M"}},
        CellsCase{"SendOnTimer",
                  message(0x181, 8, 100, "Out"),
                  kTx,
                  3,
                  {"0x181", k11, "8", "On Timer", "100", "Out"}},
        CellsCase{"SendWithoutCycle",
                  message(kExt | 0x100, 0, std::nullopt, "Out"),
                  kTx,
                  3,
                  {"0x100", k29, "0", "On Data Change", "0", "Out"}},
        CellsCase{"SendRoundsHalfUp",
                  message(0x181, 8, 12.5, "Out"),
                  kTx,
                  3,
                  {"0x181", k11, "8", "On Timer", "13", "Out"}},
        CellsCase{"SendCycleBelowOneMs",
                  message(0x181, 8, 0.4, "Out"),
                  kTx,
                  3,
                  {"0x181", k11, "8", "On Data Change", "0", "Out"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every importable message becomes a row the list's own check accepts.
TEST(DbcImport, ImportedRowsPassTheListsCheck) {
    // 9 lengths x 4 ids x 4 cycles give 144 messages, covering both id limits of each format;
    // every name is unique by its index.
    std::vector<DbcMessage> messages;
    for (std::uint32_t length = 0; length <= 8; ++length)
        for (const std::uint32_t rawId : {0u, 0x7FFu, kExt, kExt | 0x1FFFFFFFu})
            for (const std::optional<double> cycle :
                 {std::optional<double>{}, std::optional<double>{0.4}, std::optional<double>{12.5},
                  std::optional<double>{3333333}})
                messages.push_back(message(rawId, length, cycle, "M" + std::to_string(messages.size())));
    // The smallest, default and largest timeout factors, so the largest cycle times the largest
    // factor is also tried.
    for (const int factor : {kMinTimeoutFactor, kDefaultTimeoutFactor, kMaxTimeoutFactor}) {
        std::vector<ReceiveFrame> receive;
        std::vector<SendFrame> send;
        for (const DbcMessage& m : messages) {
            // A message is turned into a frame only when importRefusal has no reason for that
            // side.
            if (!importRefusal(m, kRx, factor, englishTexts()))
                receive.push_back(receiveFrameOf(m, factor));
            if (!importRefusal(m, kTx, factor, englishTexts()))
                send.push_back(sendFrameOf(m));
        }
        // Receive refuses some messages, such as length 0, but must still accept some.
        EXPECT_FALSE(receive.empty());
        // Send accepts every message here, length 0 and the largest cycle included.
        EXPECT_EQ(send.size(), messages.size());
        // value_or("") makes a refusal show its message in the failure output instead of a bare
        // optional.
        EXPECT_EQ(controllo_dati(receive, englishTexts()).value_or(""), "") << "factor " << factor;
        EXPECT_EQ(controllo_dati(send, englishTexts()).value_or(""), "") << "factor " << factor;
    }
}

// ---- Free rows of the table ---------------------------------------------------------------

TEST(DbcImport, FreeRowsAreRowsOfBlanksOnlyInTableOrder) {
    // A row is free when every cell is empty or blank (space, tab), so rows 1, 2 and 5 are free
    // and row 3, with only a name, is not.
    const FrameRows rows{{"0x1", k11, "8", "0", "a"}, {"", "", "", "", ""},       {" ", "\t", "", "", " "},
                         {"", "", "", "", "kept"},    {"0x2", k11, "8", "0", ""}, {"", "", "", "", ""}};
    EXPECT_EQ(freeRowCount(rows), 3u);
    // Indexes come in table order and stop at the count asked for; asking for more gives all free
    // rows, and 0 gives none.
    EXPECT_EQ(firstFreeRows(rows, 2), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(firstFreeRows(rows, 3), (std::vector<std::size_t>{1, 2, 5}));
    EXPECT_EQ(firstFreeRows(rows, 9), (std::vector<std::size_t>{1, 2, 5}));
    EXPECT_TRUE(firstFreeRows(rows, 0).empty());
}

TEST(DbcImport, OnlyTheTablesRowsCount) {
    // More rows than the table holds, all empty: only the first kMaxFrameRows are counted or
    // returned.
    const FrameRows rows(kMaxFrameRows + 10, std::vector<std::string>(5));
    EXPECT_EQ(freeRowCount(rows), static_cast<std::size_t>(kMaxFrameRows));
    EXPECT_EQ(firstFreeRows(rows, kMaxFrameRows + 10).size(), static_cast<std::size_t>(kMaxFrameRows));
}

// ---- Files written by an independent tool ----------------------------------------------------

// Frames of every length, both formats, with and without cycle times, multiplexed and
// signed signals, comments and value tables, and two CAN FD frames, as canmatrix writes them.
constexpr const char* kOracleFrames = R"({
 "nodes": ["Engine", "Dash"],
 "value_tables": {"Gears": {"0": "Neutral", "1": "First"}},
 "frames": [
  {"name": "Len0", "id": 256, "size": 0},
  {"name": "Len1", "id": 257, "size": 1, "cycle": 10},
  {"name": "Len2Ext", "id": 28036591, "extended": true, "size": 2, "cycle": 20},
  {"name": "Len3", "id": 259, "size": 3},
  {"name": "Len4Ext", "id": 0, "extended": true, "size": 4, "cycle": 1000},
  {"name": "Len5", "id": 2047, "size": 5, "cycle": 12.5},
  {"name": "Len6Ext", "id": 536870911, "extended": true, "size": 6},
  {"name": "Len7", "id": 0, "size": 7, "cycle": 65535},
  {"name": "EngineData", "id": 385, "size": 8, "cycle": 100, "transmitter": "Engine",
   "comment": "The \"main\" frame\nof the engine",
   "signals": [
    {"name": "Speed", "start": 0, "size": 16, "signed": true, "factor": 0.1, "offset": -5, "unit": "km/h",
     "receivers": ["Dash"], "values": {"0": "Stop"}, "comment": "vehicle speed"},
    {"name": "Mode", "start": 23, "size": 8, "little": false, "mux": "M"},
    {"name": "A", "start": 24, "size": 8, "mux": 1, "signed": true},
    {"name": "B", "start": 24, "size": 8, "mux": 2}]},
  {"name": "FdLong", "id": 16, "size": 64, "fd": true},
  {"name": "FdShort", "id": 17, "size": 8, "fd": true}
 ]})";

// The refusals the oracle's frames meet.
const std::string kFd = "CAN FD frame";
// Receive refuses length 0, while send takes it as "On Data Change".
const std::string kNoData = "A receive frame needs 1 to 8 data bytes";

// Expected outcome of one tool-written message for each side: either its cells or its refusal
// reason.
struct OracleRow {
    const char* message;
    std::vector<std::string> receive;  // empty: refused with receiveReason
    std::string receiveReason;
    std::vector<std::string> send;
    std::string sendReason;
};

// One row per frame, in file order. 28036591 is 0x1ABCDEF; Len5's cycle of 12.5 gives a timeout of
// 38 and a send cycle of 13; Len7's 65535 x 3 gives 196605; FdLong is refused for its length and
// FdShort for being CAN FD.
const std::vector<OracleRow>& oracleRows() {
    static const std::vector<OracleRow> rows{
        {"Len0", {}, kNoData, {"0x100", k11, "0", "On Data Change", "0", "Len0"}, ""},
        {"Len1", {"0x101", k11, "1", "30", "Len1"}, "", {"0x101", k11, "1", "On Timer", "10", "Len1"}, ""},
        {"Len2Ext",
         {"0x1ABCDEF", k29, "2", "60", "Len2Ext"},
         "",
         {"0x1ABCDEF", k29, "2", "On Timer", "20", "Len2Ext"},
         ""},
        {"Len3",
         {"0x103", k11, "3", "0", "Len3"},
         "",
         {"0x103", k11, "3", "On Data Change", "0", "Len3"},
         ""},
        {"Len4Ext",
         {"0x0", k29, "4", "3000", "Len4Ext"},
         "",
         {"0x0", k29, "4", "On Timer", "1000", "Len4Ext"},
         ""},
        {"Len5", {"0x7FF", k11, "5", "38", "Len5"}, "", {"0x7FF", k11, "5", "On Timer", "13", "Len5"}, ""},
        {"Len6Ext",
         {"0x1FFFFFFF", k29, "6", "0", "Len6Ext"},
         "",
         {"0x1FFFFFFF", k29, "6", "On Data Change", "0", "Len6Ext"},
         ""},
        {"Len7", {"0x0", k11, "7", "196605", "Len7"}, "", {"0x0", k11, "7", "On Timer", "65535", "Len7"}, ""},
        {"EngineData",
         {"0x181", k11, "8", "300", "EngineData"},
         "",
         {"0x181", k11, "8", "On Timer", "100", "EngineData"},
         ""},
        {"FdLong", {}, "Length 64 is above 8 (CAN FD)", {}, "Length 64 is above 8 (CAN FD)"},
        {"FdShort", {}, kFd, {}, kFd}};
    return rows;
}

TEST(DbcImportOracle, FilesCanmatrixWritesImportToTheExpectedRows) {
    TempDir dir;
    const std::filesystem::path file = dir / "oracle.dbc";
    // The helper writes the JSON description as a DBC file; the test stops here if it returns
    // false.
    ASSERT_TRUE(testing::oracleWritesDbc(kOracleFrames, file));
    const DbcDatabase database = readDbcFile(file);
    // Messages must come back in file order and count for the index match below.
    ASSERT_EQ(database.messages.size(), oracleRows().size());
    for (std::size_t i = 0; i < oracleRows().size(); ++i) {
        const OracleRow& expected = oracleRows()[i];
        const DbcMessage& m = database.messages[i];
        // ASSERT keeps a misordered file from comparing every later row against the wrong
        // expectation.
        ASSERT_EQ(m.name, expected.message);
        const auto receiveReason = importRefusal(m, kRx, kDefaultTimeoutFactor, englishTexts());
        const auto sendReason = importRefusal(m, kTx, kDefaultTimeoutFactor, englishTexts());
        EXPECT_EQ(receiveReason.value_or(""), expected.receiveReason) << m.name;
        EXPECT_EQ(sendReason.value_or(""), expected.sendReason) << m.name;
        // Cells are checked only for a side that accepted the message.
        if (!receiveReason) {
            EXPECT_EQ(importedCells(m, kRx, kDefaultTimeoutFactor), expected.receive) << m.name;
        }
        if (!sendReason) {
            EXPECT_EQ(importedCells(m, kTx, kDefaultTimeoutFactor), expected.send) << m.name;
        }
    }
}

// Index 8 is EngineData, the ninth frame in the description. Its comment comes back with the
// quotes and the line break unescaped; "little": false reads as big endian; mux "M" marks the
// multiplexer; and signals A and B carry multiplex values 1 and 2.
TEST(DbcImportOracle, ReadsTheSignalsCommentsAndNodesCanmatrixWrites) {
    TempDir dir;
    const std::filesystem::path file = dir / "oracle.dbc";
    ASSERT_TRUE(testing::oracleWritesDbc(kOracleFrames, file));
    const DbcDatabase database = readDbcFile(file);
    EXPECT_EQ(database.nodes, (std::vector<std::string>{"Engine", "Dash"}));
    ASSERT_EQ(database.valueTables.size(), 1u);
    EXPECT_EQ(database.valueTables[0].values,
              (std::vector<DbcValueDescription>{{0, "Neutral"}, {1, "First"}}));
    const DbcMessage& engine = database.messages.at(8);
    EXPECT_EQ(engine.transmitter, "Engine");
    EXPECT_EQ(engine.comment, "The \"main\" frame\nof the engine");
    ASSERT_EQ(engine.signalList.size(), 4u);
    const DbcSignal& speed = engine.signalList[0];
    EXPECT_EQ(speed.name, "Speed");
    EXPECT_TRUE(speed.isSigned);
    EXPECT_EQ(speed.length, 16u);
    EXPECT_DOUBLE_EQ(speed.factor, 0.1);
    EXPECT_DOUBLE_EQ(speed.offset, -5);
    EXPECT_EQ(speed.unit, "km/h");
    EXPECT_EQ(speed.receivers, (std::vector<std::string>{"Dash"}));
    EXPECT_EQ(speed.values, (std::vector<DbcValueDescription>{{0, "Stop"}}));
    EXPECT_EQ(speed.comment, "vehicle speed");
    EXPECT_TRUE(engine.signalList[1].isMultiplexer);
    EXPECT_EQ(engine.signalList[1].byteOrder, DbcByteOrder::BigEndian);
    EXPECT_EQ(engine.signalList[2].multiplexValue, 1u);
    EXPECT_TRUE(engine.signalList[2].isSigned);
    EXPECT_EQ(engine.signalList[3].multiplexValue, 2u);
    EXPECT_FALSE(engine.signalList[3].isSigned);
}

}  // namespace
}  // namespace velmora
