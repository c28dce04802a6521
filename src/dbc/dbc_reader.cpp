#include "dbc/dbc_reader.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "base/file_io.h"
#include "dbc/dbc_lexer.h"
#include "dbc/dbc_references.h"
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

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::size_t kMaxNameLength = 32;

std::string formatNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool isSectionKeyword(const DbcToken& token) {
    return token.kind == DbcTokenKind::Identifier && (isKeyword(token.text) || hasKeywordShape(token.text));
}

// Where a section that breaks the grammar ends: at the next keyword that begins a line.
bool beginsSection(const DbcToken& token) {
    return token.firstOnLine && isSectionKeyword(token);
}

// The error of a file that is no DBC the reader can take: file, line and what was
// expected there.
[[noreturn]] void failAt(const std::string& fileName, std::size_t line, const std::string& problem) {
    throw FileError("DBC file \"" + fileName + "\", line " + std::to_string(line) + ": " + problem);
}

std::string expectedFound(const std::string& expected, const DbcToken& found) {
    // A character the format has no use for, or a text without its closing quote, is
    // told as what it is.
    if (found.kind == DbcTokenKind::Invalid)
        return found.value;
    return "expected " + expected + ", found " + describeDbcToken(found);
}

// A section that breaks the grammar: the line where the reader found what it did not
// expect, and what that was.
struct BrokenSection {
    std::size_t line = 0;
    std::string problem;
};

// The start of a line of the file as a warning quotes it: without control characters,
// cut to a length that fits a message.
std::string quotedStart(std::string_view line) {
    constexpr std::size_t kShown = 60;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    std::size_t length = std::min(line.size(), kShown);
    while (length < line.size() && length > 0 && (static_cast<unsigned char>(line[length]) & 0xC0) == 0x80)
        --length;  // not within a character's bytes
    std::string shown(line.substr(0, length));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = c == '\t' ? ' ' : '?';
    return length < line.size() ? shown + "..." : shown;
}

// ---- The parser ------------------------------------------------------------------
//
// A DBC file is a list of sections, each begun by its keyword. This reader reads:
//
//   VERSION "<text>"
//   NS_ : <symbol> ...                       the symbols indented, one or more a line
//   BS_: [<speed> [: <btr1>,<btr2>]]         up to the end of the line
//   BU_: <node> ...
//   VAL_TABLE_ <table> {<value> "<text>"} ;
//   BO_ <id> <name>: <length> <transmitter>
//    SG_ <name> [M|m<n>|m<n>M] : <start>|<length>@<order><sign> (<factor>,<offset>)
//        [<minimum>|<maximum>] "<unit>" <receiver>{,<receiver>}
//   BO_TX_BU_ <id> : <node>{,<node>} ;
//   CM_ [BU_ <node> | BO_ <id> | SG_ <id> <signal> | EV_ <variable>] "<text>" ;
//   BA_DEF_ [BU_|BO_|SG_|EV_] "<attribute>" INT|HEX|FLOAT <min> <max> | STRING | ENUM "<item>"{,"<item>"} ;
//   BA_DEF_DEF_ "<attribute>" <value> ;
//   BA_ "<attribute>" [BU_ <node> | BO_ <id> | SG_ <id> <signal> | EV_ <variable>] <value> ;
//   VAL_ <id> <signal> {<value> "<text>"} ;
//   SIG_VALTYPE_ <id> <signal> : <type> ;
//
// and passes over every other section (EV_, SIG_GROUP_, VAL_ of an environment
// variable, ...) up to its ";". SG_ lines belong to the BO_ line above them. What the
// sections after the messages say of them is gathered and resolved at the end
// (dbc_references).
//
// A section that breaks the grammar is skipped up to the next keyword that begins a
// line and told as a warning: a message whose BO_ line cannot be read goes with the
// SG_ lines under it, a broken NS_ block with its indented symbols. Text that begins no
// section (a "//" comment) is skipped the same way and leaves the message it stands in
// open for the SG_ lines after it. The file is refused only when something was skipped
// and no message could be read.

class Parser {
public:
    Parser(std::string_view text, const std::string& fileName) : lexer_(text), fileName_(fileName) {}

