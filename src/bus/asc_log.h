#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "bus/bus_log_reader.h"

namespace velmora {

// Vector's ASC logs. The header ("date …", "base hex|dec  timestamps absolute|relative",
// "[no] internal events logged"), comments ("// …"), trigger blocks and every event
// line that is not a CAN frame (start of measurement, statistics, chip states, TxRq…)
// are read past; CAN lines, error frames and CANFD lines are frames:
//   0.010000 1  123x            Rx   d 8 01 02 03 04 05 06 07 08
//   0.020000 1  ErrorFrame
//   0.030000 CANFD   1 Rx        123  Name   1 0 c 12 01 … 0c   0 0   303000 …
// "x" marks a 29-bit identifier, "r" a remote frame. Under "base dec" identifiers,
// DLCs and data are decimal. Channels are numbered from 0 (the log's channel 1 is 0).
// A CANFD line's flags, when the line has them, tell a CAN FD frame (0x1000) from a
// classic one and a classic remote frame (0x10); without them it is a CAN FD frame.
//
// Times are the log's: with "timestamps absolute" each line's time counts from the
// start of the measurement; with "timestamps relative" from the line before it, and
// the reader adds them up. The date of the header is not added, as python-can does
// not either; it is the reader's startText().
std::unique_ptr<BusLogReader> openAscLog(std::unique_ptr<ByteSource> source, BusLogOptions options);

// The first bytes of a file are an ASC log's: its first line is a header line, a
// comment, a trigger block or a timed event.
bool looksLikeAscLog(std::string_view head);

// Writing ASC, as a recording does: the header for a measurement started at `start`
// (the date in English, as the format has it, whatever the user's locale), then one
// line per frame with its time counted from the start, then the footer. Hexadecimal,
// absolute times; a frame's channel number + 1 as the log's channel (1 without one).
// Error frames are "ErrorFrame" lines, CAN FD frames CANFD lines with their flags.
std::string ascHeader(std::time_t start, int startMillis);
std::string ascLine(const BusFrame& frame, std::int64_t startMicros);
std::string ascFooter();

}  // namespace velmora
