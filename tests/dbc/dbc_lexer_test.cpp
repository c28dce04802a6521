/*
 * Checks the DBC lexer's tokens and its number conversion. tokensOf drains a DbcLexer through peek
 * and next into Seen records. A parameterised suite compares those records with the expected list
 * for each LexerCase. Separate tests check the explanation that an Invalid token carries, the line
 * tracking of lastLine and restOfLine, and how dbcNumber parses numbers, turns overflow into
 * infinity and underflow into signed zero, and refuses words.
 */
#include "dbc/dbc_lexer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Kind = DbcTokenKind;

// A token as a case writes it: its kind and text, the line it begins on and whether it
// is the first of its line.
struct Seen {
    Kind kind;
    std::string text;
    std::size_t line;
    bool firstOnLine;
    // Defaulted equality lets EXPECT_EQ compare whole token vectors.
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a differing token; the kind is printed as its integer value.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << static_cast<int>(seen.kind) << " \"" << seen.text << "\" line " << seen.line
               << (seen.firstOnLine ? " first" : "");
}

std::vector<Seen> tokensOf(const std::string& text) {
    DbcLexer lexer(text);
    std::vector<Seen> tokens;
    // peek looks without consuming and next consumes, so the loop stops at End and the End token
    // itself is never recorded.
    while (lexer.peek().kind != Kind::End) {
        const DbcToken token = lexer.next();
        // The text is copied into an owned std::string so the records can be compared after the
        // lexer is gone.
        tokens.push_back({token.kind, std::string(token.text), token.line, token.firstOnLine});
    }
    return tokens;
}

struct LexerCase {
    const char* name;
    const char* text;
    std::vector<Seen> tokens;
};

class DbcLexerTokens : public ::testing::TestWithParam<LexerCase> {};

TEST_P(DbcLexerTokens, AreWhatTheParserTakes) {
    EXPECT_EQ(tokensOf(GetParam().text), GetParam().tokens);
}

