#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/device_project.h"
#include "support/run_program.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::contains;
using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::readBytes;
using testing::receiveInfoXml;
using testing::referenceParGenKeys;
using testing::runCli;
using testing::sendInfoXml;
using testing::TempDir;
using testing::writeDialogProject;

// The check for pipelines: one line per problem on standard output, sorted by file
// and row, the status telling whether there was any.
TEST(CheckCommand, ACleanConfigurationPrintsNothingAndSucceeds) {
    DeviceProject project;
    writeDialogProject(project);
    const CliRun run = runCli({"check", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(project.bank1())) << "the check writes no bank file";
}

TEST(CheckCommand, ListsTheProblemsByFileAndRowAndFails) {
    DeviceProject project;
    writeDialogProject(project);
    project.write("Send_Info.xml", sendInfoXml({mapRow({"496"}), mapRow({"3"})}));
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "0"})}));
    auto keys = referenceParGenKeys();
    keys[0].second = "256";
    project.write("ParGen.xml", parGenXml(keys));
    const std::string before = readBytes(project.workspace.ReceiveInfoFile);

    const CliRun run = runCli({"check", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 1);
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
    fs::path file() const { return project.workspace.ProjectDir / GetParam().fileName; }

    // check and compile both refuse the configuration, name the file and write no bank.
    void expectRefused(const std::string& reason) {
        const CliRun check = runCli({"check", project.workspace.ProjectDir.string()});
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        EXPECT_TRUE(contains(check.out, GetParam().fileName + std::string(": ")) &&
                    contains(check.out, reason))
            << check.out;

        const CliRun compile = runCli({"compile", project.workspace.ProjectDir.string()});
        EXPECT_EQ(compile.status, 1) << compile.out;
        EXPECT_TRUE(contains(compile.err, file().string()) && contains(compile.err, reason)) << compile.err;
        EXPECT_FALSE(fs::exists(project.bank1()));
    }

    DeviceProject project;
};

TEST_P(HostileProjectFile, NamedPipeIsRefusedWithoutWaiting) {
    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);
    expectRefused("it is not a regular file");
}

TEST_P(HostileProjectFile, NulByteMakesItNotWellFormed) {
    project.write(GetParam().fileName, GetParam().validContent + std::string("\0<<junk", 7));
    expectRefused("is not well-formed XML: NUL character");
}

INSTANTIATE_TEST_SUITE_P(Files, HostileProjectFile, ::testing::ValuesIn(kHostileFiles), [](const auto& info) {
    std::string name = info.param.fileName;
    return name.substr(0, name.find('.'));
});

}  // namespace
}  // namespace velmora
