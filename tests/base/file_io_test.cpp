#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/file_io.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

bool noTemporaryFilesIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            return false;
    }
    return true;
}

TEST(AtomicWrite, ReplacesTheWholeFile) {
    TempDir dir;
    writeBytes(dir / "ParGen.xml", std::string(5000, 'o'));
    writeFileAtomically(dir / "ParGen.xml", "new");
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "new");
    EXPECT_TRUE(noTemporaryFilesIn(dir.path()));
}

TEST(AtomicWrite, FolderRemovedMeanwhileIsAnErrorNamingTheFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Plant");
    std::filesystem::remove(dir / "Plant");
    try {
        writeFileAtomically(dir / "Plant" / "Send_Frame.xml", "x");
        FAIL();
    } catch (const FileError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Send_Frame.xml"), std::string::npos) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
}

// A small file system of its own, for the failures a normal folder cannot show.
// Mounting needs root; elsewhere the tests are skipped.
class MountedFolder : public ::testing::Test {
protected:
    void mountTmpfs(const char* options) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, options) != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted)
            ::umount2(dir.path().c_str(), MNT_DETACH);
    }
    TempDir dir;
    bool mounted = false;
};

TEST_F(MountedFolder, FullFileSystemKeepsTheOldFile) {
    mountTmpfs("size=64k");
    writeBytes(dir / "Receive_Frame.xml", "old content");
    try {
        writeFileAtomically(dir / "Receive_Frame.xml", std::string(256 * 1024, 'x'));
        FAIL() << "a file larger than the file system was saved";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(readBytes(dir / "Receive_Frame.xml"), "old content");
    EXPECT_TRUE(noTemporaryFilesIn(dir.path()));
}

TEST_F(MountedFolder, ReadOnlyFileSystemKeepsTheOldFile) {
    mountTmpfs("size=64k");
    writeBytes(dir / "ParGen.xml", "old content");
    ASSERT_EQ(::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    try {
        writeFileAtomically(dir / "ParGen.xml", "new");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("Read-only file system"), std::string::npos) << error.what();
    }
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "old content");
}

TEST(AtomicWrite, ProcessKilledWhileSavingLeavesTheOldOrTheNewFileNeverAPart) {
    TempDir dir;
    const std::string oldContent(1000, 'o');
    const std::string newContent(32 * 1024 * 1024, 'n');
    for (int delayMs : {0, 2, 5, 20, 60}) {
        writeBytes(dir / "bank2.bin", oldContent);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                writeFileAtomically(dir / "bank2.bin", newContent);
            } catch (...) {
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = readBytes(dir / "bank2.bin");
        EXPECT_TRUE(now == oldContent || now == newContent) << "partial file of " << now.size() << " bytes";
    }
}

}  // namespace
}  // namespace velmora
