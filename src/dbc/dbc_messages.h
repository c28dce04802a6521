#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbc/dbc_reader.h"

namespace velmora {

class TextTable;

// The frame list messages of a DBC file are imported into.
enum class FrameListSide { Receive, Send };

// A receive frame's time-out is the message's cycle time times this factor.
inline constexpr int kDefaultTimeoutFactor = 3;
inline constexpr int kMinTimeoutFactor = 1;
inline constexpr int kMaxTimeoutFactor = 100;

// The texts of the DBC import, from this entry on (see builtin_texts).
inline constexpr int kDbcTextBase = 2600;
namespace dbc_text {
inline constexpr int kImportButton = 2600;
inline constexpr int kPickerCaption = 2601;
inline constexpr int kPickerDescription = 2602;
inline constexpr int kOk = 2603;
inline constexpr int kCancel = 2604;
inline constexpr int kFilter = 2605;
inline constexpr int kSelectAllShown = 2606;
inline constexpr int kTimeoutFactor = 2607;
inline constexpr int kFirstColumn = 2608;  // Name, Identifier, Format, Length, Cycle Time, Transmitter, Note
inline constexpr int k11Bits = 2615;
inline constexpr int k29Bits = 2616;
inline constexpr int kLengthPrefix = 2617;
inline constexpr int kLengthAboveEight = 2618;
inline constexpr int kCanFd = 2619;
inline constexpr int kIdentifier11OutOfRange = 2620;
inline constexpr int kIdentifier29OutOfRange = 2621;
inline constexpr int kReceiveNeedsData = 2622;
inline constexpr int kTimeoutTooLong = 2623;
inline constexpr int kCycleTooLong = 2624;
inline constexpr int kTooManyChosen = 2625;
inline constexpr int kOnly = 2626;
inline constexpr int kFitInTable = 2627;
inline constexpr int kFileFilter = 2628;
inline constexpr int kAllFilesFilter = 2629;
inline constexpr int kOpenFileCaption = 2630;
inline constexpr int kShown = 2631;
inline constexpr int kChosen = 2632;
inline constexpr int kFilterHint = 2633;
inline constexpr int kImportHint = 2634;
inline constexpr int kNoMessage = 2635;
inline constexpr int kExportButton = 2636;
inline constexpr int kExportHint = 2637;
inline constexpr int kSaveFileCaption = 2638;
inline constexpr int kWrittenWithout = 2639;
inline constexpr int kWarningLine = 2640;
inline constexpr int kWarningLines = 2641;
inline constexpr int kWarningLinesTo = 2642;
inline constexpr int kWarningSkipped = 2643;
inline constexpr int kSkippedEntry = 2644;
inline constexpr int kSkippedMessage = 2645;
inline constexpr int kSkippedWithSignals = 2646;
inline constexpr int kSkippedSignal = 2647;
inline constexpr int kSkippedText = 2648;
inline constexpr int kMoreWarnings = 2649;
inline constexpr int kColumnCount = 7;
}  // namespace dbc_text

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
