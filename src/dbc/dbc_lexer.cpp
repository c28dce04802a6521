#include "dbc/dbc_lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace velmora {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A character the format has no use for, shown so that an invisible one can be found.
std::string describeCharacter(std::string_view rest) {
    const auto byte = static_cast<unsigned char>(rest.front());
    if (byte < 0x20 || byte == 0x7F) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", byte);
        return code;
    }
    std::size_t length = 1;
    if (byte >= 0xC0)
        length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return "\"" + std::string(rest.substr(0, std::min(length, rest.size()))) + "\"";
}

// A number from_chars finds beyond a double's range: infinite when its first digit
// stands before the point (counting the exponent), else too close to zero.
double beyondDoubleRange(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstDigit = mantissa.find_first_of("123456789");
    long long place = 0;  // the power of ten of the first digit, plus one
    if (firstDigit != std::string_view::npos)
        place = firstDigit < point ? static_cast<long long>(point - firstDigit)
                                   : -static_cast<long long>(firstDigit - point - 1);
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = text.substr(exponentAt + 1);
        const bool negativeExponent = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        long long exponent = 0;
        constexpr long long kFarBeyond = 1000000;  // any exponent beyond this counts the same
        for (const char digit : digits)
            exponent = std::min(kFarBeyond, exponent * 10 + (digit - '0'));
        place += negativeExponent ? -exponent : exponent;
    }
    const double magnitude = place > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

}  // namespace

bool isDbcIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isDbcIdentifierPart(char c) {
    return isDbcIdentifierStart(c) || isDigit(c);
}

DbcLexer::DbcLexer(std::string_view text) : text_(text) {
    scan();
}

DbcToken DbcLexer::next() {
    DbcToken token = std::move(ahead_);
    lastLine_ = token.endLine;
    scan();
    return token;
}

std::string_view DbcLexer::restOfLine(const DbcToken& token) const {
    std::string_view rest = text_.substr(std::min(token.offset, text_.size()));
    rest = rest.substr(0, rest.find('\n'));
    while (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest;
}

void DbcLexer::skipBlanks() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '\n') {
            ++line_;
            lineStart_ = at_ + 1;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
            return;
        }
        ++at_;
    }
}

void DbcLexer::scan() {
    skipBlanks();
    ahead_ = DbcToken{};
    ahead_.offset = at_;
    ahead_.line = line_;
    ahead_.endLine = line_;
    ahead_.startsLine = at_ == lineStart_;
    ahead_.firstOnLine = line_ > lastLine_;
    if (at_ >= text_.size()) {
        ahead_.kind = DbcTokenKind::End;
        return;
    }
    const char c = text_[at_];
    const std::size_t begin = at_;
    if (isDbcIdentifierStart(c)) {
        while (at_ < text_.size() && isDbcIdentifierPart(text_[at_]))
            ++at_;
        ahead_.kind = DbcTokenKind::Identifier;
    } else if (startsNumber()) {
        // Digits that letters or underscores follow begin a name ("64_BIT_LE"), while
        // an exponent stays the number's ("1E+400").
        const std::size_t number = numberEnd();
        const std::size_t word = isDigit(c) ? wordEnd() : at_;
        ahead_.kind = word > number ? DbcTokenKind::Identifier : DbcTokenKind::Number;
        at_ = std::max(word, number);
    } else if (c == '"') {
        scanString();
        return;
    } else if (std::string_view(":;|@()[],+-").find(c) != std::string_view::npos) {
        ++at_;
        ahead_.kind = DbcTokenKind::Punctuation;
    } else {
        invalid(line_, "unexpected character " + describeCharacter(text_.substr(at_)));
        ++at_;
    }
    ahead_.text = text_.substr(begin, at_ - begin);
}

void DbcLexer::invalid(std::size_t line, std::string problem) {
    ahead_.kind = DbcTokenKind::Invalid;
    ahead_.line = line;
    ahead_.value = std::move(problem);
}

bool DbcLexer::digitAt(std::size_t index) const {
    return index < text_.size() && isDigit(text_[index]);
}

// A sign belongs to a number only when a digit (or a point and a digit) follows it,
// so that the sign of "@1-" stays a mark of its own.
bool DbcLexer::startsNumber() const {
    std::size_t index = at_;
    if (text_[index] == '+' || text_[index] == '-')
        ++index;
    if (digitAt(index))
        return true;
    return index < text_.size() && text_[index] == '.' && digitAt(index + 1);
}

// Where a number that begins here ends: sign, digits, point and digits, exponent.
std::size_t DbcLexer::numberEnd() const {
    std::size_t end = at_;
    if (text_[end] == '+' || text_[end] == '-')
        ++end;
    while (digitAt(end))
        ++end;
    if (end < text_.size() && text_[end] == '.') {
        ++end;
        while (digitAt(end))
            ++end;
    }
    if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-'))
            ++exponent;
        if (digitAt(exponent)) {
            end = exponent;
            while (digitAt(end))
                ++end;
        }
    }
    return end;
}

// Where a word of letters, digits and underscores that begins here ends.
std::size_t DbcLexer::wordEnd() const {
    std::size_t end = at_;
    while (end < text_.size() && isDbcIdentifierPart(text_[end]))
        ++end;
    return end;
}

// A text in quotes may run over several lines; \" is a quote and \\ a backslash
// within it, any other backslash stays as it is.
void DbcLexer::scanString() {
    const std::size_t startLine = line_;
    ++at_;
    const std::size_t begin = at_;
    std::string value;
    while (true) {
        if (at_ >= text_.size()) {
            unclosedString(begin - 1, startLine);
            return;
        }
        const char c = text_[at_];
        if (c == '"')
            break;
        if (c == '\\' && at_ + 1 < text_.size() && (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\')) {
            value += text_[at_ + 1];
            at_ += 2;
            continue;
        }
        if (c == '\n') {
            ++line_;
            lineStart_ = at_ + 1;
        }
        // Line ends are kept as plain line feeds: carriage returns before a line
        // feed are dropped, however many there are.
        if (c == '\r') {
            std::size_t next = at_;
            while (next < text_.size() && text_[next] == '\r')
                ++next;
            if (next < text_.size() && text_[next] == '\n') {
                at_ = next;
                continue;
            }
        }
        value += c;
        ++at_;
    }
    ahead_.kind = DbcTokenKind::String;
    ahead_.endLine = line_;
    ahead_.text = text_.substr(begin, at_ - begin);
    ahead_.value = std::move(value);
    ++at_;
}

// No quote follows in the whole file: the text ends with the line it begins on, and
// the lexer goes on after it.
void DbcLexer::unclosedString(std::size_t quote, std::size_t line) {
    at_ = std::min(text_.find('\n', quote), text_.size());
    line_ = line;
    lineStart_ = text_.rfind('\n', quote) == std::string_view::npos ? 0 : text_.rfind('\n', quote) + 1;
    invalid(line, "the text in quotes begun on this line has no closing quote");
    ahead_.endLine = line;
    ahead_.text = text_.substr(quote, at_ - quote);
}

std::string describeDbcToken(const DbcToken& token) {
    constexpr std::size_t kShown = 40;
    switch (token.kind) {
        case DbcTokenKind::End:
            return "the end of the file";
        case DbcTokenKind::String:
            return "a text in quotes";
        default:
            break;
    }
    std::string shown(token.text.substr(0, kShown));
    if (token.text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

std::optional<double> dbcNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return beyondDoubleRange(text);
    // "inf" and "nan" are no numbers of the format.
    if (error != std::errc{} || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace velmora
