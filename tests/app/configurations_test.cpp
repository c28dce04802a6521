/*
 * Google Test cases for the free functions that manage configuration folders under PROJECTS.
 * createConfiguration returns the message to show, or nullopt on success, and on success fills the
 * workspace paths. listConfigurations and sortConfigurationNames give an order that ignores case,
 * Search_Open_Conf finds a name the same way, and openConfiguration together with
 * currentConfigurationName track the open folder. The fixture roots a Workspace in a temporary
 * folder holding two folders and one file, so each test can check both the result and that nothing
 * else on disk changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/configurations.h"
#include "support/english_texts.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

// A program folder with PROJECTS holding the folders "Plant A" and "äpfel" and the
// file "notes".
class ConfigurationFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // ProjectsDir is read right after this, so it has to be derived from the program folder
        // first.
        workspace.setProgramDir(dir.path());
        fs::create_directories(workspace.ProjectsDir / "Plant A");
        fs::create_directories(workspace.ProjectsDir / "äpfel");
        writeBytes(workspace.ProjectsDir / "notes", "x");
    }

    std::vector<std::string> entriesOf(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration order is unspecified, so the names are sorted to make the
        // comparisons stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    Workspace workspace;
    const TextTable& texts = testing::englishTexts();
};

// kEmpty and kInvalid differ only in the case of "Project", so the expected message also shows
// which check refused the name.
const std::string kEmpty = "Error! Name Project is not valid";
const std::string kExists = "Error! Name project is not valid because directory already exists";
const std::string kInvalid = "Error! Name project is not valid";

struct RefusedName {
    // Used as the generated test name.
    const char* label;
    std::string name;
    std::string message;
};

class RefusedConfigurationName : public ConfigurationFolder,
                                 public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedConfigurationName, IsToldAndCreatesNothing) {
    const std::vector<std::string> before = entriesOf(workspace.ProjectsDir);
    EXPECT_EQ(createConfiguration(workspace, texts, GetParam().name), GetParam().message);
    EXPECT_EQ(entriesOf(workspace.ProjectsDir), before);
    // The program folder must still hold only PROJECTS, so a name like "../escape" created nothing
    // beside it.
    EXPECT_TRUE(entriesOf(dir.path()) == std::vector<std::string>{"PROJECTS"});
    EXPECT_FALSE(workspace.isProjectOpen());
    // A refused name leaves the workspace as it was: closed, with an empty name.
    EXPECT_TRUE(workspace.ProjectName.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, RefusedConfigurationName, ::testing::Values(
    RefusedName{"Empty", "", kEmpty},
    RefusedName{"SameCase", "Plant A", kExists},
    RefusedName{"OtherCase", "PLANT a", kExists},
    RefusedName{"OtherCaseBeyondAscii", "ÄPFEL", kExists},
    RefusedName{"BlanksAreNotTrimmed", " ", kInvalid},
    RefusedName{"Colon", "a:b", kInvalid},
    RefusedName{"QuestionMark", "why?", kInvalid},
    RefusedName{"Slash", "Plant A/sub", kInvalid},
    RefusedName{"Backslash", "a\\b", kInvalid},
    RefusedName{"ParentFolder", "..", kInvalid},
    RefusedName{"ParentPath", "../escape", kInvalid},
    RefusedName{"Dot", ".", kInvalid},
    RefusedName{"LeadingDotIsHidden", ".hidden", kInvalid},
    RefusedName{"TrailingDot", "plant.", kInvalid},
    RefusedName{"TrailingBlank", "plant ", kInvalid},
    RefusedName{"ControlCharacter", "a\tb", kInvalid},
    RefusedName{"DeviceName", "con", kInvalid},
    RefusedName{"DeviceWithExtension", "LPT1.cfg", kInvalid},
    RefusedName{"SerialPort", "Com9", kInvalid},
    RefusedName{"ExistingFileName", "notes", kInvalid},
    RefusedName{"TooLong", std::string(300, 'n'), kInvalid}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(ConfigurationFolder, ExistsCheckComesBeforeTheNameRules) {
    // "con" exists, so "CON" gets the exists message and not the device-name one: the existence
    // check, which ignores case, runs first.
    fs::create_directory(workspace.ProjectsDir / "con");
    EXPECT_EQ(createConfiguration(workspace, texts, "CON"), kExists);
}

TEST_F(ConfigurationFolder, MissingProjectsFolderFailsTheCreation) {
    fs::remove_all(workspace.ProjectsDir);
    // Without PROJECTS the creation fails, and the folder is not made again.
    EXPECT_EQ(createConfiguration(workspace, texts, "Line 1"), kInvalid);
    EXPECT_FALSE(fs::exists(workspace.ProjectsDir));
}

class AcceptedConfigurationName : public ConfigurationFolder,
                                  public ::testing::WithParamInterface<std::string> {};

TEST_P(AcceptedConfigurationName, BecomesTheActiveConfigurationWithAnEmptyBinFolder) {
    const std::string& name = GetParam();
    // nullopt means success; ASSERT stops the test here, because every check below needs the
    // folder.
    ASSERT_EQ(createConfiguration(workspace, texts, name), std::nullopt);
    const fs::path folder = workspace.ProjectsDir / name;
    // The new folder holds only an empty bin folder; no settings files are written yet.
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"bin"});
    EXPECT_TRUE(fs::is_empty(folder / "bin"));
    EXPECT_EQ(workspace.ProjectName, name);
    EXPECT_EQ(workspace.ProjectDir, folder);
    EXPECT_EQ(workspace.ParGenFile, folder / "ParGen.xml");
    EXPECT_EQ(workspace.SendInfoFile, folder / "Send_Info.xml");
}

INSTANTIATE_TEST_SUITE_P(Names, AcceptedConfigurationName,
                         ::testing::Values("Line 2", " leading blank", "v1.2 (test)", "Plant A2", "CONSOLE",
                                           "COM10", "Anlage Süd", std::string(255, 'n')));

TEST_F(ConfigurationFolder, ListsVisibleFoldersOnly) {
    for (const char* name : {"b", ".hidden"})
        fs::create_directory(workspace.ProjectsDir / name);
    // A link to a folder is listed like a folder, while ".hidden" and the file "notes" are left
    // out.
    fs::create_directory_symlink(workspace.ProjectsDir / "b", workspace.ProjectsDir / "link to b");
    const std::vector<std::string> expected = {"b", "link to b", "Plant A", "äpfel"};
    EXPECT_EQ(listConfigurations(workspace.ProjectsDir), expected);
}

// The folders come in the order a file system that ignores case keeps them: names
// compared in upper case ("_" then sorts after the letters, "Ä" after "Z"), digits
// one by one, and two names that differ only in case by their plain bytes.
TEST_F(ConfigurationFolder, ListsFoldersInNameOrderWithoutRegardToCase) {
    for (const char* name : {"Second_Config", "demo_Line_3", "Alpha", "Demo_Line_3", "beta", "_Draft",
                             "Line 2", "Line 10", "ZETA"})
        fs::create_directory(workspace.ProjectsDir / name);
    const std::vector<std::string> expected = {"Alpha",   "beta",   "Demo_Line_3", "demo_Line_3",
                                               "Line 10", "Line 2", "Plant A",     "Second_Config",
                                               "ZETA",    "_Draft", "äpfel"};
    EXPECT_EQ(listConfigurations(workspace.ProjectsDir), expected);
}

struct SortCase {
    const char* label;
    std::vector<std::string> names;
    std::vector<std::string> expected;
};

class SortConfigurationNames : public ::testing::TestWithParam<SortCase> {};

// Every input order gives the same list: the order is total.
TEST_P(SortConfigurationNames, GivesOneOrderWhateverTheInputOrder) {
    std::vector<std::string> names = GetParam().names;
    sortConfigurationNames(names);
    EXPECT_EQ(names, GetParam().expected);
    // Sorting the reversed input must give the same list; if two names compared equal, their input
    // order would show.
    std::vector<std::string> reversed(GetParam().names.rbegin(), GetParam().names.rend());
    sortConfigurationNames(reversed);
    EXPECT_EQ(reversed, GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, SortConfigurationNames, ::testing::Values(
    SortCase{"issue", {"Second_Config", "Demo_Line_3"}, {"Demo_Line_3", "Second_Config"}},
    SortCase{"case only", {"demo", "DEMO", "Demo"}, {"DEMO", "Demo", "demo"}},
    SortCase{"letters beyond ASCII", {"Zoo", "öl", "Öko", "apfel"}, {"apfel", "Zoo", "Öko", "öl"}},
    SortCase{"prefix first", {"Line 2b", "line 2"}, {"line 2", "Line 2b"}},
    SortCase{"empty list", {}, {}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { std::string name = info.param.label; std::replace(name.begin(), name.end(), ' ', '_'); return name; });
// clang-format on

TEST_F(ConfigurationFolder, MissingProjectsFolderListsNothing) {
    fs::remove_all(workspace.ProjectsDir);
    // A missing PROJECTS folder gives an empty list rather than an error.
    EXPECT_TRUE(listConfigurations(workspace.ProjectsDir).empty());
}

struct SearchCase {
    std::string name;
    int expected;
};

class SearchOpenConf : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchOpenConf, FindsTheFirstNameEqualWithoutRegardToCase) {
    // "beta" and "BETA" both match "Beta", and the earlier index 1 wins; "GRÖSSE" does not match
    // "Größe", since ß is not expanded to SS, while "GRÖßE" matches at 3 by comparing one
    // character at a time.
    const std::vector<std::string> names = {"Alpha", "beta", "BETA", "Größe"};
    EXPECT_EQ(Search_Open_Conf(names, GetParam().name), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, SearchOpenConf, ::testing::Values(
    SearchCase{"alpha", 0},
    SearchCase{"Beta", 1},
    SearchCase{"BETA", 1},
    SearchCase{"GRÖSSE", -1},
    SearchCase{"gröSSe", -1},
    SearchCase{"GRÖßE", 3},
    SearchCase{"", -1},
    SearchCase{"Alph", -1}));
// clang-format on

TEST_F(ConfigurationFolder, CurrentNameIsTheFolderBelowProjects) {
    // Empty while no configuration is open.
    EXPECT_EQ(currentConfigurationName(workspace), "");
    ASSERT_TRUE(openConfiguration(workspace, "Plant A"));
    EXPECT_EQ(currentConfigurationName(workspace), "Plant A");
    // Opening also sets the paths of the files inside the folder.
    EXPECT_EQ(workspace.ReceiveFrameFile, workspace.ProjectsDir / "Plant A" / "Receive_Frame.xml");
}

TEST_F(ConfigurationFolder, OpeningRefusesNamesWithoutAConfigurationFolder) {
    fs::create_directories(workspace.ProjectsDir / "Plant A" / "sub");
    // Each name here is not a direct configuration folder: empty, missing, a file, a nested path,
    // or a dot path.
    for (const std::string name : {"", "Gone", "notes", "Plant A/sub", "..", "."}) {
        EXPECT_FALSE(openConfiguration(workspace, name)) << name;
        EXPECT_FALSE(workspace.isProjectOpen()) << name;
    }
}

}  // namespace
}  // namespace velmora
