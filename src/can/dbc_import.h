#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "can/dbc_reader.h"
#include "can/frame_lists.h"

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
inline constexpr int kColumnCount = 7;
}  // namespace dbc_text

// Why a message cannot become a row of the list (a CAN FD message, an identifier out
// of range, no data bytes for a receive frame, a time beyond the list's range), in the
// user's language; nothing when it can.
std::optional<std::string> importRefusal(const DbcMessage& message, FrameListSide side, int timeoutFactor,
                                         const TextTable& texts);

// The frame of a message as the user would have typed it: Cob_Id "0x" and upper-case
// hex digits, the type item of its format, its length as Dimension and its name as
// Mnemonic. A receive frame's TimeOut is the cycle time times the factor (0 without a
// cycle time); a send frame goes "On Timer" with its cycle time as Timer_Send, or "On
// Data Change" with 0 without one. Times are whole milliseconds, rounded.
ReceiveFrame receiveFrameOf(const DbcMessage& message, int timeoutFactor);
SendFrame sendFrameOf(const DbcMessage& message);
// The same as the cells of a table row.
std::vector<std::string> importedCells(const DbcMessage& message, FrameListSide side, int timeoutFactor);

// What the picker shows of a message.
std::string identifierText(const DbcMessage& message);  // "0x" and upper-case hex
std::string cycleTimeText(const DbcMessage& message);   // empty without a cycle time

// Whether a message matches the picker's filter: the text, without regard to case,
// within its name, its identifier (hex with or without "0x", or decimal) or its
// transmitting node. An empty filter matches every message.
bool matchesFilter(const DbcMessage& message, std::string_view filter);

// Rows of a table none of whose cells holds more than blanks.
std::size_t freeRowCount(const FrameRows& rows);
// The first `count` such rows (indexes from 0), in table order; fewer when there are
// not as many.
std::vector<std::size_t> firstFreeRows(const FrameRows& rows, std::size_t count);

// The refusal of more messages than the table has room for.
std::string tooManyMessages(std::size_t fit, std::size_t chosen, const TextTable& texts);

// Frames of messages appended to a frame-list file: the rows added (the number of
// the first, from 1, and their cells), or why nothing was written.
struct FrameListAppend {
    std::optional<std::string> refusal;
    std::size_t firstRow = 0;
    std::vector<std::vector<std::string>> rows;
};

// Appends the frames of the messages to the list file whole and atomically, through
// the list's own reader, check and writer: refused without writing when the list would
// hold more than kMaxFrameRows frames (saying how many fit) or the check fails. Throws
// FileError when the list cannot be read (its list element missing included) or saved.
FrameListAppend appendToFrameList(FrameListSide side, const std::filesystem::path& listFile,
                                  const std::vector<const DbcMessage*>& messages, int timeoutFactor,
                                  const TextTable& texts);

// The messages a command line names by name or identifier (decimal or "0x" hex, with or
// without the extended flag), in file order, or all of them when it names none.
// Returns the first name that matches no message instead, when there is one.
struct MessageChoice {
    std::vector<const DbcMessage*> messages;
    std::optional<std::string> unknown;
};
MessageChoice chooseMessages(const DbcDatabase& database, const std::vector<std::string>& namesOrIds);

}  // namespace velmora
