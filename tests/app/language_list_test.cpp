/*
 * Checks the language-list helpers: languageFileNames over one folder or an ordered list of
 * folders, the case-free order lessWithoutCase, languageNameOf, the six-per-page split
 * languagePage, and flagFileFor's choice of picture. Each filesystem test builds its own TempDir,
 * so no test depends on another's files.
 */
#include <gtest/gtest.h>

#include "app/language_list.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

TEST(LanguageList, TakesWritableRegularLanguageFilesSortedWithoutCase) {
    TempDir dir;
    // Only "deutsch", "English", "espanol", "Italiano" and "Zulu" should survive: "notes.txt" and
    // "Italiano.bmp" have another extension, and leaving out "x.LNG" shows that the extension is
    // matched with its case.
    for (const char* name : {"deutsch.lng", "Italiano.lng", "English.lng", "Zulu.lng", "espanol.lng",
                             "notes.txt", "Italiano.bmp", "x.LNG"}) {
        writeBytes(dir / name, "STR0 = x\n");
    }
    fs::create_directory(dir / "Folder.lng");
    // The link points at a regular writable file, yet "Linked.lng" is not expected, so links are
    // left out rather than followed.
    fs::create_symlink(dir / "English.lng", dir / "Linked.lng");
    writeBytes(dir / "ReadOnly.lng", "STR0 = x\n");
    // Taking every write bit away keeps "ReadOnly.lng" out of the list.
    fs::permissions(dir / "ReadOnly.lng",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    // Case is ignored in the order: "deutsch" comes before "English" and "espanol" before
    // "Italiano", which plain byte order would put the other way round.
    EXPECT_EQ(
        languageFileNames(dir.path()),
        (std::vector<std::string>{"deutsch.lng", "English.lng", "espanol.lng", "Italiano.lng", "Zulu.lng"}));
}

TEST(LanguageList, MissingFolderGivesNone) {
    TempDir dir;
    // A folder that does not exist yields an empty list, not an error.
    EXPECT_TRUE(languageFileNames(dir / "LANGUAGE").empty());
}

// The user's folder and the shipped one: a name in both is listed once, and a missing
// user folder (before the first start created it) leaves the shipped languages.
TEST(LanguageList, BothFoldersListedOnceSorted) {
    TempDir dir;
    fs::create_directories(dir / "user");
    fs::create_directories(dir / "shipped");
    for (const char* name : {"Klingon.lng", "Deutsch.lng"})
        writeBytes(dir / "user" / name, "STR0 = x\n");
    for (const char* name : {"Deutsch.lng", "English.lng", "Zulu.lng"})
        writeBytes(dir / "shipped" / name, "STR0 = x\n");
    // Deutsch.lng, present in both folders, appears once, and Klingon.lng from the user's folder
    // falls into the common sorted order.
    EXPECT_EQ(languageFileNames(std::vector<fs::path>{dir / "user", dir / "shipped"}),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "Klingon.lng", "Zulu.lng"}));
    EXPECT_EQ(languageFileNames(std::vector<fs::path>{dir / "missing", dir / "shipped"}),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "Zulu.lng"}));
}

TEST(LanguageList, NamesDifferingOnlyInCaseKeepAFixedOrder) {
    // Names equal without case still get a strict order: the upper-case spelling comes first, and
    // the reversed question answers false.
    EXPECT_TRUE(lessWithoutCase("ITALIANO.lng", "italiano.lng"));
    EXPECT_FALSE(lessWithoutCase("italiano.lng", "ITALIANO.lng"));
    // A name that is a prefix of the other sorts first even when the case differs.
    EXPECT_TRUE(lessWithoutCase("abc", "ABCD"));
    EXPECT_FALSE(lessWithoutCase("b", "A"));
}

TEST(LanguageList, NameDropsTheExtension) {
    EXPECT_EQ(languageNameOf("Français.lng"), "Français");
    EXPECT_EQ(languageNameOf(".lng"), "");
}

// One row: the number of languages and the 1-based page asked for, with the expected page count,
// the index of the first language shown and the number shown.
struct PageCase {
    int count;
    int page;
    int pageCount;
    int firstIndex;
    int shown;
};

class LanguagePages : public ::testing::TestWithParam<PageCase> {};

TEST_P(LanguagePages, ShowSixLanguagesAPage) {
    const PageCase& c = GetParam();
    // Worked row: 13 languages on page 3 give 3 pages (six, six, one), a first index of (3 - 1) *
    // 6 = 12 and 13 - 12 = 1 shown; 0 languages give 0 pages.
    const LanguagePage page = languagePage(c.count, c.page);
    EXPECT_EQ(page.pageCount, c.pageCount);
    EXPECT_EQ(page.firstIndex, c.firstIndex);
    EXPECT_EQ(page.shown, c.shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LanguagePages, ::testing::Values(
    PageCase{0, 1, 0, 0, 0},
    PageCase{1, 1, 1, 0, 1},
    PageCase{6, 1, 1, 0, 6},
    PageCase{7, 1, 2, 0, 6},
    PageCase{7, 2, 2, 6, 1},
    PageCase{12, 2, 2, 6, 6},
    PageCase{13, 3, 3, 12, 1}));
// clang-format on

TEST(LanguageFlag, OwnPictureElseDefaultElseNone) {
    TempDir dir;
    // With neither picture present there is no flag at all; the default is taken next, and a
    // language's own picture then wins over it.
    EXPECT_EQ(flagFileFor(dir.path(), "Italiano"), std::nullopt);
    writeBytes(dir / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(flagFileFor(dir.path(), "Italiano"), dir / "DefaultFlag.bmp");
    writeBytes(dir / "Italiano.bmp", "BM");
    EXPECT_EQ(flagFileFor(dir.path(), "Italiano"), dir / "Italiano.bmp");
}

// A language's own flag, wherever it lies, comes before the default flag; among
// folders, the user's first.
TEST(LanguageFlag, OwnPictureInAnyFolderBeforeTheDefault) {
    TempDir dir;
    const std::vector<fs::path> folders{dir / "user", dir / "shipped"};
    fs::create_directories(dir / "user");
    fs::create_directories(dir / "shipped");
    writeBytes(dir / "shipped" / "DefaultFlag.bmp", "BM");
    // Each write adds a better candidate: the user's default beats the shipped default, any own
    // picture beats both defaults, and the user's own picture beats the shipped one.
    EXPECT_EQ(flagFileFor(folders, "Klingon"), dir / "shipped" / "DefaultFlag.bmp");
    writeBytes(dir / "user" / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(flagFileFor(folders, "Klingon"), dir / "user" / "DefaultFlag.bmp");
    writeBytes(dir / "shipped" / "Klingon.bmp", "BM");
    EXPECT_EQ(flagFileFor(folders, "Klingon"), dir / "shipped" / "Klingon.bmp");
    writeBytes(dir / "user" / "Klingon.bmp", "BM");
    EXPECT_EQ(flagFileFor(folders, "Klingon"), dir / "user" / "Klingon.bmp");
}

}  // namespace
}  // namespace velmora
