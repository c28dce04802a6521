#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "bus/bus_frame.h"
#include "bus/bus_log_reader.h"

namespace velmora {

// Log files as can-utils' candump -L writes them, one frame a line:
//   (1436509052.249713) can0 123#DEADBEEF
// An identifier of 3 hex digits is a standard one, of 8 an extended one, or an error
// frame when the error flag 0x20000000 is set. "123#R" and "123#R5" are remote frames
// (with the length asked for), "123##1…" a CAN FD frame with its flags digit; bytes may
// be separated by dots, and 8 bytes may be followed by "_" and a raw DLC of 9 to F
// (which is read past). python-can's writer adds the direction, R or T, after the frame.
// Times are read as decimal seconds, as python-can does (can-utils itself writes six
// decimals). The interface's name is the frame's channel.
std::unique_ptr<BusLogReader> openCandumpLog(std::unique_ptr<ByteSource> source, BusLogOptions options);

// The first bytes of a file are a candump log's: its first line starts with a time.
bool looksLikeCandumpLog(std::string_view head);

// One frame as candump -L writes it, without the line's end:
//   (0000000001.250000) can0 123#DEADBEEF
// Seconds with ten digits and six decimals, identifiers in upper-case hex (3 digits for
// standard, 8 for extended and error frames), "R" and the length (when not 0) for a
// remote frame, "##" and the flags digit for CAN FD. An error frame carries the error
// flag in its identifier with its class, or the bus error class 0x80 when its log gave
// none (as can-utils' asc2log and python-can write them), and SocketCAN's 8 bytes of
// error data. A numbered channel is written as "can" and its number; a frame without
// channel as can0.
std::string candumpLine(const BusFrame& frame);

}  // namespace velmora
