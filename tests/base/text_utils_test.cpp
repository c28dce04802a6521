#include <gtest/gtest.h>

#include <string>

#include "base/text_utils.h"

namespace velmora {
namespace {

struct TextCase {
    const char* name;
    std::string text;
    std::string expected;
};

class JsonString : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonString, EscapesWhatJsonCannotCarryAndKeepsTheRest) {
    EXPECT_EQ(jsonString(GetParam().text), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, JsonString, ::testing::Values(
    TextCase{"Plain", "Plant A", "\"Plant A\""},
    TextCase{"Empty", "", "\"\""},
    TextCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    TextCase{"LineBreaksAndTab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
    TextCase{"OtherControlCharacters", std::string("\0\x01\x1F", 3), "\"\\u0000\\u0001\\u001F\""},
    TextCase{"Utf8KeptAsItIs", "Pr\xC3\xBC" "fstand", "\"Pr\xC3\xBC" "fstand\""},
    TextCase{"DeleteIsNoControlCharacter", "\x7F", "\"\x7F\""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Only ASCII letters change, whatever locale the program runs in: bytes beyond ASCII
// belong to UTF-8 characters.
TEST(UpperCaseAscii, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(upperCaseAscii("On Data Change 1!"), "ON DATA CHANGE 1!");
    EXPECT_EQ(upperCaseAscii("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
    EXPECT_EQ(upperCaseAscii(std::string("\xE9\xFF", 2)), std::string("\xE9\xFF", 2));
}

TEST(TrimBlanks, DropsBlanksAndControlCharactersAtEitherEndOnly) {
    EXPECT_EQ(trimBlanks(" \t\r\n 2.0A (11 bits) \x01"), "2.0A (11 bits)");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks("\xC2\xA0x"), "\xC2\xA0x");  // a no-break space is no blank here
}

}  // namespace
}  // namespace velmora
