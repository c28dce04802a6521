#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bus/bus_summary.h"
#include "bus/compiled_frames.h"

namespace velmora {

class TextTable;

// What the traffic check finds wrong with a frame of the configuration.
enum class BusFindingKind {
    NeverSeen,        // a receive frame no node sends
    OtherFormat,      // a receive frame the bus carries only with the other identifier format
    Length,           // a receive frame arriving with another length than its Dimension
    TimeoutShort,     // a time-out shorter than the largest gap: it would expire in normal traffic
    TimeoutLong,      // a time-out above ten periods: a lost frame noticed late (a warning)
    TwoTransmitters,  // a send frame whose identifier another node already sends
};

// "never_seen", "other_format", "length", "timeout_short", "timeout_long", "two_transmitters".
std::string_view busFindingKindName(BusFindingKind kind);

struct BusFinding {
    std::string file;  // Receive_Frame.xml or Send_Frame.xml
    std::size_t row = 0;
    std::uint32_t identifier = 0;
    bool extended = false;
    BusFindingKind kind = BusFindingKind::NeverSeen;
    std::string text;  // in the user's language
};

// An identifier on the bus that no frame of the configuration takes: information, not
// a finding.
struct UntakenIdentifier {
    std::uint32_t identifier = 0;
    bool extended = false;
    std::uint64_t frames = 0;
    std::string text;
};

struct BusCheckResult {
    std::vector<BusFinding> findings;        // by file and row, then in the order above
    std::vector<UntakenIdentifier> untaken;  // by format, then identifier
};

// The configuration's frames against the traffic of a log, as its summary gives it.
// Receive frames are judged by the classic data frames of their identifier and format
// (only those carry bytes into the converter); a send frame's identifier counts as
// sent by another node when the bus carries data or CAN FD frames of it.
BusCheckResult checkAgainstTraffic(const CompiledFrames& frames, const BusSummaryReport& traffic,
                                   const TextTable& texts);

// "COB ID 0x1A5 (11 bits)" in the user's language.
std::string frameName(std::uint32_t identifier, bool extended, const TextTable& texts);

// Milliseconds of a time in microseconds, with the decimals it needs (at most three).
std::string millisecondsText(std::int64_t micros);

}  // namespace velmora
