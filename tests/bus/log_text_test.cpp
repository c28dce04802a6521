/*
 * Tests the text helpers the log readers share. parseScaledDecimal turns decimal text into the
 * number times ten to the scale as an integer, or nothing. parseHex and parseDecimal take bounded
 * runs of digits, and Fields walks blank-separated fields. firstNonBlankLine and quotedForMessage
 * prepare lines and the quotes used in messages.
 */
#include "bus/log_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// value is the expected result, or std::nullopt where the text must be refused.
struct DecimalCase {
    const char* text;
    int scale;
    std::optional<std::int64_t> value;
};

// Failure output shows the text and its scale.
void PrintTo(const DecimalCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" at scale " << c.scale;
}

// clang-format off
const DecimalCase kDecimals[] = {
    {"1436509052.249713", 6, 1436509052249713},
    {"0", 6, 0},
    {"1.5", 6, 1500000},
    {"1059.9", 3, 1059900},
    {"1841", 3, 1841000},
    {"0.0000005", 6, 1},            // half rounds away from zero
    {"0.00000049", 6, 0},
    {"-0.0000005", 6, -1},
    {"-1.5", 6, -1500000},
    {"+2", 6, 2000000},
    {".5", 6, 500000},
    {"5.", 6, 5000000},
    {"1e-06", 6, 1},                // as Python writes small floats
    {"1.5E3", 6, 1500000000},
    {"2.5e+2", 0, 250},
    {"000123.4000", 1, 1234},
    {"1e-1000", 6, 0},
    {"9223372036854.775807", 6, 9223372036854775807},
    {"9223372036854.775808", 6, std::nullopt},  // one past int64
    {"1e30", 6, std::nullopt},
    {"14365444444444444440.5", 6, std::nullopt},  // more digits than the quick path takes
    {"00000000000000000001.5", 6, 1500000},
    {"", 6, std::nullopt},
    {".", 6, std::nullopt},
    {"-", 6, std::nullopt},
    {"1e", 6, std::nullopt},
    {"e5", 6, std::nullopt},
    {"1.2.3", 6, std::nullopt},
    {"12a", 6, std::nullopt},
    {"inf", 6, std::nullopt},
    {" 1", 6, std::nullopt},
};
// clang-format on

class ScaledDecimal : public ::testing::TestWithParam<DecimalCase> {};

// Half a unit rounds away from zero: "0.0000005" at scale 6 is 0.5 and gives 1, while "-0.0000005"
// gives -1. "1e-1000" underflows to 0 instead of failing, and 9223372036854.775807 at scale 6 is
// exactly the int64 maximum. Leading zeros do not count against the digit limit.
TEST_P(ScaledDecimal, IsTheNumberTimesTheScaleRounded) {
    EXPECT_EQ(parseScaledDecimal(GetParam().text, GetParam().scale), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ScaledDecimal, ::testing::ValuesIn(kDecimals));

// The result tests false for refused text. No "0x" prefix is taken, and eight digits reach the
// full 32-bit 0xFFFFFFFF.
TEST(Hex, TakesOneToEightDigitsOfEitherCase) {
    EXPECT_EQ(parseHex("7ff"), 0x7FFu);
    EXPECT_EQ(parseHex("1FFFFFFF"), 0x1FFFFFFFu);
    EXPECT_EQ(parseHex("FFFFFFFF"), 0xFFFFFFFFu);
    for (const char* bad : {"", "123456789", "0x1", "G", "1 2"})
        EXPECT_FALSE(parseHex(bad)) << bad;
}

// A sign of either kind is refused, and so is a tenth digit.
TEST(Decimal, TakesOneToNineDigits) {
    EXPECT_EQ(parseDecimal("0"), 0u);
    EXPECT_EQ(parseDecimal("999999999"), 999999999u);
    for (const char* bad : {"", "1234567890", "-1", "1a", "+1"})
        EXPECT_FALSE(parseDecimal(bad)) << bad;
}

TEST(Fields, SplitAtAnyRunOfBlanks) {
    Fields fields(" \t0.010000 1  123\tRx   d 2 AA BB  ");
    std::vector<std::string> seen;
    // next returns an empty view once the fields run out, which ends the loop.
    for (std::string_view field = fields.next(); !field.empty(); field = fields.next())
        seen.emplace_back(field);
    EXPECT_EQ(seen, (std::vector<std::string>{"0.010000", "1", "123", "Rx", "d", "2", "AA", "BB"}));
    EXPECT_TRUE(fields.atEnd());
}

TEST(Fields, RestIsWhatFollowsTheFieldsTaken) {
    Fields fields("date Wed Jun 25 02:10:21.000 pm 2014");
    fields.next();
    // The blanks between the taken field and the rest are dropped.
    EXPECT_EQ(fields.rest(), "Wed Jun 25 02:10:21.000 pm 2014");
}

TEST(FirstNonBlankLine, SkipsBlankLinesAndTrims) {
    EXPECT_EQ(firstNonBlankLine("\r\n  \n\t(1.0) can0 123#\r\nnext"), "(1.0) can0 123#");
    EXPECT_EQ(firstNonBlankLine(" \n\r\n"), "");
    EXPECT_EQ(firstNonBlankLine("only"), "only");
}

TEST(QuotedForMessage, CutsLongTexts) {
    EXPECT_EQ(quotedForMessage("abc"), "\"abc\"");
    // A text of 50 characters is cut to its first 40, followed by "..." inside the quotes.
    EXPECT_EQ(quotedForMessage(std::string(50, 'x')), "\"" + std::string(40, 'x') + "...\"");
}

}  // namespace
}  // namespace velmora
