#pragma once
#include <memory>
#include <string_view>

#include "bus/bus_log_reader.h"

namespace velmora {

// python-can's CSV logs: the header line
//   timestamp,arbitration_id,extended,remote,error,dlc,data
// then one frame a line: seconds, the identifier in hex ("0x123"), three flags 0 or 1,
// the DLC (the data's length, or the length a remote frame asks for) and the data in
// base64. The format has no channel and no CAN FD flag: a frame of more than 8 bytes
// is taken for a CAN FD frame, the only kind that carries more.
std::unique_ptr<BusLogReader> openCsvLog(std::unique_ptr<ByteSource> source, BusLogOptions options);

// The first bytes of a file are a CSV log's: its first line is the header.
bool looksLikeCsvLog(std::string_view head);

}  // namespace velmora
