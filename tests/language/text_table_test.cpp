/*
 * Checks the language text table from several sides: its built-in contents, the grammar of a
 * single language-file line as applyLanguageText reads it, decoding of whole files in several
 * encodings, robustness against arbitrary bytes, errors for files that cannot be read, and the
 * fallback order of Load_Language over one or two folders. Most tests fill a table with
 * Set_Default_Texts first, so any entry a line does not set keeps its built-in text and can be
 * compared against it. A number without built-in text holds a single blank rather than an empty
 * string. languageFileLine is checked as the inverse of applyLanguageText.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "language/text_encoding.h"
#include "language/text_table.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::writeBytes;

// Pins the fixed size and the blank convention: the loop proves that no entry is empty, and
// indexes just outside the table, -1 and kTextCount, read as the blank too instead of failing.
TEST(TextTable, BuiltInTableHasItsEntriesAndBlanksElsewhere) {
    TextTable table;
    table.Set_Default_Texts();
    ASSERT_EQ(table.TextCount(), TextTable::kTextCount);
    EXPECT_EQ(table[0], "Begin");
    EXPECT_EQ(table[34], " ");
    EXPECT_EQ(table[650], " ");
    EXPECT_EQ(table[2499], " ");
    EXPECT_EQ(table[2740], " ");  // between the bus's logic and its window
    for (const std::string& entry : table.entries())
        EXPECT_FALSE(entry.empty());
    EXPECT_EQ(table[-1], " ");
    EXPECT_EQ(table[TextTable::kTextCount], " ");
}

struct LineCase {
    const char* name;
    std::string line;
    // -1 means the line must leave the whole table unchanged; expected is then unused.
    int number;            // entry expected to change, -1 for none
    std::string expected;  // its new text
};

class LanguageLine : public ::testing::TestWithParam<LineCase> {};

// Compares every entry with a snapshot taken before the line is applied, so a line that sets the
// right entry but also touches another one still fails.
TEST_P(LanguageLine, ChangesOnlyTheEntryItNames) {
    TextTable table;
    table.Set_Default_Texts();
    // Taken by value before applyLanguageText runs; taken afterwards it would always equal the
    // table.
    const std::vector<std::string> before = table.entries();
    applyLanguageText(table, GetParam().line);
    for (int n = 0; n < table.TextCount(); ++n) {
        if (n == GetParam().number) {
            EXPECT_EQ(table[n], GetParam().expected) << "entry " << n;
        } else {
            // n is an int for operator[] but the snapshot vector is indexed by size_t.
            EXPECT_EQ(table[n], before[static_cast<std::size_t>(n)]) << "entry " << n << " changed";
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Grammar, LanguageLine, ::testing::Values(
    LineCase{"Plain", "STR12 = Informazioni", 12, "Informazioni"},
    LineCase{"NoBlankBeforeEqualsLosesLastDigit", "STR12= Informazioni", 1, "Informazioni"},
    LineCase{"LastEntry", "STR" + std::to_string(TextTable::kTextCount - 1) + " = Last", TextTable::kTextCount - 1, "Last"},
    LineCase{"ArrayMapBlock", "STR2599 = Last", 2599, "Last"},
    LineCase{"BeyondTable", "STR" + std::to_string(TextTable::kTextCount) + " = Nothing", -1, ""},
    LineCase{"Negative", "STR-1 = Nothing", -1, ""},
    LineCase{"HexNumber", "STR$C = Hex", 12, "Hex"},
    LineCase{"LeadingBlanksAndTabs", " \t  STR5 = Passo 5", 5, "Passo 5"},
    LineCase{"LowerCaseIgnored", "str5 = Passo 5", -1, ""},
    LineCase{"NoEquals", "STR5 Passo 5", -1, ""},
    LineCase{"EmptyNumber", "STR = Nothing", -1, ""},
    LineCase{"NotANumber", "STR1a = Nothing", -1, ""},
    LineCase{"EmptyText", "STR5 =    ", -1, ""},
    LineCase{"TextTrimmed", "STR5 =  \t Passo 5 \t ", 5, "Passo 5"},
    LineCase{"BlanksAroundNumber", "STR  7   = Seven", 7, "Seven"},
    LineCase{"FurtherEqualsStayInText", "STR5 = a = b", 5, "a = b"},
    LineCase{"CommentDropped", "STR5 = Passo 5   /#/ step caption", 5, "Passo 5"},
    LineCase{"OnlyCommentLeavesEntry", "STR5 = /#/ remark", -1, ""},
    LineCase{"PilcrowsKeepBlanks", "STR404 = \xC2\xB6 Rete \xC2\xB6 ignored", 404, " Rete "},
    LineCase{"LeadingPilcrowOnly", "STR9 = \xC2\xB6Nessuna ", 9, "Nessuna"},
    LineCase{"PilcrowCutsText", "STR9 = Nessuna\xC2\xB6 rest", 9, "Nessuna"},
    LineCase{"TwoPilcrowsEmpty", "STR9 = \xC2\xB6\xC2\xB6", 9, ""},
    LineCase{"NonAsciiSeparator", "STR12\xC3\xA9= x", 12, "x"},
    LineCase{"Utf8Text", "STR15 = Nuova configurazione \xE2\x80\x93 \xC3\xA8", 15, "Nuova configurazione \xE2\x80\x93 \xC3\xA8"},
    LineCase{"HeadingIgnored", "[Italiano] STR5 = x", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(LanguageFile, LaterLinesOverrideAndAllLineEndsCount) {
    TextTable table;
    table.Set_Default_Texts();
    // Mixes CRLF, a lone CR and LF in one text; STR1 appears twice and the later "d" must win,
    // while the trailing empty lines must neither add nor drop entries.
    applyLanguageText(table, "STR1 = a\r\nSTR2 = b\rSTR3 = c\nSTR1 = d\n\n");
    EXPECT_EQ(table[1], "d");
    EXPECT_EQ(table[2], "b");
    EXPECT_EQ(table[3], "c");
    EXPECT_EQ(table.TextCount(), TextTable::kTextCount);
}

// One file's raw bytes; every case encodes the same two lines, so every case has the same expected
// entries.
struct EncodingCase {
    const char* name;
    std::string bytes;
};

// Writes the byte order mark, then each 16-bit code unit high byte first for big-endian or low
// byte first for little-endian; for example 'S' (0x0053) becomes 00 53 big-endian and 53 00
// little-endian.
std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

class LanguageEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Goes through a real file so that Load_Lng_File does its own encoding detection; all five
// encodings must give the same UTF-8 entries 15 and 16.
TEST_P(LanguageEncoding, ReadsTheSameTextInEveryEncoding) {
    TempDir dir;
    writeBytes(dir / "Test.lng", GetParam().bytes);
    TextTable table;
    table.Set_Default_Texts();
    Load_Lng_File(table, dir / "Test.lng");
    EXPECT_EQ(table[15], "Nuova configurazione \xE2\x82\xAC\xC3\xA8");  // "… €è" in UTF-8
    EXPECT_EQ(table[16], "Apri");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Encodings, LanguageEncoding, ::testing::Values(
    EncodingCase{"Utf8WithMark", "\xEF\xBB\xBFSTR15 = Nuova configurazione \xE2\x82\xAC\xC3\xA8\r\nSTR16 = Apri"},
    EncodingCase{"Utf8WithoutMark", "STR15 = Nuova configurazione \xE2\x82\xAC\xC3\xA8\nSTR16 = Apri\n"},
    EncodingCase{"Windows1252", "STR15 = Nuova configurazione \x80\xE8\r\nSTR16 = Apri\r\n"},
    EncodingCase{"Utf16LittleEndian", utf16(u"STR15 = Nuova configurazione \u20AC\u00E8\r\nSTR16 = Apri", false)},
    EncodingCase{"Utf16BigEndian", utf16(u"STR15 = Nuova configurazione \u20AC\u00E8\r\nSTR16 = Apri", true)}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

template <std::size_t N>
std::string raw(const char (&bytes)[N]) {
    // Drops only the terminating zero the literal adds and keeps zero bytes inside it, which a
    // const char* constructor would stop at; raw("A\0B") is three bytes long.
    return std::string(bytes, N - 1);
}

// Loading must neither throw nor change the table's size, whatever the file holds: patterned
// bytes, a UTF-16 mark before a cut-off line, a big-endian line ending in a high surrogate with
// nothing after it, a single zero byte, a UTF-8 mark followed by a UTF-16 mark, a 3 MiB line and a
// line made of 100000 equals signs.
TEST(LanguageFile, AnyBytesAtAllKeepTheTableWhole) {
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37) & 0xFF);
    const std::string hugeLine = "STR17 = " + std::string(3 * 1024 * 1024, 'x');
    const std::vector<std::string> inputs = {binary,
                                             "\xFF\xFESTR",
                                             raw("\xFE\xFF\x00S\x00T\x00R\x00"
                                                 "1\x00 \x00=\x00 \xD8\x00"),
                                             std::string(1, '\0'),
                                             "\xEF\xBB\xBF\xFF\xFE",
                                             hugeLine,
                                             "STR1 = " + std::string(100000, '=')};
    for (const std::string& bytes : inputs) {
        TempDir dir;
        writeBytes(dir / "Bad.lng", bytes);
        TextTable table;
        table.Set_Default_Texts();
        EXPECT_NO_THROW(Load_Lng_File(table, dir / "Bad.lng"));
        // Only the size is checked; which entries such input changes is left open.
        EXPECT_EQ(table.TextCount(), TextTable::kTextCount);
    }
}

// FAIL() is reached only if the load does not throw; the caught FileError's message must contain
// the missing file's name.
TEST(LanguageFile, UnreadableFileIsAnErrorNamingIt) {
    TempDir dir;
    TextTable table;
    table.Set_Default_Texts();
    try {
        Load_Lng_File(table, dir / "Missing.lng");
        FAIL();
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("Missing.lng"), std::string::npos);
    }
}

// The first input is 'A', then the high surrogate 0xD800 followed by 'B' instead of a low
// surrogate: the lone surrogate turns into one replacement character and 'B' survives. The second
// ends in a single odd byte after 'A', which also turns into a replacement character. The explicit
// lengths 8 and 5 keep the zero bytes.
TEST(TextEncoding, MalformedUtf16BecomesReplacementCharacters) {
    EXPECT_EQ(decodeTextFile(std::string("\xFF\xFE"
                                         "A\x00\x00\xD8"
                                         "B\x00",
                                         8)),
              "A\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(decodeTextFile(std::string("\xFF\xFE"
                                         "A\x00"
                                         "B",
                                         5)),
              "A\xEF\xBF\xBD");
}

// Gives each test an empty temporary LANGUAGE folder, an unfilled table and the language name that
// Load_Language reads and may rewrite.
class LoadLanguage : public ::testing::Test {
protected:
    LoadLanguage() { std::filesystem::create_directory(languageDir); }
    TempDir dir;
    // Initialised from dir, which is declared above it and so is constructed first; the
    // constructor body then creates the folder.
    std::filesystem::path languageDir = dir.path() / "LANGUAGE";
    std::string languageName = "English";
    TextTable table;
};

TEST_F(LoadLanguage, UsesTheChosenLanguageFile) {
    writeBytes(languageDir / "Italiano.lng", "STR0 = Inizio");
    writeBytes(languageDir / "English.lng", "STR0 = Start");
    languageName = "Italiano";
    // std::nullopt is the result when nothing has to be reported, and the chosen name stays as it
    // was.
    EXPECT_EQ(Load_Language(table, languageDir, languageName), std::nullopt);
    EXPECT_EQ(table[0], "Inizio");
    EXPECT_EQ(languageName, "Italiano");
}

// Klingon.lng does not exist, so English.lng is loaded and the caller's name variable itself is
// rewritten to "English".
TEST_F(LoadLanguage, FallsBackToEnglishFileAndName) {
    writeBytes(languageDir / "English.lng", "STR0 = Start");
    languageName = "Klingon";
    Load_Language(table, languageDir, languageName);
    EXPECT_EQ(table[0], "Start");
    EXPECT_EQ(languageName, "English");
}

// The first load uses Italiano.lng; once that file is gone and no English.lng exists, the second
// load must give the built-in "Begin" and not keep "Inizio" left from the earlier load.
TEST_F(LoadLanguage, FallsBackToBuiltInTextsAndForgetsThePreviousLanguage) {
    writeBytes(languageDir / "Italiano.lng", "STR0 = Inizio");
    languageName = "Italiano";
    Load_Language(table, languageDir, languageName);
    std::filesystem::remove(languageDir / "Italiano.lng");
    Load_Language(table, languageDir, languageName);
    EXPECT_EQ(table[0], "Begin");
    EXPECT_EQ(languageName, "English");
}

// The user's language folder and the shipped one: the user's file of a name wins, a
// language only shipped is found there, and so is the English fallback.
struct TwoFolderCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> userFiles;     // name, STR0 text
    std::vector<std::pair<const char*, const char*>> shippedFiles;  // name, STR0 text
    // chosen is the name before loading, text0 the expected entry 0 and languageAfter the name
    // after loading.
    const char* chosen;
    const char* text0;
    const char* languageAfter;
};

class LoadLanguageFromTwoFolders : public ::testing::TestWithParam<TwoFolderCase> {};

// The folders are passed user folder first; the table is never filled with defaults, so the
// built_in case proves that Load_Language fills the built-in texts itself, and every case,
// fallbacks included, must return std::nullopt.
TEST_P(LoadLanguageFromTwoFolders, UserFolderFirst) {
    const TwoFolderCase& c = GetParam();
    TempDir dir;
    const std::filesystem::path user = dir / "user", shipped = dir / "shipped";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(shipped);
    for (const auto& [file, text] : c.userFiles)
        writeBytes(user / file, std::string("STR0 = ") + text);
    for (const auto& [file, text] : c.shippedFiles)
        writeBytes(shipped / file, std::string("STR0 = ") + text);
    TextTable table;
    std::string languageName = c.chosen;
    EXPECT_EQ(Load_Language(table, std::vector<std::filesystem::path>{user, shipped}, languageName),
              std::nullopt);
    EXPECT_EQ(table[0], c.text0);
    EXPECT_EQ(languageName, c.languageAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadLanguageFromTwoFolders,
    ::testing::Values(
        TwoFolderCase{"user_file_wins",
                      {{"Deutsch.lng", "Meins"}},
                      {{"Deutsch.lng", "Anfang"}},
                      "Deutsch",
                      "Meins",
                      "Deutsch"},
        TwoFolderCase{"shipped_only",
                      {{"Klingon.lng", "x"}},
                      {{"Deutsch.lng", "Anfang"}},
                      "Deutsch",
                      "Anfang",
                      "Deutsch"},
        TwoFolderCase{"user_only",
                      {{"Klingon.lng", "Qapla"}},
                      {{"Deutsch.lng", "Anfang"}},
                      "Klingon",
                      "Qapla",
                      "Klingon"},
        TwoFolderCase{"english_fallback_shipped", {}, {{"English.lng", "Start"}}, "Gone", "Start", "English"},
        TwoFolderCase{"english_fallback_user_first",
                      {{"English.lng", "Mine"}},
                      {{"English.lng", "Start"}},
                      "Gone",
                      "Mine",
                      "English"},
        TwoFolderCase{"built_in", {}, {}, "Gone", "Begin", "English"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text is written with languageFileLine and read back with applyLanguageText; leading and
// trailing blanks, the empty text and an equals sign inside the text must all come back unchanged.
// The last two checks pin the format: a text ending in a blank is wrapped in pilcrows, a plain
// text is written bare.
TEST(LanguageFileLine, OutputReadsBackToTheSameText) {
    for (const std::string& text : {std::string("Begin"), std::string(" EtherNet/IP "), std::string("Port "),
                                    std::string(" x"), std::string(""), std::string("a = b")}) {
        TextTable table;
        table.Set_Default_Texts();
        applyLanguageText(table, languageFileLine(404, text));
        EXPECT_EQ(table[404], text) << languageFileLine(404, text);
    }
    EXPECT_EQ(languageFileLine(9, "None "), "STR9 = \xC2\xB6None \xC2\xB6");
    EXPECT_EQ(languageFileLine(0, "Begin"), "STR0 = Begin");
}

}  // namespace
}  // namespace velmora
