#pragma once
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bus/bus_frame.h"

namespace velmora {

// What a frame is, for the summary's rows.
enum class FrameKind { Data, Remote, Fd, Error };

// One row of the summary: frames of one identifier, identifier width and kind. All
// error frames share one row (identifier 0).
struct SummaryKey {
    bool extended = false;
    std::uint32_t identifier = 0;
    FrameKind kind = FrameKind::Data;

    // The defaulted comparison compares with a literal 0 inside; no pointer is involved.
    auto operator<=>(const SummaryKey&) const = default;  // NOLINT(modernize-use-nullptr)
};

SummaryKey summaryKeyOf(const BusFrame& frame);

// The gaps between one row's frames, for their median in bounded memory. Each distinct
// gap (in µs, up to 2^32 - 1, about 71 minutes; longer ones count as that) is counted
// once; while a row has at most kMaxDistinct different gaps the median is exact.
// Beyond that the gaps are kept with fewer significant bits, one bit less at a time,
// until they fit again: the median is then within the resolution kept (a relative
// error below 2^-(bits - 1), about 1/256 with the 9 bits that 1024 values reach over
// the widest spread of gaps) and no longer exact. So memory is bounded per row,
// whatever the number of frames, and periodic frames, whose gaps vary little, stay exact.
class GapHistogram {
public:
    static constexpr std::size_t kMaxDistinct = 1024;

    void add(std::int64_t gapMicros);
    // The lower median (the gap at rank (n - 1) / 2 of the n gaps in order); the middle
    // of its range once gaps have been coarsened. Nothing without gaps.
    std::optional<std::int64_t> median() const;
    bool exact() const { return exact_; }
    std::uint64_t count() const { return count_; }
    std::size_t distinct() const { return counts_.size(); }

private:
    std::uint32_t bucketOf(std::uint32_t gap) const;
    void coarsen();

    std::vector<std::pair<std::uint32_t, std::uint64_t>> counts_;  // by gap, ascending
    int significantBits_ = 32;
    bool exact_ = true;
    std::uint64_t count_ = 0;
};

struct IdentifierSummary {
    SummaryKey key;
    std::uint64_t count = 0;
    std::vector<std::uint8_t> lengths;        // every length seen, ascending
    std::vector<std::uint64_t> lengthCounts;  // how many frames had each of `lengths`
    std::int64_t firstMicros = 0;             // the earliest and latest of its frames
    std::int64_t lastMicros = 0;
    std::optional<std::int64_t> periodMicros;  // the median gap between its frames
    bool periodExact = true;
    std::int64_t largestGapMicros = 0;
    std::vector<BusChannel> channels;  // in the order first seen
};

// The bits a frame keeps the bus busy: those sent at the nominal bit rate and those
// at the data bit rate (CAN FD with bit rate switch).
struct FrameBits {
    std::uint32_t nominal = 0;
    std::uint32_t data = 0;
};

// The bits of a frame as sent, with the worst case of stuffing (a stuff bit after
// every four bits where the protocol stuffs), so that the load is never underrated:
//   classic: 47 + 8n + floor((33 + 8n) / 4) bits with 11-bit identifiers,
//            67 + 8n + floor((53 + 8n) / 4) with 29-bit ones (n data bytes, 0 for remote);
//   CAN FD:  the arbitration field (17 or 36 bits, stuffed) and ACK, EOF and intermission
//            (12) at the nominal rate; ESI, DLC and data (5 + 8n bits, stuffed), the stuff
//            count with CRC and fixed stuff bits (27 bits up to 16 bytes, 32 above) and the
//            CRC delimiter at the data rate when the bit rate switches, else nominal too;
//   error:   error flag, delimiter and intermission, 17 bits (the frame it broke is unknown).
FrameBits frameBits(const BusFrame& frame);

struct BusTiming {
    std::uint32_t nominalBitRate = 500000;
    std::uint32_t dataBitRate = 0;  // CAN FD's data phase; 0: the nominal rate
};

struct ChannelLoad {
    BusChannel channel;
    std::uint64_t frames = 0;
    std::int64_t busyMicros = 0;  // the time its frames kept the bus busy
    double loadPercent = 0;       // of the log's duration; 0 for a log without duration
};

struct BusSummaryReport {
    std::vector<IdentifierSummary> rows;  // by key: standard before extended, then identifier and kind (error
                                          // frames first, as identifier 0)
    std::uint64_t frames = 0;
    std::int64_t firstMicros = 0;  // the earliest and latest frame of the log
    std::int64_t lastMicros = 0;
    std::int64_t durationMicros = 0;
    std::optional<double> framesPerSecond;  // none without duration
    std::vector<ChannelLoad> channels;      // in the order first seen
};

// The per-identifier summary of a log, built frame by frame. Its memory grows with the
// number of rows and channels, never with the number of frames.
class BusSummary {
public:
    void add(const BusFrame& frame);
    BusSummaryReport report(const BusTiming& timing) const;

private:
    struct Row {
        std::uint64_t count = 0;
        // Each length seen and its frames, ascending: a row mostly has one length.
        std::vector<std::pair<std::uint8_t, std::uint64_t>> lengths;
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::int64_t largestGap = 0;
        GapHistogram gaps;
        std::vector<std::uint32_t> channels;  // indices into channels_
    };
    struct ChannelTotals {
        BusChannel channel;
        std::uint64_t frames = 0;
        std::uint64_t nominalBits = 0;
        std::uint64_t dataBits = 0;
    };

    // A key of the rows' hash, ordered as SummaryKey is.
    static std::uint64_t packed(const SummaryKey& key) {
        return std::uint64_t{key.extended} << 40 | std::uint64_t{key.identifier} << 8 |
               static_cast<std::uint64_t>(key.kind);
    }
    static SummaryKey unpacked(std::uint64_t packed);
    std::uint32_t channelIndex(const BusChannel& channel);

    // Hashed, since every frame looks its row up; ordered for the report only.
    std::unordered_map<std::uint64_t, Row> rows_;
    std::optional<std::uint32_t> lastChannel_;  // most frames are on the channel of the frame before
    std::vector<ChannelTotals> channels_;
    std::map<BusChannel, std::uint32_t> channelIndices_;
    std::uint64_t frames_ = 0;
    std::int64_t first_ = 0;
    std::int64_t last_ = 0;
};

}  // namespace velmora
