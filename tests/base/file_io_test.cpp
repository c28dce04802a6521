/*
 * Tests the file functions against what a real file system can do to them. Atomic writes must
 * replace a file whole, or keep the old one when the folder is gone, the disk is full, it is
 * read-only or the writer is killed. Readers must refuse fifos, sockets, folders and links to
 * devices at once, naming the file and the reason. A file counts as missing only when nothing or a
 * dangling link is there, and whole-file readers honour their byte limit. Reads that could block
 * run in a forked child under an alarm, and the mounted-file-system tests need root and are
 * skipped without it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// A leftover temporary shows as any entry whose name contains ".tmp-"; true when the folder holds
// none.
bool noTemporaryFilesIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            return false;
    }
    return true;
}

TEST(AtomicWrite, ReplacesTheWholeFile) {
    TempDir dir;
    // 5000 old bytes against 3 new ones: a write over the old file that did not shorten it would
    // leave "new" followed by 4997 'o's.
    writeBytes(dir / "ParGen.xml", std::string(5000, 'o'));
    writeFileAtomically(dir / "ParGen.xml", "new");
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "new");
    EXPECT_TRUE(noTemporaryFilesIn(dir.path()));
}

TEST(AtomicWrite, FolderRemovedMeanwhileIsAnErrorNamingTheFile) {
    TempDir dir;
    // Created and removed again, so the folder is gone by the time the write needs it.
    std::filesystem::create_directory(dir / "Plant");
    std::filesystem::remove(dir / "Plant");
    try {
        writeFileAtomically(dir / "Plant" / "Send_Frame.xml", "x");
        FAIL();
    } catch (const FileError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Send_Frame.xml"), std::string::npos) << text;
        // The message carries the system's own reason text as well as the file's name.
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
}

// A small file system of its own, for the failures a normal folder cannot show.
// Mounting needs root; elsewhere the tests are skipped.
class MountedFolder : public ::testing::Test {
protected:
    void mountTmpfs(const char* options) {
        // Checked first, so that without root the test is skipped rather than failing on the
        // mount.
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        // The tmpfs is mounted over the test's own temporary folder and hides its contents until
        // unmounted.
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, options) != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        // A detaching unmount also succeeds while the mount is still busy.
        if (mounted)
            ::umount2(dir.path().c_str(), MNT_DETACH);
    }
    TempDir dir;
    bool mounted = false;
};

TEST_F(MountedFolder, FullFileSystemKeepsTheOldFile) {
    // 64 KiB of space: the 262144-byte content below is four times that, so the write runs out of
    // space.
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
    // The old file is written first, and only then is the file system made read-only, so nothing
    // new can be created beside it.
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
    // 32 MiB keeps the child writing long enough for kills after 0 to 60 ms to land at different
    // points of the save.
    const std::string newContent(32 * 1024 * 1024, 'n');
    for (int delayMs : {0, 2, 5, 20, 60}) {
        writeBytes(dir / "bank2.bin", oldContent);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child swallows every error and leaves with _exit, so it never returns into the
            // copy of the test runner it inherited.
            try {
                writeFileAtomically(dir / "bank2.bin", newContent);
            } catch (...) {
            }
            ::_exit(0);
        }
        // The delay decides how far the save gets before SIGKILL; waitpid reaps the child before
        // the file is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = readBytes(dir / "bank2.bin");
        // Any other content, shorter or mixed, is a partly written file.
        EXPECT_TRUE(now == oldContent || now == newContent) << "partial file of " << now.size() << " bytes";
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

// Seconds before the alarm kills a child whose read has not returned.
constexpr unsigned kSecondsAllowed = 5;

// Runs `read` in a child process that may live only a few seconds, so that a reader
// which blocks fails the test instead of hanging it. The outcome is the error's text,
// "read N bytes", or "did not return".
template <class Read>
std::string outcomeOf(Read read) {
    // The pipe carries the outcome's text from the child to the parent.
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    // The default action of SIGALRM ends the child by signal, which the parent reports as "did not
    // return".
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(kSecondsAllowed);
        std::string outcome;
        try {
            outcome = "read " + std::to_string(read()) + " bytes";
        } catch (const FileError& error) {
            outcome = error.what();
        }
        // A failed write leaves the parent with an empty outcome, which fails any comparison.
        [[maybe_unused]] const ssize_t written = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    // Reads until end of file, which comes once the child exits and its write end is closed.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal, the alarm among them, counts as a read that never returned.
    return WIFSIGNALED(status) ? "did not return" : outcome;
}

void makeFifo(const fs::path& file) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << std::strerror(errno);
}

void makeSocket(const fs::path& file) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strcpy also writes the terminating NUL, so the path must be strictly shorter than sun_path.
    ASSERT_LT(file.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, file.c_str());
    // Binding creates the socket's file, which stays after the descriptor is closed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
}

// Something other than a regular file where a reader expects one.
struct NonRegularCase {
    const char* name;
    void (*make)(const fs::path&);
    // The text after "Cannot read file "<name>": " in the expected error.
    const char* reason;
};

void PrintTo(const NonRegularCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const NonRegularCase kNonRegularCases[] = {
    {"Fifo", makeFifo, "it is not a regular file"},
    // A writer that never writes: a reader that opened the pipe would wait for data forever.
    {"FifoWithASilentWriter", [](const fs::path& f) { makeFifo(f); ::open(f.c_str(), O_RDWR | O_CLOEXEC); }, "it is not a regular file"},
    {"Socket", makeSocket, "it is not a regular file"},
    {"Folder", [](const fs::path& f) { fs::create_directory(f); }, "it is a folder"},
    {"LinkToADevice", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "it is not a regular file"},
    {"LinkToAFifo", [](const fs::path& f) { makeFifo(f.string() + ".fifo"); fs::create_symlink(f.string() + ".fifo", f); }, "it is not a regular file"},
};
// clang-format on

class NonRegularFile : public ::testing::TestWithParam<NonRegularCase> {
protected:
    // Puts the case's object at `file` before each test.
    void SetUp() override { GetParam().make(file); }
    TempDir dir;
    // Declared after `dir`, so `dir` is initialised first and `file` can be built from it.
    const fs::path file = dir / "ParGen.xml";
};

TEST_P(NonRegularFile, EveryReaderRefusesItAtOnceNamingTheFile) {
    // Every reader must throw exactly this text; a reader that succeeds yields "read N bytes"
    // instead, and one that blocks yields "did not return".
    const std::string expected = "Cannot read file \"" + file.string() + "\": " + GetParam().reason;
    EXPECT_EQ(outcomeOf([&] { return readWholeFile(file).size(); }), expected);
    EXPECT_EQ(outcomeOf([&] { return readWholeFileBytes(file).size(); }), expected);
    EXPECT_EQ(outcomeOf([&] {
                  ::close(openRegularFileForReading(file));
                  return std::size_t{0};
              }),
              expected);
    EXPECT_EQ(outcomeOf([&] {
                  pugi::xml_document document;
                  loadXmlFile(document, file);
                  return std::size_t{0};
              }),
              expected);
}

TEST_P(NonRegularFile, IsNotMissing) {
    // Something that is there but unreadable is not missing, so readers report it rather than
    // applying their defaults.
    EXPECT_FALSE(isMissingFile(file));
}

INSTANTIATE_TEST_SUITE_P(Cases, NonRegularFile, ::testing::ValuesIn(kNonRegularCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only where nothing is do readers apply their defaults.
TEST(MissingFile, IsNothingAtAllOrALinkToNothing) {
    TempDir dir;
    EXPECT_TRUE(isMissingFile(dir / "nothing"));
    EXPECT_TRUE(isMissingFile(dir / "no folder" / "nothing"));
    // A link to nothing counts as missing, while the empty regular file below does not.
    fs::create_symlink(dir / "nothing", dir / "dangling");
    EXPECT_TRUE(isMissingFile(dir / "dangling"));
    writeBytes(dir / "empty", "");
    EXPECT_FALSE(isMissingFile(dir / "empty"));
}

// Both ways of reading a whole file: into a string, and into a buffer of its own.
using WholeFileReader = std::string (*)(const fs::path&, std::size_t);

std::string readAsBytes(const fs::path& file, std::size_t maxBytes) {
    // Gives the buffer reader the string reader's signature, so both run through the same tests.
    return std::string(readWholeFileBytes(file, maxBytes).view());
}

class ReadWholeFile : public ::testing::TestWithParam<WholeFileReader> {
protected:
    // Without a limit, each test reads with kMaxInputFileBytes.
    static std::string read(const fs::path& file, std::size_t maxBytes = kMaxInputFileBytes) {
        return GetParam()(file, maxBytes);
    }
};

TEST_P(ReadWholeFile, ReadsARegularFileAndALinkToOne) {
    TempDir dir;
    // 70002 bytes ending in a NUL and one byte after it: the two-argument string keeps the NUL, so
    // a read that stops at a zero byte is caught.
    const std::string bytes = std::string(70000, 'x') + std::string("\0y", 2);
    writeBytes(dir / "bank2.bin", bytes);
    fs::create_symlink(dir / "bank2.bin", dir / "link");
    EXPECT_EQ(read(dir / "bank2.bin"), bytes);
    EXPECT_EQ(read(dir / "link"), bytes);
    // A limit of 1000, below the file's 70002 bytes, must refuse the file.
    EXPECT_THROW(read(dir / "bank2.bin", 1000), FileError);
}

TEST_P(ReadWholeFile, TheLimitIsTheLargestSizeRead) {
    TempDir dir;
    writeBytes(dir / "empty", "");
    EXPECT_EQ(read(dir / "empty"), "");
    writeBytes(dir / "limit", std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes read under a limit of 1000, and 999 throws.
    EXPECT_EQ(read(dir / "limit", 1000), std::string(1000, 'x'));
    EXPECT_THROW(read(dir / "limit", 999), FileError);
    // The largest 64-bit value as a limit still reads the 1000 bytes.
    EXPECT_EQ(read(dir / "limit", 0xFFFFFFFFFFFFFFFFull), std::string(1000, 'x'));
}

// A regular file whose size the system does not know beforehand (its size reads as 0)
// is read whole all the same.
TEST_P(ReadWholeFile, ReadsAFileLongerThanItsToldSize) {
    // Files under /proc report a size of 0 yet have content, so a reader that trusted the size
    // would return nothing.
    const fs::path status = "/proc/self/status";
    if (!fs::exists(status))
        GTEST_SKIP() << "no " << status;
    const std::string text = read(status);
    // rfind with position 0 returns 0 only when the text starts with "Name:".
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
    EXPECT_GT(text.size(), 200u);
}

TEST_P(ReadWholeFile, MissingFileGivesTheSystemsReason) {
    TempDir dir;
    try {
        read(dir / "Missing.lng");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read file \"" + (dir / "Missing.lng").string() + "\": No such file or directory");
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadWholeFile,
                         ::testing::Values(static_cast<WholeFileReader>(readWholeFile), readAsBytes));

}  // namespace
}  // namespace velmora
