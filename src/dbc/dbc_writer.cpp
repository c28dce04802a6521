/*
 * Turns a DbcDatabase into DBC text by streaming each section into one string stream in a fixed
 * order. Small formatters give numbers, quoted texts, node names and multiplexer marks their DBC
 * form. The section writers walk messages and signals in the database's order and write only what
 * is set, such as non-empty comments and value lists. Attribute definitions appear only when some
 * message uses them. Cycle time and frame format are the only attributes written, and they are
 * written in the form the reader's resolve step reads back.
 */
#include "dbc/dbc_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/text_utils.h"

namespace velmora {
namespace {

// The frame formats of VFrameFormat, as the tools number them; the writer needs only
// these four.
constexpr const char* kFrameFormats = "\"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\",\"ExtendedCAN_FD\"";
// These are positions in kFrameFormats counted from zero; isCanFdFormat maps them back through the
// defined list and finds CAN_FD in both names.
constexpr int kStandardCanFd = 2;
constexpr int kExtendedCanFd = 3;

// Shortest text that reads back as the same number; whole numbers without exponent,
// as the tools expect them in ranges and integer attributes. A range beyond a double's
// (read as infinite) is written as a number beyond it, never as "inf".
std::string number(double value) {
    constexpr double kWholeLimit = 1e15;
    // Infinity has no DBC form; 1E+309 is larger than any double, so a reader that parses it as a
    // double overflows back to infinity.
    if (std::isinf(value))
        return value > 0 ? "1E+309" : "-1E+309";
    // 100.0 gives 100 and -3.0 gives -3. 0.25 takes the to_chars path and gives 0.25. -0.0 is kept
    // off the integer path, which would lose its sign, and values from 1e15 upward also go to
    // to_chars.
    if (std::floor(value) == value && std::fabs(value) < kWholeLimit && !(value == 0 && std::signbit(value)))
        return std::to_string(static_cast<long long>(value));
    char buffer[32];
    // to_chars with no format gives the shortest text that reads back as the same double, and 32
    // characters are enough for any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // A quote or backslash gets a backslash before it, so a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string nodeOrNone(const std::string& node) {
    // An empty node name is written as kDbcNoNode, because the BO_ line needs a transmitter token.
    return node.empty() ? kDbcNoNode : node;
}

std::string multiplexIndicator(const DbcSignal& signal) {
    std::string indicator;
    // A signal with multiplex value 3 gives m3, a multiplexor gives M, and a signal that is both
    // gives m3M. The trailing blank separates the mark from the colon, and a plain signal gets
    // nothing.
    if (signal.multiplexValue)
        indicator = "m" + std::to_string(*signal.multiplexValue);
    if (signal.isMultiplexer)
        indicator += "M";
    return indicator.empty() ? indicator : indicator + " ";
}

void writeSignal(std::ostream& out, const DbcSignal& signal) {
    // Byte order is 1 for little endian and 0 otherwise, and the sign is - or +, so a signed
    // little-endian 8-bit signal at bit 0 reads 0|8@1-.
    out << " SG_ " << signal.name << ' ' << multiplexIndicator(signal) << ": " << signal.startBit << '|'
        << signal.length << '@' << (signal.byteOrder == DbcByteOrder::LittleEndian ? '1' : '0')
        << (signal.isSigned ? '-' : '+') << " (" << number(signal.factor) << ',' << number(signal.offset)
        << ") [" << number(signal.minimum) << '|' << number(signal.maximum) << "] " << quoted(signal.unit)
        << ' ' << (signal.receivers.empty() ? std::string(kDbcNoNode) : joinTexts(signal.receivers, ","))
        << '\n';
}

void writeValues(std::ostream& out, const std::vector<DbcValueDescription>& values) {
    for (const DbcValueDescription& value : values)
        out << ' ' << number(value.value) << ' ' << quoted(value.text);
    out << " ;\n";
}

void writeHeader(std::ostream& out, const DbcDatabase& database) {
    out << "VERSION " << quoted(database.version) << "\n\n\nNS_ :\n";
    for (const std::string_view symbol : kDbcNewSymbols)
        out << '\t' << symbol << '\n';
    out << "\nBS_:\n\nBU_:";
    for (const std::string& node : database.nodes)
        out << ' ' << node;
    out << "\n\n";
    for (const DbcValueTable& table : database.valueTables) {
        out << "VAL_TABLE_ " << table.name;
        writeValues(out, table.values);
    }
}

void writeMessages(std::ostream& out, const DbcDatabase& database) {
    for (const DbcMessage& message : database.messages) {
        out << "\nBO_ " << message.rawId << ' ' << message.name << ": " << message.length << ' '
            << nodeOrNone(message.transmitter) << '\n';
        for (const DbcSignal& signal : message.signalList)
            writeSignal(out, signal);
    }
    out << '\n';
    // The BO_TX_BU_ lines come after all messages, one for each message that has other
    // transmitters.
    for (const DbcMessage& message : database.messages)
        if (!message.otherTransmitters.empty())
            out << "BO_TX_BU_ " << message.rawId << " : " << joinTexts(message.otherTransmitters, ",")
                << ";\n";
}

void writeComments(std::ostream& out, const DbcDatabase& database) {
    if (!database.comment.empty())
        out << "CM_ " << quoted(database.comment) << ";\n";
    for (const DbcMessage& message : database.messages) {
        if (!message.comment.empty())
            out << "CM_ BO_ " << message.rawId << ' ' << quoted(message.comment) << ";\n";
        for (const DbcSignal& signal : message.signalList)
            if (!signal.comment.empty())
                out << "CM_ SG_ " << message.rawId << ' ' << signal.name << ' ' << quoted(signal.comment)
                    << ";\n";
    }
}

void writeAttributes(std::ostream& out, const DbcDatabase& database) {
    const auto& messages = database.messages;
    const bool anyCycle =
        std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.cycleTime; });
    const bool anyFd = std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.canFd; });
    const bool wholeCycles = std::all_of(messages.begin(), messages.end(), [](const auto& m) {
        return !m.cycleTime || std::floor(*m.cycleTime) == *m.cycleTime;
    });
    double longestCycle = 0;
    for (const DbcMessage& message : messages)
        longestCycle = std::max(longestCycle, message.cycleTime.value_or(0));
    // The range's upper end is the longest cycle, but at least 65535. Cycles 10 and 100000 give
    // INT 0 100000, and a single cycle of 12.5 gives FLOAT 0 65535.
    if (anyCycle)
        out << "BA_DEF_ BO_ \"GenMsgCycleTime\" " << (wholeCycles ? "INT" : "FLOAT") << " 0 "
            << number(std::max(longestCycle, 65535.0)) << ";\n";
    if (anyFd)
        out << "BA_DEF_ BO_ \"VFrameFormat\" ENUM " << kFrameFormats << ";\n";
    // The default of 0 is written after both definitions and before any BA_ value.
    if (anyCycle)
        out << "BA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n";
    for (const DbcMessage& message : messages) {
        if (message.cycleTime)
            out << "BA_ \"GenMsgCycleTime\" BO_ " << message.rawId << ' ' << number(*message.cycleTime)
                << ";\n";
        if (message.canFd)
            out << "BA_ \"VFrameFormat\" BO_ " << message.rawId << ' '
                << (message.extended() ? kExtendedCanFd : kStandardCanFd) << ";\n";
    }
}

void writeSignalValues(std::ostream& out, const DbcDatabase& database) {
    for (const DbcMessage& message : database.messages)
        for (const DbcSignal& signal : message.signalList)
            if (!signal.values.empty()) {
                out << "VAL_ " << message.rawId << ' ' << signal.name;
                writeValues(out, signal.values);
            }
    for (const DbcMessage& message : database.messages)
        for (const DbcSignal& signal : message.signalList)
            if (signal.valueType != DbcValueType::Integer)
                out << "SIG_VALTYPE_ " << message.rawId << ' ' << signal.name << " : "
                    << static_cast<int>(signal.valueType) << ";\n";
}

}  // namespace

std::string writeDbc(const DbcDatabase& database) {
    std::ostringstream out;
    writeHeader(out, database);
    writeMessages(out, database);
    // Puts a blank line between the BO_TX_BU_ lines and the comments.
    out << '\n';
    writeComments(out, database);
    writeAttributes(out, database);
    writeSignalValues(out, database);
    return out.str();
}

}  // namespace velmora