    DbcDatabase parse() {
        if (lexer_.peek().kind == DbcTokenKind::End)
            failAt(fileName_, lexer_.peek().line, expectedFound(kSectionExpected, lexer_.peek()));
        while (lexer_.peek().kind != DbcTokenKind::End)
            section();
        if (database_.messages.empty() && firstProblem_)
            failAt(fileName_, firstProblem_->line, firstProblem_->problem);
        references_.resolveInto(database_);
        return std::move(database_);
    }

private:
    static constexpr const char* kSectionExpected = "a DBC section such as VERSION, BU_ or BO_";

    // ---- Sections ----

    void section() {
        const DbcToken keyword = lexer_.next();
        const bool isSection = isSectionKeyword(keyword);
        if (isSection && !keyword.isWord("SG_"))
            message_ = nullptr;
        signalName_.clear();
        try {
            if (!isSection)
                fail(keyword, kSectionExpected);
            readSection(keyword);
        } catch (const BrokenSection& broken) {
            skip(keyword, isSection, broken);
        }
    }

    void readSection(const DbcToken& keyword) {
        const std::string_view word = keyword.text;
        if (word == "VERSION")
            version();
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
        else
            skipToSemicolon(keyword);  // read and passed over: the system has no use for it
    }

    // Passes over a section that breaks the grammar up to the next keyword that begins
    // a line, and tells it among the warnings.
    void skip(const DbcToken& keyword, bool isSection, const BrokenSection& broken) {
        DbcWarning warning = skippedPart(keyword, isSection);
        // The SG_ lines under a message that is not read, or under a stray SG_, are of
        // no message either; an NS_ block's symbols are indented.
        const bool takesSignals = keyword.isWord("BO_") || (keyword.isWord("SG_") && !message_);
        const bool takesIndented = keyword.isWord("NS_");
        while (lexer_.peek().kind != DbcTokenKind::End) {
            const DbcToken& token = lexer_.peek();
            const bool belongs =
                (takesSignals && token.isWord("SG_")) || (takesIndented && !token.startsLine);
            if (beginsSection(token) && !belongs)
                break;
            if (beginsSection(token) && token.isWord("SG_"))
                warning.withSignals = keyword.isWord("BO_");
            lexer_.next();
        }
        warning.lastLine = std::max(warning.line, lexer_.lastLine());
        warning.problem = broken.problem;
        if (!firstProblem_)
            firstProblem_ = broken;
        database_.warnings.push_back(std::move(warning));
    }

    // What a warning names of a skipped part: the message by its BO_ line, a signal by
    // its name, any other section by its keyword, and text that begins no section by
    // its first line.
    DbcWarning skippedPart(const DbcToken& keyword, bool isSection) const {
        DbcWarning warning;
        warning.file = fileName_;
        warning.line = keyword.line;
        if (!isSection) {
            warning.skipped = DbcSkipped::Text;
            warning.what = quotedStart(lexer_.restOfLine(keyword));
        } else if (keyword.isWord("BO_")) {
            warning.skipped = DbcSkipped::Message;
            warning.what = quotedStart(lexer_.restOfLine(keyword));
        } else if (keyword.isWord("SG_") && !signalName_.empty()) {
            warning.skipped = DbcSkipped::Signal;
            warning.what = signalName_;
        } else {
            warning.what = std::string(keyword.text);
        }
        return warning;
    }

    // VERSION "<text>"
    void version() { database_.version = expectString("the version text in quotes"); }

    // NS_ : followed by the indented list of the symbols the file may use.
    void newSymbols() {
        expectPunctuation(':', "\":\" after NS_");
        while (lexer_.peek().kind == DbcTokenKind::Identifier && !lexer_.peek().startsLine)
            lexer_.next();
    }

    // BS_: with the bus speed and timing registers, if any, on the same line.
    void busSpeed(const DbcToken& keyword) {
        expectPunctuation(':', "\":\" after BS_");
        while (lexer_.peek().kind != DbcTokenKind::End && lexer_.peek().line == keyword.line)
            nextValid();
    }

    // BU_: <node> ...   on its line and the lines after it up to the next keyword
    void nodes(const DbcToken& keyword) {
        expectPunctuation(':', "\":\" after BU_");
        while (lexer_.peek().kind == DbcTokenKind::Identifier &&
               (lexer_.peek().line == keyword.line || !isKeyword(lexer_.peek().text)))
            database_.nodes.emplace_back(lexer_.next().text);
    }

