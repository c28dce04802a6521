#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The words of a DBC file as the reader sees them: names, numbers, texts in quotes and
// punctuation marks, each with the line it begins on. The lexer knows nothing of the
// sections; a character the format has no use for, or a text whose closing quote is
// missing, is an Invalid token that says what is wrong, and the parser decides. A text
// without its closing quote ends with its line, so that the words after it are read.
//
// Names may begin with a digit, as files in use have them ("2017_5", "64_BIT_LE"): a
// word of letters, digits and underscores that runs on beyond a number is a name.

enum class DbcTokenKind { Identifier, Number, String, Punctuation, Invalid, End };

struct DbcToken {
    DbcTokenKind kind = DbcTokenKind::End;
    std::string_view text;   // as written; for a string, between the quotes
    std::string value;       // a string's text with its escapes resolved; for Invalid, the problem
    std::size_t offset = 0;  // where it begins in the text
    std::size_t line = 1;
    std::size_t endLine = 1;   // where it ends: a text in quotes may run over lines
    bool startsLine = false;   // first on its line, at the line's very start
    bool firstOnLine = false;  // first on its line, after blanks or not

    bool is(char punctuation) const {
        return kind == DbcTokenKind::Punctuation && text.size() == 1 && text[0] == punctuation;
    }
    bool isWord(std::string_view word) const { return kind == DbcTokenKind::Identifier && text == word; }
};

class DbcLexer {
public:
    explicit DbcLexer(std::string_view text);

    const DbcToken& peek() const { return ahead_; }
    DbcToken next();
    // The line the token last taken by next() ends on (0 before the first).
    std::size_t lastLine() const { return lastLine_; }
    // The text from a token to the end of its line, without the line break.
    std::string_view restOfLine(const DbcToken& token) const;

private:
    void skipBlanks();
    void scan();
    bool digitAt(std::size_t index) const;
    bool startsNumber() const;
    std::size_t numberEnd() const;
    std::size_t wordEnd() const;
    void scanString();
    void unclosedString(std::size_t quote, std::size_t line);
    void invalid(std::size_t line, std::string problem);

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::size_t lastLine_ = 0;
    DbcToken ahead_;
};

bool isDbcIdentifierStart(char c);
bool isDbcIdentifierPart(char c);

// A token as a message names it: "the end of the file", "a text in quotes", or its text
// in quotes (cut to 40 characters).
std::string describeDbcToken(const DbcToken& token);

// The value of a number as the format writes it ("+1", "-2.5", ".5", "1E-3"); nothing
// for any other text, "inf" and "nan" among them. A number beyond a double's range is
// infinite, one too close to zero for a double is zero, each with its sign.
std::optional<double> dbcNumber(std::string_view text);

}  // namespace velmora
