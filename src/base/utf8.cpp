/*
 * Decodes UTF-8 one character at a time, rejecting overlong forms, surrogates and values beyond
 * U+10FFFF, and encodes characters back. A byte that does not start a well-formed sequence is
 * reported as one invalid byte of length 1, so a caller can always advance and show it;
 * isValidUtf8 walks the text this way and stops at the first such byte.
 */
#include "base/utf8.h"

namespace velmora {

Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) {
    // Unchecked: bytes past the lead are read only after the length test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {1, lead, true};
    std::size_t length = 0;
    // The range of the second byte, narrowed where it rules out overlong forms,
    // surrogates and characters beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 only start overlong two-byte forms and F5 to FF lie beyond U+10FFFF, so these fall
    // to the invalid branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 needs A0 or more (below is overlong); ED allows at most 9F, excluding surrogates D800
        // to DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs 90 or more (overlong below); F4 allows at most 8F, capping the value at
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, lead, false};
    }
    if (at + length > text.size() || byte(1) < low || byte(1) > high)
        return {1, lead, false};
    // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For C3 A9,
    // 0x03 then (0x03 << 6) | 0x29 gives U+00E9.
    char32_t character = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {1, lead, false};
        character = (character << 6) | (byte(i) & 0x3F);
    }
    return {length, character, true};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = utf8CharacterAt(text, at);
        if (!c.valid)
            return false;
        at += c.length;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
        return;
    }
    // The lead byte's marker and the number of continuation bytes after it.
    const int continuation = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    static constexpr unsigned char kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLeadMarks[continuation] | (character >> (6 * continuation)));
    for (int shift = 6 * (continuation - 1); shift >= 0; shift -= 6)
        out += static_cast<char>(0x80 | ((character >> shift) & 0x3F));
}

}  // namespace velmora
