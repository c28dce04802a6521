/*
 * Runs the velmora-cli compile command on a temporary project written as the dialogs write it, and
 * checks its exit status, its two output streams and the bank files it leaves. A good run must
 * give banks equal byte for byte to an in-process Compile_Project of the same files. A failing run
 * must write no bank. When bank2.bin cannot be replaced, both earlier banks must stay as they
 * were. The CompileIntoAnEarlierPair tests need root and skip themselves without it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::runCli;
using testing::TempDir;
using testing::writeBytes;
using testing::writeDialogProject;

TEST(CompileCommand, WritesTheSameBanksAsTheUpdateDeviceStep) {
    DeviceProject project;
    writeDialogProject(project);
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the start of standard output is fixed; whatever follows these two lines is not checked.
    EXPECT_TRUE(run.out.starts_with("Frames: 3\nChecksum: 2905\n")) << run.out;
    EXPECT_EQ(run.err, "");

    // Compiling the same project files inside this process gives the reference that the command's
    // bank files are compared with, byte for byte.
    const DeviceImage image = Compile_Project(project.files());
    EXPECT_EQ(readBytes(project.bank1()), std::string(image.bank1.begin(), image.bank1.end()));
    EXPECT_EQ(readBytes(project.bank2()), std::string(image.bank2.begin(), image.bank2.end()));
}

TEST(CompileCommand, ErrorGoesToStandardErrorAndWritesNothing) {
    DeviceProject project;
    writeDialogProject(project);
    // Replaces the valid receive list with one whose TimeOut is not a number, so the compile must
    // fail on row 1 of that file.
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
        // Both cases need root: one to set the immutable flag with chattr, the other to run the
        // command as another user with setpriv.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a file immutable or to act as another user";
        writeDialogProject(project);
        fs::create_directory(project.workspace.ProjectDir / "bin");
        writeBytes(project.bank1(), "OLD1");
        writeBytes(project.bank2(), "OLD2");
    }
    void expectTheEarlierPair(const CliRun& run, const std::string& reason) {
        EXPECT_EQ(run.status, 1) << run.out;
        // The message must name bank2.bin while bank1.bin still holds OLD1, so the failure has to
        // be found before bank1.bin is replaced.
        EXPECT_EQ(run.err, "Cannot save file \"" + project.bank2().string() + "\": " + reason + "\n");
        EXPECT_TRUE(readBytes(project.bank1()) == "OLD1") << "bank1.bin was replaced";
        EXPECT_TRUE(readBytes(project.bank2()) == "OLD2") << "bank2.bin was replaced";
    }
    DeviceProject project;
};

TEST_F(CompileIntoAnEarlierPair, SecondBankImmutable) {
    if (std::system(
            ("chattr +i " + testing::shellQuoted(project.bank2().string()) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system has no immutable flag";
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()});
    // The flag is cleared again whatever the run did, so that the temporary folder can be removed;
    // the status of this cleanup is not checked.
    [[maybe_unused]] const int status =
        std::system(("chattr -i " + testing::shellQuoted(project.bank2().string())).c_str());
    expectTheEarlierPair(run, "Operation not permitted");
}

// bin is sticky and open to all; bank1.bin is the user's, bank2.bin another user's.
TEST_F(CompileIntoAnEarlierPair, SecondBankOfAnotherUserInAStickyFolder) {
    if (std::system("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "setpriv is not installed";
    constexpr uid_t kNobody = 65534;
    // In a sticky folder a user may remove or rename only the entries it owns. After the chown
    // below, nobody owns bank1.bin but cannot replace bank2.bin, which stays root's.
    fs::permissions(project.workspace.ProjectDir / "bin", fs::perms::all | fs::perms::sticky_bit);
    ASSERT_EQ(::chown(project.bank1().c_str(), kNobody, kNobody), 0);
    // The prefix ends in a blank because runCli puts it directly before the program path.
    const CliRun run = runCli({"compile", project.workspace.ProjectDir.string()},
                              "setpriv --reuid=65534 --regid=65534 --clear-groups ");
    expectTheEarlierPair(run, "Permission denied");
}

TEST(CompileCommand, RefusesAMissingFolderAndWrongUsage) {
    TempDir dir;
    const CliRun missing = runCli({"compile", (dir / "nothing").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.err, "nothing")) << missing.err;
    // The command must not create a project folder that is missing.
    EXPECT_FALSE(fs::exists(dir / "nothing"));
    // Wrong usage, with no folder or with two, exits with 2 and not with 1.
    EXPECT_EQ(runCli({"compile"}).status, 2);
    EXPECT_EQ(runCli({"compile", "a", "b"}).status, 2);
}

}  // namespace
}  // namespace velmora
