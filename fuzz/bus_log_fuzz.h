#pragma once
// What every bus log fuzz target checks of the frames a reader gives.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "bus/bus_frame.h"
#include "bus/bus_log_reader.h"
#include "bus/bus_summary.h"
#include "bus/byte_source.h"
#include "bus/candump_log.h"

namespace velmora::fuzzing {

// A frame that a CAN bus can carry: identifier within its width (an error frame's
// SocketCAN class has 29 bits), length within its kind, flags only where they belong.
inline bool isPossible(const BusFrame& frame) {
    const std::uint32_t largest =
        frame.extended || frame.error ? kMaxExtendedIdentifier : kMaxStandardIdentifier;
    if (frame.identifier > largest)
        return false;
    if (frame.length > (frame.fd ? kMaxFdLength : kMaxClassicLength))
        return false;
    if ((frame.remote || frame.error) && frame.fd)
        return false;
    return frame.fd || frame.fdFlags == 0;
}

// The frame written as a candump line reads back as the same frame (on its written
// channel, with the class and data an error frame is written with).
inline void checkCandumpRoundTrip(const BusFrame& frame) {
    const std::string line = candumpLine(frame) + "\n";
    const std::unique_ptr<BusLogReader> reader =
        openBusLogSource(memorySource(line, "line.log"), BusLogFormat::Candump);
    const std::optional<BusFrame> back = reader->next();
    if (!back || back->identifier != (frame.error && frame.identifier == 0 ? 0x80 : frame.identifier) ||
        back->extended != frame.extended || back->remote != frame.remote || back->fd != frame.fd ||
        back->timeMicros != frame.timeMicros || (!frame.error && back->length != frame.length) ||
        (!frame.remote &&
         !std::equal(frame.data.begin(), frame.data.begin() + frame.length, back->data.begin())))
        std::abort();
}

inline void readEveryFrame(const std::string& bytes, BusLogFormat format) {
    for (const bool skipBad : {false, true}) {
        BusSummary summary;
        try {
            BusLogOptions options;
            options.skipBad = skipBad;
            const std::unique_ptr<BusLogReader> reader =
                openBusLogSource(memorySource(bytes, "fuzz"), format, options);
            while (const std::optional<BusFrame> frame = reader->next()) {
                if (!isPossible(*frame))
                    std::abort();
                // Channel names with blanks cannot be written on a candump line.
                if (frame->channel.name.find_first_of(" \t\r\n\v\f") == std::string::npos)
                    checkCandumpRoundTrip(*frame);
                summary.add(*frame);
            }
            if (reader->firstProblems().size() > BusLogReader::kKeptProblems ||
                reader->firstProblems().size() > reader->skippedCount())
                std::abort();
        } catch (const FileError&) {
        }
        summary.report(BusTiming{});
    }
}

}  // namespace velmora::fuzzing
