#include "bus/bus_events.h"

#include <cinttypes>
#include <cstdio>

#include "bus/compiled_frames.h"
#include "map/array_map_export.h"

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
    return "";
}

namespace {

std::string secondsText(std::int64_t micros) {
    const bool negative = micros < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(micros + 1)) + 1 : static_cast<std::uint64_t>(micros);
    char text[40];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, negative ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

}  // namespace

std::string busEventsCsv(const std::vector<BusEvent>& events, std::int64_t startMicros) {
    std::string out = std::string(kBusEventsCsvHeader) + "\n";
    for (const BusEvent& event : events) {
        out += secondsText(event.timeMicros - startMicros) + ';';
        if (event.hasIdentifier)
            out += hexCobId(event.identifier);
        out += ';';
        out += busEventName(event.kind);
        out += ';' + csvField(event.detail) + '\n';
    }
    return out;
}

}  // namespace velmora