    // VAL_TABLE_ <table> {<value> "<text>"} ;
    void valueTable() {
        DbcValueTable table;
        table.name = expectIdentifier("the name of the value table");
        table.values = valueDescriptionsUpToEnd("VAL_TABLE_");
        database_.valueTables.push_back(std::move(table));
    }

    // BO_ <id> <name>: <length> <transmitter>
    void messageLine(const DbcToken& keyword) {
        DbcMessage message;
        message.line = keyword.line;
        message.rawId = expectUnsigned("the message identifier");
        message.name = expectIdentifier("the message name");
        expectPunctuation(':', "\":\" after the message name");
        message.length = expectUnsigned("the message length in bytes");
        const std::string transmitter = expectIdentifier("the transmitting node (or Vector__XXX)");
        if (transmitter != kDbcNoNode)
            message.transmitter = transmitter;
        // A second transmitter or a remark after it: the line is not what the grammar
        // says, and which node sends the message is not guessed.
        if (lexer_.peek().kind != DbcTokenKind::End && !lexer_.peek().firstOnLine)
            fail(lexer_.peek(), "the end of the line after the transmitting node");
        if (message.name == kDbcIndependentSignals) {
            independent_ = std::move(message);
            message_ = &independent_;
            return;
        }
        database_.messages.push_back(std::move(message));
        message_ = &database_.messages.back();
    }

    //  SG_ <name> [M|m<n>|m<n>M] : <start>|<length>@<order><sign> (<factor>,<offset>)
    //      [<minimum>|<maximum>] "<unit>" <receiver>{,<receiver>}
    void signalLine(const DbcToken& keyword) {
        if (!message_)
            throw BrokenSection{keyword.line,
                                "SG_ outside a message: a signal must follow its message's BO_ line"};
        DbcSignal signal;
        signal.name = expectIdentifier("the signal name");
        signalName_ = signal.name;
        if (!lexer_.peek().is(':'))
            multiplexIndicator(signal);
        expectPunctuation(':', "\":\" after the signal name");
        signal.startBit = expectUnsigned("the start bit");
        expectPunctuation('|', "\"|\" between start bit and length");
        signal.length = expectUnsigned("the signal length in bits");
        expectPunctuation('@', "\"@\" before the byte order");
        byteOrderAndSign(signal);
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
        if (lexer_.peek().kind != DbcTokenKind::String)
            fail(lexer_.peek(), "the unit in quotes");
        const std::size_t unitLine = lexer_.peek().endLine;
        signal.unit = lexer_.next().value;
        receivers(signal, unitLine);
        message_->signalList.push_back(std::move(signal));
    }

    // "M", "m<n>" or "m<n>M" between a signal's name and its colon.
    void multiplexIndicator(DbcSignal& signal) {
        const DbcToken& token = lexer_.peek();
        const std::string_view text = token.text;
        bool valid = token.kind == DbcTokenKind::Identifier;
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

    // @0 (Motorola) or @1 (Intel), then + (unsigned) or - (signed).
    void byteOrderAndSign(DbcSignal& signal) {
        const DbcToken& order = lexer_.peek();
        if (order.kind != DbcTokenKind::Number || (order.text != "0" && order.text != "1"))
            fail(order, "the byte order (0 or 1) after \"@\"");
        signal.byteOrder = order.text == "1" ? DbcByteOrder::LittleEndian : DbcByteOrder::BigEndian;
        lexer_.next();
        const DbcToken& sign = lexer_.peek();
        if (!sign.is('+') && !sign.is('-'))
            fail(sign, "the sign (+ or -) after the byte order");
        signal.isSigned = sign.is('-');
        lexer_.next();
    }

    // The receiving nodes, separated by commas (some writers add blanks), up to the
    // end of the line the unit ends on, or of the file.
    void receivers(DbcSignal& signal, std::size_t line) {
        while (lexer_.peek().kind != DbcTokenKind::End && lexer_.peek().line == line) {
            if (lexer_.peek().is(',')) {
                lexer_.next();
                continue;
            }
            if (lexer_.peek().kind != DbcTokenKind::Identifier)
                fail(lexer_.peek(), "the receiving nodes, separated by commas");
            const std::string node(lexer_.next().text);
            if (node != kDbcNoNode)
                signal.receivers.push_back(node);
        }
    }

    // BO_TX_BU_ <id> : <node>{,<node>} ;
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
        references_.addTransmitters(rawId, std::move(names));
    }

