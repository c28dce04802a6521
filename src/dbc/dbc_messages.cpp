/*
 * Turns the messages the DBC reader produced into what the frame lists and the picker need:
 * whether a message can become a row, its time-out or period in whole milliseconds, its shown
 * identifier and cycle time, filter matching, warning and refusal texts, and the command line's
 * choice of messages. The refusal checks and the millisecond conversions share the same limit
 * test, so a time that importRefusal lets through rounds within the lists' range. Every
 * user-facing word comes from the TextTable.
 */
#include "dbc/dbc_messages.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/numbers.h"
#include "base/text_utils.h"
#include "language/text_table.h"

namespace velmora {
namespace {

constexpr std::uint32_t kMaxLength = 8;
constexpr std::uint32_t kMaxId11 = 0x7FF;
constexpr std::uint32_t kMaxId29 = 0x1FFFFFFF;
constexpr double kMaxTime = 10000000;  // the lists' largest time-out and period, ms

// Whether a time rounds to more milliseconds than a list takes (a time too large to
// round at all included).
bool beyondMaxTime(double ms) {
    // Written as a negated "less than" so that NaN also counts as beyond, since any comparison
    // with NaN is false. For example, 10000000.4 passes and 10000000.5 does not.
    return !(ms < kMaxTime + 0.5);
}

// Whole milliseconds, rounded half away from zero, within what a list takes.
long long wholeMs(double ms) {
    // Testing first keeps llround away from values it cannot hold, such as an infinite cycle time.
    // Rounding turns 2.5 into 3 and -2.5 into -3.
    return beyondMaxTime(ms) ? static_cast<long long>(kMaxTime) + 1 : std::llround(ms);
}

double timeoutOf(const DbcMessage& message, int timeoutFactor) {
    // No cycle time gives 0. For example, 100 ms with factor 3 gives 300.
    return message.cycleTime ? *message.cycleTime * timeoutFactor : 0;
}

std::string hexDigits(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

bool containsIgnoringCase(std::string_view text, const std::string& upperPart) {
    // Only the text is upper-cased here; callers pass a part that is already upper case.
    return upperCaseAscii(text).find(upperPart) != std::string::npos;
}

// A command line's identifier: decimal or hexadecimal as the lists take it, or the
// raw identifier of the file with bit 31 set (above what toInt holds).
std::optional<std::uint32_t> identifierArgument(const std::string& text) {
    std::uint32_t raw = 0;
    // from_chars reads only plain decimal into 32 bits, so hex text and values beyond 32 bits fall
    // through to toInt. The empty check rejects an empty argument outright.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), raw);
    if (error == std::errc{} && end == text.data() + text.size() && !text.empty())
        return raw;
    if (const std::optional<std::int32_t> value = toInt(text))
        return static_cast<std::uint32_t>(*value);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> importRefusal(const DbcMessage& message, FrameListSide side, int timeoutFactor,
                                         const TextTable& texts) {
    // The first failing check gives the reason, so a long CAN FD message reports its length. A
    // length of 12 gives the prefix, "12" and the above-eight text.
    if (message.length > kMaxLength)
        return texts[dbc_text::kLengthPrefix] + std::to_string(message.length) +
               texts[dbc_text::kLengthAboveEight];
    if (message.canFd)
        return texts[dbc_text::kCanFd];
    if (!message.extended() && message.identifier() > kMaxId11)
        return texts[dbc_text::kIdentifier11OutOfRange];
    if (message.extended() && message.identifier() > kMaxId29)
        return texts[dbc_text::kIdentifier29OutOfRange];
    // The receive side checks the time-out, which is 0 and so passes without a cycle time. The
    // send side checks only the period and allows zero data bytes.
    if (side == FrameListSide::Receive) {
        if (message.length == 0)
            return texts[dbc_text::kReceiveNeedsData];
        if (beyondMaxTime(timeoutOf(message, timeoutFactor)))
            return texts[dbc_text::kTimeoutTooLong];
    } else if (message.cycleTime && beyondMaxTime(*message.cycleTime)) {
        return texts[dbc_text::kCycleTooLong];
    }
    return std::nullopt;
}

std::string identifierText(const DbcMessage& message) {
    return "0x" + hexDigits(message.identifier());
}

std::string cycleTimeText(const DbcMessage& message) {
    if (!message.cycleTime)
        return {};
    const double cycle = *message.cycleTime;
    // A whole cycle time below 1e15 prints without a fraction ("100"). Any other uses to_chars'
    // shortest round-trip form ("12.5").
    if (std::floor(cycle) == cycle && cycle < 1e15)
        return std::to_string(static_cast<long long>(cycle));
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, cycle);
    return std::string(buffer, result.ptr);
}

std::string dbcWarningText(const DbcWarning& warning, const TextTable& texts) {
    namespace t = dbc_text;
    std::string text = warning.file;
    // The range form is used only when the skipped part ends on a later line than it begins.
    if (warning.lastLine > warning.line)
        text += texts[t::kWarningLines] + std::to_string(warning.line) + texts[t::kWarningLinesTo] +
                std::to_string(warning.lastLine);
    else
        text += texts[t::kWarningLine] + std::to_string(warning.line);
    text += texts[t::kWarningSkipped];
    switch (warning.skipped) {
        case DbcSkipped::Entry:
            text += texts[t::kSkippedEntry] + warning.what;
            break;
        case DbcSkipped::Message:
            text += texts[t::kSkippedMessage] + "\"" + warning.what + "\"";
            if (warning.withSignals)
                text += texts[t::kSkippedWithSignals];
            break;
        case DbcSkipped::Signal:
            text += texts[t::kSkippedSignal] + warning.what;
            break;
        case DbcSkipped::Text:
            text += texts[t::kSkippedText] + "\"" + warning.what + "\"";
            break;
    }
    return text + " (" + warning.problem + ")";
}

long long importedTimeoutMs(const DbcMessage& message, int timeoutFactor) {
    return wholeMs(timeoutOf(message, timeoutFactor));
}

long long importedPeriodMs(const DbcMessage& message) {
    return message.cycleTime ? wholeMs(*message.cycleTime) : 0;
}

bool matchesFilter(const DbcMessage& message, std::string_view filter) {
    // The filter is trimmed and upper-cased once. Since %X already writes upper-case hex, the
    // filter "100" matches 0x100 through its hex text and 100 through its decimal text.
    const std::string part = upperCaseAscii(trimBlanks(filter));
    if (part.empty())
        return true;
    return containsIgnoringCase(message.name, part) || containsIgnoringCase(identifierText(message), part) ||
           std::to_string(message.identifier()).find(part) != std::string::npos ||
           containsIgnoringCase(message.transmitter, part);
}

std::string tooManyMessages(std::size_t fit, std::size_t chosen, const TextTable& texts) {
    return texts[dbc_text::kTooManyChosen] + std::to_string(chosen) + texts[dbc_text::kOnly] +
           std::to_string(fit) + texts[dbc_text::kFitInTable];
}

MessageChoice chooseMessages(const DbcDatabase& database, const std::vector<std::string>& namesOrIds) {
    MessageChoice choice;
    if (namesOrIds.empty()) {
        for (const DbcMessage& message : database.messages)
            choice.messages.push_back(&message);
        return choice;
    }
    std::vector<bool> chosen(database.messages.size(), false);
    for (const std::string& wanted : namesOrIds) {
        const std::optional<std::uint32_t> id = identifierArgument(wanted);
        bool found = false;
        for (std::size_t i = 0; i < database.messages.size(); ++i) {
            const DbcMessage& message = database.messages[i];
            // A word can match several messages, such as a shared name, or an identifier equal to
            // one message's raw id and another's identifier. All of them are chosen.
            if (message.name == wanted || (id && (*id == message.rawId || *id == message.identifier()))) {
                chosen[i] = true;
                found = true;
            }
        }
        // The unknown word is returned with no messages, because messages are collected only after
        // every word has matched.
        if (!found) {
            choice.unknown = wanted;
            return choice;
        }
    }
    // Collecting through the flags keeps file order and lists a message once, however many words
    // chose it.
    for (std::size_t i = 0; i < database.messages.size(); ++i)
        if (chosen[i])
            choice.messages.push_back(&database.messages[i]);
    return choice;
}

}  // namespace velmora
