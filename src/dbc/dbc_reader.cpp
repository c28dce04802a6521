#include "dbc/dbc_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "base/file_io.h"
#include "base/text_utils.h"
#include "language/text_encoding.h"

namespace velmora {
namespace {

// ---- Words of the format ---------------------------------------------------------

// The keywords of the sections besides those an NS_ block lists.
constexpr std::string_view kSectionKeywords[] = {"VERSION", "NS_", "BS_", "BU_", "BO_", "SG_", "EV_"};

bool isKeyword(std::string_view word) {
    return std::find(std::begin(kSectionKeywords), std::end(kSectionKeywords), word) !=
               std::end(kSectionKeywords) ||
           std::find(std::begin(kDbcNewSymbols), std::end(kDbcNewSymbols), word) != std::end(kDbcNewSymbols);
}

// A section this reader does not know by name but that has a keyword's shape (capital
// letters, digits and underscores, ending in an underscore): a later version of the
// format may add such sections, and they end with ";" like the others.
bool hasKeywordShape(std::string_view word) {
    if (word.size() < 2 || word.back() != '_' || !(word.front() >= 'A' && word.front() <= 'Z'))
        return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::size_t kMaxNameLength = 32;

// ---- Tokens ----------------------------------------------------------------------

enum class TokenKind { Identifier, Number, String, Punctuation, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;  // as written; for a string, between the quotes
    std::string value;      // a string's text, escapes resolved
    std::size_t line = 1;
    std::size_t endLine = 1;  // where it ends: a text in quotes may run over lines
    bool startsLine = false;  // first on its line, at the line's very start

    bool is(char punctuation) const {
        return kind == TokenKind::Punctuation && text.size() == 1 && text[0] == punctuation;
    }
    bool isWord(std::string_view word) const { return kind == TokenKind::Identifier && text == word; }
};

// The error of a file that is no DBC the reader can take: file, line and what was
// expected there.
[[noreturn]] void failAt(const std::string& fileName, std::size_t line, const std::string& problem) {
    throw FileError("DBC file \"" + fileName + "\", line " + std::to_string(line) + ": " + problem);
}

std::string describe(const Token& token) {
    constexpr std::size_t kShown = 40;
    switch (token.kind) {
        case TokenKind::End:
            return "the end of the file";
        case TokenKind::String:
            return "a text in quotes";
        default:
            break;
    }
    std::string shown(token.text.substr(0, kShown));
    if (token.text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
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

class Lexer {
public:
    Lexer(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) { scan(); }

    const Token& peek() const { return ahead_; }
    Token next() {
        Token token = std::move(ahead_);
        scan();
        return token;
    }

private:
    void skipBlanks() {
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

    void scan() {
        skipBlanks();
        ahead_ = Token{};
        ahead_.line = line_;
        ahead_.endLine = line_;
        ahead_.startsLine = at_ == lineStart_;
        if (at_ >= text_.size()) {
            ahead_.kind = TokenKind::End;
            return;
        }
        const char c = text_[at_];
        const std::size_t begin = at_;
        if (isIdentifierStart(c)) {
            while (at_ < text_.size() && isIdentifierPart(text_[at_]))
                ++at_;
            ahead_.kind = TokenKind::Identifier;
        } else if (startsNumber()) {
            scanNumber();
            ahead_.kind = TokenKind::Number;
        } else if (c == '"') {
            scanString();
            return;
        } else if (std::string_view(":;|@()[],+-").find(c) != std::string_view::npos) {
            ++at_;
            ahead_.kind = TokenKind::Punctuation;
        } else {
            failAt(fileName_, line_, "unexpected character " + describeCharacter(text_.substr(at_)));
        }
        ahead_.text = text_.substr(begin, at_ - begin);
    }

    bool digitAt(std::size_t index) const { return index < text_.size() && isDigit(text_[index]); }

    // A sign belongs to a number only when a digit (or a point and a digit) follows it,
    // so that the sign of "@1-" stays a mark of its own.
    bool startsNumber() const {
        std::size_t index = at_;
        if (text_[index] == '+' || text_[index] == '-')
            ++index;
        if (digitAt(index))
            return true;
        return index < text_.size() && text_[index] == '.' && digitAt(index + 1);
    }

    void scanNumber() {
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
    void scanString() {
        const std::size_t startLine = line_;
        ++at_;
        const std::size_t begin = at_;
        std::string value;
        while (true) {
            if (at_ >= text_.size())
                failAt(fileName_, startLine, "the text in quotes begun on this line has no closing quote");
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
        ahead_.kind = TokenKind::String;
        ahead_.endLine = line_;
        ahead_.text = text_.substr(begin, at_ - begin);
        ahead_.value = std::move(value);
        ++at_;
    }

    std::string_view text_;
    const std::string& fileName_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    Token ahead_;
};

// ---- Attributes ------------------------------------------------------------------

struct AttributeValue {
    bool isString = false;
    double number = 0;
    std::string text;
};

std::optional<double> parseDouble(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "inf" and "nan" are no numbers of the format.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> numberOf(const AttributeValue& value) {
    if (!value.isString)
        return value.number;
    return parseDouble(trimBlanks(value.text));
}

// Where an attribute or comment belongs.
enum class ObjectKind { Network, Node, Message, Signal, EnvironmentVariable };

struct ObjectRef {
    ObjectKind kind = ObjectKind::Network;
    std::uint32_t rawId = 0;  // message, signal
    std::string name;         // node, signal, environment variable
};

// ---- The parser ------------------------------------------------------------------

class Parser {
public:
    Parser(std::string_view text, const std::string& fileName)
        : lexer_(text, fileName), fileName_(fileName) {}

    DbcDatabase parse() {
        if (lexer_.peek().kind == TokenKind::End)
            fail(lexer_.peek(), "a DBC section such as VERSION, BU_ or BO_");
        while (lexer_.peek().kind != TokenKind::End)
            section();
        finish();
        return std::move(database_);
    }

private:
    [[noreturn]] void fail(const Token& at, const std::string& expected) {
        failAt(fileName_, at.line, "expected " + expected + ", found " + describe(at));
    }

    Token expectPunctuation(char c, const std::string& what) {
        if (!lexer_.peek().is(c))
            fail(lexer_.peek(), what);
        return lexer_.next();
    }

    std::string expectIdentifier(const std::string& what) {
        if (lexer_.peek().kind != TokenKind::Identifier)
            fail(lexer_.peek(), what);
        return std::string(lexer_.next().text);
    }

    std::string expectString(const std::string& what) {
        if (lexer_.peek().kind != TokenKind::String)
            fail(lexer_.peek(), what);
        return lexer_.next().value;
    }

    std::uint32_t expectUnsigned(const std::string& what) {
        const Token& token = lexer_.peek();
        std::uint64_t value = 0;
        const bool digitsOnly =
            token.kind == TokenKind::Number && std::all_of(token.text.begin(), token.text.end(), isDigit);
        if (!digitsOnly)
            fail(token, what + " (an unsigned integer)");
        const auto [end, error] =
            std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
        if (error != std::errc{} || end != token.text.data() + token.text.size() ||
            value > std::numeric_limits<std::uint32_t>::max())
            fail(token, what + " (an unsigned integer of at most 32 bits)");
        lexer_.next();
        return static_cast<std::uint32_t>(value);
    }

    double expectNumber(const std::string& what) {
        const Token& token = lexer_.peek();
        std::optional<double> value;
        if (token.kind == TokenKind::Number)
            value = parseDouble(token.text);
        if (!value)
            fail(token, what + " (a number)");
        lexer_.next();
        return *value;
    }

    void expectEnd(const std::string& section) {
        expectPunctuation(';', "\";\" to end the " + section + " entry");
    }

    // Passes over everything up to and including the next ";".
    void skipToSemicolon(const Token& keyword) {
        while (!lexer_.peek().is(';')) {
            if (lexer_.peek().kind == TokenKind::End)
                fail(lexer_.peek(), "\";\" to end the " + std::string(keyword.text) + " entry of line " +
                                        std::to_string(keyword.line));
            lexer_.next();
        }
        lexer_.next();
    }

    void section() {
        const Token keyword = lexer_.next();
        if (keyword.kind != TokenKind::Identifier)
            fail(keyword, "a DBC section such as VERSION, BU_ or BO_");
        const std::string_view word = keyword.text;
        if (word != "SG_")
            message_ = nullptr;
        if (word == "VERSION")
            database_.version = expectString("the version text in quotes");
        else if (word == "NS_")
            newSymbols();
        else if (word == "BS_")
            busSpeed(keyword);
        else if (word == "BU_")
            nodes(keyword);
        else if (word == "VAL_TABLE_")
            valueTable();
        else if (word == "BO_")
            messageLine(keyword);
        else if (word == "SG_")
            signalLine(keyword);
        else if (word == "BO_TX_BU_")
            transmitters();
        else if (word == "CM_")
            comment();
        else if (word == "BA_DEF_")
            attributeDefinition();
        else if (word == "BA_DEF_DEF_")
            attributeDefault();
        else if (word == "BA_")
            attribute();
        else if (word == "VAL_")
            valueDescriptions(keyword);
        else if (word == "SIG_VALTYPE_")
            signalValueType();
        else if (isKeyword(word) || hasKeywordShape(word))
            skipToSemicolon(keyword);  // read and passed over: the system has no use for it
        else
            fail(keyword, "a DBC section such as VERSION, BU_ or BO_");
    }

    // NS_ : followed by the indented list of the symbols the file may use.
    void newSymbols() {
        expectPunctuation(':', "\":\" after NS_");
        while (lexer_.peek().kind == TokenKind::Identifier && !lexer_.peek().startsLine)
            lexer_.next();
    }

    // BS_: with the bus speed and timing registers, if any, on the same line.
    void busSpeed(const Token& keyword) {
        expectPunctuation(':', "\":\" after BS_");
        while (lexer_.peek().kind != TokenKind::End && lexer_.peek().line == keyword.line)
            lexer_.next();
    }

    void nodes(const Token& keyword) {
        expectPunctuation(':', "\":\" after BU_");
        while (lexer_.peek().kind == TokenKind::Identifier &&
               (lexer_.peek().line == keyword.line || !isKeyword(lexer_.peek().text)))
            database_.nodes.emplace_back(lexer_.next().text);
    }

    std::vector<DbcValueDescription> valueDescriptionsUpToEnd(const std::string& section) {
        std::vector<DbcValueDescription> values;
        while (!lexer_.peek().is(';')) {
            DbcValueDescription description;
            description.value = expectNumber("a value or \";\" to end the " + section + " entry");
            description.text = expectString("the description of value " + formatNumber(description.value));
            values.push_back(std::move(description));
        }
        lexer_.next();
        return values;
    }

    static std::string formatNumber(double value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

    void valueTable() {
        DbcValueTable table;
        table.name = expectIdentifier("the name of the value table");
        table.values = valueDescriptionsUpToEnd("VAL_TABLE_");
        database_.valueTables.push_back(std::move(table));
    }

    void messageLine(const Token& keyword) {
        DbcMessage message;
        message.line = keyword.line;
        message.rawId = expectUnsigned("the message identifier");
        message.name = expectIdentifier("the message name");
        expectPunctuation(':', "\":\" after the message name");
        message.length = expectUnsigned("the message length in bytes");
        const std::string transmitter = expectIdentifier("the transmitting node (or Vector__XXX)");
        if (transmitter != kDbcNoNode)
            message.transmitter = transmitter;
        if (message.name == kDbcIndependentSignals) {
            independent_ = std::move(message);
            message_ = &independent_;
            return;
        }
        messageIndex_.emplace(message.rawId, database_.messages.size());
        database_.messages.push_back(std::move(message));
        message_ = &database_.messages.back();
    }

    // "M", "m<n>" or "m<n>M" between a signal's name and its colon.
    void multiplexIndicator(DbcSignal& signal) {
        const Token& token = lexer_.peek();
        const std::string_view text = token.text;
        bool valid = token.kind == TokenKind::Identifier;
        if (valid && text == "M") {
            signal.isMultiplexer = true;
        } else if (valid && text.size() >= 2 && text[0] == 'm') {
            std::string_view digits = text.substr(1);
            if (digits.back() == 'M') {
                signal.isMultiplexer = true;
                digits.remove_suffix(1);
            }
            std::uint32_t value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            valid = !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit) &&
                    error == std::errc{} && end == digits.data() + digits.size();
            signal.multiplexValue = value;
        } else {
            valid = false;
        }
        if (!valid)
            fail(token, "\":\" or a multiplexer indicator (M, m<n>) after the signal name");
        lexer_.next();
    }

    void signalLine(const Token& keyword) {
        if (!message_)
            failAt(fileName_, keyword.line,
                   "SG_ outside a message: a signal must follow its message's BO_ line");
        DbcSignal signal;
        signal.name = expectIdentifier("the signal name");
        if (!lexer_.peek().is(':'))
            multiplexIndicator(signal);
        expectPunctuation(':', "\":\" after the signal name");
        signal.startBit = expectUnsigned("the start bit");
        expectPunctuation('|', "\"|\" between start bit and length");
        signal.length = expectUnsigned("the signal length in bits");
        expectPunctuation('@', "\"@\" before the byte order");
        const Token& order = lexer_.peek();
        if (order.kind != TokenKind::Number || (order.text != "0" && order.text != "1"))
            fail(order, "the byte order (0 or 1) after \"@\"");
        signal.byteOrder = order.text == "1" ? DbcByteOrder::LittleEndian : DbcByteOrder::BigEndian;
        lexer_.next();
        const Token& sign = lexer_.peek();
        if (!sign.is('+') && !sign.is('-'))
            fail(sign, "the sign (+ or -) after the byte order");
        signal.isSigned = sign.is('-');
        lexer_.next();
        expectPunctuation('(', "\"(\" before factor and offset");
        signal.factor = expectNumber("the factor");
        expectPunctuation(',', "\",\" between factor and offset");
        signal.offset = expectNumber("the offset");
        expectPunctuation(')', "\")\" after the offset");
        expectPunctuation('[', "\"[\" before the range");
        signal.minimum = expectNumber("the minimum");
        expectPunctuation('|', "\"|\" between minimum and maximum");
        signal.maximum = expectNumber("the maximum");
        expectPunctuation(']', "\"]\" after the maximum");
        if (lexer_.peek().kind != TokenKind::String)
            fail(lexer_.peek(), "the unit in quotes");
        const std::size_t unitLine = lexer_.peek().endLine;
        signal.unit = lexer_.next().value;
        receivers(signal, unitLine);
        message_->signalList.push_back(std::move(signal));
    }

    // The receiving nodes, separated by commas (some writers add blanks), up to the
    // end of the line the unit ends on.
    void receivers(DbcSignal& signal, std::size_t line) {
        while (lexer_.peek().line == line) {
            if (lexer_.peek().is(',')) {
                lexer_.next();
                continue;
            }
            if (lexer_.peek().kind != TokenKind::Identifier)
                fail(lexer_.peek(), "the receiving nodes, separated by commas");
            const std::string node(lexer_.next().text);
            if (node != kDbcNoNode)
                signal.receivers.push_back(node);
        }
    }

    void transmitters() {
        const std::uint32_t rawId = expectUnsigned("the message identifier");
        expectPunctuation(':', "\":\" after the message identifier");
        std::vector<std::string> names;
        while (!lexer_.peek().is(';')) {
            if (lexer_.peek().is(',')) {
                lexer_.next();
                continue;
            }
            names.push_back(expectIdentifier("a transmitting node or \";\""));
        }
        lexer_.next();
        pendingTransmitters_.emplace_back(rawId, std::move(names));
    }

    // The object an attribute or comment names: BU_ node, BO_ id, SG_ id signal,
    // EV_ variable, or none (the network).
    ObjectRef objectRef() {
        ObjectRef ref;
        const Token& token = lexer_.peek();
        if (token.isWord("BU_")) {
            lexer_.next();
            ref.kind = ObjectKind::Node;
            ref.name = expectIdentifier("the node name");
        } else if (token.isWord("BO_")) {
            lexer_.next();
            ref.kind = ObjectKind::Message;
            ref.rawId = expectUnsigned("the message identifier");
        } else if (token.isWord("SG_")) {
            lexer_.next();
            ref.kind = ObjectKind::Signal;
            ref.rawId = expectUnsigned("the message identifier");
            ref.name = expectIdentifier("the signal name");
        } else if (token.isWord("EV_")) {
            lexer_.next();
            ref.kind = ObjectKind::EnvironmentVariable;
            ref.name = expectIdentifier("the environment variable name");
        }
        return ref;
    }

    void comment() {
        const ObjectRef ref = objectRef();
        std::string text = expectString(ref.kind == ObjectKind::Network
                                            ? "the comment text in quotes, or BU_, BO_, SG_ or EV_"
                                            : "the comment text in quotes");
        expectEnd("CM_");
        pendingComments_.emplace_back(ref, std::move(text));
    }

    void attributeDefinition() {
        const Token& object = lexer_.peek();
        if (object.isWord("BU_") || object.isWord("BO_") || object.isWord("SG_") || object.isWord("EV_"))
            lexer_.next();
        const std::string name = expectString("the attribute name in quotes");
        const std::string type = expectIdentifier("the attribute type (INT, HEX, FLOAT, STRING or ENUM)");
        std::vector<std::string> enumValues;
        if (type == "INT" || type == "HEX" || type == "FLOAT") {
            expectNumber("the smallest value of attribute " + name);
            expectNumber("the largest value of attribute " + name);
        } else if (type == "ENUM") {
            while (lexer_.peek().kind == TokenKind::String) {
                enumValues.push_back(lexer_.next().value);
                if (!lexer_.peek().is(','))
                    break;
                lexer_.next();
            }
        } else if (type != "STRING") {
            failAt(fileName_, lexer_.peek().line,
                   "expected the attribute type (INT, HEX, FLOAT, STRING or ENUM), found \"" + type + "\"");
        }
        expectEnd("BA_DEF_");
        enumValues_[name] = std::move(enumValues);
    }

    AttributeValue attributeValue(const std::string& name) {
        AttributeValue value;
        const Token& token = lexer_.peek();
        if (token.kind == TokenKind::String) {
            value.isString = true;
            value.text = lexer_.next().value;
        } else {
            value.number = expectNumber("the value of attribute " + name);
        }
        return value;
    }

    void attributeDefault() {
        const std::string name = expectString("the attribute name in quotes");
        defaults_[name] = attributeValue(name);
        expectEnd("BA_DEF_DEF_");
    }

    void attribute() {
        const std::string name = expectString("the attribute name in quotes");
        ObjectRef ref = objectRef();
        AttributeValue value = attributeValue(name);
        expectEnd("BA_");
        if (ref.kind == ObjectKind::Message || ref.kind == ObjectKind::Signal)
            pendingAttributes_.push_back({std::move(ref), name, std::move(value)});
    }

    void valueDescriptions(const Token& keyword) {
        if (lexer_.peek().kind == TokenKind::Identifier) {
            skipToSemicolon(keyword);  // the values of an environment variable
            return;
        }
        const std::uint32_t rawId = expectUnsigned("the message identifier or an environment variable");
        std::string signal = expectIdentifier("the signal name");
        pendingValues_.push_back({rawId, std::move(signal), valueDescriptionsUpToEnd("VAL_")});
    }

    void signalValueType() {
        const std::uint32_t rawId = expectUnsigned("the message identifier");
        std::string signal = expectIdentifier("the signal name");
        if (lexer_.peek().is(':'))
            lexer_.next();
        const std::uint32_t type = expectUnsigned("the value type");
        expectEnd("SIG_VALTYPE_");
        if (type <= 2)
            pendingValueTypes_.emplace_back(rawId, std::move(signal), static_cast<DbcValueType>(type));
    }

    // ---- References resolved once the whole file is read ----

    DbcMessage* messageWithId(std::uint32_t rawId) {
        const auto found = messageIndex_.find(rawId);
        return found == messageIndex_.end() ? nullptr : &database_.messages[found->second];
    }

    DbcSignal* signalOf(std::uint32_t rawId, const std::string& name) {
        DbcMessage* message = messageWithId(rawId);
        if (!message)
            return nullptr;
        for (DbcSignal& signal : message->signalList)
            if (signal.name == name)
                return &signal;
        return nullptr;
    }

    struct PendingAttribute {
        ObjectRef ref;
        std::string name;
        AttributeValue value;
    };
    struct PendingValues {
        std::uint32_t rawId;
        std::string signal;
        std::vector<DbcValueDescription> values;
    };

    void finish() {
        for (auto& [ref, text] : pendingComments_)
            applyComment(ref, std::move(text));
        for (auto& [rawId, names] : pendingTransmitters_)
            if (DbcMessage* message = messageWithId(rawId))
                message->otherTransmitters = std::move(names);
        for (PendingValues& values : pendingValues_)
            if (DbcSignal* signal = signalOf(values.rawId, values.signal))
                signal->values = std::move(values.values);
        for (auto& [rawId, name, type] : pendingValueTypes_)
            if (DbcSignal* signal = signalOf(rawId, name))
                signal->valueType = type;
        applyMessageAttributes();
    }

    void applyComment(const ObjectRef& ref, std::string text) {
        if (ref.kind == ObjectKind::Network) {
            database_.comment = std::move(text);
        } else if (ref.kind == ObjectKind::Message) {
            if (DbcMessage* message = messageWithId(ref.rawId))
                message->comment = std::move(text);
        } else if (ref.kind == ObjectKind::Signal) {
            if (DbcSignal* signal = signalOf(ref.rawId, ref.name))
                signal->comment = std::move(text);
        }
    }

    // The value an attribute has for an object: its own, else the default.
    const AttributeValue* attributeOf(std::uint32_t rawId, const std::string* signal,
                                      std::string_view name) const {
        const AttributeValue* found = nullptr;
        if (const auto own = attributesById_.find(rawId); own != attributesById_.end()) {
            for (const PendingAttribute& attribute : own->second)
                if (attribute.name == name &&
                    (signal ? attribute.ref.kind == ObjectKind::Signal && attribute.ref.name == *signal
                            : attribute.ref.kind == ObjectKind::Message))
                    found = &attribute.value;  // the last one given counts
        }
        if (found)
            return found;
        const auto fallback = defaults_.find(std::string(name));
        return fallback == defaults_.end() ? nullptr : &fallback->second;
    }

    // Attributes the system uses: the cycle time, the frame format (CAN FD or not) and
    // the long names that stand for names cut to 32 characters.
    void applyMessageAttributes() {
        for (PendingAttribute& attribute : pendingAttributes_)
            attributesById_[attribute.ref.rawId].push_back(std::move(attribute));
        pendingAttributes_.clear();
        for (DbcMessage& message : database_.messages) {
            if (const AttributeValue* cycle = attributeOf(message.rawId, nullptr, "GenMsgCycleTime")) {
                const std::optional<double> value = numberOf(*cycle);
                if (value && *value > 0)
                    message.cycleTime = *value;
            }
            if (const AttributeValue* format = attributeOf(message.rawId, nullptr, "VFrameFormat"))
                message.canFd = isCanFdFormat(*format);
            const AttributeValue* longName = attributeOf(message.rawId, nullptr, "SystemMessageLongSymbol");
            if (longName && longName->isString && !longName->text.empty())
                message.name = longName->text;
            for (DbcSignal& signal : message.signalList) {
                const AttributeValue* longSignal =
                    attributeOf(message.rawId, &signal.name, "SystemSignalLongSymbol");
                if (longSignal && longSignal->isString && !longSignal->text.empty())
                    signal.name = longSignal->text;
            }
        }
    }

    bool isCanFdFormat(const AttributeValue& value) {
        std::string name = value.text;
        if (!value.isString) {
            const std::vector<std::string>& names = enumValues_["VFrameFormat"];
            const double index = value.number;
            if (index < 0 || index >= static_cast<double>(names.size()))
                return false;
            name = names[static_cast<std::size_t>(index)];
        }
        return upperCaseAscii(name).find("CAN_FD") != std::string::npos;
    }

    Lexer lexer_;
    const std::string& fileName_;
    DbcDatabase database_;
    DbcMessage* message_ = nullptr;  // the message the next SG_ line belongs to
    DbcMessage independent_;         // VECTOR__INDEPENDENT_SIG_MSG: read, then dropped
    std::unordered_map<std::uint32_t, std::size_t> messageIndex_;  // the first message of each identifier
    std::unordered_map<std::string, std::vector<std::string>> enumValues_;
    std::unordered_map<std::string, AttributeValue> defaults_;
    std::vector<std::pair<ObjectRef, std::string>> pendingComments_;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> pendingTransmitters_;
    std::vector<PendingValues> pendingValues_;
    std::vector<std::tuple<std::uint32_t, std::string, DbcValueType>> pendingValueTypes_;
    std::vector<PendingAttribute> pendingAttributes_;
    std::unordered_map<std::uint32_t, std::vector<PendingAttribute>> attributesById_;
};

}  // namespace

DbcDatabase parseDbc(std::string_view text, const std::string& fileName) {
    return Parser(text, fileName).parse();
}

DbcDatabase readDbcFile(const std::filesystem::path& file) {
    const std::string text = decodeTextFile(readWholeFile(file));
    return parseDbc(text, displayName(file));
}

bool isDbcName(std::string_view text) {
    if (text.empty() || text.size() > kMaxNameLength || !isIdentifierStart(text.front()))
        return false;
    if (!std::all_of(text.begin(), text.end(), isIdentifierPart))
        return false;
    return !isKeyword(text) && text != kDbcNoNode && text != kDbcIndependentSignals;
}

}  // namespace velmora
