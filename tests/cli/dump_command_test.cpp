/*
 * Runs the dump command of the built command-line program on the two bank files of a project
 * written as the dialogs write it, and checks its text and JSON output. The fixture writes the
 * dialog project and compiles it into bank1 and bank2 before each test, so every test starts from
 * freshly written banks. Output is checked with contains on fragments, not whole, so lines that no
 * test names may change freely. Exit status 0 is a good dump, 1 a bank that is refused or does not
 * match its checksum, and 2 a call without a path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/compiler.h"
#include "support/device_project.h"
#include "support/run_program.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::contains;
using testing::DeviceProject;
using testing::readBytes;
using testing::runCli;
using testing::writeBytes;
using testing::writeDialogProject;

// The dump of the banks of a configuration as the dialogs write it, as text and as JSON.
class DumpCommand : public ::testing::Test {
protected:
    // Compile_Project reads the files that writeDialogProject has just written, so the order
    // matters; Write_Banks then writes the result to the files the tests reach through
    // project.bank1() and project.bank2().
    void SetUp() override {
        writeDialogProject(project);
        Write_Banks(project.files(), Compile_Project(project.files()));
    }
    DeviceProject project;
};

TEST_F(DumpCommand, DecodesTheParameterBlock) {
    // The parameter block is decoded from bank1, the smaller bank.
    const CliRun run = runCli({"dump", project.bank1().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each expected line ends in its own newline, so a value must end its line, and the padding
    // after each label must stay as shown for the match to hold.
    for (const char* line : {"CAN bit rate:      250000 bit/s\n", "IP address:        192.168.0.5\n",
                             "Subnet mask:       255.255.255.0\n", "Gateway:           192.168.0.1\n",
                             "EtherNet/IP port:  44818, 44818\n", "Input array:       500 bytes\n",
                             "Output array:      496 bytes\n", "Frame count:       3\n",
                             "Checksum stored:   2905 (0x00000B59)\n",
                             "Checksum computed: 2905 (0x00000B59)\n", "Checksum OK\n"}) {
        // On failure the missing line is printed first and the whole output after it.
        EXPECT_TRUE(contains(run.out, line)) << line << "\nin\n" << run.out;
    }
}

TEST_F(DumpCommand, DecodesTheFilledFrameEntries) {
    // The frame entries come from bank2; the three filled entries are expected in the order the
    // project holds them.
    const CliRun run = runCli({"dump", project.bank2().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each entry lists eight position slots and shows unused ones as a dash: entry 0, dimension 2,
    // gives "0 5" followed by six dashes.
    EXPECT_TRUE(contains(run.out,
                         "Filled entries: 3\n"
                         "Entry 0: receive, identifier 0x123 (11-bit), dimension 2, time-out 1000 ms, "
                         "positions 0 5 - - - - - -\n"
                         "Entry 1: send, identifier 0x1FFFFFFF (29-bit), dimension 8, timer 500 ms, "
                         "positions 10 11 12 13 14 15 16 17\n"
                         "Entry 2: send, identifier 0x7FF (11-bit), dimension 1, timer 0 (on data change), "
                         "positions 3 - - - - - - -\n"))
        << run.out;
}

TEST_F(DumpCommand, WritesOneJsonDocument) {
    // Here --json comes before the path and in the second run after it, so the position of the
    // option does not matter.
    const CliRun bank1 = runCli({"dump", "--json", project.bank1().string()});
    EXPECT_EQ(bank1.status, 0);
    // Keys and values are separated by a colon and a space, and pairs by a comma and a space,
    // exactly as written here.
    EXPECT_TRUE(contains(bank1.out, "\"bitRate\": 250000, \"ipAddress\": \"192.168.0.5\"")) << bank1.out;
    EXPECT_TRUE(contains(bank1.out,
                         "\"frameCount\": 3, \"checksumStored\": 2905, \"checksumComputed\": 2905, "
                         "\"checksumMatches\": true}\n"))
        << bank1.out;

    const CliRun bank2 = runCli({"dump", project.bank2().string(), "--json"});
    EXPECT_EQ(bank2.status, 0);
    EXPECT_TRUE(contains(bank2.out,
                         "{\"index\": 1, \"direction\": \"send\", \"identifier\": 536870911, "
                         "\"format\": \"29-bit\", \"dimension\": 8, \"timeOut\": 0, \"timer\": 500, "
                         "\"positions\": [10, 11, 12, 13, 14, 15, 16, 17]}"))
        << bank2.out;
    // In JSON an unused position slot is written as null, not as a dash.
    EXPECT_TRUE(contains(bank2.out, "\"positions\": [0, 5, null, null, null, null, null, null]"))
        << bank2.out;
}

TEST_F(DumpCommand, ReportsAChecksumThatDoesNotMatch) {
    std::string bytes = readBytes(project.bank1());
    // Changing a single byte leaves the stored checksum at 2905 while the recomputed one becomes
    // 2723, so the dump has to show both.
    bytes[40] = 10;
    writeBytes(project.bank1(), bytes);
    const CliRun run = runCli({"dump", project.bank1().string()});
    // A mismatch gives status 1, but the dump is still printed to standard output and the error is
    // also written to standard error.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "ERROR: checksum does not match: stored 2905, computed 2723")) << run.out;
    EXPECT_TRUE(contains(run.err, "checksum does not match")) << run.err;
    // In JSON mode the mismatch is a false checksumMatches value and the status is still 1.
    const CliRun json = runCli({"dump", "--json", project.bank1().string()});
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(contains(json.out, "\"checksumMatches\": false")) << json.out;
}

TEST_F(DumpCommand, RefusesOtherSizesAndUnreadableFiles) {
    // Zero, one byte either side of the bank1 size and one byte below the bank2 size are all
    // refused, and the message names the actual size.
    for (std::size_t size : {0u, 2047u, 2049u, 32767u}) {
        writeBytes(project.bank1(), std::string(size, '\0'));
        const CliRun run = runCli({"dump", project.bank1().string()});
        EXPECT_EQ(run.status, 1) << size;
        EXPECT_TRUE(contains(run.err, std::to_string(size) +
                                          " bytes is neither a bank1.bin (2048 bytes) nor a "
                                          "bank2.bin (32768 bytes)"))
            << run.err;
    }
    // A file that does not exist is status 1; a call with no path at all is a usage error, status
    // 2.
    EXPECT_EQ(runCli({"dump", (project.workspace.ProjectDir / "missing.bin").string()}).status, 1);
    EXPECT_EQ(runCli({"dump"}).status, 2);
}

}  // namespace
}  // namespace velmora
