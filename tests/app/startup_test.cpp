/*
 * Tests startUpWorkspace, which fills a Workspace and a TextTable from a FolderEnvironment and
 * returns a list of messages, empty in every case here. The InstalledStartUp fixture lays out a
 * bin folder with share/velmora beside it and a home folder that is still absent. Its tests check
 * which folders appear and with what permissions, and where settings, projects and language texts
 * come from. Save_Setting is called after start-up to see where the settings land.
 */
#include "app/startup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/settings.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Everything below the prefix, as names relative to it, sorted.
std::vector<std::string> tree(const fs::path& prefix) {
    std::vector<std::string> names;
    // The recursive walk lists folders as well as files, so even an extra empty folder shows up;
    // sorting makes the result independent of directory order.
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        names.push_back(fs::relative(entry.path(), prefix).string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
    // bits, so a folder can compare equal to 0700.
    return status.st_mode & 07777;
}

// An installed program: <prefix>/bin with <prefix>/share/velmora beside it (English and
// Deutsch shipped), and a home folder that does not exist yet. Whether the program's
// folder can be written does not matter with this layout.
class InstalledStartUp : public ::testing::Test {
protected:
    InstalledStartUp() {
        fs::create_directories(prefix / "bin");
        fs::create_directories(share / "LANGUAGE");
        fs::create_directories(share / "MASTER");
        writeBytes(share / "LANGUAGE" / "English.lng", "STR0 = Begin\n");
        writeBytes(share / "LANGUAGE" / "Deutsch.lng", "STR0 = Anfang\n");
        environment = {prefix / "bin", "", prefix / "home", [](const fs::path&) { return true; }};
    }

    std::vector<std::string> startUp() { return startUpWorkspace(workspace, texts, environment); }

    TempDir prefix;
    // share and data are declared after prefix, so prefix is already set when they are initialised
    // from it.
    fs::path share = prefix / "share" / "velmora";
    fs::path data = prefix / "home" / ".local" / "share" / "velmora";
    FolderEnvironment environment;
    Workspace workspace;
    TextTable texts;
};

TEST_F(InstalledStartUp, CreatesThePrivateDataFolderAndNothingElse) {
    const std::vector<std::string> before = tree(prefix.path());
    EXPECT_TRUE(startUp().empty());
    EXPECT_EQ(workspace.Mode, FolderMode::Installed);
    std::vector<std::string> expected = before;
    // Exactly six folders are added: the home chain and the data folder with LANGUAGE and
    // PROJECTS. No MASTER is made there, and nothing is written beside bin.
    for (const char* added : {"home", "home/.local", "home/.local/share", "home/.local/share/velmora",
                              "home/.local/share/velmora/LANGUAGE", "home/.local/share/velmora/PROJECTS"})
        expected.push_back(added);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree(prefix.path()), expected);
    // The home folder, .local and the data folder must be private to the owner; .local/share is
    // not checked.
    for (const fs::path& level : {prefix / "home", prefix / "home" / ".local", data})
        EXPECT_EQ(modeOf(level), 0700u) << level;
    // With no Velmora.xml, English is chosen.
    EXPECT_EQ(workspace.LanguageName, "English");
    EXPECT_FALSE(workspace.isProjectOpen());
}

TEST_F(InstalledStartUp, SettingsAndConfigurationsComeFromTheDataFolder) {
    fs::create_directories(data / "PROJECTS" / "Plant 7");
    writeBytes(data / "Velmora.xml",
               "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj>"
               "<lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
    EXPECT_TRUE(startUp().empty());
    // The last project's name from the settings file is resolved under data/PROJECTS, and its
    // ParGen.xml lies inside that folder.
    EXPECT_EQ(workspace.ProjectDir, data / "PROJECTS" / "Plant 7");
    EXPECT_EQ(workspace.ParGenFile, data / "PROJECTS" / "Plant 7" / "ParGen.xml");
    EXPECT_EQ(workspace.LanguageName, "Deutsch");
    // texts[0] is the STR0 line of the shipped Deutsch.lng.
    EXPECT_EQ(texts[0], "Anfang");

    workspace.LanguageName = "English";
    Save_Setting(workspace);
    EXPECT_NE(readBytes(data / "Velmora.xml").find("<language>English</language>"), std::string::npos);
    // The save goes back to the data folder it was read from, never beside the executable.
    EXPECT_FALSE(fs::exists(prefix / "bin" / "Velmora.xml"));
}

TEST_F(InstalledStartUp, UsersOwnLanguageFileWinsOverTheShippedOne) {
    fs::create_directories(data / "LANGUAGE");
    // This file has the same name as the shipped one but different text, so the result proves
    // which folder is read.
    writeBytes(data / "LANGUAGE" / "Deutsch.lng", "STR0 = Mein Anfang\n");
    writeBytes(data / "Velmora.xml",
               "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
    startUp();
    EXPECT_EQ(texts[0], "Mein Anfang");
}

// A data folder that cannot be made (a file where the home folder should be): the
// start-up still completes with the defaults, and the save at exit names the file.
TEST_F(InstalledStartUp, DataFolderThatCannotBeCreatedFailsOnlyTheSaves) {
    // A plain file named home makes every folder below it impossible to create.
    writeBytes(prefix / "home", "not a folder");
    EXPECT_TRUE(startUp().empty());
    // DataDir still names the intended folder even though it was not made, which is why the save
    // below fails with that path in its message.
    EXPECT_EQ(workspace.DataDir, data);
    EXPECT_EQ(workspace.LanguageName, "English");
    try {
        Save_Setting(workspace);
        FAIL() << "saved into a folder that does not exist";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find((data / "Velmora.xml").string()), std::string::npos)
            << error.what();
    }
}

TEST(PortableStartUp, CreatesTheThreeFoldersBesideTheExecutable) {
    TempDir dir;
    Workspace workspace;
    TextTable texts;
    // Unlike the fixture, this folder has no share/velmora beside it. The start-up comes out
    // Portable and creates its three folders beside the executable and nothing under home.
    const FolderEnvironment environment{dir.path(), "/elsewhere", dir / "home",
                                        [](const fs::path&) { return true; }};
    EXPECT_TRUE(startUpWorkspace(workspace, texts, environment).empty());
    EXPECT_EQ(workspace.Mode, FolderMode::Portable);
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"LANGUAGE", "MASTER", "PROJECTS"}));
    EXPECT_EQ(workspace.DataDir, dir.path());
}

}  // namespace
}  // namespace velmora