    // The object an attribute or comment names: BU_ <node>, BO_ <id>, SG_ <id> <signal>,
    // EV_ <variable>, or none (the network).
    DbcObjectRef objectRef() {
        DbcObjectRef ref;
        const DbcToken& token = lexer_.peek();
        if (token.isWord("BU_")) {
            lexer_.next();
            ref.kind = DbcObjectKind::Node;
            ref.name = expectIdentifier("the node name");
        } else if (token.isWord("BO_")) {
            lexer_.next();
            ref.kind = DbcObjectKind::Message;
            ref.rawId = expectUnsigned("the message identifier");
        } else if (token.isWord("SG_")) {
            lexer_.next();
            ref.kind = DbcObjectKind::Signal;
            ref.rawId = expectUnsigned("the message identifier");
            ref.name = expectIdentifier("the signal name");
        } else if (token.isWord("EV_")) {
            lexer_.next();
            ref.kind = DbcObjectKind::EnvironmentVariable;
            ref.name = expectIdentifier("the environment variable name");
        }
        return ref;
    }

    // CM_ [BU_ <node> | BO_ <id> | SG_ <id> <signal> | EV_ <variable>] "<text>" ;
    void comment() {
        DbcObjectRef ref = objectRef();
        std::string text = expectString(ref.kind == DbcObjectKind::Network
                                            ? "the comment text in quotes, or BU_, BO_, SG_ or EV_"
                                            : "the comment text in quotes");
        expectEnd("CM_");
        references_.addComment(std::move(ref), std::move(text));
    }

    // BA_DEF_ [BU_|BO_|SG_|EV_] "<attribute>" INT|HEX|FLOAT <min> <max> | STRING | ENUM "<item>"{,"<item>"} ;
    void attributeDefinition() {
        const DbcToken& object = lexer_.peek();
        if (object.isWord("BU_") || object.isWord("BO_") || object.isWord("SG_") || object.isWord("EV_"))
            lexer_.next();
        const std::string name = expectString("the attribute name in quotes");
        const std::string type = expectIdentifier("the attribute type (INT, HEX, FLOAT, STRING or ENUM)");
        std::vector<std::string> enumValues;
        if (type == "INT" || type == "HEX" || type == "FLOAT") {
            expectNumber("the smallest value of attribute " + name);
            expectNumber("the largest value of attribute " + name);
        } else if (type == "ENUM") {
            while (lexer_.peek().kind == DbcTokenKind::String) {
                enumValues.push_back(lexer_.next().value);
                if (!lexer_.peek().is(','))
                    break;
                lexer_.next();
            }
        } else if (type != "STRING") {
            throw BrokenSection{lexer_.peek().line,
                                "expected the attribute type (INT, HEX, FLOAT, STRING or ENUM), "
                                "found \"" +
                                    type + "\""};
        }
        expectEnd("BA_DEF_");
        references_.addAttributeDefinition(name, std::move(enumValues));
    }

    // BA_DEF_DEF_ "<attribute>" <value> ;
    void attributeDefault() {
        const std::string name = expectString("the attribute name in quotes");
        DbcAttributeValue value = attributeValue(name);
        expectEnd("BA_DEF_DEF_");
        references_.addAttributeDefault(name, std::move(value));
    }

    // BA_ "<attribute>" [BU_ <node> | BO_ <id> | SG_ <id> <signal> | EV_ <variable>] <value> ;
    void attribute() {
        std::string name = expectString("the attribute name in quotes");
        DbcObjectRef ref = objectRef();
        DbcAttributeValue value = attributeValue(name);
        expectEnd("BA_");
        references_.addAttribute(std::move(ref), std::move(name), std::move(value));
    }

    // <number> | "<text>"
    DbcAttributeValue attributeValue(const std::string& name) {
        DbcAttributeValue value;
        if (lexer_.peek().kind == DbcTokenKind::String) {
            value.isString = true;
            value.text = lexer_.next().value;
        } else {
            value.number = expectNumber("the value of attribute " + name);
        }
        return value;
    }

