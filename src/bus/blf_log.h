#pragma once
#include <memory>
#include <string_view>

#include "bus/bus_log_reader.h"

namespace velmora {

// Vector's binary BLF logs: a file header ("LOGG") with the start of the measurement,
// then objects ("LOBJ"). Log containers (object type 10) hold the other objects, plain
// or zlib-compressed; the objects inside them form one stream, so that an object may
// start in one container and end in the next. Of these inner objects CAN_MESSAGE (1),
// CAN_MESSAGE2 (86), CAN_FD_MESSAGE (100), CAN_FD_MESSAGE_64 (101) and CAN_ERROR_EXT (73)
// are frames; every other object is read past by its size. One container is
// decompressed at a time, a piece at a time.
//
// An object's time counts in 10 µs when its header's flags are 1, else in nanoseconds,
// from the file's start time, which is added as python-can adds it: the header's date
// and time read as local time (a start no calendar has counts as 0). Channels count
// from 0 (the log's channel 1 is 0). Problems name the byte of the file, or for inner
// objects the byte within the container's data where the object starts.
std::unique_ptr<BusLogReader> openBlfLog(std::unique_ptr<ByteSource> source, BusLogOptions options);

// The first bytes of a file are a BLF log's: "LOGG".
bool looksLikeBlfLog(std::string_view head);

}  // namespace velmora
