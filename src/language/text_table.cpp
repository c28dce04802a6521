/*
 * Holds the numbered texts of the program and fills them: the built-in English texts first, then
 * single entries overridden by the lines of a language file. Load_Language resets the table, looks
 * for the named file in the given folders, and falls back to English when that name is absent. It
 * reports the fallback by rewriting languageName, then decodes the file and applies it line by
 * line through applyLine. A read error restores the defaults and returns the error's message.
 * languageFileLine writes an entry in the form applyLine reads back.
 */
#include "language/text_table.h"

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/text_utils.h"
#include "language/builtin_texts.h"
#include "language/text_encoding.h"

namespace velmora {
namespace {

const std::string kBlank = " ";
constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kCommentMark = "/#/";

// Start of the UTF-8 character that ends just before `end`.
std::size_t previousCharacterStart(std::string_view text, std::size_t end) {
    // Needs end > 0. It steps back over continuation bytes (10xxxxxx), so for "é=" with end 2 it
    // returns 0.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

// The language-file grammar for one line: "STR<number> =<text>", where the one
// character directly in front of "=" separates number and text.
void applyLine(TextTable& table, std::string_view rawLine) {
    const std::string_view line = trimBlanks(rawLine);
    if (!line.starts_with("STR"))
        return;
    const std::size_t equals = line.find('=');
    // An equals sign before position 4 leaves no room for a number after "STR".
    if (equals == std::string_view::npos || equals < 4)
        return;

    // The single character in front of "=" is cut off, even when it takes several bytes. For
    // "STR12 =Hello", equals is 6, fieldEnd is 5 and the field is "12".
    const std::size_t fieldEnd = previousCharacterStart(line, equals);
    if (fieldEnd <= 3)
        return;
    const std::string_view field = trimBlanks(line.substr(3, fieldEnd - 3));
    if (field.empty())
        return;
    const auto number = toInt(field);
    // A non-numeric or out-of-range number drops the line silently. A repeated number lets the
    // later line win.
    if (!number || *number < 0 || *number >= table.TextCount())
        return;

    std::string_view text = trimBlanks(line.substr(equals + 1));
    if (text.empty())
        return;
    if (const auto comment = text.find(kCommentMark); comment != std::string_view::npos) {
        text = trimBlanks(text.substr(0, comment));
        // A line that only carried a remark leaves the entry as it was.
        if (text.empty())
            return;
    }
    // Pilcrows wrap texts whose edge blanks would be lost to trimming. Only the text between them
    // is kept, so "¶ a ¶" yields " a ".
    if (text.starts_with(kPilcrow))
        text.remove_prefix(kPilcrow.size());
    if (const auto pilcrow = text.find(kPilcrow); pilcrow != std::string_view::npos) {
        text = text.substr(0, pilcrow);
    }
    table.set(*number, std::string(text));
}

}  // namespace

// An unknown number yields the shared blank rather than failing.
const std::string& TextTable::operator[](int number) const {
    if (number < 0 || number >= TextCount())
        return kBlank;
    return entries_[static_cast<std::size_t>(number)];
}

void TextTable::set(int number, std::string text) {
    if (number < 0 || number >= TextCount())
        return;
    entries_[static_cast<std::size_t>(number)] = std::move(text);
}

void TextTable::Set_Default_Texts() {
    // Every entry starts as one blank. Each built-in number is then used as an index without a
    // check, so it must be below kTextCount.
    entries_.assign(kTextCount, kBlank);
    for (const BuiltinText& entry : builtinTexts()) {
        entries_[static_cast<std::size_t>(entry.number)] = std::string(entry.text);
    }
}

void applyLanguageText(TextTable& table, std::string_view text) {
    std::size_t start = 0;
    // Lines end at CR, LF or CRLF, and a CRLF counts as one break. Text after the last break is
    // applied too.
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
        applyLine(table, text.substr(start, lineEnd - start));
        if (end == std::string_view::npos)
            break;
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

void Load_Lng_File(TextTable& table, const std::filesystem::path& file) {
    applyLanguageText(table, decodeTextFile(readWholeFile(file)));
}

namespace {

// The first folder's file of that name; none when every folder lacks it.
std::optional<std::filesystem::path> findLanguageFile(const std::vector<std::filesystem::path>& languageDirs,
                                                      const std::string& languageName) {
    for (const std::filesystem::path& folder : languageDirs) {
        std::filesystem::path file = folder / (languageName + ".lng");
        if (!isMissingFile(file))
            return file;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Load_Language(TextTable& table,
                                         const std::vector<std::filesystem::path>& languageDirs,
                                         std::string& languageName) {
    // The defaults are loaded first, so entries the file omits keep their English text. When no
    // file is found at all, the result is still nullopt.
    table.Set_Default_Texts();
    std::optional<std::filesystem::path> file = findLanguageFile(languageDirs, languageName);
    if (!file) {
        languageName = "English";
        file = findLanguageFile(languageDirs, languageName);
        if (!file)
            return std::nullopt;
    }
    try {
        Load_Lng_File(table, *file);
        return std::nullopt;
    } catch (const FileError& error) {
        table.Set_Default_Texts();
        return std::string(error.what());
    }
}

std::optional<std::string> Load_Language(TextTable& table, const std::filesystem::path& languageDir,
                                         std::string& languageName) {
    return Load_Language(table, std::vector<std::filesystem::path>{languageDir}, languageName);
}

std::string languageFileLine(int number, const std::string& text) {
    // Empty text, or text with a blank or control character at either end, is wrapped in pilcrows.
    // " x" then becomes "STR5 = ¶ x¶", which applyLine reads back as " x".
    const bool needsWrapping =
        text.empty() || isBlankOrControl(text.front()) || isBlankOrControl(text.back());
    const std::string shown = needsWrapping ? std::string(kPilcrow) + text + std::string(kPilcrow) : text;
    return "STR" + std::to_string(number) + " = " + shown;
}

}  // namespace velmora
