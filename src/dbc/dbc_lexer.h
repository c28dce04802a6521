#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The words of a DBC file as the reader sees them: names, numbers, texts in quotes and
// punctuation marks, each with the line it begins on. The lexer knows nothing of the
// sections; a character the format has no use for, or a text whose closing quote is
// missing, is an Invalid token that says what is wrong, and the parser decides.

enum class DbcTokenKind { Identifier, Number, String, Punctuation, Invalid, End };

struct DbcToken {
    DbcTokenKind kind = DbcTokenKind::End;
    std::string_view text;  // as written; for a string, between the quotes
    std::string value;      // a string's text with its escapes resolved; for Invalid, the problem
    std::size_t line = 1;
    std::size_t endLine = 1;  // where it ends: a text in quotes may run over lines
    bool startsLine = false;  // first on its line, at the line's very start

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

private:
    void skipBlanks();
    void scan();
    bool digitAt(std::size_t index) const;
    bool startsNumber() const;
    void scanNumber();
    void scanString();
    void invalid(std::size_t line, std::string problem);

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    DbcToken ahead_;
};

bool isDbcIdentifierStart(char c);
bool isDbcIdentifierPart(char c);

// A token as a message names it: "the end of the file", "a text in quotes", or its text
// in quotes (cut to 40 characters).
std::string describeDbcToken(const DbcToken& token);

// The value of a number as the format writes it ("+1", "-2.5", ".5", "1E-3"); nothing
// for any other text, "inf" and "nan" among them.
std::optional<double> dbcNumber(std::string_view text);

}  // namespace velmora
