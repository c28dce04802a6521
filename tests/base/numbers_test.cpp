/*
 * Checks toInt and toIntOr, which read a text as a signed 32-bit integer, against one table of
 * cases. Each case pairs a text with its expected number, or with no number when the text must be
 * refused. The same table drives three forms of toInt: the one returning an optional, the one
 * filling a variable and returning whether it read, and the one taking a NUL-ended text. The table
 * sets the accepted form: leading spaces only (no tabs), an optional sign, then decimal digits or
 * a hexadecimal prefix ($, 0x or x in either case), with nothing after the number. Hexadecimal
 * texts of up to 32 bits wrap into the signed range, so $FFFFFFFF reads as -1, while decimal texts
 * outside the range are refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/numbers.h"

namespace velmora {
namespace {

// One row of the table; an empty expected means the text must be refused.
struct NumberCase {
    std::string text;
    std::optional<std::int32_t> expected;
};

class NumberConversion : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberConversion, ReadsTextAsSigned32BitInteger) {
    // The text is streamed on failure so the failing row can be found among many that look alike.
    EXPECT_EQ(toInt(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
}

// The values of XML files arrive as texts ending at a NUL: read the same way.
// The form that gives the number through a variable reads every text the same way,
// and leaves the variable alone for a text that is not a number.
TEST_P(NumberConversion, GivesTheSameNumberThroughAVariable) {
    // Starts at 12345, which no accepted text in the table reads as, so the last check can tell a
    // variable left alone from one overwritten.
    std::int32_t value = 12345;
    const bool read = toInt(GetParam().text, value);
    EXPECT_EQ(read, GetParam().expected.has_value()) << "text: \"" << GetParam().text << "\"";
    // For a refused text, value_or(12345) expects the starting value back, so any write to the
    // variable on failure shows up here.
    EXPECT_EQ(value, GetParam().expected.value_or(12345)) << "text: \"" << GetParam().text << "\"";
}

TEST_P(NumberConversion, ReadsATextEndingAtNulTheSameWay) {
    const std::string& text = GetParam().text;
    // c_str() would cut such a text at its first NUL: "1\0" would become "1" and read as 1,
    // against the row's expected refusal, so those rows are skipped here.
    if (text.find('\0') != std::string::npos)
        GTEST_SKIP() << "a text ending at NUL holds no NUL";
    EXPECT_EQ(toInt(text.c_str()), GetParam().expected) << "text: \"" << text << "\"";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NumberConversion, ::testing::Values(
    // Decimal
    NumberCase{"0", 0},
    NumberCase{"42", 42},
    NumberCase{"007", 7},
    NumberCase{"+5", 5},
    NumberCase{"-5", -5},
    NumberCase{"   12", 12},
    NumberCase{"  -12", -12},
    NumberCase{"2147483647", 2147483647},
    NumberCase{"-2147483648", INT32_MIN},
    NumberCase{"00000000000000000001", 1},
    NumberCase{"999999999", 999999999},
    NumberCase{"1000000000", 1000000000},
    NumberCase{"0000000009", 9},
    // Hexadecimal with every prefix, either case of digits
    NumberCase{"$1F", 31},
    NumberCase{"0x1f", 31},
    NumberCase{"0X1F", 31},
    NumberCase{"x10", 16},
    NumberCase{"X10", 16},
    NumberCase{"-$10", -16},
    NumberCase{"+0x7FF", 2047},
    NumberCase{" $1FFFFFFF", 0x1FFFFFFF},
    NumberCase{"$FFFFFFFF", -1},
    NumberCase{"$80000000", INT32_MIN},
    NumberCase{"$000000010", 16},
    // Not numbers
    NumberCase{"", std::nullopt},
    NumberCase{" ", std::nullopt},
    NumberCase{"+", std::nullopt},
    NumberCase{"-", std::nullopt},
    NumberCase{"$", std::nullopt},
    NumberCase{"0x", std::nullopt},
    NumberCase{"12 ", std::nullopt},
    NumberCase{"1 2", std::nullopt},
    NumberCase{"- 5", std::nullopt},
    NumberCase{"\t5", std::nullopt},
    NumberCase{"5\n", std::nullopt},
    NumberCase{"1.5", std::nullopt},
    NumberCase{"1e3", std::nullopt},
    NumberCase{"abc", std::nullopt},
    NumberCase{"$G", std::nullopt},
    NumberCase{"0x-1", std::nullopt},
    NumberCase{"--1", std::nullopt},
    NumberCase{"+-1", std::nullopt},
    NumberCase{"2147483648", std::nullopt},
    NumberCase{"-2147483649", std::nullopt},
    NumberCase{"99999999999999999999", std::nullopt},
    NumberCase{"$100000000", std::nullopt},
    NumberCase{"0x1FFFFFFFF", std::nullopt},
    NumberCase{"none", std::nullopt},
    NumberCase{"\xC2\xB9", std::nullopt},
    NumberCase{"12a", std::nullopt},
    NumberCase{"1/", std::nullopt},
    NumberCase{"1:", std::nullopt},
    NumberCase{std::string("1\0", 2), std::nullopt}));
// clang-format on

TEST(NumberConversionDefault, FallsBackOnlyForNonNumbers) {
    // The fallback comes only from a refused text; "0" gives 0 even though 0 differs from the
    // fallback, so a real zero is not taken for a failure.
    EXPECT_EQ(toIntOr("abc", -1), -1);
    EXPECT_EQ(toIntOr("0", -1), 0);
}

}  // namespace
}  // namespace velmora
