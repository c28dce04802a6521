/*
 * Tests how a FolderEnvironment decides between portable and installed mode, where user data goes,
 * and which folders each Workspace field names. Machine builds a temporary prefix holding bin and,
 * when asked, share/velmora, and gives it a write probe that returns a fixed answer, so no real
 * permissions are involved. Tables pin down chooseFolderMode and userDataDir. placeFolders is then
 * checked as a whole. Last, the system environment and canCreateFilesIn are tried on a real
 * temporary folder.
 */
#include "base/workspace.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A program folder `bin` in a temporary prefix, with or without the shipped folder
// share/velmora beside it; the write probe answers as told.
struct Machine {
    TempDir prefix;
    FolderEnvironment environment;

    // All paths lie under prefix, so each tree goes away with its TempDir. The home folder is only
    // named here and is never created.
    Machine(bool writable, bool shipped, std::string xdgDataHome = {}) {
        fs::create_directories(prefix / "bin");
        if (shipped)
            fs::create_directories(prefix / "share" / "velmora");
        // The probe ignores the path it is given, so the writable flag alone decides its answer.
        environment = {prefix / "bin", std::move(xdgDataHome), prefix / "home",
                       [writable](const fs::path&) { return writable; }};
    }
};

struct ModeCase {
    const char* name;
    bool writable;
    bool shipped;
    FolderMode mode;
};

class FolderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(FolderModes, WritableFolderWithoutInstalledLayoutIsPortable) {
    const ModeCase& c = GetParam();
    Machine machine(c.writable, c.shipped);
    EXPECT_EQ(chooseFolderMode(machine.environment), c.mode);
}

// Only the first row is portable: a shipped share/velmora folder means installed even when bin is
// writable, and a read-only bin is installed either way.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderModes,
    ::testing::Values(ModeCase{"writable", true, false, FolderMode::Portable},
                      ModeCase{"read_only", false, false, FolderMode::Installed},
                      // The super-user can write into /usr/bin: the layout still says installed.
                      ModeCase{"writable_installed", true, true, FolderMode::Installed},
                      ModeCase{"read_only_installed", false, true, FolderMode::Installed}),
    [](const auto& info) { return std::string(info.param.name); });

struct DataDirCase {
    const char* name;
    const char* xdgDataHome;
    const char* expected;  // below the prefix, or absolute
};

class DataDirs : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDirs, AbsoluteXdgDataHomeElseHomeLocalShare) {
    const DataDirCase& c = GetParam();
    Machine machine(false, true, c.xdgDataHome);
    const fs::path expected =
        fs::path(c.expected).is_absolute() ? fs::path(c.expected) : machine.prefix / c.expected;
    EXPECT_EQ(userDataDir(machine.environment), expected);
}

