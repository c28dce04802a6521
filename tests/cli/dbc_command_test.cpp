/*
 * Drives the dbc import and dbc export subcommands of the built velmora-cli through a shell, on a
 * temporary project folder with a DBC file beside it, and checks the exit status, both output
 * streams and the list files left behind. The import tests cover which messages are taken, how
 * their time-outs or cycle times are derived and where options may stand. They also cover how DBC
 * text that the reader skipped is reported on standard error. Parameterized suites require every
 * refusal to exit with 1 and every usage error with 2, and neither may change a list file. The
 * export tests compare the output with an in-process projectDbc and writeDbc of the same files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/project_folder.h"
#include "dbc/dbc_reader.h"
#include "dbc/dbc_writer.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "map/dbc_export.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::shellQuoted;
using testing::TempDir;
using testing::writeBytes;

// Exit status and the two captured streams of one run; status is -1 when the shell did not exit
// normally.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the built velmora-cli with standard output and error captured apart; a run
// that does not end within a minute is killed.
CliRun runCli(const std::vector<std::string>& arguments) {
    // One capture folder serves every call in the process. The shell's > redirections truncate
    // both files on each run, so a run never reads the text of an earlier one.
    static TempDir capture;
    std::string command =
        "timeout -k 5 60 " + shellQuoted((fs::path(VELMORA_BIN_DIR) / "velmora-cli").string());
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    command +=
        " >" + shellQuoted((capture / "out").string()) + " 2>" + shellQuoted((capture / "err").string());
    const int raw = std::system(command.c_str());
    // WEXITSTATUS is read only after WIFEXITED says the shell ended normally; otherwise the status
    // word has no exit code to take.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(capture / "out"), readBytes(capture / "err")};
}

// Frame format texts exactly as the list files store them and as the expected rows compare them.
constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";

// A bus of four messages: two classic ones with a cycle time, a 29-bit one without and
// a CAN FD one.
constexpr const char* kBus =
    "VERSION \"\"\n"
    "BU_: Engine Body\n"
    "BO_ 385 EngineData: 8 Engine\n"
    " SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" Body\n"
    "BO_ 2566848741 BodyStatus: 4 Body\n"
    "BO_ 1536 Diagnosis: 2 Body\n"
    "BO_ 16 FdFrame: 64 Engine\n"
    "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 385 100;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 1536 25;\n";

// A temporary folder holding an empty Config project folder and bus.dbc filled with kBus. No list
// file is created, so each test writes or expects them itself.
struct CliProject {
    TempDir dir;
    // Members are initialized in declaration order, so dir has to stay declared before files and
    // dbc, whose initializers use it.
    ProjectFiles files = ProjectFiles::in(dir / "Config");
    fs::path dbc = dir / "bus.dbc";

    CliProject() {
        fs::create_directories(files.folder);
        writeBytes(dbc, kBus);
    }
    std::string folder() const { return files.folder.string(); }
    // Builds "dbc import FOLDER DBC" and appends the options after the two arguments.
    CliRun import(std::vector<std::string> options) const {
        std::vector<std::string> arguments{"dbc", "import", folder(), dbc.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runCli(arguments);
    }
};

// ---- import ---------------------------------------------------------------------------------

TEST(DbcImportCommand, AppendsEveryImportableMessageAndTellsTheOthers) {
    CliProject project;
    // One existing row, so the imported frames are appended from row 2 onward.
    saveReceiveFrames(project.files.receiveFrames, {{"0x100", k11, "1", "0", "Existing"}});
    const CliRun run = project.import({"--receive"});
    EXPECT_EQ(run.status, 0) << run.err;
    // EngineData 385 is 0x181 and has cycle time 100, giving time-out 300, three times the cycle;
    // Diagnosis 1536 is 0x600, and 25 gives 75. BodyStatus has no cycle time, so 0. 2566848741 has
    // bit 31 set, the DBC mark of an extended identifier, and 2566848741 minus 0x80000000 is
    // 0x18FF00E5.
    EXPECT_EQ(run.out,
              "row 2: 0x181, 2.0A (11 bits), 8, 300, EngineData\n"
              "row 3: 0x18FF00E5, 2.0B (29 bits), 4, 0, BodyStatus\n"
              "row 4: 0x600, 2.0A (11 bits), 2, 75, Diagnosis\n"
              "3 frames added to " +
                  displayName(project.files.receiveFrames) + "\n");
    // When every message is imported, FdFrame (16, 0x10) with length 64 is only skipped and told
    // on standard error; the run still succeeds.
    EXPECT_EQ(run.err, "skipped FdFrame (0x10): Length 64 is above 8 (CAN FD)\n");
    EXPECT_EQ(readReceiveFramesRequiringList(project.files.receiveFrames),
              (std::vector<ReceiveFrame>{{"0x100", k11, "1", "0", "Existing"},
                                         {"0x181", k11, "8", "300", "EngineData"},
                                         {"0x18FF00E5", k29, "4", "0", "BodyStatus"},
                                         {"0x600", k11, "2", "75", "Diagnosis"}}));
}

TEST(DbcImportCommand, TakesTheNamedMessagesInFileOrderWithTheirTimeoutFactor) {
    CliProject project;
    // Messages may be named by hex identifier or by name, yet they arrive in the DBC file's order,
    // not in the order of the options. With factor 10, cycle 100 gives 1000 and cycle 25 gives
    // 250.
    const CliRun run = project.import(
        {"--receive", "--message", "0x600", "--message", "EngineData", "--timeout-factor", "10"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readReceiveFramesRequiringList(project.files.receiveFrames),
              (std::vector<ReceiveFrame>{{"0x181", k11, "8", "1000", "EngineData"},
                                         {"0x600", k11, "2", "250", "Diagnosis"}}));
}

// Options anywhere on the line, a value after a blank or an equals sign; --message takes
// one word each time, so the folder and the file after it are the arguments.
TEST(DbcImportCommand, OptionsGoBeforeOrAfterTheArguments) {
    CliProject project;
    // The first --message takes EngineData as its value, so the folder and the DBC path are still
    // the two arguments even though options sit around them.
    const CliRun run = runCli({"dbc", "import", "--receive", project.folder(), "--message", "EngineData",
                               project.dbc.string(), "--timeout-factor=10", "--message=0x600"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readReceiveFramesRequiringList(project.files.receiveFrames),
              (std::vector<ReceiveFrame>{{"0x181", k11, "8", "1000", "EngineData"},
                                         {"0x600", k11, "2", "250", "Diagnosis"}}));
}

TEST(DbcImportCommand, SendFramesGoOnTimerWithTheirCycleTime) {
    CliProject project;
    // A decimal identifier also selects a message: 2566848741 is BodyStatus. Without a cycle time
    // a send frame gets On Data Change and 0, while one with a cycle time goes On Timer with it.
    const CliRun run = project.import({"--send", "--message", "EngineData", "--message", "2566848741"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readSendFramesRequiringList(project.files.sendFrames),
              (std::vector<SendFrame>{{"0x181", k11, "8", "On Timer", "100", "EngineData"},
                                      {"0x18FF00E5", k29, "4", "On Data Change", "0", "BodyStatus"}}));
    // A send import writes only the send list.
    EXPECT_FALSE(fs::exists(project.files.receiveFrames));
}

TEST(DbcImportCommand, AFileWithNothingToImportWritesNothing) {
    CliProject project;
    // The only message has length 12, above 8, so nothing can be imported.
    writeBytes(project.dbc, "VERSION \"\"\nBO_ 16 FdFrame: 12 Engine\n");
    const CliRun run = project.import({"--send"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "No frame added to " + displayName(project.files.sendFrames) + "\n");
    // With no frame added, no list file is created.
    EXPECT_FALSE(fs::exists(project.files.sendFrames));
}

// A file as engineers have it: what the reader skipped is told on standard error, line
// by line, and the messages it could read are imported.
TEST(DbcImportCommand, TellsWhatTheReaderSkippedOnStandardError) {
    CliProject project;
    // A comment line, a CM_ entry without its closing semicolon, and a message without the colon
    // after its name, between two readable messages.
    writeBytes(project.dbc,
               "// exported by hand\n"
               "BO_ 385 EngineData: 8 Engine\n"
               "CM_ BO_ 385 \"unfinished\"\n"
               "BO_ 1 Broken 8 X\n"
               "BO_ 1536 Diagnosis: 2 Body\n");
    const CliRun run = project.import({"--send"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string file = displayName(project.dbc);
    EXPECT_EQ(
        run.err,
        file + ", line 1: skipped the text \"// exported by hand\" (unexpected character \"/\")\n" + file +
            ", line 3: skipped the entry CM_ (expected \";\" to end the CM_ entry, found \"BO_\")\n" + file +
            ", line 4: skipped the message \"BO_ 1 Broken 8 X\" (expected \":\" after the message "
            "name, found \"8\")\n");
    // The list was empty, so rows start at 1; with no cycle times, both send frames are On Data
    // Change with 0.
    EXPECT_EQ(run.out,
              "row 1: 0x181, 2.0A (11 bits), 8, On Data Change, 0, EngineData\n"
              "row 2: 0x600, 2.0A (11 bits), 2, On Data Change, 0, Diagnosis\n"
              "2 frames added to " +
                  displayName(project.files.sendFrames) + "\n");
    EXPECT_EQ(readSendFramesRequiringList(project.files.sendFrames).size(), 2u);
}

// Every refusal leaves the list file as it was.
struct RefusalCase {
    const char* name;
    std::vector<std::string> options;
    std::string listFile;  // as found before the import
    std::string dbcFile;   // empty: the bus above
    std::string err;       // what standard error says; "@" stands for the list file's name
};

// Each case sets up the list file and optionally the DBC text, then runs an import that must be
// refused.
class DbcImportCommandRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Returns the bytes of a receive list file with the given number of rows, saved through its own
// temporary folder. Row 1 gets firstCobId and each later row its row number as a decimal
// identifier, so listWith(3) holds 1, 2 and 3. Every row has length 1, time-out 0 and no name.
std::string listWith(std::size_t frames, const std::string& firstCobId = "1") {
    std::vector<ReceiveFrame> list;
    for (std::size_t i = 0; i < frames; ++i)
        list.push_back({i == 0 ? firstCobId : std::to_string(i + 1), k11, "1", "0", ""});
    TempDir dir;
    saveReceiveFrames(dir / "list.xml", list);
    return readBytes(dir / "list.xml");
}

TEST_P(DbcImportCommandRefusal, ExitsWithOneAndWritesNothing) {
    const RefusalCase& c = GetParam();
    CliProject project;
    // The list is written as raw bytes, so the cases can also supply text that is not a valid list
    // file.
    writeBytes(project.files.receiveFrames, c.listFile);
    if (!c.dbcFile.empty())
        writeBytes(project.dbc, c.dbcFile);
    const CliRun run = project.import(c.options);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    std::string err = c.err;
    // Only the first "@" and the first "%" are replaced: "@" by the list file's display name and
    // "%" by the DBC file's.
    if (const std::size_t at = err.find('@'); at != std::string::npos)
        err.replace(at, 1, displayName(project.files.receiveFrames));
    if (const std::size_t at = err.find('%'); at != std::string::npos)
        err.replace(at, 1, displayName(project.dbc));
    EXPECT_EQ(run.err, err);
    // The list file must still hold exactly the bytes written before the run.
    EXPECT_EQ(readBytes(project.files.receiveFrames), c.listFile);
}

// The table holds 500 rows. 498 rows plus the 3 importable messages would be 501, so only 2 fit,
// and the skip notice for FdFrame still comes first. A full list of 500 leaves 0. Naming a message
// that cannot be imported refuses the run, whereas it is only skipped when all are taken. 0x800 in
// row 1 fails the 11-bit identifier check. A bad DBC file is reported with its line number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcImportCommandRefusal,
    ::testing::Values(
        RefusalCase{"NamedMessageCannotBeImported",
                    {"--receive", "--message", "EngineData", "--message", "16"},
                    listWith(1),
                    "",
                    "cannot import FdFrame (0x10): Length 64 is above 8 (CAN FD)\n"},
        RefusalCase{"UnknownMessage",
                    {"--receive", "--message", "Brakes"},
                    listWith(1),
                    "",
                    "DBC file \"%\" has no message Brakes\n"},
        RefusalCase{"MoreThanFit",
                    {"--receive"},
                    listWith(498),
                    "",
                    "skipped FdFrame (0x10): Length 64 is above 8 (CAN FD)\n"
                    "Too many messages chosen: 3. Only 2 fit in the table.\n"},
        RefusalCase{"ListAlreadyFull",
                    {"--receive", "--message", "EngineData"},
                    listWith(500),
                    "",
                    "Too many messages chosen: 1. Only 0 fit in the table.\n"},
        RefusalCase{"ListFailsItsCheck",
                    {"--receive", "--message", "EngineData"},
                    listWith(2, "0x800"),
                    "",
                    "Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF\n"},
        RefusalCase{"ListNotWellFormed",
                    {"--receive", "--message", "EngineData"},
                    "<PROFINET_to_Receive_CAN>",
                    "",
                    "File \"@\" is not well-formed XML: Start-end tags mismatch at line 1, column 25\n"},
        RefusalCase{"ListWithoutItsElement",
                    {"--receive", "--message", "EngineData"},
                    "<PROFINET_to_Receive_CAN/>",
                    "",
                    "File \"@\" has no \"Receive_Frames\" element\n"},
        RefusalCase{"NotADbcFile",
                    {"--receive"},
                    listWith(1),
                    "BO_ 1 Name 8 X\n",
                    "DBC file \"%\", line 1: expected \":\" after the message name, found \"8\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// 497 rows plus the 3 importable messages make exactly 500, which still fits.
TEST(DbcImportCommand, ExactlyTheFreeRowsFit) {
    CliProject project;
    writeBytes(project.files.receiveFrames, listWith(497));
    const CliRun run = project.import({"--receive"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readReceiveFramesRequiringList(project.files.receiveFrames).size(), 500u);
}

TEST(DbcImportCommand, AMissingDbcFileOrFolderIsAnError) {
    CliProject project;
    // A missing DBC file exits with 1 and names the file.
    const CliRun noFile =
        runCli({"dbc", "import", project.folder(), (project.dir / "none.dbc").string(), "--send"});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.err.find("none.dbc"), std::string::npos) << noFile.err;
    const CliRun noFolder =
        runCli({"dbc", "import", (project.dir / "none").string(), project.dbc.string(), "--send"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("does not exist"), std::string::npos) << noFolder.err;
    // Neither failure may create the send list.
    EXPECT_FALSE(fs::exists(project.files.sendFrames));
}

// Each parameter is a full argument list, in which the words DIR and DBC stand for the project
// folder and the DBC file.
class DbcCommandUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(DbcCommandUsage, IsExitStatusTwoAndWritesNothing) {
    CliProject project;
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam())
        arguments.push_back(argument == "DIR"   ? project.folder()
                            : argument == "DBC" ? project.dbc.string()
                                                : argument);
    const CliRun run = runCli(arguments);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    // A usage error must say something on standard error and write neither list.
    EXPECT_FALSE(run.err.empty());
    EXPECT_FALSE(fs::exists(project.files.receiveFrames));
    EXPECT_FALSE(fs::exists(project.files.sendFrames));
}

// The cases are: no subcommand; an unknown one; neither or both of --receive and --send; a missing
// DBC path; an extra argument; --message without its value; a timeout factor of 0, 101 or not a
// number; a timeout factor given with --send; an unknown option; and export with no folder or with
// two output files.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DbcCommandUsage,
    ::testing::Values(
        std::vector<std::string>{"dbc"}, std::vector<std::string>{"dbc", "merge", "DIR"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--receive", "--send"},
        std::vector<std::string>{"dbc", "import", "DIR", "--receive"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "extra", "--receive"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--receive", "--message"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--receive", "--timeout-factor", "0"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--receive", "--timeout-factor", "101"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--receive", "--timeout-factor", "x"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--send", "--timeout-factor", "3"},
        std::vector<std::string>{"dbc", "import", "DIR", "DBC", "--receive", "--all"},
        std::vector<std::string>{"dbc", "export"},
        std::vector<std::string>{"dbc", "export", "DIR", "a.dbc", "b.dbc"}));

// ---- export ---------------------------------------------------------------------------------

TEST(DbcExportCommand, WritesTheDbcToStandardOutputOrAFile) {
    CliProject project;
    saveReceiveFrames(project.files.receiveFrames, {{"0x181", k11, "8", "300", "EngineData"}});
    saveSendFrames(project.files.sendFrames, {{"0x200", k29, "2", "On Timer", "50", ""}});
    TextTable texts;
    texts.Set_Default_Texts();
    // The expected text comes from the in-process export with the default texts, so the command
    // must produce the same bytes.
    const std::string expected = writeDbc(projectDbc(project.files, texts).database);

    const CliRun toOutput = runCli({"dbc", "export", project.folder()});
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.err, "");
    EXPECT_EQ(toOutput.out, expected);
    // Parsing the output back checks its content: the send frame 0x200 has no name and comes
    // second as TX_200, with cycle time 50.
    const DbcDatabase database = parseDbc(toOutput.out, "out");
    ASSERT_EQ(database.messages.size(), 2u);
    EXPECT_EQ(database.messages[1].name, "TX_200");
    EXPECT_EQ(database.messages[1].cycleTime, 50.0);

    const fs::path file = project.dir / "config.dbc";
    const CliRun toFile = runCli({"dbc", "export", project.folder(), file.string()});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    // With an output path, the file holds the same text and standard output stays empty.
    EXPECT_EQ(readBytes(file), expected);
}

TEST(DbcExportCommand, TellsWhatItLeavesOut) {
    CliProject project;
    // Row 1 has an identifier above 0x7FF and fails its check; row 2 is valid.
    saveReceiveFrames(project.files.receiveFrames,
                      {{"0x800", k11, "8", "300", ""}, {"0x100", k11, "1", "0", ""}});
    const CliRun run = runCli({"dbc", "export", project.folder()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The failing row is left out with a warning naming the file and the row, and the run still
    // succeeds.
    EXPECT_EQ(
        run.err,
        "File \"" + displayName(project.files.receiveFrames) +
            "\": Error row 1!! CAN Cob-Id must be between 0x000 and 0x7FF (the frame is not exported)\n");
    // The valid row is exported under the name RX_100, with decimal identifier 256.
    EXPECT_NE(run.out.find("BO_ 256 RX_100: 1 Vector__XXX\n"), std::string::npos) << run.out;
}

TEST(DbcExportCommand, AFileThatCannotBeReadIsExitStatusOneAndNothingWritten) {
    CliProject project;
    // Send_Info.xml has an unclosed root element, so it is not well-formed, and the export fails
    // although the send frames themselves are valid.
    writeBytes(project.files.sendInfo, "<Send_Frames_Info>");
    saveSendFrames(project.files.sendFrames, {{"0x200", k11, "2", "On Timer", "50", ""}});
    const fs::path file = project.dir / "config.dbc";
    const CliRun run = runCli({"dbc", "export", project.folder(), file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Send_Info.xml\" is not well-formed XML"), std::string::npos) << run.err;
    // No output file is created when reading fails.
    EXPECT_FALSE(fs::exists(file));

    const CliRun noFolder = runCli({"dbc", "export", (project.dir / "none").string()});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.out, "");
}

TEST(DbcExportCommand, AnOutputThatCannotBeWrittenIsExitStatusOne) {
    CliProject project;
    // The output file lies in a folder that does not exist, so saving it fails.
    const CliRun run = runCli({"dbc", "export", project.folder(), (project.dir / "none" / "x.dbc").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Cannot save file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velmora
