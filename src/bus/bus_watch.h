#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/bus_summary.h"

namespace velmora {

// One identifier and format seen on the bus, as the bus window lists it.
struct WatchedIdentifier {
    SummaryKey key;
    std::uint64_t count = 0;
    std::int64_t firstMicros = 0;
    std::int64_t lastMicros = 0;
    std::int64_t largestGapMicros = 0;
    GapHistogram gaps;        // its median is the period
    std::uint8_t length = 0;  // of the last frame
    std::array<std::uint8_t, kMaxFdLength> data{};
    // Each length seen and its frames, ascending: a row mostly has one length.
    std::vector<std::pair<std::uint8_t, std::uint64_t>> lengths;
    std::uint64_t changed = 0;  // the watch's serial when a frame last came

    std::optional<std::int64_t> periodMicros() const { return gaps.median(); }
};

// Frames and bus bits of the last second, in the frames' own clock: the figures of the
// window's status line. Counted in buckets of 10 ms, so that a second's figures cost
// the same however many frames it held.
class RateWindow {
public:
    static constexpr std::int64_t kBucketMicros = 10000;
    static constexpr std::size_t kBuckets = 100;

    void add(std::int64_t timeMicros, std::uint64_t bits);
    struct Rate {
        std::uint64_t frames = 0;
        std::uint64_t bits = 0;
    };
    // What came in the second up to `nowMicros`.
    Rate lastSecond(std::int64_t nowMicros) const;
    void clear();

private:
    struct Bucket {
        std::int64_t index =
            std::numeric_limits<std::int64_t>::min();  // which 10 ms of the clock it counts; none yet
        std::uint64_t frames = 0;
        std::uint64_t bits = 0;
    };
    std::array<Bucket, kBuckets> buckets_{};
};

// The traffic the bus window shows, counted frame by frame as the frames come: one row
// per identifier and format in the order first seen (so that a row keeps its place in
// the window's model), the rates of the last second, error frames and what the
// interface reported lost. Its memory grows with the identifiers, never with the frames.
class BusWatch {
public:
    void add(const BusFrame& frame, const BusTiming& timing);
    void clear();

    const std::vector<WatchedIdentifier>& rows() const { return rows_; }
    std::optional<std::size_t> rowOf(const SummaryKey& key) const;
    std::uint64_t frames() const { return frames_; }
    std::uint64_t errorFrames() const { return errorFrames_; }
    // Frames the interface says it lost (controller overflow reports).
    std::uint64_t reportedLost() const { return reportedLost_; }
    std::int64_t lastMicros() const { return lastMicros_; }
    // Grows with every frame: a row whose `changed` is above an earlier serial has
    // changed since.
    std::uint64_t serial() const { return frames_; }

    RateWindow::Rate lastSecond(std::int64_t nowMicros) const { return rates_.lastSecond(nowMicros); }
    // What was counted, as the per-identifier summary of a log reports it (rows by
    // key; no channels): what learning frames from the bus takes.
    BusSummaryReport report() const;
    // The share of the bus the last second's frames kept busy, in percent.
    double loadPercent(std::int64_t nowMicros, std::uint32_t bitRate) const;

private:
    std::vector<WatchedIdentifier> rows_;
    std::unordered_map<std::uint32_t, std::size_t> index_;
    RateWindow rates_;
    std::uint64_t frames_ = 0;
    std::uint64_t errorFrames_ = 0;
    std::uint64_t reportedLost_ = 0;
    std::int64_t firstMicros_ = 0;
    std::int64_t lastMicros_ = 0;
};

// An error frame in which the controller reports frames it could not take (SocketCAN's
// controller class with the receive overflow bit).
bool isReceiveOverflow(const BusFrame& frame);

}  // namespace velmora
