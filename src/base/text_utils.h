#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Blanks as the program trims them everywhere: spaces and control characters
// (codes 0 to 32).
inline bool isBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The text without blanks and control characters at either end.
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

inline char upperCaseAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether two texts are equal when their ASCII letters are compared without regard to
// case, as the program compares its fixed words; no copy is made.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperCaseAscii(x) == upperCaseAscii(y);
           });
}

// The text with its ASCII letters in upper case, for comparisons without regard
// to case of the program's fixed words.
inline std::string upperCaseAscii(std::string_view text) {
    std::string upper(text);
    // Not std::toupper: under the user's locale it would change bytes beyond ASCII.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

// The text as a JSON string: in quotes, with quote and backslash escaped, line
// breaks and tabs as \n, \r, \t and the other control characters as \u00XX. Bytes
// beyond ASCII are kept as they are (the program's texts are UTF-8).
// The texts one after the other with the separator between them.
inline std::string joinTexts(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty())
            out += separator;
        out += text;
    }
    return out;
}

// A field of the program's CSV files (separated by ';'): quoted when it holds the
// separator, a quote or a line break, a quote doubled inside.
inline std::string csvField(std::string_view text) {
    if (text.find_first_of(";\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

inline std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (code < 0x20) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace velmora
