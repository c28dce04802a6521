/*
 * Checks how the workspace settings are read, written, stored and used at start-up: project name,
 * device address, language and four on/off flags. readSettings reads each value from its own
 * element path and falls back to that value's default on its own. This happens when the element is
 * absent, empty, not plain text, or, for a flag, anything other than exactly 1. A declaration or
 * comment before the root leaves every value at its default. settingsDocument writes one fixed
 * document, and Save_Setting stores it as Velmora.xml in the program folder. loadSettingsFile
 * gives no problem for a good or missing file, and a text naming the file for a broken one,
 * keeping the defaults. startUpWorkspace creates the program's folders and fills the text table.
 * It opens the stored project only when its folder lies directly inside PROJECTS.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/startup.h"
#include "base/file_io.h"
#include "base/settings.h"
#include "base/xml_file.h"
#include "language/text_numbers.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Plain copy of the seven settings, so one EXPECT_EQ compares and prints all of them.
struct SettingsValues {
    std::string projectName;
    std::string ipAddress;
    std::string language;
    bool internet, update, jump, autoSize;
};

// Order follows the fields of SettingsValues: internet, update check, jump on enter, auto size on
// double click.
SettingsValues valuesOf(const Workspace& w) {
    return {w.ProjectName,       w.DeviceIpAddress,  w.LanguageName,         w.EnableInternet,
            w.EnableUpdateCheck, w.JumpFieldOnEnter, w.AutoSizeOnDoubleClick};
}

bool operator==(const SettingsValues& a, const SettingsValues& b) {
    return a.projectName == b.projectName && a.ipAddress == b.ipAddress && a.language == b.language &&
           a.internet == b.internet && a.update == b.update && a.jump == b.jump && a.autoSize == b.autoSize;
}

std::ostream& operator<<(std::ostream& out, const SettingsValues& v) {
    // Without boolalpha the four flags print run together as digits, e.g. 1001.
    return out << "{" << v.projectName << ", " << v.ipAddress << ", " << v.language << ", " << v.internet
               << v.update << v.jump << v.autoSize << "}";
}

// What readSettings leaves when it finds no value at all: no project, the default address, English
// and every flag off.
const SettingsValues kDefaults{"", "192.168.2.205", "English", false, false, false, false};

struct SettingsCase {
    const char* name;
    std::string document;
    SettingsValues expected;
};

class SettingsReading : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsReading, ReadsEachValueOnItsOwn) {
    pugi::xml_document document;
    loadXmlText(document, GetParam().document, "Velmora.xml");
    Workspace workspace;
    // A stale language first shows that a missing language element resets it to the default
    // instead of keeping the earlier value.
    workspace.LanguageName = "stale";
    readSettings(workspace, document);
    EXPECT_EQ(valuesOf(workspace), GetParam().expected);
}

// Every value differs from its default, so a case that expects kDefaults from this text
// (DeclarationFirst, CommentFirst) shows that nothing at all was read.
const std::string kFull =
    "<Conf_Settings><lastproj><projectname>Plant A</projectname></lastproj>"
    "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd><lastlang><language>Italiano</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
    "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
    "</lastinternet></Conf_Settings>";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, SettingsReading, ::testing::Values(
    SettingsCase{"AllValues", kFull, {"Plant A", "10.0.0.7", "Italiano", true, true, true, true}},
    SettingsCase{"OnlyLanguage", "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>", {"", "192.168.2.205", "Deutsch", false, false, false, false}},
    SettingsCase{"RootNameNotChecked", "<Other><lastipadd><ipaddress>abc</ipaddress></lastipadd></Other>", {"", "abc", "English", false, false, false, false}},
    SettingsCase{"DeclarationFirst", "<?xml version=\"1.0\"?>" + kFull, kDefaults},
    SettingsCase{"CommentFirst", "<!-- saved -->" + kFull, kDefaults},
    SettingsCase{"FlagsOnlyExactlyOne", "<C><lastinternet><enable_internet> 1</enable_internet><enable_update>yes</enable_update><enable_jump_field_tables>0</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></C>", {"", "192.168.2.205", "English", false, false, false, true}},
    SettingsCase{"CaseOfNamesCounts", "<C><LastLang><language>Deutsch</language></LastLang></C>", kDefaults},
    SettingsCase{"NotTextOnlyGivesDefault", "<C><lastlang><language>De<b/>utsch</language></lastlang><lastproj><projectname><x>P</x></projectname></lastproj></C>", kDefaults},
    SettingsCase{"EmptyElementGivesDefault", "<C><lastipadd><ipaddress/></lastipadd><lastlang><language></language></lastlang></C>", kDefaults},
    SettingsCase{"FirstOfTwoElements", "<C><lastlang><language>Deutsch</language><language>Italiano</language></lastlang></C>", {"", "192.168.2.205", "Deutsch", false, false, false, false}},
    SettingsCase{"ProcessingInstructionsOfTheSameNameAreNoElements", "<C><?lastlang x?><lastlang><?language y?><language>Deutsch</language></lastlang><?lastinternet z?><lastinternet><enable_update>1</enable_update></lastinternet></C>", {"", "192.168.2.205", "Deutsch", false, true, false, false}},
    SettingsCase{"EscapedText", "<C><lastproj><projectname>A &amp; B</projectname></lastproj></C>", {"A & B", "192.168.2.205", "English", false, false, false, false}},
    SettingsCase{"OnlyRoot", "<Conf_Settings/>", kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(SettingsWriting, WritesTheExactDocumentInOrder) {
    Workspace workspace;
    // The name holds < and >, which must come out as &lt; and &gt;; the flags are written as 1 or
    // 0 in a fixed order.
    workspace.ProjectName = "Line <2>";
    workspace.DeviceIpAddress = "192.168.2.10";
    workspace.LanguageName = "English";
    workspace.EnableInternet = true;
    workspace.AutoSizeOnDoubleClick = true;
    EXPECT_EQ(settingsDocument(workspace),
              "<Conf_Settings><lastproj><projectname>Line &lt;2&gt;</projectname></lastproj>"
              "<lastipadd><ipaddress>192.168.2.10</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(SettingsWriting, WrittenFileReadsBackToTheSameValues) {
    TempDir dir;
    Workspace written;
    written.setProgramDir(dir.path());
    // A name beyond ASCII checks that the text survives the trip through the file unchanged.
    written.ProjectName = "Ä project";
    written.DeviceIpAddress = "";
    written.LanguageName = "Italiano";
    written.EnableUpdateCheck = true;
    written.JumpFieldOnEnter = true;
    // Writes Velmora.xml into the program folder set above, where the second workspace reads it.
    Save_Setting(written);

    Workspace read;
    read.setProgramDir(dir.path());
    // No value means no problem to report.
    EXPECT_EQ(loadSettingsFile(read), std::nullopt);
    // An empty address is stored as an empty element, which reads back as the default.
    SettingsValues expected = valuesOf(written);
    expected.ipAddress = "192.168.2.205";
    EXPECT_EQ(valuesOf(read), expected);
}

TEST(SettingsFile, MissingFileGivesDefaultsWithoutComplaint) {
    TempDir dir;
    Workspace workspace;
    workspace.setProgramDir(dir.path());
    // A missing file is the first start: no problem and all defaults.
    EXPECT_EQ(loadSettingsFile(workspace), std::nullopt);
    EXPECT_EQ(valuesOf(workspace), kDefaults);
}

TEST(SettingsFile, BrokenFileGivesDefaultsAndNamesTheProblem) {
    // Three broken contents: an empty file, a root left open, and bytes that are not XML; the
    // length 12 keeps the bytes after the leading NUL.
    for (const std::string& content : {std::string(""), std::string("<Conf_Settings><lastproj>"),
                                       std::string("\x00\xff\xfe garbage", 12)}) {
        TempDir dir;
        writeBytes(dir / "Velmora.xml", content);
        Workspace workspace;
        workspace.setProgramDir(dir.path());
        const auto problem = loadSettingsFile(workspace);
        ASSERT_TRUE(problem.has_value()) << content;
        EXPECT_NE(problem->find("Velmora.xml"), std::string::npos) << *problem;
        EXPECT_EQ(valuesOf(workspace), kDefaults);
    }
}

// A named pipe is not a missing file, and a NUL byte after a complete document makes
// the file not well-formed: both are told like any broken settings file.
TEST(SettingsFile, NamedPipeOrNulByteIsToldLikeABrokenFile) {
    const auto makePipe = [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0644); };
    const auto writeNul = [](const std::filesystem::path& file) {
        // The explicit length keeps the bytes after the NUL, which the const char* constructor
        // would drop.
        writeBytes(file, std::string("<Conf_Settings><lastlang><language>Italiano</language></lastlang>"
                                     "</Conf_Settings>\0<<junk",
                                     89));
    };
    using Make = std::function<void(const std::filesystem::path&)>;
    for (const Make& make : std::vector<Make>{makePipe, writeNul}) {
        TempDir dir;
        make(dir / "Velmora.xml");
        Workspace workspace;
        workspace.setProgramDir(dir.path());
        const auto problem = loadSettingsFile(workspace);
        ASSERT_TRUE(problem.has_value());
        // The problem must carry the full path, not just the file name.
        EXPECT_NE(problem->find((dir / "Velmora.xml").string()), std::string::npos) << *problem;
        // Even though the text before the NUL is a complete document naming Italiano, nothing from
        // it is kept.
        EXPECT_EQ(valuesOf(workspace), kDefaults);
    }
}

// A hand-edited name with a character reference to a control character reads as it is,
// but is not written back as the reference XML 1.0 forbids: the save is refused and
// says why, and the file stays as it was.
TEST(SettingsFile, NameWithAControlCharacterIsNotWrittenBack) {
    TempDir dir;
    const std::string stored =
        "<Conf_Settings><lastproj><projectname>A&#x1;B</projectname></lastproj></Conf_Settings>";
    writeBytes(dir / "Velmora.xml", stored);
    Workspace workspace;
    workspace.setProgramDir(dir.path());
    ASSERT_EQ(loadSettingsFile(workspace), std::nullopt);
    // The character reference reads as the single control byte, split into two literals so the B
    // is not taken into the hex escape.
    EXPECT_EQ(workspace.ProjectName,
              "A\x01"
              "B");
    try {
        Save_Setting(workspace);
        FAIL() << "written: " << readBytes(dir / "Velmora.xml");
    } catch (const FileError& error) {
        // The message names the element and shows the character as <U+0001>, so it holds no
        // control character itself.
        EXPECT_EQ(std::string(error.what()), "Cannot save file \"" + (dir / "Velmora.xml").string() +
                                                 "\": the text of <projectname> \"A<U+0001>B\" holds the "
                                                 "character U+0001, which an XML file cannot hold");
    }
    // The stored text is unchanged byte for byte after the refused save.
    EXPECT_EQ(readBytes(dir / "Velmora.xml"), stored);
}

TEST(SettingsFile, FailedSaveLeavesWhatWasThereAndSaysWhy) {
    TempDir dir;
    Workspace missingFolder;
    // A program folder that does not exist, so the save cannot even start.
    missingFolder.setProgramDir(dir / "gone");
    try {
        Save_Setting(missingFolder);
        FAIL() << "saving into a missing folder must fail";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("Velmora.xml"), std::string::npos) << error.what();
    }

    // A folder where the file belongs: the final rename fails after the data was written.
    std::filesystem::create_directory(dir / "Velmora.xml");
    // A file inside lets the test check that the folder's content survives the failed save.
    writeBytes(dir / "Velmora.xml" / "inside", "keep");
    Workspace workspace;
    workspace.setProgramDir(dir.path());
    EXPECT_THROW(Save_Setting(workspace), FileError);
    EXPECT_EQ(readBytes(dir / "Velmora.xml" / "inside"), "keep");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // No name holding ".tmp-" may stay in the folder after the failure.
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << "temporary file left behind";
    }
}

// A fresh folder, workspace and text table for each test.
class StartUp : public ::testing::Test {
protected:
    TempDir dir;
    Workspace workspace;
    TextTable texts;
};

TEST_F(StartUp, FirstStartInAnEmptyFolder) {
    // startUpWorkspace returns the problems to tell the user; an empty folder gives none.
    const auto problems = startUpWorkspace(workspace, texts, dir.path());
    EXPECT_TRUE(problems.empty());
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
    }
    EXPECT_EQ(valuesOf(workspace), kDefaults);
    EXPECT_FALSE(workspace.isProjectOpen());
    EXPECT_FALSE(workspace.versionCheckEnabled());
    EXPECT_EQ(texts.TextCount(), TextTable::kTextCount);
    // The table holds every text, and text 18 holds its expected English text, with no language
    // file written beforehand.
    EXPECT_EQ(texts[18], "Error! Project not Valid");
}

TEST_F(StartUp, RestoresAStoredConfigurationWhoseFolderExists) {
    std::filesystem::create_directories(dir / "PROJECTS" / "Line1");
    writeBytes(dir / "Velmora.xml",
               "<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj></Conf_Settings>");
    startUpWorkspace(workspace, texts, dir.path());
    ASSERT_TRUE(workspace.isProjectOpen());
    // All five project files follow from the project folder under PROJECTS.
    EXPECT_EQ(workspace.ProjectDir, dir / "PROJECTS" / "Line1");
    EXPECT_EQ(workspace.ParGenFile, dir / "PROJECTS" / "Line1" / "ParGen.xml");
    EXPECT_EQ(workspace.ReceiveFrameFile, dir / "PROJECTS" / "Line1" / "Receive_Frame.xml");
    EXPECT_EQ(workspace.ReceiveInfoFile, dir / "PROJECTS" / "Line1" / "Receive_Info.xml");
    EXPECT_EQ(workspace.SendFrameFile, dir / "PROJECTS" / "Line1" / "Send_Frame.xml");
    EXPECT_EQ(workspace.SendInfoFile, dir / "PROJECTS" / "Line1" / "Send_Info.xml");
}

TEST_F(StartUp, KeepsTheNameOfAConfigurationWhoseFolderWasDeleted) {
    writeBytes(dir / "Velmora.xml",
               "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj></Conf_Settings>");
    startUpWorkspace(workspace, texts, dir.path());
    EXPECT_FALSE(workspace.isProjectOpen());
    // The name is kept and still written by settingsDocument; only opening the project is skipped.
    EXPECT_EQ(workspace.ProjectName, "Gone");
    EXPECT_NE(settingsDocument(workspace).find("<projectname>Gone</projectname>"), std::string::npos);
}

TEST_F(StartUp, StoredNameOutsideTheProjectsFolderOpensNothing) {
    std::filesystem::create_directories(dir / "PROJECTS" / "Line1" / "inner");
    // Names that step out of PROJECTS, name PROJECTS itself or reach one level deeper, plus one
    // with a backslash; the same workspace is started again for each name.
    for (const std::string name : {"..", ".", "../PROJECTS", "Line1/inner", "Line1\\..", "../../.."}) {
        writeBytes(dir / "Velmora.xml", "<Conf_Settings><lastproj><projectname>" + name +
                                            "</projectname></lastproj></Conf_Settings>");
        startUpWorkspace(workspace, texts, dir.path());
        EXPECT_FALSE(workspace.isProjectOpen()) << name;
        // The stored name is kept as it was, even though nothing is opened.
        EXPECT_EQ(workspace.ProjectName, name);
    }
}

TEST_F(StartUp, MalformedSettingsAreToldOnceAndStartUpCompletes) {
    writeBytes(dir / "Velmora.xml", "<Conf_Settings><lastlang>");
    const auto problems = startUpWorkspace(workspace, texts, dir.path());
    ASSERT_EQ(problems.size(), 1u);
    // rfind(..., 0) == 0 checks that the problem begins with the settings-unreadable text.
    EXPECT_EQ(problems[0].rfind(texts[main_window_text::kSettingsUnreadable], 0), 0u);
    EXPECT_NE(problems[0].find("Velmora.xml"), std::string::npos);
    EXPECT_EQ(valuesOf(workspace), kDefaults);
    EXPECT_EQ(texts.TextCount(), TextTable::kTextCount);
    // Start-up goes on past the bad file: the texts are filled and the folders are created.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "LANGUAGE"));
}

TEST_F(StartUp, BothInternetFlagsArmTheVersionCheck) {
    writeBytes(dir / "Velmora.xml",
               "<C><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></"
               "lastinternet></C>");
    startUpWorkspace(workspace, texts, dir.path());
    // Both enable_internet and enable_update at 1 arm the check; on a first start, with both off,
    // it stays off.
    EXPECT_TRUE(workspace.versionCheckEnabled());
}

}  // namespace
}  // namespace velmora
