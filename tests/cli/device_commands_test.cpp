/*
 * Drives velmora-cli through its compile, check and dump commands on a temporary project written
 * as the dialogs write it. Each run goes through a shell under timeout, with status, standard
 * output and standard error captured. Compile results are compared with an in-process
 * Compile_Project, check output with exact problem lines, and dump output with the decoded fields
 * of banks that Write_Banks produced. A parameterized suite puts a named pipe or a NUL byte in
 * each project file's place and requires both check and compile to refuse it and name the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/compiler.h"
#include "support/device_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::readBytes;
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::referenceParGenKeys;
using testing::sendFrame;
using testing::sendFramesXml;
using testing::sendInfoXml;
using testing::TempDir;
using testing::writeBytes;

// Exit status and the two captured streams of one run; status is -1 when the shell did not exit
// normally.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Wraps text in single quotes for the shell. Each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the built velmora-cli with its standard output and error captured in files. A
// command that does not end within a minute is killed (status 124 or 137), so that a
// reader that blocks fails its test instead of hanging the run.
CliRun runCli(const std::vector<std::string>& arguments, const std::string& asUser = "") {
    // One capture folder serves every call; the > redirections truncate both files on each run.
    static TempDir capture;
    std::string command =
        "timeout -k 5 60 " + asUser + quoted((fs::path(VELMORA_BIN_DIR) / "velmora-cli").string());
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    command += " >" + quoted((capture / "out").string()) + " 2>" + quoted((capture / "err").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(capture / "out"), readBytes(capture / "err")};
}

// True when part occurs anywhere in text; used where only a piece of a message is fixed.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A configuration as the dialogs write it: the reference parameters, one receive frame
// and two send frames, one of them on data change.
void writeDialogProject(const DeviceProject& project) {
    project.write("ParGen.xml", parGenXml(referenceParGenKeys()));
    project.write("Receive_Frame.xml",
                  receiveFramesXml({receiveFrame("0x123", "2.0A (11 bits)", "2", "1000")}));
    // The only receive frame maps bytes 0 and 5, which the dump tests expect as its positions.
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "5"})}));
    project.write("Send_Frame.xml",
                  sendFramesXml({sendFrame("0x1FFFFFFF", "2.0B (29 bits)", "8", "On Timer", "500"),
                                 sendFrame("0x7FF", "2.0A (11 bits)", "1", "On Data Change", "500")}));
    project.write("Send_Info.xml",
                  sendInfoXml({mapRow({"10", "11", "12", "13", "14", "15", "16", "17"}), mapRow({"3"})}));
}

TEST(CompileCommand, WritesTheSameBanksAsTheUpdateDeviceStep) {
    DeviceProject project;
    writeDialogProject(project);
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Frames: 3\nChecksum: 2905\n")) << run.out;
    EXPECT_EQ(run.err, "");

    // The in-process compile of the same files is the reference for both bank files.
    const DeviceImage image = Compile_Project(project.files());
    EXPECT_EQ(readBytes(project.bank1()), std::string(image.bank1.begin(), image.bank1.end()));
    EXPECT_EQ(readBytes(project.bank2()), std::string(image.bank2.begin(), image.bank2.end()));
}

TEST(CompileCommand, ErrorGoesToStandardErrorAndWritesNothing) {
    DeviceProject project;
    writeDialogProject(project);
    // A TimeOut that is not a number makes row 1 of the receive list fail.
    project.write("Receive_Frame.xml",
                  receiveFramesXml({receiveFrame("0x123", "2.0A (11 bits)", "2", "abc")}));
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "Receive_Frame.xml") && contains(run.err, "row 1") &&
                contains(run.err, "TimeOut"))
        << run.err;
    EXPECT_FALSE(fs::exists(project.bank1()));
    EXPECT_FALSE(fs::exists(project.bank2()));
}

// A bank that cannot be replaced: found before anything is written, and the converter
// never gets a new bank1.bin beside an old bank2.bin.
class CompileIntoAnEarlierPair : public ::testing::Test {
protected:
    void SetUp() override {
        // Both cases need root: chattr +i and running as another user with setpriv.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a file immutable or to act as another user";
        writeDialogProject(project);
        fs::create_directory(project.workspace.ProjectDir / "bin");
        writeBytes(project.bank1(), "OLD1");
        writeBytes(project.bank2(), "OLD2");
    }
    void expectTheEarlierPair(const CliRun& run, const std::string& reason) {
        EXPECT_EQ(run.status, 1) << run.out;
        // The error must name bank2.bin while bank1.bin still holds OLD1, so the failure is found
        // before either bank is replaced.
        EXPECT_EQ(run.err, "Cannot save file \"" + project.bank2().string() + "\": " + reason + "\n");
        EXPECT_TRUE(readBytes(project.bank1()) == "OLD1") << "bank1.bin was replaced";
        EXPECT_TRUE(readBytes(project.bank2()) == "OLD2") << "bank2.bin was replaced";
    }
    DeviceProject project;
};

TEST_F(CompileIntoAnEarlierPair, SecondBankImmutable) {
    if (std::system(("chattr +i " + quoted(project.bank2().string()) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system has no immutable flag";
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()});
    // The immutable flag is cleared whatever the run did, so the temporary folder can be removed;
    // the cleanup's status is not checked.
    [[maybe_unused]] const int status =
        std::system(("chattr -i " + quoted(project.bank2().string())).c_str());
    expectTheEarlierPair(run, "Operation not permitted");
}

// bin is sticky and open to all; bank1.bin is the user's, bank2.bin another user's.
TEST_F(CompileIntoAnEarlierPair, SecondBankOfAnotherUserInAStickyFolder) {
    if (std::system("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "setpriv is not installed";
    constexpr uid_t kNobody = 65534;
    // In a sticky folder a user may remove or rename only its own entries, so nobody, the owner of
    // bank1.bin, cannot replace root's bank2.bin.
    fs::permissions(project.workspace.ProjectDir / "bin", fs::perms::all | fs::perms::sticky_bit);
    ASSERT_EQ(::chown(project.bank1().c_str(), kNobody, kNobody), 0);
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()},
                              "setpriv --reuid=65534 --regid=65534 --clear-groups ");
    expectTheEarlierPair(run, "Permission denied");
}

TEST(CompileCommand, RefusesAMissingFolderAndWrongUsage) {
    TempDir dir;
    const CliRun missing = runCli({"compile", (dir / "nothing").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.err, "nothing")) << missing.err;
    EXPECT_FALSE(fs::exists(dir / "nothing"));
    // Wrong usage exits with 2.
    EXPECT_EQ(runCli({"compile"}).status, 2);
    EXPECT_EQ(runCli({"compile", "a", "b"}).status, 2);
}

// The check for pipelines: one line per problem on standard output, sorted by file
// and row, the status telling whether there was any.
TEST(CheckCommand, ACleanConfigurationPrintsNothingAndSucceeds) {
    DeviceProject project;
    writeDialogProject(project);
    const CliRun run = runCli({"check", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // check only reports and must not produce a bank.
    EXPECT_FALSE(fs::exists(project.bank1())) << "the check writes no bank file";
}

TEST(CheckCommand, ListsTheProblemsByFileAndRowAndFails) {
    DeviceProject project;
    writeDialogProject(project);
    // One fault per file: Send_Info position 496 is above 495, and Receive_Info uses byte 0 twice
    // in the same frame. The first ParGen value becomes 256, which the check reports as IP Address
    // 1.
    project.write("Send_Info.xml", sendInfoXml({mapRow({"496"}), mapRow({"3"})}));
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "0"})}));
    auto keys = referenceParGenKeys();
    keys[0].second = "256";
    project.write("ParGen.xml", parGenXml(keys));
    // The Receive_Info bytes are kept to prove below that check leaves the file unchanged.
    const std::string before = readBytes(project.workspace.ReceiveInfoFile);

    const CliRun run = runCli({"check", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 1);
    // The lines are ordered by file name (ParGen, Receive_Info, Send_Info) and give the row and
    // byte where there is one; standard error stays empty.
    EXPECT_EQ(run.out,
              "ParGen.xml: Error EtherNet/IP!! IP Address 1 must be between 0 and 255\n"
              "Receive_Info.xml, row 1, byte 2: Error!! The Byte 0 is used in COB ID 0x123 in Byte 2 and in "
              "COB ID 0x123 in Byte 1\n"
              "Send_Info.xml, row 1, byte 1: Error Byte 1!! Value have to be between 0 to 495 or none\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readBytes(project.workspace.ReceiveInfoFile), before) << "the check changes no file";
}

TEST(CheckCommand, RefusesWrongUsageAndAMissingFolder) {
    TempDir dir;
    const CliRun missing = runCli({"check", (dir / "nothing").string()});
    // For check a missing folder is a usage error with status 2, where compile exits with 1.
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(contains(missing.err, "nothing")) << missing.err;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"check", "a", "b"}}) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(contains(run.err, "usage: velmora-cli check PROJECT_DIR")) << run.err;
    }
}

// Something in a project file's place that is no readable XML file: a named pipe (a
// reader that opened it would wait for a writer forever) or a file with a NUL byte
// after a complete document. Every reader refuses it naming the file; it is not absent.
struct HostileFileCase {
    const char* fileName;
    const char* validContent;  // the content before the NUL byte
};

// Lets googletest print a case by its file name instead of the raw bytes of the struct.
void PrintTo(const HostileFileCase& c, std::ostream* out) {
    *out << c.fileName;
}

// clang-format off
const HostileFileCase kHostileFiles[] = {
    {"ParGen.xml", "<Par_Gen><Eth_IP1>10</Eth_IP1></Par_Gen>"},
    {"Receive_Frame.xml", "<PROFINET_to_Receive_CAN><Receive_Frames/></PROFINET_to_Receive_CAN>"},
    {"Receive_Info.xml", "<Receive_Frames_Info/>"},
    {"Send_Frame.xml", "<PROFINET_to_Send_CAN><Send_Frames/></PROFINET_to_Send_CAN>"},
    {"Send_Info.xml", "<Send_Frames_Info/>"},
};
// clang-format on

class HostileProjectFile : public ::testing::TestWithParam<HostileFileCase> {
protected:
    void SetUp() override { writeDialogProject(project); }
    // The path of the case's file inside the project folder.
    fs::path file() const { return project.workspace.ProjectDir / GetParam().fileName; }

    // check and compile both refuse the configuration, name the file and write no bank.
    void expectRefused(const std::string& reason) {
        const CliRun check = runCli({"check", project.workspace.ProjectDir.string()});
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        // check reports on standard output, starting with the bare file name and ": ".
        EXPECT_TRUE(contains(check.out, GetParam().fileName + std::string(": ")) &&
                    contains(check.out, reason))
            << check.out;

        const CliRun compile = runCli({"compile", project.workspace.ProjectDir.string()});
        EXPECT_EQ(compile.status, 1) << compile.out;
        // compile reports on standard error, naming the file by its full path.
        EXPECT_TRUE(contains(compile.err, file().string()) && contains(compile.err, reason)) << compile.err;
        EXPECT_FALSE(fs::exists(project.bank1()));
    }

    DeviceProject project;
};

TEST_P(HostileProjectFile, NamedPipeIsRefusedWithoutWaiting) {
    // The dialog file is removed first because mkfifo fails when the path already exists.
    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);
    // Should a reader open the pipe and wait, the timeout in runCli ends the run, and the test
    // fails instead of hanging.
    expectRefused("it is not a regular file");
}

TEST_P(HostileProjectFile, NulByteMakesItNotWellFormed) {
    // The length 7 keeps the NUL followed by <<junk; a plain string literal would end at the NUL.
    project.write(GetParam().fileName, GetParam().validContent + std::string("\0<<junk", 7));
    expectRefused("is not well-formed XML: NUL character");
}

// Each test is named by its file name up to the dot, such as ParGen.
INSTANTIATE_TEST_SUITE_P(Files, HostileProjectFile, ::testing::ValuesIn(kHostileFiles), [](const auto& info) {
    std::string name = info.param.fileName;
    return name.substr(0, name.find('.'));
});

// The dump of the banks of the project above, as text and as JSON.
class DumpCommand : public ::testing::Test {
protected:
    void SetUp() override {
        writeDialogProject(project);
        // The banks are written in-process, so the dump tests do not depend on the compile
        // command.
        Write_Banks(project.files(), Compile_Project(project.files()));
    }
    DeviceProject project;
};

TEST_F(DumpCommand, DecodesTheParameterBlock) {
    const CliRun run = runCli({"dump", project.bank1().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each line must appear somewhere in the output, in any position.
    for (const char* line : {"CAN bit rate:      250000 bit/s\n", "IP address:        192.168.0.5\n",
                             "Subnet mask:       255.255.255.0\n", "Gateway:           192.168.0.1\n",
                             "EtherNet/IP port:  44818, 44818\n", "Input array:       500 bytes\n",
                             "Output array:      496 bytes\n", "Frame count:       3\n",
                             "Checksum stored:   2905 (0x00000B59)\n",
                             "Checksum computed: 2905 (0x00000B59)\n", "Checksum OK\n"}) {
        EXPECT_TRUE(contains(run.out, line)) << line << "\nin\n" << run.out;
    }
}

TEST_F(DumpCommand, DecodesTheFilledFrameEntries) {
    const CliRun run = runCli({"dump", project.bank2().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Entry 2 was On Data Change with 500 in the XML, yet its timer is 0. Unused positions print
    // as -.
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
    // --json is accepted before or after the path.
    const CliRun bank1 = runCli({"dump", "--json", project.bank1().string()});
    EXPECT_EQ(bank1.status, 0);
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
    // In JSON, unused positions are null.
    EXPECT_TRUE(contains(bank2.out, "\"positions\": [0, 5, null, null, null, null, null, null]"))
        << bank2.out;
}

TEST_F(DumpCommand, ReportsAChecksumThatDoesNotMatch) {
    std::string bytes = readBytes(project.bank1());
    // Only byte 40 is changed, so the stored checksum stays 2905 while the computed one differs.
    bytes[40] = 10;
    writeBytes(project.bank1(), bytes);
    const CliRun run = runCli({"dump", project.bank1().string()});
    EXPECT_EQ(run.status, 1);
    // A mismatch exits with 1 and is told on both streams.
    EXPECT_TRUE(contains(run.out, "ERROR: checksum does not match: stored 2905, computed 2723")) << run.out;
    EXPECT_TRUE(contains(run.err, "checksum does not match")) << run.err;
    const CliRun json = runCli({"dump", "--json", project.bank1().string()});
    EXPECT_EQ(json.status, 1);
    // The JSON dump also exits with 1 and sets checksumMatches to false.
    EXPECT_TRUE(contains(json.out, "\"checksumMatches\": false")) << json.out;
}

TEST_F(DumpCommand, RefusesOtherSizesAndUnreadableFiles) {
    // Only the exact sizes 2048 and 32768 are accepted. The sizes tried are empty and one byte
    // below or above each. All are written to bank1's path, so the command tells the kind of bank
    // by its size.
    for (std::size_t size : {0u, 2047u, 2049u, 32767u}) {
        writeBytes(project.bank1(), std::string(size, '\0'));
        const CliRun run = runCli({"dump", project.bank1().string()});
        EXPECT_EQ(run.status, 1) << size;
        EXPECT_TRUE(contains(run.err, std::to_string(size) +
                                          " bytes is neither a bank1.bin (2048 bytes) nor a "
                                          "bank2.bin (32768 bytes)"))
            << run.err;
    }
    // A missing file exits with 1, and no path at all is a usage error with 2.
    EXPECT_EQ(runCli({"dump", (project.workspace.ProjectDir / "missing.bin").string()}).status, 1);
    EXPECT_EQ(runCli({"dump"}).status, 2);
}

}  // namespace
}  // namespace velmora
