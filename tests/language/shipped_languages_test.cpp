#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "base/file_io.h"
#include "language/builtin_texts.h"
#include "language/text_encoding.h"
#include "language/text_table.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The translations shipped in the program's LANGUAGE folder.
fs::path languagesFolder() {
    return fs::path(VELMORA_LANGUAGES_DIR);
}

std::vector<fs::path> shippedLanguageFiles() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(languagesFolder())) {
        if (entry.path().extension() == ".lng")
            files.push_back(entry.path());
    }
    return files;
}

struct Entry {
    int number;
    std::string text;  // as the table must hold it
};

// The entries a language file means to set, read with a plain pattern so that a
// line the real reader would drop (a digit lost before "=", a wrong number) shows.
std::vector<Entry> intendedEntries(const std::string& text) {
    static const std::regex line(R"(^\s*STR(\d+)\s*= ?(.*)$)");
    static const std::string pilcrow = "\xC2\xB6";
    std::vector<Entry> entries;
    std::istringstream lines(text);
    for (std::string row; std::getline(lines, row);) {
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        std::smatch match;
        if (!std::regex_match(row, match, line))
            continue;
        std::string value = match[2];
        if (value.starts_with(pilcrow) && value.ends_with(pilcrow) && value.size() >= 2 * pilcrow.size())
            value = value.substr(pilcrow.size(), value.size() - 2 * pilcrow.size());
        entries.push_back({std::stoi(match[1]), value});
    }
    return entries;
}

TEST(ShippedLanguages, EachHasItsFlagAndTheDefaultFlagExists) {
    const std::vector<fs::path> files = shippedLanguageFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(isExistingFile(languagesFolder() / "DefaultFlag.bmp"));
    for (const fs::path& file : files) {
        fs::path flag = file;
        EXPECT_TRUE(isExistingFile(flag.replace_extension(".bmp"))) << file;
    }
}

// Every line sets exactly what it says, and only numbers the product uses.
TEST(ShippedLanguages, EveryLineIsReadAsWritten) {
    TextTable english;
    english.Set_Default_Texts();
    for (const fs::path& file : shippedLanguageFiles()) {
        TextTable table;
        table.Set_Default_Texts();
        Load_Lng_File(table, file);
        const std::vector<Entry> entries = intendedEntries(decodeTextFile(readWholeFile(file)));
        for (const Entry& entry : entries) {
            EXPECT_NE(english[entry.number], " ")
                << file.filename() << ": STR" << entry.number << " is not in use";
            EXPECT_EQ(table[entry.number], entry.text) << file.filename() << ": STR" << entry.number;
        }
    }
}

// A shipped translation covers every text of the product, so that no window mixes
// languages. A new English text needs its translations here too.
TEST(ShippedLanguages, EachTranslatesEveryText) {
    for (const fs::path& file : shippedLanguageFiles()) {
        std::set<int> translated;
        for (const Entry& entry : intendedEntries(decodeTextFile(readWholeFile(file))))
            translated.insert(entry.number);
        for (const BuiltinText& text : builtinTexts()) {
            EXPECT_TRUE(translated.contains(text.number)) << file.filename() << " lacks STR" << text.number;
        }
    }
}

}  // namespace
}  // namespace velmora
