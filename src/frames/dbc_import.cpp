/*
 * Turns DBC messages into frame-list entries and finds room for them in a table. receiveFrameOf
 * and sendFrameOf build one frame from a message, and importedCells gives the same frame as the
 * cells of a table row for the chosen side. freeRowCount and firstFreeRows look only at the first
 * kMaxFrameRows rows. appendToFrameList converts every message and hands the whole batch to that
 * side's append function, together with a formatter for the too-many refusal.
 */
#include "frames/dbc_import.h"

#include <algorithm>

#include "base/file_io.h"
#include "base/text_utils.h"
#include "frames/project_files.h"
#include "language/text_table.h"

namespace velmora {
namespace {

// A row with no cells also counts as blank, because all_of is true on an empty range.
bool isBlankRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& cell) { return trimBlanks(cell).empty(); });
}

}  // namespace

ReceiveFrame receiveFrameOf(const DbcMessage& message, int timeoutFactor) {
    return {identifierText(message), message.extended() ? kType29Bit : kType11Bit,
            std::to_string(message.length), std::to_string(importedTimeoutMs(message, timeoutFactor)),
            message.name};
}

SendFrame sendFrameOf(const DbcMessage& message) {
    // A period that rounds to no whole millisecond is no timer.
    const long long period = importedPeriodMs(message);
    // A non-positive period gives On Data Change with the Timer_Send text "0", not the negative or
    // zero period itself.
    const bool onTimer = period > 0;
    return {identifierText(message),
            message.extended() ? kType29Bit : kType11Bit,
            std::to_string(message.length),
            onTimer ? kSendOnTimer : kSendOnDataChange,
            std::to_string(onTimer ? period : 0),
            message.name};
}

std::vector<std::string> importedCells(const DbcMessage& message, FrameListSide side, int timeoutFactor) {
    return side == FrameListSide::Receive ? cellsOf(receiveFrameOf(message, timeoutFactor))
                                          : cellsOf(sendFrameOf(message));
}

std::size_t freeRowCount(const FrameRows& rows) {
    // Rows past kMaxFrameRows are never counted, so blank rows beyond the list limit give no room.
    const std::size_t limit = std::min(rows.size(), static_cast<std::size_t>(kMaxFrameRows));
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(limit), isBlankRow));
}

std::vector<std::size_t> firstFreeRows(const FrameRows& rows, std::size_t count) {
    std::vector<std::size_t> free;
    const std::size_t limit = std::min(rows.size(), static_cast<std::size_t>(kMaxFrameRows));
    // Stops at the limit or once `count` rows are found; a count of 0 gives an empty result.
    for (std::size_t row = 0; row < limit && free.size() < count; ++row)
        if (isBlankRow(rows[row]))
            free.push_back(row);
    return free;
}

FrameListAppend appendToFrameList(FrameListSide side, const std::filesystem::path& listFile,
                                  const std::vector<const DbcMessage*>& messages, int timeoutFactor,
                                  const TextTable& texts) {
    // Only formats the refusal from how many fit and how many were asked; the append function
    // decides when to call it.
    const TooManyToAppend tooMany = [&texts](std::size_t fit, std::size_t count) {
        return tooManyMessages(fit, count, texts);
    };
    // Each side has its own frame type, so each branch fills its own vector; messages are taken in
    // the given order.
    if (side == FrameListSide::Receive) {
        std::vector<ReceiveFrame> added;
        added.reserve(messages.size());
        for (const DbcMessage* message : messages)
            added.push_back(receiveFrameOf(*message, timeoutFactor));
        return appendReceiveFrames(listFile, added, texts, tooMany);
    }
    std::vector<SendFrame> added;
    added.reserve(messages.size());
    for (const DbcMessage* message : messages)
        added.push_back(sendFrameOf(*message));
    return appendSendFrames(listFile, added, texts, tooMany);
}

}  // namespace velmora
