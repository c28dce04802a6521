// A Csv bus log of any bytes: the reader reads it to its end or stops with a
// FileError, with and without skipBad, and never gives a frame no CAN bus can carry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bus_log_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::fuzzing::readEveryFrame(std::string(reinterpret_cast<const char*>(data), size),
                                     velmora::BusLogFormat::Csv);
    return 0;
}
