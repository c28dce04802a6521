#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The numbered texts of every caption, hint and message, in blocks of 100 per
// window. After Set_Default_Texts it always holds TextCount entries; language files
// only replace entries.
class TextTable {
public:
    static constexpr int kTextCount = 2800;

    // Text number n; a number outside the table reads as a single blank.
    const std::string& operator[](int number) const;
    std::string text(int number) const { return (*this)[number]; }

    int TextCount() const { return static_cast<int>(entries_.size()); }
    void set(int number, std::string text);
    const std::vector<std::string>& entries() const { return entries_; }

    // Clears the table and adds the kTextCount built-in English texts.
    void Set_Default_Texts();

private:
    std::vector<std::string> entries_;
};

// Reads a language file and replaces the entries it names. Throws FileError when
// the file cannot be read.
void Load_Lng_File(TextTable& table, const std::filesystem::path& file);

// Applies the lines of a language file's decoded text (UTF-8).
void applyLanguageText(TextTable& table, std::string_view text);

// Built-in texts, then the file `languageName`.lng of the first of `languageDirs`
// that has it (the user's folder comes before the shipped one), else English.lng
// found the same way (and languageName becomes "English"). Returns the problem of a
// file that exists but cannot be read; the table then holds the built-in texts.
std::optional<std::string> Load_Language(TextTable& table,
                                         const std::vector<std::filesystem::path>& languageDirs,
                                         std::string& languageName);
// The same with one language folder.
std::optional<std::string> Load_Language(TextTable& table, const std::filesystem::path& languageDir,
                                         std::string& languageName);

// One entry as a line of a language file, so that reading the line back sets the
// same text: "STR<n> = <text>", wrapped in pilcrows when it begins or ends with a
// blank (or is empty).
std::string languageFileLine(int number, const std::string& text);

}  // namespace velmora
