#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbc/dbc_reader.h"
#include "language/text_numbers.h"

namespace velmora {

class TextTable;

// The frame list messages of a DBC file are imported into.
enum class FrameListSide { Receive, Send };

// A receive frame's time-out is the message's cycle time times this factor.
inline constexpr int kDefaultTimeoutFactor = 3;
inline constexpr int kMinTimeoutFactor = 1;
inline constexpr int kMaxTimeoutFactor = 100;

// Why a message cannot become a row of the list (a CAN FD message, an identifier out
// of range, no data bytes for a receive frame, a time beyond the list's range), in the
// user's language; nothing when it can.
std::optional<std::string> importRefusal(const DbcMessage& message, FrameListSide side, int timeoutFactor,
                                         const TextTable& texts);

// A receive frame's time-out for a message: its cycle time times the factor, and a
// send frame's period: its cycle time; whole milliseconds rounded half away from zero,
// 0 without a cycle time, one more than the lists' largest time for a time beyond it.
long long importedTimeoutMs(const DbcMessage& message, int timeoutFactor);
long long importedPeriodMs(const DbcMessage& message);

// What the picker shows of a message.
std::string identifierText(const DbcMessage& message);  // "0x" and upper-case hex
std::string cycleTimeText(const DbcMessage& message);   // empty without a cycle time

// Whether a message matches the picker's filter: the text, without regard to case,
// within its name, its identifier (hex with or without "0x", or decimal) or its
// transmitting node. An empty filter matches every message.
bool matchesFilter(const DbcMessage& message, std::string_view filter);

// A part of a DBC file the reader skipped, in the user's language:
// `<file>, line <n>: skipped <what> (<problem>)`, where <what> is the entry with its
// keyword, the message with its BO_ line in quotes, the signal with its name or the
// text with its first line in quotes, and "lines <n> to <m>" a part over several lines.
std::string dbcWarningText(const DbcWarning& warning, const TextTable& texts);

// The refusal of more messages than the table has room for.
std::string tooManyMessages(std::size_t fit, std::size_t chosen, const TextTable& texts);

// The messages a command line names by name or identifier (decimal or "0x" hex, with or
// without the extended flag), in file order, or all of them when it names none.
// Returns the first name that matches no message instead, when there is one.
struct MessageChoice {
    std::vector<const DbcMessage*> messages;
    std::optional<std::string> unknown;
};
MessageChoice chooseMessages(const DbcDatabase& database, const std::vector<std::string>& namesOrIds);

}  // namespace velmora