// Only an absolute XDG data home is used, with velmora appended, so /srv/data gives
// /srv/data/velmora. Empty, data and ./data all fall back to home/.local/share/velmora.
INSTANTIATE_TEST_SUITE_P(Table, DataDirs,
                         ::testing::Values(DataDirCase{"unset", "", "home/.local/share/velmora"},
                                           DataDirCase{"absolute", "/srv/data", "/srv/data/velmora"},
                                           DataDirCase{"relative", "data", "home/.local/share/velmora"},
                                           DataDirCase{"dot_relative", "./data",
                                                       "home/.local/share/velmora"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkspaceFolders, PortableKeepsEverythingBesideTheExecutable) {
    Machine machine(true, false);
    Workspace workspace;
    workspace.placeFolders(machine.environment);
    const fs::path bin = machine.prefix / "bin";
    EXPECT_EQ(workspace.Mode, FolderMode::Portable);
    EXPECT_EQ(workspace.ProgramDir, bin);
    // In portable mode the data folder is bin itself, so MASTER, PROJECTS and LANGUAGE all sit
    // beside the executable, and only one language folder is searched.
    EXPECT_EQ(workspace.DataDir, bin);
    EXPECT_EQ(workspace.MasterDir, bin / "MASTER");
    EXPECT_EQ(workspace.ProjectsDir, bin / "PROJECTS");
    EXPECT_EQ(workspace.LanguageDir, bin / "LANGUAGE");
    EXPECT_EQ(workspace.languageDirs(), std::vector<fs::path>{bin / "LANGUAGE"});
    EXPECT_EQ(workspace.foldersToCreate(),
              (std::vector<fs::path>{bin / "MASTER", bin / "PROJECTS", bin / "LANGUAGE"}));
    // Both modes give the same updater folders: bin, and lib/velmora under the same prefix.
    EXPECT_EQ(workspace.UpdaterDirs, (std::vector<fs::path>{bin, machine.prefix / "lib" / "velmora"}));
}

TEST(WorkspaceFolders, InstalledWritesToTheDataFolderAndReadsTheShippedOnes) {
    Machine machine(false, true, "/srv/user-data");
    Workspace workspace;
    workspace.placeFolders(machine.environment);
    const fs::path data = "/srv/user-data/velmora";
    const fs::path share = machine.prefix / "share" / "velmora";
    EXPECT_EQ(workspace.Mode, FolderMode::Installed);
    EXPECT_EQ(workspace.ProgramDir, machine.prefix / "bin");
    EXPECT_EQ(workspace.DataDir, data);
    EXPECT_EQ(workspace.ProjectsDir, data / "PROJECTS");
    EXPECT_EQ(workspace.LanguageDir, data / "LANGUAGE");
    EXPECT_EQ(workspace.ShippedLanguageDir, share / "LANGUAGE");
    EXPECT_EQ(workspace.MasterDir, share / "MASTER");
    // User translations come first, then the shipped ones. The folders to create are the data ones
    // only, so MASTER, read from share, is never among them.
    EXPECT_EQ(workspace.languageDirs(), (std::vector<fs::path>{data / "LANGUAGE", share / "LANGUAGE"}));
    EXPECT_EQ(workspace.foldersToCreate(),
              (std::vector<fs::path>{data, data / "PROJECTS", data / "LANGUAGE"}));
    EXPECT_EQ(workspace.UpdaterDirs,
              (std::vector<fs::path>{machine.prefix / "bin", machine.prefix / "lib" / "velmora"}));
}

// A portable folder copied to read-only media: the shipped files are those beside it.
TEST(WorkspaceFolders, ReadOnlyPortableFolderReadsItsOwnShippedFiles) {
    Machine machine(false, false);
    Workspace workspace;
    workspace.placeFolders(machine.environment);
    const fs::path bin = machine.prefix / "bin";
    // bin is neither writable nor beside share/velmora, so the mode is installed with data under
    // home, and the shipped files are read from bin.
    EXPECT_EQ(workspace.Mode, FolderMode::Installed);
    EXPECT_EQ(workspace.DataDir, machine.prefix / "home" / ".local" / "share" / "velmora");
    EXPECT_EQ(workspace.ShippedLanguageDir, bin / "LANGUAGE");
    EXPECT_EQ(workspace.MasterDir, bin / "MASTER");
}

TEST(WorkspaceFolders, SystemEnvironmentHasAnAbsoluteHomeAndTheRealProbe) {
    TempDir dir;
    const FolderEnvironment environment = systemFolderEnvironment(dir.path());
    EXPECT_EQ(environment.programDir, dir.path());
    EXPECT_TRUE(environment.homeDir.is_absolute()) << environment.homeDir;
    // The assertion comes first because calling an empty std::function throws bad_function_call,
    // which would end the test with an exception instead of a failure.
    ASSERT_TRUE(environment.canWrite);
    EXPECT_TRUE(environment.canWrite(dir.path()));
}

// The probe leaves nothing behind, and answers no where nobody can create a file: a
// missing folder, a file in a folder's place, and /proc, which refuses even the
// super-user.
TEST(WriteProbe, CreatesAndRemovesAFileOrAnswersNo) {
    TempDir dir;
    EXPECT_TRUE(canCreateFilesIn(dir.path()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(canCreateFilesIn(dir / "missing"));
    testing::writeBytes(dir / "file", "x");
    EXPECT_FALSE(canCreateFilesIn(dir / "file"));
    EXPECT_FALSE(canCreateFilesIn("/proc"));
}

}  // namespace
}  // namespace velmora
