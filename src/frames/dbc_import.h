#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbc/dbc_messages.h"
#include "frames/frame_lists.h"

namespace velmora {

class TextTable;

// The frame of a message as the user would have typed it: Cob_Id "0x" and upper-case
// hex digits, the type item of its format, its length as Dimension and its name as
// Mnemonic. A receive frame's TimeOut is the cycle time times the factor (0 without a
// cycle time); a send frame goes "On Timer" with its cycle time as Timer_Send, or "On
// Data Change" with 0 without one. Times are whole milliseconds, rounded.
ReceiveFrame receiveFrameOf(const DbcMessage& message, int timeoutFactor);
SendFrame sendFrameOf(const DbcMessage& message);
// The same as the cells of a table row.
std::vector<std::string> importedCells(const DbcMessage& message, FrameListSide side, int timeoutFactor);

// Rows of a table none of whose cells holds more than blanks.
std::size_t freeRowCount(const FrameRows& rows);
// The first `count` such rows (indexes from 0), in table order; fewer when there are
// not as many.
std::vector<std::size_t> firstFreeRows(const FrameRows& rows, std::size_t count);

// Appends the frames of the messages to the list file whole and atomically, through
// the list's own reader, check and writer: refused without writing when the list would
// hold more than kMaxFrameRows frames (saying how many fit) or the check fails. Throws
// FileError when the list cannot be read (its list element missing included) or saved.
FrameListAppend appendToFrameList(FrameListSide side, const std::filesystem::path& listFile,
                                  const std::vector<const DbcMessage*>& messages, int timeoutFactor,
                                  const TextTable& texts);

}  // namespace velmora
