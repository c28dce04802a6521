#pragma once
#include <memory>
#include <string_view>

#include "bus/bus_log_reader.h"

namespace velmora {

// PEAK's TRC logs, versions 1.0 to 2.1. The version is the header's ";$FILEVERSION"
// (a log without it is 1.0); lines starting with ";" are the header and comments.
//   1.0   1)      1841  0001  8  00 11 22 33 44 55 66 77
//   1.1   1)      1841.2  Rx         0001  8  00 11 …
//   1.2   1)      1841.234 1  Rx         0001  8  00 11 …
//   1.3   1)      1841.234 1  Rx         0001 -  8    00 11 …
//   2.x   1      1841.234 DT 1  0001 Rx -  8    00 11 …   (columns as ";$COLUMNS" says;
//         without it 2.0's N,O,T,I,d,l,D and 2.1's N,O,T,B,I,d,R,L,D)
// Identifiers of more than 4 hex digits are 29-bit ones; "RTR" in place of the data of
// 1.x makes a remote frame. Message types of 2.x: DT (CAN), FD, FB (bit rate switch),
// FE (error state indicator), BI (both), RR (remote request) and ER (error frame) are
// frames; ST, EC and EV (status, error counters, events) are read past, as are 1.x's
// "Warng" lines and 1.0's bus lines (identifier FFFFFFFF). Bus numbers count from 0
// (the log's bus 1 is 0); logs without a bus column have one bus, 0.
//
// Times are the log's offsets from the start of the measurement, as python-can 4.1
// gives them; the header's start ";$STARTTIME" is the reader's startText().
std::unique_ptr<BusLogReader> openTrcLog(std::unique_ptr<ByteSource> source, BusLogOptions options);

// The first bytes of a file are a TRC log's: its first line is a ";" header line or a
// numbered 1.0 line ("1)").
bool looksLikeTrcLog(std::string_view head);

}  // namespace velmora
