#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// What the bus window lists as events: the converter's view of its frames (a receive
// frame timing out and coming back, a frame of another length than configured, an
// identifier it does not know), bus errors, and the interface's or log's own states.
enum class BusEventKind {
    TimeOut,
    Recovered,
    LengthDiffers,
    Unknown,
    BusError,
    Connected,
    Disconnected,
    Lost,
    LogEnd
};

struct BusEvent {
    std::int64_t timeMicros = 0;  // in the frames' clock
    BusEventKind kind = BusEventKind::BusError;
    bool hasIdentifier = false;
    std::uint32_t identifier = 0;
    bool extended = false;
    std::string detail;  // as the window shows it, in the user's language

    bool operator==(const BusEvent&) const = default;
};

// The name a CSV export gives a kind: timeout, recovered, length, unknown, bus_error,
// connected, disconnected, lost, log_end.
std::string_view busEventName(BusEventKind kind);

inline constexpr const char* kBusEventsCsvHeader = "time_s;cob_id;event;detail";

// The events as a CSV table: the header, then one line per event with its time in
// seconds from `startMicros` (six decimals), its identifier (empty without one), its
// kind's name and its detail.
std::string busEventsCsv(const std::vector<BusEvent>& events, std::int64_t startMicros);

}  // namespace velmora
