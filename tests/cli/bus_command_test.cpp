/*
 * Runs the program's bus commands (cat, summary, check, learn, replay and send) through runCli and
 * checks each one's exit status, standard output and standard error. Status 0 means success, 1 a
 * refused input or a finding, and 2 wrong usage. The BusCommand fixture writes the dialog
 * reference project before each test and keeps its logs in a TempDir. In the cross-format cat
 * test, python-can writes each log, and the expected lines come from python-can's own reading of
 * it.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "bus/bus_frame.h"
#include "device/compiler.h"
#include "frames/frame_lists.h"
#include "support/bus_log_oracle.h"
#include "support/bus_logs.h"
#include "support/device_project.h"
#include "support/run_program.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::contains;
using testing::DeviceProject;
using testing::Frame;
using testing::readBytes;
using testing::runCli;
using testing::TempDir;
using testing::writeBytes;

// The dialogs' reference project: receive 0x123 (11 bits, 2 bytes to inputs 0 and 5,
// TimeOut 1000 ms); send 0x1FFFFFFF (29 bits, 8 bytes from outputs 10 to 17, every
// 500 ms) and 0x7FF (1 byte from output 3, on data change). 500 input, 496 output bytes.
class BusCommand : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from the reference project.
    void SetUp() override { testing::writeDialogProject(project); }

    // The project folder that the check, learn, replay and send calls take as their first
    // argument.
    std::string folder() const { return project.workspace.ProjectDir.string(); }
    // Writes text as a log file in the temporary folder and returns its path, ready to pass as a
    // command argument.
    std::string log(const std::string& name, const std::string& text) const {
        const fs::path file = dir / name;
        writeBytes(file, text);
        return file.string();
    }
    // The receive list's raw bytes are compared before and after a refused learn to show the file
    // was not touched.
    std::string receiveList() const { return readBytes(project.files().receiveFrames); }

    DeviceProject project;
    TempDir dir;
};

// 0x123 arrives four times on can0, 0.5, 0.5 and 1.5 s apart, the last time with one byte instead
// of two. The 20000080 line is the one the summary counts as an error frame.
constexpr const char* kTraffic =
    "(1436509052.000000) can0 123#0102\n"
    "(1436509052.500000) can0 123#0304\n"
    "(1436509053.000000) can0 123#0304\n"
    "(1436509054.500000) can0 123#05\n"
    "(1436509054.600000) can1 18FEF100#1122334455667788\n"
    "(1436509054.700000) can1 7FF#R\n"
    "(1436509054.800000) can0 20000080#0000000000000000\n";

// ---- bus cat -------------------------------------------------------------------------------

TEST_F(BusCommand, CatWritesEveryFrameAsACandumpLineWhateverTheLogsFormat) {
    // ASC channels 1 and 2 come out as can0 and can1. The x suffix marks the 29-bit identifier,
    // and "r 8" marks a remote frame asking for 8 bytes.
    const std::string asc = log("bus.asc",
                                "date Mon May 27 14:00:00.000 2024\n"
                                "base hex  timestamps absolute\n"
                                "Begin Triggerblock Mon May 27 14:00:00.000 2024\n"
                                "   0.010000 1  1A5             Rx   d 2 01 02\n"
                                "   0.020000 2  18FEF100x       Tx   d 1 FF\n"
                                "   0.030000 1  7FF             Rx   r 8\n"
                                "End TriggerBlock\n");
    // Frames are written in argument order, one log after the other, and times get 10 integer
    // digits and 6 decimal digits.
    const CliRun run = runCli({"bus", "cat", log("a.log", "(0000000001.500000) vcan3 123#\n"), asc});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "(0000000001.500000) vcan3 123#\n"
              "(0000000000.010000) can0 1A5#0102\n"
              "(0000000000.020000) can1 18FEF100#FF\n"
              "(0000000000.030000) can0 7FF#R8\n")
        << "a candump channel keeps its name, a numbered one is can and its number from 0";
    EXPECT_EQ(run.err, "");
}

TEST_F(BusCommand, CatStopsAtALineItCannotReadAndSkipBadReadsOnAndTellsIt) {
    const std::string bad = log("bad.log",
                                "(1.000000) can0 123#01\n"
                                "(2.000000) can0 123#0\n"
                                "(3.000000) can0 124#02\n");
    // Without --skip-bad, the command prints the frames before the bad line and exits with status
    // 1.
    const CliRun stopped = runCli({"bus", "cat", bad});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.out, "(0000000001.000000) can0 123#01\n");
    EXPECT_TRUE(contains(stopped.err, "bad.log\", line 2: data bytes of two hex digits expected"))
        << stopped.err;

    // With --skip-bad, the bad record is left out and its count goes to standard error, while the
    // status is 0.
    const CliRun skipped = runCli({"bus", "cat", "--skip-bad", bad});
    EXPECT_EQ(skipped.status, 0);
    EXPECT_EQ(skipped.out, "(0000000001.000000) can0 123#01\n(0000000003.000000) can0 124#02\n");
    EXPECT_TRUE(contains(skipped.err, "bad.log\": 1 record skipped\n  candump log \"")) << skipped.err;
}

TEST_F(BusCommand, TheLogFormatOptionOverridesTheName) {
    const std::string candump = log("traffic.txt", "(1.000000) can0 123#01\n");
    EXPECT_EQ(runCli({"bus", "cat", candump}).status, 0) << "a name no log has: the content chooses";
    const std::string misnamed = log("traffic.asc", "(1.000000) can0 123#01\n");
    // A log named .asc that holds candump text is refused instead of being read by its content,
    // until --log-format names the format.
    const CliRun refused = runCli({"bus", "cat", misnamed});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "not the ASC log its name says")) << refused.err;
    const CliRun overridden = runCli({"bus", "cat", "--log-format", "candump", misnamed});
    EXPECT_EQ(overridden.status, 0) << overridden.err;
    EXPECT_EQ(overridden.out, "(0000000001.000000) can0 123#01\n");
}

// What python-can reads in a log, as the candump line `bus cat` writes for it.
std::string candumpLineOf(const testing::PythonFrame& f, BusLogFormat format) {
    // Channel text starting with "s:" is a name, kept as it is. Text starting with "n:" is a
    // number, written as can followed by that number, less one for TRC, whose buses count from 1.
    // A frame without either is on can0.
    std::string channel = "can0";
    if (f.channel.starts_with("s:"))
        channel = f.channel.substr(2);
    else if (f.channel.starts_with("n:"))
        channel =
            "can" + std::to_string(std::stoi(f.channel.substr(2)) - (format == BusLogFormat::Trc ? 1 : 0));
    char head[64];
    // For example, 2100000 microseconds gives "(0000000002.100000) ".
    std::snprintf(head, sizeof head, "(%010" PRId64 ".%06" PRId64 ") ", f.micros / 1000000,
                  f.micros % 1000000);
    char id[16];
    // An 11-bit identifier gets three upper-case hex digits and a 29-bit one gets eight.
    std::snprintf(id, sizeof id, f.extended ? "%08" PRIX32 : "%03" PRIX32, f.id);
    std::string line = head + channel + " " + id + "#";
    // A remote frame shows R, followed by its length only when the length is above zero.
    if (f.remote)
        return line + "R" + (f.dlc > 0 ? std::to_string(f.dlc) : "");
    // A CAN FD frame takes a second '#' and a digit that combines its bit rate switch and error
    // state indicator flags.
    if (f.fd)
        line += "#" + std::to_string((f.brs ? kFdBitRateSwitch : 0) | (f.esi ? kFdErrorStateIndicator : 0));
    // "-" stands for no data bytes in python-can's reading.
    return line + (f.data == "-" ? "" : f.data);
}

TEST_F(BusCommand, CatOfEveryFormatIsWhatPythonCanReads) {
    for (const BusLogFormat format : {BusLogFormat::Candump, BusLogFormat::Asc, BusLogFormat::Trc,
                                      BusLogFormat::Csv, BusLogFormat::Blf}) {
        SCOPED_TRACE(testing::oracleFormatName(format));
        // Every format except candump gets numbered channels, and the CSV and TRC logs get no CAN
        // FD frame.
        const bool numbered = format != BusLogFormat::Candump;
        const bool fdKept = format != BusLogFormat::Csv && format != BusLogFormat::Trc;
        std::vector<BusFrame> frames;
        // Three frames of 0, 3 and 6 bytes on alternating channels, a quarter of a second apart.
        for (int i = 0; i < 3; ++i) {
            Frame frame(1000000 + 250000 * i, 0x100 + i);
            frame.counting(i * 3);
            numbered ? frame.on(i % 2) : frame.on(i % 2 ? "vcan1" : "can0");
            frames.push_back(frame);
        }
        frames.push_back(
            Frame(2000000, 0x18FEF100).extended().data({0xDE, 0xAD}).on(numbered ? 1 : -1).on("can0"));
        frames.push_back(Frame(2100000, 0x7FF).remote(4).on(0).on(numbered ? "" : "can0"));
        if (fdKept)
            frames.push_back(
                Frame(2200000, 0x123).fd(kFdBitRateSwitch).counting(12).on(0).on(numbered ? "" : "can0"));
        // CSV frames get no channel, since that format keeps none.
        if (format == BusLogFormat::Csv)
            for (BusFrame& frame : frames)
                frame.channel = {};
        const fs::path file = dir / ("python." + testing::oracleFormatName(format));
        ASSERT_TRUE(testing::oracleWrites(format, frames, file));
        const testing::OracleReading python = testing::oracleReads(format, file);
        ASSERT_FALSE(python.refused) << python.error;
        std::string expected;
        // The expected lines come from what python-can reads back, not from frames, so cat must
        // agree with python-can frame by frame.
        for (const testing::PythonFrame& f : python.frames)
            expected += candumpLineOf(f, format) + "\n";
        const CliRun run = runCli({"bus", "cat", file.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
}

// ---- bus summary ---------------------------------------------------------------------------

TEST_F(BusCommand, SummaryInItsThreeForms) {
    const std::string traffic = log("traffic.log", kTraffic);
    // The duration runs from the first frame to the last: 1436509054.8 − 1436509052.0 = 2.8 s. For
    // 0x123, the gaps of 0.5, 0.5 and 1.5 s give a period of 0.5 and a max_gap of 1.5. lengths
    // lists each length once, in ascending order, and an identifier seen only once has a null
    // period. 0x7FF is listed before 0x18FEF100, though it comes later on the bus.
    const CliRun json = runCli({"bus", "summary", traffic, "--format", "json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(
        json.out,
        "{\"frames\": 7, \"duration\": 2.800000, \"error_frames\": 1, \"channels\": [{\"channel\": \"can0\", "
        "\"frames\": 5}, {\"channel\": \"can1\", \"frames\": 2}], \"ids\": [\n"
        "{\"cob_id\": \"0x123\", \"format\": 11, \"kind\": \"data\", \"count\": 4, \"lengths\": [1, 2], "
        "\"period\": 0.500000, \"max_gap\": 1.500000, \"first\": 1436509052.000000, \"last\": "
        "1436509054.500000, "
        "\"channels\": [\"can0\"]},\n"
        "{\"cob_id\": \"0x7FF\", \"format\": 11, \"kind\": \"remote\", \"count\": 1, \"lengths\": [0], "
        "\"period\": null, \"max_gap\": 0.000000, \"first\": 1436509054.700000, \"last\": 1436509054.700000, "
        "\"channels\": [\"can1\"]},\n"
        "{\"cob_id\": \"0x18FEF100\", \"format\": 29, \"kind\": \"data\", \"count\": 1, \"lengths\": [8], "
        "\"period\": null, \"max_gap\": 0.000000, \"first\": 1436509054.600000, \"last\": 1436509054.600000, "
        "\"channels\": [\"can1\"]}\n"
        "]}\n");

    // The option is also taken in the joined form --format=csv, placed before the log. Fields are
    // separated by semicolons, lengths by spaces, and an absent period is left empty.
    const CliRun csv = runCli({"bus", "summary", "--format=csv", traffic});
    EXPECT_EQ(csv.out,
              "cob_id;format;kind;count;lengths;period;max_gap;first;last;channels\n"
              "0x123;11;data;4;1 2;0.500000;1.500000;1436509052.000000;1436509054.500000;can0\n"
              "0x7FF;11;remote;1;0;;0.000000;1436509054.700000;1436509054.700000;can1\n"
              "0x18FEF100;29;data;1;8;;0.000000;1436509054.600000;1436509054.600000;can1\n");

    // 7 frames over 2.8 s give 2.5 frames/s. At 125000 bit/s, 2.8 s holds 350000 bits, and 307
    // bits of that is about 0.09 %.
    const CliRun text = runCli({"bus", "summary", traffic, "--bitrate", "125000"});
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(contains(text.out, "frames 7, duration 2.800000 s, 2.5 frames/s, error frames 1\n"))
        << text.out;
    // can0: three frames of 2 bytes (4 of 11 bits worst case 75 bits), one of 1 (65), an
    // error frame (17): 307 bits at 125 kbit/s over 2.8 s.
    EXPECT_TRUE(contains(text.out, "channel can0: 5 frames, bus load 0.09 % at 125000 bit/s\n")) << text.out;
    // In the text table, a missing period is shown as "-".
    EXPECT_TRUE(
        contains(text.out, "\n0x18FEF100  29      data    1           8        -                 0.000000"))
        << text.out;
}

// ---- bus check -----------------------------------------------------------------------------

TEST_F(BusCommand, CheckPassesAConfigurationInTuneWithTheBus) {
    // 0x123 comes with its full 2 bytes every 100 ms, well inside its TimeOut, and 0x555 is in no
    // list.
    const std::string traffic = log("tune.log",
                                    "(1.000000) can0 123#0102\n"
                                    "(1.100000) can0 123#0102\n"
                                    "(1.200000) can0 123#0102\n"
                                    "(1.300000) can0 555#01\n");
    // The unknown identifier gives only a note on standard error. The status stays 0, standard
    // output stays empty, and the JSON form is an empty array.
    const CliRun run = runCli({"bus", "check", folder(), traffic});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Note: COB ID 0x555 (11 bits) is on the bus but no frame row takes it; frames seen: 1\n")
        << "information, not a finding";
    EXPECT_EQ(runCli({"bus", "check", folder(), traffic, "--format", "json"}).out, "[]\n");
}

TEST_F(BusCommand, CheckListsItsFindingsByFileAndRowInEachForm) {
    const std::string traffic = log("traffic.log", kTraffic);
    const std::string second = log("more.log", "(1436509055.000000) can0 7FF#01\n");
    // Both logs are checked together. The one-byte 0x123 frame and its 1.5 s gap each break
    // receive row 1, and 0x7FF, which send row 2 transmits, also appears in more.log. The findings
    // go to standard output, listed by file and row, with status 1.
    const CliRun text = runCli({"bus", "check", folder(), traffic, second});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(
        text.out,
        "Receive_Frame.xml, row 1: Error!! COB ID 0x123 (11 bits) arrives with length 1, its Dimension is 2: "
        "data byte 2 would stay unfilled\n"
        "Receive_Frame.xml, row 1: Error!! COB ID 0x123 (11 bits): TimeOut 1000 ms is shorter than the "
        "largest "
        "gap on the bus, 1500 ms: the converter would time out in normal traffic\n"
        "Send_Frame.xml, row 2: Error!! COB ID 0x7FF (11 bits) is already sent by another node on the bus: "
        "two "
        "transmitters of one identifier\n");
    EXPECT_EQ(text.err,
              "Note: COB ID 0x18FEF100 (29 bits) is on the bus but no frame row takes it; frames seen: 1\n");

    // Each finding carries a kind: length, timeout_short or two_transmitters.
    const CliRun json = runCli({"bus", "check", folder(), traffic, second, "--format", "json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(
        json.out,
        "[\n"
        "{\"file\": \"Receive_Frame.xml\", \"row\": 1, \"cob_id\": \"0x123\", \"kind\": \"length\", "
        "\"text\": "
        "\"Error!! COB ID 0x123 (11 bits) arrives with length 1, its Dimension is 2: data byte 2 would stay "
        "unfilled\"},\n"
        "{\"file\": \"Receive_Frame.xml\", \"row\": 1, \"cob_id\": \"0x123\", \"kind\": \"timeout_short\", "
        "\"text\": \"Error!! COB ID 0x123 (11 bits): TimeOut 1000 ms is shorter than the largest gap on the "
        "bus, "
        "1500 ms: the converter would time out in normal traffic\"},\n"
        "{\"file\": \"Send_Frame.xml\", \"row\": 2, \"cob_id\": \"0x7FF\", \"kind\": \"two_transmitters\", "
        "\"text\": \"Error!! COB ID 0x7FF (11 bits) is already sent by another node on the bus: two "
        "transmitters "
        "of one identifier\"}\n"
        "]\n");

    const CliRun csv = runCli({"bus", "check", folder(), traffic, second, "--format", "csv"});
    // Only the header and the first finding are compared, which is the text up to the second
    // newline.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n', csv.out.find('\n') + 1) + 1),
              "file;row;cob_id;kind;text\n"
              "Receive_Frame.xml;1;0x123;length;Error!! COB ID 0x123 (11 bits) arrives with length 1, its "
              "Dimension is "
              "2: data byte 2 would stay unfilled\n");
}

TEST_F(BusCommand, CheckOfAConfigurationThatDoesNotCompileOrALogThatCannotBeRead) {
    const std::string traffic = log("traffic.log", kTraffic);
    // A receive row whose third field is "x" instead of a number keeps the configuration from
    // compiling, so nothing reaches standard output.
    project.write("Receive_Frame.xml",
                  testing::receiveFramesXml({testing::receiveFrame("0x1", "2.0A (11 bits)", "x", "0")}));
    const CliRun broken = runCli({"bus", "check", folder(), traffic});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "");
    EXPECT_TRUE(contains(broken.err, "Receive_Frame.xml")) << broken.err;

    // The project is restored so that only the log is at fault: a file holding just "LOGG" is a
    // cut BLF log.
    testing::writeDialogProject(project);
    const CliRun unreadable = runCli({"bus", "check", folder(), log("cut.blf", "LOGG")});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_TRUE(contains(unreadable.err, "cut.blf")) << unreadable.err;
}

// ---- Usage -----------------------------------------------------------------------------------

// Usage errors in detail are command_line_test's; here each command's own: a folder
// that does not exist is wrong usage too.
TEST_F(BusCommand, AFolderThatDoesNotExistIsWrongUsage) {
    const std::string traffic = log("traffic.log", kTraffic);
    const std::string outputs = log("OUTPUTS.csv", "");
    const std::string missing = (dir / "nothing").string();
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"bus", "check", missing, traffic},
             {"bus", "learn", missing, traffic},
             {"bus", "replay", missing, traffic},
             {"bus", "send", missing, outputs, "--until", "1"},
         }) {
        // Each command exits with status 2, names the missing folder and prints nothing on
        // standard output.
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 2) << arguments[1];
        EXPECT_TRUE(contains(run.err, "nothing\" does not exist")) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// ---- bus learn -------------------------------------------------------------------------------

TEST_F(BusCommand, LearnAppendsWhatTheBusCarriesAndTheListLacks) {
    // 0x123 is already in the receive list. 0CF00400 comes four times, 10.2 ms apart and once with
    // 4 bytes instead of 8, and is learned as a 29-bit row of 8 bytes named EEC1 after the DBC
    // message. The remote frame 0x456 is reported instead of learned.
    const std::string traffic = log("traffic.log",
                                    "(1.000000) can0 123#0102\n"
                                    "(1.000000) can0 0CF00400#0102030405060708\n"
                                    "(1.010200) can0 0CF00400#0102030405060708\n"
                                    "(1.020400) can0 0CF00400#01020304\n"
                                    "(1.030600) can0 0CF00400#0102030405060708\n"
                                    "(1.050000) can0 456#R\n");
    const std::string dbc =
        log("engine.dbc",
            "VERSION \"\"\n\nBU_: ECU\n\n"
            "BO_ 2364539904 EEC1: 8 ECU\n SG_ Speed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" ECU\n");
    const CliRun run = runCli({"bus", "learn", folder(), traffic, "--dbc", dbc, "--timeout-factor", "4"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "row 2: 0xCF00400, 2.0B (29 bits), 8, 41, EEC1\n"
              "1 frame added to " +
                  displayName(project.files().receiveFrames) + "\n")
        << "4 × the median gap of 10.2 ms = 40.8, rounded up";
    EXPECT_EQ(run.err,
              "COB ID 0x456 (11 bits) is not learned: the bus carries it only as remote or CAN FD frames\n");
    const std::vector<ReceiveFrame> frames = readReceiveFramesRequiringList(project.files().receiveFrames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], (ReceiveFrame{"0xCF00400", "2.0B (29 bits)", "8", "41", "EEC1"}));

    // A second run finds every identifier taken, including the one just added, and adds nothing.
    const CliRun again = runCli({"bus", "learn", folder(), traffic});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out,
              "Nothing to learn: the receive list already takes every identifier on the bus.\n"
              "No frame added to " +
                  displayName(project.files().receiveFrames) + "\n");
}

TEST_F(BusCommand, LearnWritesNothingWhenItIsRefused) {
    std::string many;
    // 500 distinct 11-bit identifiers, 0x200 to 0x3F3, one frame each.
    for (int i = 0; i < 500; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "(1.000000) can0 %03X#01\n", 0x200 + i);
        many += line;
    }
    const std::string traffic = log("many.log", many);
    const std::string before = receiveList();
    const CliRun refused = runCli({"bus", "learn", folder(), traffic});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // 500 identifiers are more than the 499 that fit, so the whole learn is refused and the list
    // stays as it was.
    EXPECT_EQ(refused.err, "Too many frames to learn: 500. Only 499 fit in the receive list.\n");
    EXPECT_EQ(receiveList(), before);

    // --id limits the learn to the identifiers named. One that is not on the bus refuses the whole
    // run, so 0x200 is not added either.
    const CliRun missing = runCli({"bus", "learn", folder(), traffic, "--id", "0x200", "--id", "0x100"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "COB ID 0x100 is not on the bus\n");
    EXPECT_EQ(receiveList(), before);

    // --id also takes decimal, so 1000 is 0x3E8. A single frame leaves no gap to measure, so each
    // new row gets TimeOut 0 and, without a DBC, an empty name.
    const CliRun named = runCli({"bus", "learn", folder(), traffic, "--id", "0x200", "--id", "1000"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out,
              "row 2: 0x200, 2.0A (11 bits), 1, 0, \n"
              "row 3: 0x3E8, 2.0A (11 bits), 1, 0, \n"
              "2 frames added to " +
                  displayName(project.files().receiveFrames) + "\n");
}

// ---- bus replay --------------------------------------------------------------------------------

constexpr const char* kReplayLog =
    "(10.000000) can0 123#0102\n"
    "(10.500000) can0 123#0102\n"
    "(11.000000) can0 123#0304\n"
    "(12.500000) can0 123#05\n"
    "(12.600000) can0 18FEF100#11\n"
    "(12.700000) can0 123#R\n"
    "(12.800000) can0 18FEF100#22\n";

TEST_F(BusCommand, ReplayPrintsEveryChangeAndEventAndTheInputArray) {
    const std::string traffic = log("replay.log", kReplayLog);
    // The final input array is written as hex text, so its 500 bytes give 1000 digits.
    const std::string zeros(2 * 500, '0');
    // Input 0 ends at 05 and input 5 at 04. Inputs 1 to 4 give 8 zero digits, and the remaining
    // 494 bytes give 988.
    const std::string input = "05" + std::string(8, '0') + "04" + zeros.substr(12);
    const CliRun text = runCli({"bus", "replay", folder(), traffic});
    EXPECT_EQ(text.status, 0) << text.err;
    // The time-out at 12.0 s comes 1000 ms after the frame at 11.0 s. The one-byte frame at 12.5 s
    // both recovers it and reports a length event. The remote 0x123 frame and the second
    // 0x18FEF100 frame give no line.
    EXPECT_EQ(text.out,
              "10.000000 input 0: 0x00 -> 0x01 (row 1, 0x123, byte 1)\n"
              "10.000000 input 5: 0x00 -> 0x02 (row 1, 0x123, byte 2)\n"
              "11.000000 input 0: 0x01 -> 0x03 (row 1, 0x123, byte 1)\n"
              "11.000000 input 5: 0x02 -> 0x04 (row 1, 0x123, byte 2)\n"
              "12.000000 timeout row 1 0x123 (11 bits)\n"
              "12.500000 input 0: 0x03 -> 0x05 (row 1, 0x123, byte 1)\n"
              "12.500000 recovered row 1 0x123 (11 bits)\n"
              "12.500000 length row 1 0x123 (11 bits) length 1\n"
              "12.600000 unknown 0x18FEF100 (29 bits) length 1\n"
              "input " +
                  input + "\n")
        << "changes before events at equal times; a short frame leaves input 5 as it was";

    // JSON keeps changes and events in separate arrays, each in time order. length is null except
    // in length and unknown events.
    const CliRun json = runCli({"bus", "replay", folder(), traffic, "--format", "json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(
        json.out,
        "{\"changes\": [\n"
        "{\"time\": 10.000000, \"position\": 0, \"old\": 0, \"new\": 1, \"frame_row\": 1, \"cob_id\": "
        "\"0x123\", "
        "\"data_byte\": 1},\n"
        "{\"time\": 10.000000, \"position\": 5, \"old\": 0, \"new\": 2, \"frame_row\": 1, \"cob_id\": "
        "\"0x123\", "
        "\"data_byte\": 2},\n"
        "{\"time\": 11.000000, \"position\": 0, \"old\": 1, \"new\": 3, \"frame_row\": 1, \"cob_id\": "
        "\"0x123\", "
        "\"data_byte\": 1},\n"
        "{\"time\": 11.000000, \"position\": 5, \"old\": 2, \"new\": 4, \"frame_row\": 1, \"cob_id\": "
        "\"0x123\", "
        "\"data_byte\": 2},\n"
        "{\"time\": 12.500000, \"position\": 0, \"old\": 3, \"new\": 5, \"frame_row\": 1, \"cob_id\": "
        "\"0x123\", "
        "\"data_byte\": 1}\n"
        "], \"events\": [\n"
        "{\"time\": 12.000000, \"event\": \"timeout\", \"frame_row\": 1, \"cob_id\": \"0x123\", \"format\": "
        "11, "
        "\"length\": null},\n"
        "{\"time\": 12.500000, \"event\": \"recovered\", \"frame_row\": 1, \"cob_id\": \"0x123\", "
        "\"format\": 11, "
        "\"length\": null},\n"
        "{\"time\": 12.500000, \"event\": \"length\", \"frame_row\": 1, \"cob_id\": \"0x123\", \"format\": "
        "11, "
        "\"length\": 1},\n"
        "{\"time\": 12.600000, \"event\": \"unknown\", \"frame_row\": null, \"cob_id\": \"0x18FEF100\", "
        "\"format\": 29, \"length\": 1}\n"
        "], \"input\": \"" +
            input + "\"}\n");

    // CSV puts changes and events in one stream ordered by time. Its last row gives the final
    // input at the time of the log's last frame, 12.8 s.
    const CliRun csv = runCli({"bus", "replay", folder(), traffic, "--format", "csv"});
    EXPECT_TRUE(contains(csv.out,
                         "time;event;frame_row;cob_id;format;position;old;new;data_byte;length;input\n"
                         "10.000000;change;1;0x123;11;0;0;1;1;;\n"))
        << csv.out;
    EXPECT_TRUE(contains(csv.out,
                         "12.000000;timeout;1;0x123;11;;;;;;\n12.500000;change;1;0x123;11;0;3;5;1;;\n"
                         "12.500000;recovered;1;0x123;11;;;;;;\n"))
        << csv.out;
    EXPECT_TRUE(contains(csv.out, "12.800000;input;;;;;;;;;" + input + "\n")) << csv.out;
}

TEST_F(BusCommand, ReplayAtAMomentAndOnTheFlashedBankPair) {
    const std::string traffic = log("replay.log", kReplayLog);
    // --at 11.9 stops the replay before the 12 s time-out, so the input shows the values from 11
    // s.
    const CliRun at = runCli({"bus", "replay", folder(), traffic, "--at", "11.9"});
    EXPECT_EQ(at.status, 0) << at.err;
    EXPECT_EQ(at.out,
              "10.000000 input 0: 0x00 -> 0x01 (row 1, 0x123, byte 1)\n"
              "10.000000 input 5: 0x00 -> 0x02 (row 1, 0x123, byte 2)\n"
              "11.000000 input 0: 0x01 -> 0x03 (row 1, 0x123, byte 1)\n"
              "11.000000 input 5: 0x02 -> 0x04 (row 1, 0x123, byte 2)\n"
              "input 030000000004" +
                  std::string(2 * 500 - 12, '0') + "\n")
        << "the time-out at 12 s is not yet due";

    // A bank pair other than the configuration's: the receive frame's positions moved.
    const fs::path banks = dir / "banks";
    fs::create_directories(banks);
    // The bank pair is compiled while the map row gives positions 7 and 8, and then the dialog
    // project is restored. --image makes replay follow the banks, so byte 1 of 0x123 lands in
    // input 7.
    project.write("Receive_Info.xml", testing::receiveInfoXml({testing::mapRow({"7", "8"})}));
    const DeviceImage image = Compile_Project(project.files());
    writeBytes(banks / "bank1.bin", std::string(image.bank1.begin(), image.bank1.end()));
    writeBytes(banks / "bank2.bin", std::string(image.bank2.begin(), image.bank2.end()));
    testing::writeDialogProject(project);
    const CliRun flashed =
        runCli({"bus", "replay", folder(), traffic, "--at", "10", "--image", banks.string()});
    EXPECT_EQ(flashed.status, 0) << flashed.err;
    EXPECT_EQ(flashed.out.substr(0, flashed.out.find('\n') + 1),
              "10.000000 input 7: 0x00 -> 0x01 (row 1, 0x123, byte 1)\n");

    // A five-byte bank2.bin is refused before any output, with status 1 and the file named.
    writeBytes(banks / "bank2.bin", "short");
    const CliRun broken = runCli({"bus", "replay", folder(), traffic, "--image", banks.string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "");
    EXPECT_TRUE(contains(broken.err, "bank2.bin")) << broken.err;
}

// ---- bus send ----------------------------------------------------------------------------------

TEST_F(BusCommand, SendWritesTheFramesOfTheSendPathAsACandumpLog) {
    const std::string outputs = log("OUTPUTS.csv",
                                    "time;position;value\n"
                                    "0.2;10;0xAA\n"
                                    "0.7;3;1\n"
                                    "0.7;17;0x55\n"
                                    "0.8;3;1\n"
                                    "1.0;3;2\n");
    const CliRun run = runCli({"bus", "send", folder(), outputs, "--until", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The 29-bit frame goes at 0 and at 0.5 s, the second time carrying output 10's 0xAA. Output
    // 17's 0x55 would first go out at 1.0 s, which --until 1 leaves out. Output 3's value 2 at 1.0
    // s is left out too.
    EXPECT_EQ(run.out,
              "(0000000000.000000) can0 1FFFFFFF#0000000000000000\n"
              "(0000000000.500000) can0 1FFFFFFF#AA00000000000000\n"
              "(0000000000.700000) can0 7FF#01\n")
        << "on timer every 500 ms, on data change after a change; the same value again and --until send "
           "nothing";
    EXPECT_EQ(run.err, "");

    const CliRun beyond = runCli({"bus", "send", folder(), log("far.csv", "0;496;1\n"), "--until", "1"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_TRUE(
        contains(beyond.err, "far.csv\", line 1: the position 496 lies beyond the output array of 496 bytes"))
        << beyond.err;
}

}  // namespace
}  // namespace velmora
