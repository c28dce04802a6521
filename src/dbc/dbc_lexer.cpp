#include "dbc/dbc_lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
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
    scan();
    return token;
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
    ahead_.line = line_;
    ahead_.endLine = line_;
    ahead_.startsLine = at_ == lineStart_;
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
        scanNumber();
        ahead_.kind = DbcTokenKind::Number;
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

void DbcLexer::scanNumber() {
    if (text_[at_] == '+' || text_[at_] == '-')
        ++at_;
    while (digitAt(at_))
        ++at_;
    if (at_ < text_.size() && text_[at_] == '.') {
        ++at_;
        while (digitAt(at_))
            ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        std::size_t index = at_ + 1;
        if (index < text_.size() && (text_[index] == '+' || text_[index] == '-'))
            ++index;
        if (digitAt(index)) {
            at_ = index;
            while (digitAt(at_))
                ++at_;
        }
    }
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
            invalid(startLine, "the text in quotes begun on this line has no closing quote");
            ahead_.endLine = line_;
            ahead_.text = text_.substr(begin - 1);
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
    // "inf" and "nan" are no numbers of the format.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace velmora