    // VAL_ <id> <signal> {<value> "<text>"} ;
    // VAL_ <variable> {<value> "<text>"} ;      an environment variable's: passed over
    void valueDescriptions(const DbcToken& keyword) {
        if (lexer_.peek().kind == DbcTokenKind::Identifier) {
            skipToSemicolon(keyword);
            return;
        }
        const std::uint32_t rawId = expectUnsigned("the message identifier or an environment variable");
        std::string signal = expectIdentifier("the signal name");
        references_.addValueDescriptions(rawId, std::move(signal), valueDescriptionsUpToEnd("VAL_"));
    }

    // {<value> "<text>"} ;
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

    // SIG_VALTYPE_ <id> <signal> : <type> ;      0 integer, 1 float, 2 double
    void signalValueType() {
        const std::uint32_t rawId = expectUnsigned("the message identifier");
        std::string signal = expectIdentifier("the signal name");
        if (lexer_.peek().is(':'))
            lexer_.next();
        const std::uint32_t type = expectUnsigned("the value type");
        expectEnd("SIG_VALTYPE_");
        if (type <= 2)
            references_.addValueType(rawId, std::move(signal), static_cast<DbcValueType>(type));
    }

    // Passes over everything up to and including the next ";", which comes before the
    // next keyword that begins a line.
    void skipToSemicolon(const DbcToken& keyword) {
        while (!lexer_.peek().is(';')) {
            if (lexer_.peek().kind == DbcTokenKind::End || beginsSection(lexer_.peek()))
                fail(lexer_.peek(), "\";\" to end the " + std::string(keyword.text) + " entry of line " +
                                        std::to_string(keyword.line));
            nextValid();
        }
        lexer_.next();
    }

    // ---- Tokens as the grammar expects them ----

    [[noreturn]] static void fail(const DbcToken& at, const std::string& expected) {
        throw BrokenSection{at.line, expectedFound(expected, at)};
    }

    // The next token, whatever it is, as long as it is one of the format.
    DbcToken nextValid() {
        if (lexer_.peek().kind == DbcTokenKind::Invalid)
            throw BrokenSection{lexer_.peek().line, lexer_.peek().value};
        return lexer_.next();
    }

    DbcToken expectPunctuation(char c, const std::string& what) {
        if (!lexer_.peek().is(c))
            fail(lexer_.peek(), what);
        return lexer_.next();
    }

    // A name; a keyword that begins a line is the next section, not a name.
    std::string expectIdentifier(const std::string& what) {
        const DbcToken& token = lexer_.peek();
        if (token.kind != DbcTokenKind::Identifier || (token.firstOnLine && isKeyword(token.text)))
            fail(token, what);
        return std::string(lexer_.next().text);
    }

    std::string expectString(const std::string& what) {
        if (lexer_.peek().kind != DbcTokenKind::String)
            fail(lexer_.peek(), what);
        return lexer_.next().value;
    }

    std::uint32_t expectUnsigned(const std::string& what) {
        const DbcToken& token = lexer_.peek();
        std::uint64_t value = 0;
        const bool digitsOnly =
            token.kind == DbcTokenKind::Number && std::all_of(token.text.begin(), token.text.end(), isDigit);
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
        const DbcToken& token = lexer_.peek();
        std::optional<double> value;
        if (token.kind == DbcTokenKind::Number)
            value = dbcNumber(token.text);
        if (!value)
            fail(token, what + " (a number)");
        lexer_.next();
        return *value;
    }

    void expectEnd(const std::string& section) {
        expectPunctuation(';', "\";\" to end the " + section + " entry");
    }

    DbcLexer lexer_;
    const std::string& fileName_;
    DbcDatabase database_;
    DbcReferences references_;
    DbcMessage* message_ = nullptr;  // the message the next SG_ line belongs to
    DbcMessage independent_;         // VECTOR__INDEPENDENT_SIG_MSG: read, then dropped
    std::string signalName_;         // of the SG_ line being read, once read
    std::optional<BrokenSection> firstProblem_;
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
    if (text.empty() || text.size() > kMaxNameLength || !isDbcIdentifierStart(text.front()))
        return false;
    if (!std::all_of(text.begin(), text.end(), isDbcIdentifierPart))
        return false;
    return !isKeyword(text) && text != kDbcNoNode && text != kDbcIndependentSignals;
}

}  // namespace velmora
