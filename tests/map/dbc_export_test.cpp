/*
 * Checks the export of a device configuration to a DBC database. Project saves frame lists and
 * byte maps into a temporary folder, and dbc() compiles them with the default English texts into a
 * database plus notes. The tests cover message naming, identifiers and their extended flag, and
 * cycle times. They also check that each mapped byte becomes one signal, that refused frames and
 * map entries are left out with a note, and that unreadable files raise errors. Last, the written
 * file is read back through an external oracle and compared with the lines expected from the
 * database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "dbc/dbc_reader.h"
#include "dbc/dbc_writer.h"
#include "frames/byte_maps.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "map/dbc_export.h"
#include "support/dbc_oracle.h"
#include "support/device_project.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Built once on first use and then shared by every test, so the default texts are set only one
// time.
const TextTable& englishTexts() {
    static const TextTable table = [] {
        TextTable texts;
        texts.Set_Default_Texts();
        return texts;
    }();
    return table;
}

// Frame type texts as stored in the frame lists; the export decides the identifier format by
// comparing against these.
constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";
constexpr std::uint16_t kNone = kNotMapped;

// ---- The configuration as a DBC -------------------------------------------------------------

TRecInfo mapOf(std::initializer_list<std::uint16_t> positions) {
    // Dim becomes the number of positions given, and they fill PosB from its first entry; entries
    // past Dim are left at their defaults.
    TRecInfo record;
    record.Dim = static_cast<std::uint8_t>(positions.size());
    std::size_t k = 0;
    for (const std::uint16_t position : positions)
        record.PosB[k++] = position;
    return record;
}

// files is declared after dir, so the temporary folder exists before its path is used to build the
// file locations.
struct Project {
    TempDir dir;
    ProjectFiles files = ProjectFiles::in(dir.path());

    void receive(const std::vector<ReceiveFrame>& frames, const std::vector<TRecInfo>& map = {}) const {
        saveReceiveFrames(files.receiveFrames, frames);
        // With no map given, the info file is not written at all, so the export sees an absent
        // map.
        if (!map.empty())
            saveByteMap(kReceiveByteMap, map, files.receiveInfo);
    }
    void send(const std::vector<SendFrame>& frames, const std::vector<TRecInfo>& map = {}) const {
        saveSendFrames(files.sendFrames, frames);
        if (!map.empty())
            saveByteMap(kSendByteMap, map, files.sendInfo);
    }
    ProjectDbc dbc() const { return projectDbc(files, englishTexts()); }
};

std::vector<std::string> messageNames(const DbcDatabase& database) {
    std::vector<std::string> names;
    for (const DbcMessage& message : database.messages)
        names.push_back(message.name);
    return names;
}

// Unique valid mnemonics are kept, such as EngineData and BodyStatus. A name with a space, the
// keyword BO_, the 33-character name and a non-ASCII name all fall back to direction plus
// identifier. Dup is used three times, so all three uses fall back. Decimal 421 is 0x1A5, and it
// becomes RX_1A5_2. The mnemonic RX_187 on 0x186 is kept, so 0x187's own name gets the _2 suffix.
// Receive messages come first, then send messages, each in file order.
TEST(DbcExport, MessagesAreNamedAfterUniqueMnemonicsElseDirectionAndIdentifier) {
    Project project;
    project.receive({{"0x181", k11, "8", "0", "EngineData"},
                     {"0x182", k11, "1", "0", "Motor Drehzahl"},
                     {"0x183", k11, "1", "0", "Dup"},
                     {"0x184", k11, "1", "0", "Dup"},
                     {"0x1a5", k11, "1", "0", ""},
                     {"421", k11, "1", "0", ""},
                     {"0x186", k11, "1", "0", "RX_187"},
                     {"0x187", k11, "1", "0", ""},
                     {"0x188", k11, "1", "0", "BO_"},
                     {"0x189", k11, "1", "0", "A_name_of_thirty_three_characters"},
                     {"$18A", k11, "1", "0", "Kühler"}});
    project.send({{"0x181", k11, "8", "On Timer", "100", "Dup"},
                  {"0x18FF00E5", k29, "8", "On Data Change", "0", "BodyStatus"},
                  {"0x181", k11, "8", "On Timer", "100", ""}});
    EXPECT_EQ(messageNames(project.dbc().database),
              (std::vector<std::string>{"EngineData", "RX_182", "RX_183", "RX_184", "RX_1A5", "RX_1A5_2",
                                        "RX_187", "RX_187_2", "RX_188", "RX_189", "RX_18A", "TX_181",
                                        "BodyStatus", "TX_181_2"}));
}

// rawId is the identifier as the DBC stores it, with 0x80000000 set for the 29-bit type. For
// example, 0x1FFFFFFF becomes 0x9FFFFFFF.
struct FormatCase {
    const char* name;
    std::string cobId;
    std::string type;
    std::uint32_t rawId;
};

class DbcExportIdentifier : public ::testing::TestWithParam<FormatCase> {};

// The type text is matched after trimming and without regard to case, as the last two cases show.
TEST_P(DbcExportIdentifier, CarriesTheExtendedFlagByTheChecksTypeComparison) {
    Project project;
    project.receive({{GetParam().cobId, GetParam().type, "8", "0", ""}});
    const ProjectDbc dbc = project.dbc();
    ASSERT_EQ(dbc.database.messages.size(), 1u);
    EXPECT_EQ(dbc.database.messages[0].rawId, GetParam().rawId);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DbcExportIdentifier,
    ::testing::Values(FormatCase{"Standard", "0x7FF", k11, 0x7FF}, FormatCase{"Decimal", "385", k11, 0x181},
                      FormatCase{"Dollar", "$181", k11, 0x181},
                      FormatCase{"Extended", "0x1FFFFFFF", k29, 0x9FFFFFFF},
                      FormatCase{"ExtendedZero", "0", k29, 0x80000000},
                      FormatCase{"TypeTrimmedAnyCase", "0x100", " 2.0b (29 BITS) ", 0x80000100},
                      FormatCase{"StandardAnyCase", "0x100", "2.0a (11 bits)", 0x100}),
    [](const auto& info) { return std::string(info.param.name); });

struct CycleCase {
    const char* name;
    std::string sendType;
    std::string timer;
    // An empty value means the message carries no cycle time.
    std::optional<double> cycle;
};

class DbcExportCycle : public ::testing::TestWithParam<CycleCase> {};

// A receive frame never gets a cycle time, even with a timeout of 300. A send frame gets one
// unless its type reads On Data Change in any case, or its timer is 0.
TEST_P(DbcExportCycle, OnlySendFramesOnATimerHaveOne) {
    Project project;
    project.receive({{"0x100", k11, "8", "300", ""}});
    project.send({{"0x200", k11, "8", GetParam().sendType, GetParam().timer, ""}});
    const ProjectDbc dbc = project.dbc();
    ASSERT_EQ(dbc.database.messages.size(), 2u);
    EXPECT_EQ(dbc.database.messages[0].cycleTime, std::nullopt);
    EXPECT_EQ(dbc.database.messages[1].cycleTime, GetParam().cycle);
}

INSTANTIATE_TEST_SUITE_P(SendTypes, DbcExportCycle,
                         ::testing::Values(CycleCase{"OnTimer", "On Timer", "100", 100.0},
                                           CycleCase{"OnDataChange", "On Data Change", "500", std::nullopt},
                                           CycleCase{"OnDataChangeAnyCase", "ON DATA CHANGE", "500",
                                                     std::nullopt},
                                           // As the compilation: every other sending type keeps the period.
                                           CycleCase{"EmptyType", "", "250", 250.0},
                                           CycleCase{"OtherCase", "on timer", "250", 250.0},
                                           CycleCase{"TimerZero", "On Timer", "0", std::nullopt},
                                           CycleCase{"LargestTimer", "On Timer", "10000000", 10000000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds only the signal properties that vary; the fixed ones are checked inside signalsOf.
struct ExpectedSignal {
    std::string name;
    std::uint32_t startBit;
    std::string comment;
};

// Asserts that every signal is one unsigned little-endian byte with range 0 to 255, and collects
// the varying properties for comparison. Receive signals are received by VELMORA, send signals by
// no node.
std::vector<ExpectedSignal> signalsOf(const DbcMessage& message, bool receive) {
    std::vector<ExpectedSignal> signals;
    for (const DbcSignal& s : message.signalList) {
        // Every signal is one unsigned little-endian byte of the array.
        EXPECT_EQ(s.length, 8u) << s.name;
        EXPECT_EQ(s.byteOrder, DbcByteOrder::LittleEndian) << s.name;
        EXPECT_FALSE(s.isSigned) << s.name;
        EXPECT_EQ(s.factor, 1) << s.name;
        EXPECT_EQ(s.offset, 0) << s.name;
        EXPECT_EQ(s.minimum, 0) << s.name;
        EXPECT_EQ(s.maximum, 255) << s.name;
        EXPECT_EQ(s.receivers, receive ? std::vector<std::string>{"VELMORA"} : std::vector<std::string>{});
        signals.push_back({s.name, s.startBit, s.comment});
    }
    return signals;
}

// Declared in the test's namespace so that gtest finds this comparison and PrintTo through
// argument lookup.
bool operator==(const ExpectedSignal& a, const ExpectedSignal& b) {
    return a.name == b.name && a.startBit == b.startBit && a.comment == b.comment;
}

void PrintTo(const ExpectedSignal& s, std::ostream* out) {
    *out << s.name << "@" << s.startBit << " \"" << s.comment << "\"";
}

// The start bit is eight times the data byte less one, so data byte 3 starts at 16 and byte 8 at
// 56. Names pad the position to four digits, so 5 becomes IN_0005, while 65534 keeps all five
// digits. The unmapped middle byte of the receive frame yields no signal.
TEST(DbcExport, EveryMappedByteIsASignalNamedAfterItsArrayPosition) {
    Project project;
    project.receive({{"0x181", k11, "3", "0", ""}}, {mapOf({17, kNone, 5})});
    project.send({{"0x200", k11, "8", "On Timer", "100", ""},
                  {"0x201", k11, "2", "On Timer", "100", ""},
                  {"0x202", k11, "1", "On Timer", "100", ""}},
                 {mapOf({42, 42, 0, kNone, kNone, kNone, kNone, 65534}), mapOf({42, 7}), mapOf({9, 10})});
    const ProjectDbc dbc = project.dbc();
    EXPECT_TRUE(dbc.notes.empty());
    EXPECT_EQ(dbc.database.nodes, (std::vector<std::string>{"VELMORA"}));
    const auto& messages = dbc.database.messages;
    ASSERT_EQ(messages.size(), 4u);
    // Receive messages have no transmitter; every send message is sent by the converter node.
    EXPECT_EQ(messages[0].transmitter, "");
    EXPECT_EQ(signalsOf(messages[0], true),
              (std::vector<ExpectedSignal>{{"IN_0017", 0, "EtherNet/IP input array byte 17 (data byte 1)"},
                                           {"IN_0005", 16, "EtherNet/IP input array byte 5 (data byte 3)"}}));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(messages[i].transmitter, "VELMORA");
    // A position that feeds several bytes: the first use is plain, the next ones
    // numbered in file order, across frames.
    EXPECT_EQ(signalsOf(messages[1], false),
              (std::vector<ExpectedSignal>{
                  {"OUT_0042", 0, "EtherNet/IP output array byte 42 (data byte 1)"},
                  {"OUT_0042_2", 8, "EtherNet/IP output array byte 42 (data byte 2)"},
                  {"OUT_0000", 16, "EtherNet/IP output array byte 0 (data byte 3)"},
                  {"OUT_65534", 56, "EtherNet/IP output array byte 65534 (data byte 8)"}}));
    EXPECT_EQ(
        signalsOf(messages[2], false),
        (std::vector<ExpectedSignal>{{"OUT_0042_3", 0, "EtherNet/IP output array byte 42 (data byte 1)"},
                                     {"OUT_0007", 8, "EtherNet/IP output array byte 7 (data byte 2)"}}));
    // Only the bytes up to the frame's dimension are its bytes.
    EXPECT_EQ(
        signalsOf(messages[3], false),
        (std::vector<ExpectedSignal>{{"OUT_0009", 0, "EtherNet/IP output array byte 9 (data byte 1)"}}));
}

// The same position 3 on both sides gives IN_0003 and OUT_0003, so the prefix alone keeps the
// sides apart.
TEST(DbcExport, InputAndOutputNamesNeverMeet) {
    Project project;
    project.receive({{"0x181", k11, "1", "0", ""}}, {mapOf({3})});
    project.send({{"0x181", k11, "1", "On Timer", "10", ""}}, {mapOf({3})});
    const ProjectDbc dbc = project.dbc();
    ASSERT_EQ(dbc.database.messages.size(), 2u);
    EXPECT_EQ(dbc.database.messages[0].signalList.at(0).name, "IN_0003");
    EXPECT_EQ(dbc.database.messages[1].signalList.at(0).name, "OUT_0003");
}

// 0x800 does not fit 11 bits, and a dimension of 0 is refused for a receive frame. Map row 2 still
// belongs to the Good frame, because a skipped frame does not shift the map rows. Notes give the
// frame row counted from 1.
TEST(DbcExport, FramesTheCheckRefusesAreLeftOutWithANoteAndKeepTheMapInStep) {
    Project project;
    project.receive(
        {{"0x800", k11, "1", "0", "Bad"}, {"0x181", k11, "1", "0", "Good"}, {"0x182", k11, "0", "0", ""}},
        {mapOf({1}), mapOf({2}), mapOf({})});
    const ProjectDbc dbc = project.dbc();
    ASSERT_EQ(dbc.database.messages.size(), 1u);
    EXPECT_EQ(dbc.database.messages[0].name, "Good");
    EXPECT_EQ(dbc.database.messages[0].signalList.at(0).name, "IN_0002");
    const std::string file = "File \"" + displayName(project.files.receiveFrames) + "\": ";
    EXPECT_EQ(
        dbc.notes,
        (std::vector<std::string>{
            file + "Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF (the frame is not exported)",
            file + "Error row 3!! CAN Dimension must be between 1 and 8 (the frame is not exported)"}));
}

// Only the unreadable B1 is dropped with a note; B2 of the same row is still exported as OUT_0004.
TEST(DbcExport, MapEntriesTheCompilationRefusesAreLeftOutWithANote) {
    Project project;
    project.send({{"0x200", k11, "2", "On Timer", "100", ""}});
    writeBytes(project.files.sendInfo, testing::sendInfoXml({testing::mapRow({"abc", "4"})}));
    const ProjectDbc dbc = project.dbc();
    ASSERT_EQ(dbc.database.messages.size(), 1u);
    ASSERT_EQ(dbc.database.messages[0].signalList.size(), 1u);
    EXPECT_EQ(dbc.database.messages[0].signalList[0].name, "OUT_0004");
    EXPECT_EQ(dbc.notes,
              (std::vector<std::string>{"File \"" + displayName(project.files.sendInfo) +
                                        "\", row 1: attribute \"B1\" is not an integer: \"abc\" (that byte "
                                        "is not exported)"}));
}

// One frame more than the table holds is saved. The note names 501 frames and row 500, and exactly
// kMaxFrameRows messages are exported.
TEST(DbcExport, RowsBeyondTheTableAreLeftOutWithANote) {
    Project project;
    std::vector<SendFrame> frames;
    for (int i = 0; i < kMaxFrameRows + 1; ++i)
        frames.push_back({std::to_string(i), k11, "1", "On Data Change", "0", ""});
    project.send(frames);
    const ProjectDbc dbc = project.dbc();
    EXPECT_EQ(dbc.database.messages.size(), static_cast<std::size_t>(kMaxFrameRows));
    EXPECT_EQ(dbc.notes,
              (std::vector<std::string>{"File \"" + displayName(project.files.sendFrames) +
                                        "\" holds 501 frames; those beyond row 500 are not exported"}));
}

// The lists allow several frames of one identifier; a DBC tells messages apart by it.
TEST(DbcExport, FramesSharingAnIdentifierAreExportedAndNoted) {
    // 385 is 0x181 in decimal and both are 11-bit frames, so they share with the send frame 0x181
    // and all three are named in the note. The 29-bit 0x181 is a different identifier and is left
    // out of the note, though its generated name still takes the next suffix.
    Project project;
    project.receive({{"0x181", k11, "1", "0", ""}, {"385", k11, "1", "0", ""}, {"0x181", k29, "1", "0", ""}});
    project.send({{"0x181", k11, "1", "On Timer", "10", ""}});
    const ProjectDbc dbc = project.dbc();
    EXPECT_EQ(messageNames(dbc.database),
              (std::vector<std::string>{"RX_181", "RX_181_2", "RX_181_3", "TX_181"}));
    EXPECT_EQ(dbc.notes,
              (std::vector<std::string>{"Messages RX_181, RX_181_2, TX_181 share the identifier 0x181 "
                                        "(11 bits); CAN tools decode only one of them"}));
}

TEST(DbcExport, AConfigurationWithoutFramesIsTheConverterNodeAlone) {
    Project project;
    // Nothing is saved, so all files are absent. The result is the converter node alone, with no
    // messages and no notes.
    const ProjectDbc dbc = project.dbc();
    EXPECT_TRUE(dbc.database.messages.empty());
    EXPECT_EQ(dbc.database.nodes, (std::vector<std::string>{"VELMORA"}));
    EXPECT_TRUE(dbc.notes.empty());
}

struct UnreadableCase {
    const char* name;
    const char* file;
    std::string content;
    std::string message;
};

class DbcExportUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(DbcExportUnreadable, IsAnErrorNamingTheFile) {
    Project project;
    project.receive({{"0x181", k11, "1", "0", ""}});
    project.send({{"0x181", k11, "1", "On Timer", "10", ""}});
    // Overwrites the file just saved, so exactly one file of the folder is unreadable in each
    // case.
    writeBytes(project.dir / GetParam().file, GetParam().content);
    try {
        project.dbc();
        FAIL() << "no error";
    } catch (const FileError& error) {
        // The message must carry the file's name followed by the reason it could not be read.
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DbcExportUnreadable,
                         ::testing::Values(UnreadableCase{"ReceiveListNotXml", "Receive_Frame.xml", "<a>",
                                                          "Receive_Frame.xml\" is not well-formed XML"},
                                           UnreadableCase{"SendListWithoutList", "Send_Frame.xml",
                                                          "<PROFINET_to_Send_CAN/>",
                                                          "Send_Frame.xml\" has no \"Send_Frames\" element"},
                                           UnreadableCase{"MapNotXml", "Send_Info.xml", "<x",
                                                          "Send_Info.xml\" is not well-formed XML"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DbcExport, WritesTheFileWholeAndReturnsTheNotes) {
    Project project;
    // The 0x800 frame is refused, so exporting returns that one note. The file must equal writeDbc
    // of the same database, byte for byte.
    project.receive({{"0x181", k11, "1", "0", "Engine"}, {"0x800", k11, "1", "0", ""}},
                    {mapOf({1}), mapOf({2})});
    const std::filesystem::path file = project.dir / "out.dbc";
    const std::vector<std::string> notes = exportProjectDbc(project.files, englishTexts(), file);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(readBytes(file), writeDbc(project.dbc().database));
    // A target in a folder that does not exist is an error; the export does not create the folder.
    EXPECT_THROW(exportProjectDbc(project.files, englishTexts(), project.dir / "missing" / "out.dbc"),
                 FileError);
}

// ---- Read back by an independent tool ---------------------------------------------------------

// What canmatrix reports for a database, in the oracle's own lines.
std::string oracleLinesOf(const DbcDatabase& database) {
    // Formats the database in the same line shapes the oracle prints. A missing cycle time prints
    // as 0, only the first receiver is shown, and byte order and sign are written as the fixed
    // values every signal has.
    std::string lines;
    for (const std::string& node : database.nodes)
        lines += "node " + node + "\n";
    for (const DbcMessage& m : database.messages) {
        char id[16];
        // The identifier is printed in uppercase hex with the extended flag given separately,
        // matching the oracle's id field.
        std::snprintf(id, sizeof id, "0x%X", m.identifier());
        lines += "message " + m.name + " id=" + id + " extended=" + (m.extended() ? "1" : "0") +
                 " size=" + std::to_string(m.length) +
                 " cycle=" + std::to_string(static_cast<long long>(m.cycleTime.value_or(0))) +
                 " transmitters=" + m.transmitter + "\n";
        for (const DbcSignal& s : m.signalList)
            lines += "signal " + s.name + " start=" + std::to_string(s.startBit) +
                     " size=" + std::to_string(s.length) +
                     " little=1 signed=0 receivers=" + (s.receivers.empty() ? "" : s.receivers.front()) +
                     " comment=" + s.comment + "\n";
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Each newline ends a line, and text after the last newline forms a final line. A trailing
    // newline therefore adds no empty line.
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

// Compared line by line, so that a long description shows where it differs.
void expectSameLines(const std::string& actual, const std::string& expected) {
    const std::vector<std::string> a = linesOf(actual);
    const std::vector<std::string> e = linesOf(expected);
    for (std::size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        ASSERT_EQ(a[i], e[i]) << "line " << i + 1;
    EXPECT_EQ(a.size(), e.size());
}

TEST(DbcExportOracle, CanmatrixReadsTheExportAsWritten) {
    Project project;
    // The receive frame with an empty map yields a message without signals. The send frame 0x201
    // of dimension 0 is still exported, with size 0 and its cycle of 20, unlike a receive frame of
    // dimension 0.
    project.receive({{"0x181", k11, "3", "300", "EngineData"}, {"0x18FF00E5", k29, "8", "0", ""}},
                    {mapOf({17, kNone, 5}), mapOf({})});
    project.send({{"0x200", k11, "8", "On Timer", "100", "Outputs"},
                  {"0x1FFFFFFF", k29, "2", "On Data Change", "0", ""},
                  {"0x201", k11, "0", "On Timer", "20", ""}},
                 {mapOf({42, 42, 0, kNone, kNone, kNone, kNone, 499}), mapOf({42, 7}), mapOf({})});
    const std::filesystem::path file = project.dir / "export.dbc";
    exportProjectDbc(project.files, englishTexts(), file);
    EXPECT_EQ(testing::oracleDescribes(file),
              "node VELMORA\n"
              "message EngineData id=0x181 extended=0 size=3 cycle=0 transmitters=\n"
              "signal IN_0017 start=0 size=8 little=1 signed=0 receivers=VELMORA "
              "comment=EtherNet/IP input array byte 17 (data byte 1)\n"
              "signal IN_0005 start=16 size=8 little=1 signed=0 receivers=VELMORA "
              "comment=EtherNet/IP input array byte 5 (data byte 3)\n"
              "message RX_18FF00E5 id=0x18FF00E5 extended=1 size=8 cycle=0 transmitters=\n"
              "message Outputs id=0x200 extended=0 size=8 cycle=100 transmitters=VELMORA\n"
              "signal OUT_0042 start=0 size=8 little=1 signed=0 receivers= "
              "comment=EtherNet/IP output array byte 42 (data byte 1)\n"
              "signal OUT_0042_2 start=8 size=8 little=1 signed=0 receivers= "
              "comment=EtherNet/IP output array byte 42 (data byte 2)\n"
              "signal OUT_0000 start=16 size=8 little=1 signed=0 receivers= "
              "comment=EtherNet/IP output array byte 0 (data byte 3)\n"
              "signal OUT_0499 start=56 size=8 little=1 signed=0 receivers= "
              "comment=EtherNet/IP output array byte 499 (data byte 8)\n"
              "message TX_1FFFFFFF id=0x1FFFFFFF extended=1 size=2 cycle=0 transmitters=VELMORA\n"
              "signal OUT_0042_3 start=0 size=8 little=1 signed=0 receivers= "
              "comment=EtherNet/IP output array byte 42 (data byte 1)\n"
              "signal OUT_0007 start=8 size=8 little=1 signed=0 receivers= "
              "comment=EtherNet/IP output array byte 7 (data byte 2)\n"
              "message TX_201 id=0x201 extended=0 size=0 cycle=20 transmitters=VELMORA\n");
}

// Two full tables of frames of every length, both formats and many shared positions.
TEST(DbcExportOracle, CanmatrixReadsAFullConfigurationAsWritten) {
    Project project;
    std::vector<ReceiveFrame> receive;
    std::vector<SendFrame> send;
    std::vector<TRecInfo> receiveMap;
    std::vector<TRecInfo> sendMap;
    for (int i = 0; i < kMaxFrameRows; ++i) {
        // Every third row is 29-bit. Its base is shifted left 16 bits, so 11-bit and 29-bit
        // identifiers stay apart, and the 0x100 and 0x400 bases keep the receive and send
        // identifiers from meeting.
        const bool extended = i % 3 == 0;
        // Identifiers of their own on each side.
        const auto id = [&](int base) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", (extended ? base << 16 : base) + i);
            return std::string(text);
        };
        // Every fifth frame has no mnemonic, and the others repeat seven names. That makes many
        // duplicates, which must fall back to generated names.
        const std::string mnemonic = i % 5 == 0 ? "" : "Frame_" + std::to_string(i % 7);
        // Receive dimensions run from 1 to 8 and send dimensions from 0 to 8, so every length
        // appears on both sides.
        receive.push_back({id(0x100), extended ? k29 : k11, std::to_string(1 + i % 8), "100", mnemonic});
        send.push_back({id(0x400), extended ? k29 : k11, std::to_string(i % 9),
                        i % 2 ? "On Timer" : "On Data Change", std::to_string(10 * i), mnemonic});
        TRecInfo in;
        TRecInfo out;
        in.Dim = 8;
        out.Dim = 8;
        for (std::size_t k = 0; k < 8; ++k) {
            // Receive positions wrap at 496 and send positions at 37, so many positions are used
            // by several bytes and get numbered suffixes.
            in.PosB[k] = static_cast<std::uint16_t>((i * 8 + k) % 496);
            out.PosB[k] = static_cast<std::uint16_t>((i + k) % 37);
        }
        receiveMap.push_back(in);
        sendMap.push_back(out);
    }
    project.receive(receive, receiveMap);
    project.send(send, sendMap);
    const std::filesystem::path file = project.dir / "full.dbc";
    // No notes are expected, which requires every frame to pass the check and no two messages to
    // share an identifier.
    EXPECT_TRUE(exportProjectDbc(project.files, englishTexts(), file).empty());
    EXPECT_EQ(project.dbc().database.messages.size(), 2u * kMaxFrameRows);
    expectSameLines(testing::oracleDescribes(file), oracleLinesOf(project.dbc().database));
}

}  // namespace
}  // namespace velmora
