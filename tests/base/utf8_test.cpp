/*
 * Checks one-character UTF-8 decoding, whole-text validation and encoding against one another. A
 * table fixes what utf8CharacterAt yields for the first character and requires isValidUtf8 to
 * agree on each one-character text. Then every code point that appendUtf8 writes must decode back
 * to itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace velmora {
namespace {

// The first character of a text: how many bytes it takes, which character it is
// and whether it is UTF-8 at all (else the one byte, as it is).
struct CharacterCase {
    const char* name;
    std::string bytes;
    std::size_t length;
    char32_t character;
    bool valid;
};

class FirstCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(FirstCharacter, IsDecodedOrItsByteRefused) {
    const CharacterCase& c = GetParam();
    const Utf8Character decoded = utf8CharacterAt(c.bytes, 0);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.character, c.character);
    EXPECT_EQ(decoded.valid, c.valid);
    // Each row is one character, or a refused lead byte with what follows it, so the verdict on
    // the whole text matches the verdict on its first character: CutShort fails both ways.
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FirstCharacter, ::testing::Values(
    CharacterCase{"Ascii",             "A",                1, U'A',        true},
    CharacterCase{"TwoBytes",          "\xC3\xA9",         2, U'\u00E9',   true},
    CharacterCase{"ThreeBytes",        "\xE2\x82\xAC",     3, U'\u20AC',   true},
    CharacterCase{"FourBytes",         "\xF0\x9F\x98\x80", 4, U'\U0001F600', true},
    CharacterCase{"LastCharacter",     "\xF4\x8F\xBF\xBF", 4, 0x10FFFF,    true},
    CharacterCase{"LoneContinuation",  "\x80",             1, 0x80,        false},
    CharacterCase{"OverlongTwoBytes",  "\xC1\x81",         1, 0xC1,        false},
    CharacterCase{"OverlongThreeBytes","\xE0\x81\x81",     1, 0xE0,        false},
    CharacterCase{"OverlongFourBytes", "\xF0\x81\x81\x81", 1, 0xF0,        false},
    CharacterCase{"Surrogate",         "\xED\xA0\x80",     1, 0xED,        false},
    CharacterCase{"BeyondLast",        "\xF4\x90\x80\x80", 1, 0xF4,        false},
    CharacterCase{"CutShort",          "\xE2\x82",         1, 0xE2,        false},
    CharacterCase{"BrokenContinuation","\xE2\x82\x41",     1, 0xE2,        false},
    CharacterCase{"NoLeadByte",        "\xF8\x88\x80\x80", 1, 0xF8,        false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Utf8Text, IsValidOnlyWhenEveryCharacterIs) {
    // An empty text holds no invalid character, so it counts as valid.
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(
        isValidUtf8("Fran\xC3\xA7"
                    "ais \xE2\x82\xAC"));
    EXPECT_FALSE(
        isValidUtf8("Fran\xE7"
                    "ais"));              // Windows-1252
    EXPECT_FALSE(isValidUtf8("ok\xC3"));  // cut short at the end
}

TEST(Utf8Text, EveryCharacterWrittenReadsBackAsItself) {
    // The values sit on each side of every point where the encoded length grows: U+007F and U+0080
    // (one to two bytes), U+07FF and U+0800 (two to three), U+FFFD and U+10000 (three to four),
    // and U+10FFFF, the last. U+0000 must come out as a zero byte that still decodes.
    for (char32_t character :
         {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        std::string bytes;
        appendUtf8(bytes, character);
        const Utf8Character decoded = utf8CharacterAt(bytes, 0);
        EXPECT_TRUE(decoded.valid) << std::hex << static_cast<unsigned>(character);
        // Matching the whole string size proves that the encoder wrote exactly the bytes of one
        // character, no more.
        EXPECT_EQ(decoded.length, bytes.size());
        EXPECT_EQ(decoded.character, character);
    }
}

}  // namespace
}  // namespace velmora
