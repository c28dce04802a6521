/*
 * Exercises Write_Banks, which puts the compiled bank1 and bank2 images into the project's bin
 * folder. Success cases check that both files hold their image exactly and that nothing else is in
 * the folder. Failure cases first write an earlier pair filled with 1, then break the folder or
 * inject errors through FailingSaveSteps. They then require a FileError naming the bank at fault,
 * with the folder listing and the earlier bytes unchanged. Cases needing root skip with a reason,
 * and a repair function undoes each break when the test ends.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/file_io.h"
#include "device/compiler.h"
#include "support/device_project.h"
#include "support/failing_save_steps.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::DeviceProject;
using testing::FailingSaveSteps;
using testing::readBytes;
using testing::writeBytes;
using Step = FailingSaveSteps::Step;

// Lets a byte vector be compared with readBytes, which returns a string.
std::string asString(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The fill value shows which write a file came from: 1 for the earlier pair, 2 for the failing
// one.
DeviceImage imageFilledWith(std::uint8_t value) {
    DeviceImage image;
    image.bank1.assign(kBank1Size, value);
    image.bank2.assign(kBank2Size, value);
    return image;
}

// Sorted so listings compare regardless of directory order. directory_iterator throws if the
// folder is missing.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteBanks, CreatesTheBinFolderAndWritesBothImagesWhole) {
    DeviceProject project;
    const DeviceImage image = Compile_Project(project.files());
    Write_Banks(project.files(), image);
    EXPECT_EQ(readBytes(project.bank1()), asString(image.bank1));
    EXPECT_EQ(readBytes(project.bank2()), asString(image.bank2));
    // The bin folder must hold exactly the two banks, with no staging file left.
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"),
              (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

TEST(WriteBanks, ReplacesLongerEarlierFiles) {
    DeviceProject project;
    fs::create_directory(project.workspace.ProjectDir / "bin");
    // The 5000-byte file must give way entirely: the result must be exactly kBank1Size bytes of 7,
    // with no tail from before.
    writeBytes(project.bank1(), std::string(5000, 'x'));
    Write_Banks(project.files(), imageFilledWith(7));
    EXPECT_EQ(readBytes(project.bank1()), std::string(kBank1Size, '\7'));
}

// Failures on the way: the earlier pair of banks stays as it was, and no half-written or
// hidden file is left behind.
struct FailureCase {
    const char* name;
    // Changes the folder after the earlier pair is written; "" when it could, else why not.
    std::string (*breakFolder)(const DeviceProject&);
    // Text the error message must contain.
    const char* namedFile;
    // The steps FailingSaveSteps makes fail, each given by step, part of a file name and errno.
    std::vector<FailingSaveSteps::Rule> failures = {};
    // Run when the test ends to undo the break. nullptr where removing the temporary folder is
    // enough.
    void (*repair)(const DeviceProject&) = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

std::string leaveAsItIs(const DeviceProject&) {
    return "";
}

// Immutable files and mounts need root (and a file system that knows the flag).
std::string makeSecondBankImmutable(const DeviceProject& p) {
    // Checked first, so runs without root skip rather than fail.
    if (::geteuid() != 0)
        return "making a file immutable needs root";
    const std::string command = "chattr +i " + p.bank2().string() + " 2>/dev/null";
    // chattr's own error output is discarded; a non-zero status becomes the skip reason.
    return std::system(command.c_str()) == 0 ? "" : "this file system has no immutable flag";
}

void makeSecondBankMutable(const DeviceProject& p) {
    const std::string command = "chattr -i " + p.bank2().string() + " 2>/dev/null";
    // Runs whatever the outcome; its status is not checked.
    [[maybe_unused]] const int status = std::system(command.c_str());
}

std::string mountOverSecondBank(const DeviceProject& p) {
    if (::geteuid() != 0)
        return "mounting needs root";
    const fs::path elsewhere = p.workspace.ProjectDir / "elsewhere.bin";
    // The mounted file holds 1s at bank size, so bank2 still reads as the earlier pair while the
    // mount is in place.
    writeBytes(elsewhere, std::string(kBank2Size, '\1'));
    // Binds a file over bank2, making bank2 a mount point, which rename cannot replace.
    if (::mount(elsewhere.c_str(), p.bank2().c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("cannot bind-mount here: ") + std::strerror(errno);
    return "";
}

// MNT_DETACH detaches the mount even while the file is in use.
void unmountSecondBank(const DeviceProject& p) {
    ::umount2(p.bank2().c_str(), MNT_DETACH);
}

class WriteBanksFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteBanksFailure, KeepsTheEarlierBanks) {
    DeviceProject project;
    // The earlier pair, every byte 1, which the failing write must leave intact.
    Write_Banks(project.files(), imageFilledWith(1));
    // A non-empty reason means the folder could not be broken here. The case then skips before any
    // repair is armed.
    if (const std::string why = GetParam().breakFolder(project); !why.empty())
        GTEST_SKIP() << why;
    // Undoes what the temporary folder's removal cannot (a mount, an immutable file).
    struct Repair {
        const FailureCase& failure;
        const DeviceProject& project;
        // The destructor runs on every exit from the test body, including FAIL and failed
        // assertions.
        ~Repair() {
            if (failure.repair)
                failure.repair(project);
        }
    } repair{GetParam(), project};
    // Taken after the break, so a folder put in place of bank2 is part of the expected listing.
    const std::vector<std::string> before = folderEntries(project.workspace.ProjectDir / "bin");
    const FailingSaveSteps steps(GetParam().failures);
    try {
        // Filled with 2, so any byte of this image that reaches a bank shows up in the checks
        // below.
        Write_Banks(project.files(), imageFilledWith(2), steps);
        FAIL() << "the write went through";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().namedFile), std::string::npos) << error.what();
        // The message must name the bank itself, not a staging name.
        EXPECT_EQ(std::string(error.what()).find(".new"), std::string::npos) << error.what();
    }
    // Equal listings mean no staging file was left behind and no bank vanished.
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"), before);
    // Checked only for regular files, because in BankIsAFolder bank2 is a folder.
    if (fs::is_regular_file(project.bank1())) {
        EXPECT_EQ(readBytes(project.bank1()), std::string(kBank1Size, '\1'));
    }
    if (fs::is_regular_file(project.bank2())) {
        EXPECT_EQ(readBytes(project.bank2()), std::string(kBank2Size, '\1'));
    }
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WriteBanksFailure,
                         ::testing::Values(
                             // The second file cannot be staged: the first one, already staged, is dropped.
                             FailureCase{"SecondStagingFails", leaveAsItIs, "bank2.bin", {{Step::CreateTemporary, "bank2.bin", ENOSPC}}},
                             FailureCase{"FirstStagingFails", leaveAsItIs, "bank1.bin", {{Step::CreateTemporary, "bank1.bin", ENOSPC}}},
                             // A folder in place of a bank would stop the second rename after the first.
                             FailureCase{"BankIsAFolder",
                                         [](const DeviceProject& p) {
                                             // Replaces the written bank2 with a folder once the
                                             // earlier pair exists.
                                             fs::remove(p.bank2());
                                             fs::create_directory(p.bank2());
                                             return std::string();
                                         },
                                         "bank2.bin"},
                             // The second bank cannot be replaced: found before the first is touched.
                             FailureCase{"SecondBankIsImmutable", makeSecondBankImmutable, "bank2.bin", {}, makeSecondBankMutable},
                             FailureCase{"SecondBankIsAMountPoint", mountOverSecondBank, "bank2.bin", {}, unmountSecondBank},
                             // Whatever no check foresees: the second rename fails after the first.
                             FailureCase{"SecondRenameFails", leaveAsItIs, "bank2.bin", {{Step::Rename, ".bank2.bin.tmp-", EXDEV}}},
                             FailureCase{"SecondRenameFailsWithoutHardLinks", leaveAsItIs, "bank2.bin", {{Step::Link, "", EPERM}, {Step::Rename, ".bank2.bin.tmp-", EXDEV}}}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Where there was no earlier pair, a failure leaves no bank behind.
TEST(WriteBanks, FailureWithoutAnEarlierPairLeavesNoBank) {
    DeviceProject project;
    // Fails bank2's rename, the last step, with no earlier pair to protect.
    const FailingSaveSteps steps({{Step::Rename, ".bank2.bin.tmp-", EXDEV}});
    EXPECT_THROW(Write_Banks(project.files(), imageFilledWith(2), steps), FileError);
    // bin must exist but be empty; folderEntries would throw on a missing folder.
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"), std::vector<std::string>{});
}

TEST(WriteBanks, BinThatIsAFileIsAnError) {
    DeviceProject project;
    // A file named bin blocks the folder, and it must stay untouched.
    writeBytes(project.workspace.ProjectDir / "bin", "not a folder");
    EXPECT_THROW(Write_Banks(project.files(), imageFilledWith(0)), FileError);
    EXPECT_EQ(readBytes(project.workspace.ProjectDir / "bin"), "not a folder");
}

TEST(WriteBanks, WithoutAnOpenConfigurationIsAnError) {
    // An empty ProjectFiles gives Write_Banks nowhere to write.
    EXPECT_THROW(Write_Banks(ProjectFiles{}, imageFilledWith(0)), FileError);
}

}  // namespace
}  // namespace velmora