// The naming lambda makes each case's name the test's name.
INSTANTIATE_TEST_SUITE_P(Words, DbcLexerTokens,
                         ::testing::Values(
                             // A word that runs on beyond its leading digits is a name; a number stays one,
                             // exponent and all.
                             LexerCase{"NamesBeginningWithDigits",
                                       "BO_ 1275 2017_5: 8 XXX",
                                       {{Kind::Identifier, "BO_", 1, true},
                                        {Kind::Number, "1275", 1, false},
                                        {Kind::Identifier, "2017_5", 1, false},
                                        {Kind::Punctuation, ":", 1, false},
                                        {Kind::Number, "8", 1, false},
                                        {Kind::Identifier, "XXX", 1, false}}},
                             LexerCase{"SignalNamesBeginningWithDigits",
                                       " SG_ 64_BIT_LE m0 :\n SG_ 0_COUNTER :",
                                       {{Kind::Identifier, "SG_", 1, true},
                                        {Kind::Identifier, "64_BIT_LE", 1, false},
                                        {Kind::Identifier, "m0", 1, false},
                                        {Kind::Punctuation, ":", 1, false},
                                        {Kind::Identifier, "SG_", 2, true},
                                        {Kind::Identifier, "0_COUNTER", 2, false},
                                        {Kind::Punctuation, ":", 2, false}}},
                             LexerCase{"NumbersWithExponents",
                                       "[0|1E+400] 1E5 1E",
                                       {{Kind::Punctuation, "[", 1, true},
                                        {Kind::Number, "0", 1, false},
                                        {Kind::Punctuation, "|", 1, false},
                                        {Kind::Number, "1E+400", 1, false},
                                        {Kind::Punctuation, "]", 1, false},
                                        {Kind::Number, "1E5", 1, false},
                                        {Kind::Identifier, "1E", 1, false}}},
                             // The sign after the byte order is a mark of its own; before a digit it is the
                             // number's.
                             LexerCase{"SignsAndPoints",
                                       "0|8@1-(-5,.5)",
                                       {{Kind::Number, "0", 1, true},
                                        {Kind::Punctuation, "|", 1, false},
                                        {Kind::Number, "8", 1, false},
                                        {Kind::Punctuation, "@", 1, false},
                                        {Kind::Number, "1", 1, false},
                                        {Kind::Punctuation, "-", 1, false},
                                        {Kind::Punctuation, "(", 1, false},
                                        {Kind::Number, "-5", 1, false},
                                        {Kind::Punctuation, ",", 1, false},
                                        {Kind::Number, ".5", 1, false},
                                        {Kind::Punctuation, ")", 1, false}}},
                             // The word after a text over several lines is on the text's last line, not
                             // first on it.
                             LexerCase{"TextOverLines",
                                       "CM_ \"a\r\nb\" ;\r\nBO_",
                                       {{Kind::Identifier, "CM_", 1, true},
                                        {Kind::String, "a\r\nb", 1, false},
                                        {Kind::Punctuation, ";", 2, false},
                                        {Kind::Identifier, "BO_", 3, true}}},
                             LexerCase{"StrayCharacters",
                                       "// c\nBO_",
                                       {{Kind::Invalid, "/", 1, true},
                                        {Kind::Invalid, "/", 1, false},
                                        {Kind::Identifier, "c", 1, false},
                                        {Kind::Identifier, "BO_", 2, true}}},
                             // No quote follows: the text ends with its line, and the next line is read.
                             LexerCase{"TextWithoutClosingQuote",
                                       "CM_ \"open\nBO_ 1",
                                       {{Kind::Identifier, "CM_", 1, true},
                                        {Kind::Invalid, "\"open", 1, false},
                                        {Kind::Identifier, "BO_", 2, true},
                                        {Kind::Number, "1", 2, false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DbcLexer, TellsWhatIsWrongWithAnInvalidToken) {
    const std::string text("X\n\x01", 3);
    DbcLexer stray(text);
    // Consumes "X"; the next token is the control character, and its value describes it by code
    // point.
    stray.next();
    EXPECT_EQ(stray.peek().value, "unexpected character U+0001");
    DbcLexer open("\n\"no end\n\n");
    EXPECT_EQ(open.peek().value, "the text in quotes begun on this line has no closing quote");
    EXPECT_EQ(open.peek().line, 2u);
}

TEST(DbcLexer, KnowsTheLineOfTheLastTokenAndTheRestOfALine) {
    DbcLexer lexer("BO_ 1 M: 8 X\r\nCM_ \"a\nb\";");
    // Nothing is consumed yet, so lastLine is 0.
    EXPECT_EQ(lexer.lastLine(), 0u);
    const DbcToken keyword = lexer.next();
    // restOfLine gives the line from the keyword to its end, without the "\r\n".
    EXPECT_EQ(lexer.restOfLine(keyword), "BO_ 1 M: 8 X");
    while (!lexer.peek().isWord("CM_"))
        lexer.next();
    EXPECT_EQ(lexer.lastLine(), 1u);
    lexer.next();
    lexer.next();
    EXPECT_EQ(lexer.lastLine(), 3u);  // the text's last line
}

struct NumberCase {
    const char* text;
    std::optional<double> value;
};

TEST(DbcLexer, NumbersAsTheFormatWritesThem) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Signs and a leading point are accepted; too large a number becomes infinity with its sign
    // and too small a one becomes zero with its sign; "inf", "nan", trailing characters and the
    // empty text give no value.
    const NumberCase cases[] = {{"+1", 1.0},
                                {"-2.5", -2.5},
                                {".5", 0.5},
                                {"1E-3", 0.001},
                                {"1E+400", kInfinity},
                                {"-4.4E481", -kInfinity},
                                {"123456789E301", kInfinity},
                                {"1E-400", 0.0},
                                {"0.0000001E-320", 0.0},
                                {"-1E-400", -0.0},
                                {"inf", std::nullopt},
                                {"nan", std::nullopt},
                                {"1.5x", std::nullopt},
                                {"", std::nullopt}};
    for (const NumberCase& c : cases) {
        const std::optional<double> value = dbcNumber(c.text);
        EXPECT_EQ(value, c.value) << c.text;
        // -0.0 compares equal to 0.0, so EXPECT_EQ alone cannot tell "-1E-400" from "1E-400";
        // signbit does.
        if (value && c.value) {
            EXPECT_EQ(std::signbit(*value), std::signbit(*c.value)) << c.text;
        }
    }
}

}  // namespace
}  // namespace velmora
