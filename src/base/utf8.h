#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// One character of a UTF-8 text, or the one byte where the text is not UTF-8: a
// sequence cut short, an overlong form, a surrogate, or a character beyond U+10FFFF.
struct Utf8Character {
    std::size_t length;  // bytes taken; 1 for a byte that is not UTF-8
    char32_t character;  // the character, or the byte that is not UTF-8
    bool valid;
};

// The character that starts at byte `at` (< text.size()) of `text`.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at);

// Whether every byte of `text` belongs to a well-formed UTF-8 character.
bool isValidUtf8(std::string_view text);

// Appends `character` (at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, char32_t character);

}  // namespace velmora
