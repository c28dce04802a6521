/*
 * Turns bus events into the names and semicolon-separated table that a CSV export writes.
 */
#include "bus/bus_events.h"

#include <cinttypes>
#include <cstdio>

#include "base/text_utils.h"
#include "bus/compiled_frames.h"
#include "bus/log_text.h"

namespace velmora {

std::string_view busEventName(BusEventKind kind) {
    switch (kind) {
        case BusEventKind::TimeOut:
            return "timeout";
        case BusEventKind::Recovered:
            return "recovered";
        case BusEventKind::LengthDiffers:
            return "length";
        case BusEventKind::Unknown:
            return "unknown";
        case BusEventKind::BusError:
            return "bus_error";
        case BusEventKind::Connected:
            return "connected";
        case BusEventKind::Disconnected:
            return "disconnected";
        case BusEventKind::Lost:
            return "lost";
        case BusEventKind::LogEnd:
            return "log_end";
    }
    // Reached only for a value outside the enum's listed kinds, which gets an empty name.
    return "";
}

std::string busEventsCsv(const std::vector<BusEvent>& events, std::int64_t startMicros) {
    std::string out = std::string(kBusEventsCsvHeader) + "\n";
    for (const BusEvent& event : events) {
        // Each line's time is measured from startMicros. The extended flag is not written, so only
        // the hex identifier names the frame.
        out += secondsText(event.timeMicros - startMicros) + ';';
        if (event.hasIdentifier)
            out += hexCobId(event.identifier);
        out += ';';
        out += busEventName(event.kind);
        // The detail is the only field passed through csvField, being free text in the user's
        // language.
        out += ';' + csvField(event.detail) + '\n';
    }
    return out;
}

}  // namespace velmora
