#include "frames/dbc_import.h"

#include <algorithm>

#include "base/file_io.h"
#include "base/text_utils.h"
#include "frames/project_files.h"
#include "language/text_table.h"

namespace velmora {
namespace {

template <class Frame>
FrameListAppend appendFrames(FrameListFile<Frame> list, const std::filesystem::path& listFile,
                             std::vector<Frame> added,
                             void (*save)(const std::filesystem::path&, const std::vector<Frame>&),
                             const TextTable& texts) {
    for (const FileProblem& problem : list.problems)
        if (problem.row == 0)
            throw FileError(problem.message);
    FrameListAppend result;
    const std::size_t held = list.frames.size();
    const auto maxRows = static_cast<std::size_t>(kMaxFrameRows);
    const std::size_t fit = held < maxRows ? maxRows - held : 0;
    if (added.size() > fit) {
        result.refusal = tooManyMessages(fit, added.size(), texts);
        return result;
    }
    std::vector<Frame> frames = std::move(list.frames);
    frames.insert(frames.end(), added.begin(), added.end());
    if (std::optional<std::string> failure = controllo_dati(frames, texts)) {
        result.refusal = std::move(failure);
        return result;
    }
    save(listFile, frames);
    result.firstRow = held + 1;
    for (const Frame& frame : added)
        result.rows.push_back(cellsOf(frame));
    return result;
}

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
    const std::size_t limit = std::min(rows.size(), static_cast<std::size_t>(kMaxFrameRows));
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(limit), isBlankRow));
}

std::vector<std::size_t> firstFreeRows(const FrameRows& rows, std::size_t count) {
    std::vector<std::size_t> free;
    const std::size_t limit = std::min(rows.size(), static_cast<std::size_t>(kMaxFrameRows));
    for (std::size_t row = 0; row < limit && free.size() < count; ++row)
        if (isBlankRow(rows[row]))
            free.push_back(row);
    return free;
}

FrameListAppend appendToFrameList(FrameListSide side, const std::filesystem::path& listFile,
                                  const std::vector<const DbcMessage*>& messages, int timeoutFactor,
                                  const TextTable& texts) {
    if (side == FrameListSide::Receive) {
        std::vector<ReceiveFrame> added;
        added.reserve(messages.size());
        for (const DbcMessage* message : messages)
            added.push_back(receiveFrameOf(*message, timeoutFactor));
        return appendFrames(readReceiveFramesAndProblems(listFile), listFile, std::move(added),
                            saveReceiveFrames, texts);
    }
    std::vector<SendFrame> added;
    added.reserve(messages.size());
    for (const DbcMessage* message : messages)
        added.push_back(sendFrameOf(*message));
    return appendFrames(readSendFramesAndProblems(listFile), listFile, std::move(added), saveSendFrames,
                        texts);
}

}  // namespace velmora
