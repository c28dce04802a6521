/*
 * Checks the map and automap commands of the built program, started as a separate process, on a
 * small device project. writeProject writes the parameter file and the four frame and mapping
 * files. The map command prints the input and output array positions in the same text, JSON or CSV
 * that the library's arrayMapText, arrayMapJson and arrayMapCsv produce. automap assigns free
 * positions to the unmapped data bytes of one side and writes them back. Status 0 is success even
 * when the map shows problems, 1 is an unreadable file or a refused assignment, and 2 is wrong
 * usage, with nothing on standard output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "map/array_map.h"
#include "support/device_project.h"
#include "support/run_program.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Attributes;
using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::readBytes;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::sendFramesXml;
using testing::sendInfoXml;
using testing::shellQuoted;
using testing::TempDir;

// The exit status and the two captured streams of one run; status is -1 when the shell did not
// exit normally.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the built velmora-cli with standard output and error kept apart.
CliRun runCli(const std::vector<std::string>& arguments) {
    // One capture folder serves the whole test process, and each run overwrites its out and err
    // files, so runs must not overlap.
    static TempDir capture;
    // The timeout wrapper stops a program that hangs, so the suite does not block on it.
    std::string command =
        "timeout -k 5 60 " + shellQuoted((fs::path(VELMORA_BIN_DIR) / "velmora-cli").string());
    // Every argument is quoted, so spaces and semicolons reach the program unchanged.
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    // Standard output and standard error go to separate files, so tests can check each on its own.
    command +=
        " >" + shellQuoted((capture / "out").string()) + " 2>" + shellQuoted((capture / "err").string());
    const int raw = std::system(command.c_str());
    // Both files are read only after system returns, when the program has finished writing them.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(capture / "out"), readBytes(capture / "err")};
}

// A receive frame row with an 11-bit identifier and a time-out of 100; the mnemonic is passed
// through unchanged and may contain a semicolon.
Attributes receiveRow(const std::string& cobId, const std::string& dimension, const std::string& mnemonic) {
    return {{"Cob_Id", cobId},
            {"Type", "2.0A (11 bits)"},
            {"Dimension", dimension},
            {"TimeOut", "100"},
            {"Mnemonic", mnemonic}};
}

// A send frame row with a 29-bit identifier, sent on a timer of 100, and an empty mnemonic.
Attributes sendRow(const std::string& cobId, const std::string& dimension) {
    return {{"Cob_Id", cobId},         {"Type", "2.0B (29 bits)"}, {"Dimension", dimension},
            {"Send_Type", "On Timer"}, {"Timer_Send", "100"},      {"Mnemonic", ""}};
}

// Two receive frames sharing input byte 5, a send frame with one byte still free.
void writeProject(const DeviceProject& project) {
    // The input array has 16 bytes and the output array 8.
    project.write("ParGen.xml", parGenXml({{"Eth_NumByte_IN", "16"}, {"Eth_NumByte_OUT", "8"}}));
    // The second identifier is decimal: 386 appears as 0x182 in the CSV.
    project.write("Receive_Frame.xml", receiveFramesXml({receiveRow("0x181", "2", "Motor; left"),
                                                         receiveRow("386", "1", "Pump")}));
    // Frame 1 maps its two data bytes to positions 0 and 5, and frame 2 maps its one byte to
    // position 5, so position 5 is used twice.
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "5"}), mapRow({"5"})}));
    project.write("Send_Frame.xml", sendFramesXml({sendRow("0x18FF0010", "2")}));
    // The send frame has two data bytes but only byte 1 is mapped, to position 1, which leaves
    // byte 2 for automap.
    project.write("Send_Info.xml", sendInfoXml({mapRow({"1"})}));
}

// Tests messages by substring, without matching them whole.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(MapCommand, PrintsTheCsvOfBothArrays) {
    DeviceProject project;
    writeProject(project);
    const CliRun run = runCli({"map", project.workspace.ProjectDir.string(), "--format", "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Fields are separated by semicolons, so a mnemonic that contains one is quoted; both rows for
    // position 5 are marked double_use, and an empty mnemonic leaves an empty field.
    EXPECT_EQ(run.out,
              "array;position;frame_row;cob_id;type;data_byte;mnemonic;state\n"
              "input;0;1;0x181;11;1;\"Motor; left\";ok\n"
              "input;5;1;0x181;11;2;\"Motor; left\";double_use\n"
              "input;5;2;0x182;11;1;Pump;double_use\n"
              "output;1;1;0x18FF0010;29;1;;ok\n");
    EXPECT_EQ(run.err, "");
}

// The same map in each format, as the library writes it; problems are content.
TEST(MapCommand, EachFormatIsTheLibrarysAndProblemsAreNoFailure) {
    DeviceProject project;
    writeProject(project);
    const ArrayMap map = readArrayMap(project.files());
    // With no format option the output is text; JSON is requested in the --format=json form and
    // CSV with a separate argument, so both spellings are covered.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, arrayMapText(map)},
        {{"--format", "text"}, arrayMapText(map)},
        {{"--format=json"}, arrayMapJson(map)},
        {{"--format", "csv"}, arrayMapCsv(map)},
    };
    for (const auto& [options, expected] : cases) {
        std::vector<std::string> arguments{"map", project.workspace.ProjectDir.string()};
        // The options follow the folder, as in the other tests.
        arguments.insert(arguments.end(), options.begin(), options.end());
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Double use in the map is content, not an error, so every format still exits with 0.
        EXPECT_EQ(run.out, expected);
    }
}

TEST(MapCommand, AFileThatCannotBeReadIsNamedWithStatus1) {
    DeviceProject project;
    writeProject(project);
    // A file cut off after its opening tag is unreadable: status 1, nothing printed, and the error
    // names the file.
    project.write("Send_Info.xml", "<Send_Frames_Info>");
    const CliRun run = runCli({"map", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "Send_Info.xml")) << run.err;
}

// Positions the compilation cannot read have no CSV line: they are told on standard error.
TEST(MapCommand, CsvTellsUnreadablePositionsOnStandardError) {
    DeviceProject project;
    writeProject(project);
    // The position "1y" and the value 65535 cannot be read as positions; the status stays 0, no
    // output row is written, and the error quotes the bad value and names the file.
    project.write("Send_Info.xml", sendInfoXml({{{"B1", "1y"}, {"B2", "65535"}}}));
    const CliRun run = runCli({"map", project.workspace.ProjectDir.string(), "--format", "csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(contains(run.out, "output;"));
    EXPECT_TRUE(contains(run.err, "Send_Info.xml") && contains(run.err, "\"1y\"")) << run.err;
}

TEST(MapCommand, WrongUsageIsStatus2) {
    DeviceProject project;
    writeProject(project);
    const std::string folder = project.workspace.ProjectDir.string();
    // These cover a missing folder, an unknown format, a format with no value, two folders, --json
    // (not an option of map), a folder that does not exist, and automap with no side, with both
    // sides, or with no folder.
    const std::vector<std::string> wrong[] = {{"map"},
                                              {"map", folder, "--format", "xml"},
                                              {"map", folder, "--format"},
                                              {"map", folder, folder},
                                              {"map", folder, "--json"},
                                              {"map", (project.workspace.ProjectDir / "none").string()},
                                              {"automap", folder},
                                              {"automap", folder, "--receive", "--send"},
                                              {"automap", "--send"}};
    for (const std::vector<std::string>& arguments : wrong) {
        const CliRun run = runCli(arguments);
        // The argument count and the last argument identify which case failed.
        EXPECT_EQ(run.status, 2) << arguments.size() << " " << arguments.back();
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(AutomapCommand, AssignsPrintsAndWritesTheMap) {
    DeviceProject project;
    writeProject(project);
    // Output position 0 is free, because only position 1 is taken, so the unmapped byte 2 of frame
    // 1 is given position 0.
    const CliRun run = runCli({"automap", project.workspace.ProjectDir.string(), "--send"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "frame 1 (0x18FF0010) byte 2 -> output 0\n");
    // Reading the output side back from the written files shows that no byte is left unmapped and
    // that the new assignment is the first use.
    const ArrayMapSide output = readArrayMapSide(ArraySide::Output, project.files());
    EXPECT_TRUE(output.unmapped.empty());
    EXPECT_EQ(output.uses.front(), (ArrayUse{0, 1, 2, UseState::Ok}));
}

TEST(AutomapCommand, TooFewFreePositionsRefusesAndWritesNothing) {
    DeviceProject project;
    writeProject(project);
    // One output byte, taken by the first data byte: nothing left for the second.
    project.write("ParGen.xml", parGenXml({{"Eth_NumByte_IN", "16"}, {"Eth_NumByte_OUT", "1"}}));
    project.write("Send_Info.xml", sendInfoXml({mapRow({"0"})}));
    const std::string before = readBytes(project.files().sendInfo);
    const CliRun run = runCli({"automap", "--send", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "1 missing")) << run.err;
    // A refused assignment leaves Send_Info.xml byte for byte as it was.
    EXPECT_EQ(readBytes(project.files().sendInfo), before);
}

TEST(AutomapCommand, AnUnreadableFileIsNamedAndNothingIsWritten) {
    DeviceProject project;
    writeProject(project);
    // automap also reads the frame files, and a broken one stops it before anything is written.
    project.write("Receive_Frame.xml", "not xml");
    const std::string before = readBytes(project.files().receiveInfo);
    const CliRun run = runCli({"automap", project.workspace.ProjectDir.string(), "--receive"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "Receive_Frame.xml")) << run.err;
    EXPECT_EQ(readBytes(project.files().receiveInfo), before);
}

TEST(AutomapCommand, NothingToAssignSaysSo) {
    DeviceProject project;
    writeProject(project);
    // Every receive data byte is already mapped, so the result is status 0 with a message and no
    // write.
    const CliRun run = runCli({"automap", project.workspace.ProjectDir.string(), "--receive"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Every data byte of the input array is mapped; nothing written\n");
}

}  // namespace
}  // namespace velmora
