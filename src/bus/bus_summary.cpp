/*
 * Builds a per-identifier summary of a bus log frame by frame and turns it into a report on
 * request. Each frame gets its row from summaryKeyOf, its bus bits from frameBits, and is added to
 * its channel's totals. The row keeps first and last times, the largest gap and a GapHistogram
 * whose median gives the period. Bits are converted to busy time only in report(), with the
 * BusTiming given there, so a different bit rate needs no second pass over the frames.
 */
#include "bus/bus_summary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace velmora {

SummaryKey summaryKeyOf(const BusFrame& frame) {
    if (frame.error)
        return {false, 0, FrameKind::Error};
    // A remote frame counts as Remote even if it is also marked fd, since remote is tested first.
    const FrameKind kind = frame.remote ? FrameKind::Remote : frame.fd ? FrameKind::Fd : FrameKind::Data;
    return {frame.extended, frame.identifier, kind};
}

// ---- Gaps -----------------------------------------------------------------------

// The gap with its bits below the kept significant ones cleared.
std::uint32_t GapHistogram::bucketOf(std::uint32_t gap) const {
    // Example with 9 significant bits: gap 5000 has width 13, so the low 4 bits are cleared and
    // 5000 falls in bucket 4992, with 4992 to 5007.
    const int width = std::bit_width(gap);
    if (width <= significantBits_)
        return gap;
    return gap & ~((std::uint32_t{1} << (width - significantBits_)) - 1);
}

void GapHistogram::add(std::int64_t gapMicros) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // Negative gaps, from frames whose time is earlier than the row's latest, count as 0, and gaps
    // over the 32-bit range count as its largest value.
    const auto gap = static_cast<std::uint32_t>(std::clamp<std::int64_t>(gapMicros, 0, kLargest));
    const std::uint32_t bucket = bucketOf(gap);
    // Once any gap loses bits, exact_ stays false for good, even if later gaps fit exactly.
    exact_ = exact_ && bucket == gap;
    ++count_;
    // counts_ stays sorted by gap, so a binary search finds the entry, and an insert at that
    // position keeps the order.
    const auto at =
        std::lower_bound(counts_.begin(), counts_.end(), bucket,
                         [](const auto& entry, std::uint32_t value) { return entry.first < value; });
    if (at != counts_.end() && at->first == bucket) {
        ++at->second;
        return;
    }
    counts_.insert(at, {bucket, 1});
    // One coarsening may not merge enough entries, so it repeats until at most kMaxDistinct
    // remain.
    while (counts_.size() > kMaxDistinct)
        coarsen();
}

// One significant bit less for every gap, merging the gaps that then fall together.
void GapHistogram::coarsen() {
    --significantBits_;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> merged;
    merged.reserve(counts_.size());
    // Dropping low bits never reorders gaps, so equal buckets are adjacent in the sorted list, and
    // comparing with the last merged entry is enough.
    for (const auto& [gap, count] : counts_) {
        const std::uint32_t bucket = bucketOf(gap);
        exact_ = exact_ && bucket == gap;
        if (!merged.empty() && merged.back().first == bucket)
            merged.back().second += count;
        else
            merged.emplace_back(bucket, count);
    }
    counts_ = std::move(merged);
}

std::optional<std::int64_t> GapHistogram::median() const {
    if (count_ == 0)
        return std::nullopt;
    // Example: with counts {1000: 2, 1010: 3}, n is 5 and rank is 2. The running count reaches 2
    // after 1000, which is not above 2, then 5 after 1010, so the median is 1010.
    const std::uint64_t rank = (count_ - 1) / 2;
    std::uint64_t below = 0;
    for (const auto& [bucket, count] : counts_) {
        below += count;
        if (below > rank) {
            // The bucket holds the gaps that share its kept bits: from it up to the next.
            const int width = std::bit_width(bucket);
            const std::int64_t span =
                width > significantBits_ ? std::int64_t{1} << (width - significantBits_) : 1;
            // Returns the middle of the bucket's range: bucket 4992 with 9 bits spans 16, so the
            // median is 4992 + 7 = 4999.
            return static_cast<std::int64_t>(bucket) + (span - 1) / 2;
        }
    }
    return std::nullopt;
}

// ---- Bits on the bus ------------------------------------------------------------

namespace {

// The worst case: one stuff bit after every four bits of a stuffed run of `bits`.
std::uint32_t worstStuffBits(std::uint32_t bits) {
    // Example: the 34 stuffed bits of a classic standard frame without data get 33 / 4 = 8 stuff
    // bits.
    return bits == 0 ? 0 : (bits - 1) / 4;
}

constexpr std::uint32_t kClassicStandardStuffed = 34;  // SOF, identifier, RTR, IDE, r0, DLC, CRC (no data)
constexpr std::uint32_t kClassicExtendedStuffed = 54;  // with SRR, IDE, 18 more identifier bits, r1
constexpr std::uint32_t kClassicTail = 13;             // CRC delimiter, ACK, EOF, intermission
constexpr std::uint32_t kFdStandardArbitration = 17;   // SOF, identifier, RRS, IDE, FDF, res, BRS
constexpr std::uint32_t kFdExtendedArbitration =
    36;                                        // SOF, identifier, SRR, IDE, 18 bits, RRS, FDF, res, BRS
constexpr std::uint32_t kFdNominalTail = 12;   // ACK, EOF, intermission
constexpr std::uint32_t kFdControl = 5;        // ESI, DLC
constexpr std::uint32_t kFdShortCrcPart = 27;  // stuff count 4, CRC 17, fixed stuff bits 6
constexpr std::uint32_t kFdLongCrcPart = 32;   // stuff count 4, CRC 21, fixed stuff bits 7
constexpr std::uint32_t kErrorFrameBits = 17;  // error flag 6, delimiter 8, intermission 3

FrameBits classicBits(const BusFrame& frame) {
    const std::uint32_t dataBits = frame.remote ? 0 : 8u * frame.length;
    const std::uint32_t stuffed =
        (frame.extended ? kClassicExtendedStuffed : kClassicStandardStuffed) + dataBits;
    // Example: a standard frame with 8 bytes has 34 + 64 = 98 stuffed bits, 97 / 4 = 24 stuff bits
    // and a 13-bit tail, for 135 bits, matching the header's formula.
    return {stuffed + worstStuffBits(stuffed) + kClassicTail, 0};
}

FrameBits fdBits(const BusFrame& frame) {
    const std::uint32_t arbitration = frame.extended ? kFdExtendedArbitration : kFdStandardArbitration;
    const std::uint32_t nominal = arbitration + worstStuffBits(arbitration) + kFdNominalTail;
    const std::uint32_t control = kFdControl + 8u * frame.length;
    // Example: a standard frame with 64 bytes has nominal 17 + 4 + 12 = 33 bits and data 517 + 129
    // + 32 + 1 = 679 bits. With a bit rate switch that is {33, 679}, without one {712, 0}.
    const std::uint32_t data = control + worstStuffBits(control) +
                               (frame.length <= 16 ? kFdShortCrcPart : kFdLongCrcPart) +
                               1;  // + CRC delimiter
    if (frame.fdFlags & kFdBitRateSwitch)
        return {nominal, data};
    return {nominal + data, 0};
}

}  // namespace

FrameBits frameBits(const BusFrame& frame) {
    if (frame.error)
        return {kErrorFrameBits, 0};
    return frame.fd ? fdBits(frame) : classicBits(frame);
}

// ---- The summary ----------------------------------------------------------------

std::uint32_t BusSummary::channelIndex(const BusChannel& channel) {
    // A new channel gets the next index, and only then is its totals entry appended. Indices
    // therefore stay stable and channels_ keeps first-seen order.
    const auto [at, added] =
        channelIndices_.try_emplace(channel, static_cast<std::uint32_t>(channels_.size()));
    if (added)
        channels_.push_back({channel});
    return at->second;
}

void BusSummary::add(const BusFrame& frame) {
    const std::int64_t time = frame.timeMicros;
    // min and max rather than the frame's own time, so frames arriving out of time order still
    // give the log's true first and last time.
    first_ = frames_ == 0 ? time : std::min(first_, time);
    last_ = frames_ == 0 ? time : std::max(last_, time);
    ++frames_;

    const std::uint32_t channel = channelIndex(frame.channel);
    ChannelTotals& totals = channels_[channel];
    const FrameBits bits = frameBits(frame);
    ++totals.frames;
    totals.nominalBits += bits.nominal;
    totals.dataBits += bits.data;

    Row& row = rows_[summaryKeyOf(frame)];
    if (row.count == 0) {
        row.first = row.last = time;
    } else {
        // row.last is the row's latest time so far, so a late-arriving earlier frame gives a
        // negative gap. That gap leaves largestGap alone and counts as 0 in the histogram.
        const std::int64_t gap = time - row.last;
        row.largestGap = std::max(row.largestGap, gap);
        row.gaps.add(gap);
        row.first = std::min(row.first, time);
    }
    row.last = std::max(row.last, time);
    ++row.count;
    row.lengths.set(std::min<std::size_t>(frame.length, kMaxFdLength));
    // Linear search, since a row is expected to appear on few channels.
    if (std::find(row.channels.begin(), row.channels.end(), channel) == row.channels.end())
        row.channels.push_back(channel);
}

namespace {

std::int64_t busyMicros(std::uint64_t nominalBits, std::uint64_t dataBits, const BusTiming& timing) {
    // A zero nominal rate is taken as 1 bit/s to avoid dividing by zero, and a zero data rate
    // means the data phase runs at the nominal rate.
    const double nominalRate = timing.nominalBitRate > 0 ? timing.nominalBitRate : 1;
    const double dataRate = timing.dataBitRate > 0 ? timing.dataBitRate : nominalRate;
    // Example: 33 nominal bits at 500 kbit/s and 679 data bits at 2 Mbit/s are 66 + 339.5 µs,
    // rounded to 406 µs.
    return std::llround(
        1e6 * (static_cast<double>(nominalBits) / nominalRate + static_cast<double>(dataBits) / dataRate));
}

}  // namespace

BusSummaryReport BusSummary::report(const BusTiming& timing) const {
    BusSummaryReport report;
    report.frames = frames_;
    report.firstMicros = first_;
    report.lastMicros = last_;
    report.durationMicros = last_ - first_;
    // Example: 1000 frames over 2,000,000 µs give 500 frames per second. With zero or negative
    // duration, framesPerSecond stays empty.
    if (report.durationMicros > 0)
        report.framesPerSecond =
            static_cast<double>(frames_) * 1e6 / static_cast<double>(report.durationMicros);
    for (const auto& [key, row] : rows_) {
        IdentifierSummary summary;
        summary.key = key;
        summary.count = row.count;
        for (std::size_t length = 0; length <= kMaxFdLength; ++length)
            if (row.lengths.test(length))
                summary.lengths.push_back(static_cast<std::uint8_t>(length));
        summary.firstMicros = row.first;
        summary.lastMicros = row.last;
        summary.periodMicros = row.gaps.median();
        summary.periodExact = row.gaps.exact();
        summary.largestGapMicros = row.largestGap;
        for (const std::uint32_t channel : row.channels)
            summary.channels.push_back(channels_[channel].channel);
        report.rows.push_back(std::move(summary));
    }
    for (const ChannelTotals& totals : channels_) {
        ChannelLoad load{totals.channel, totals.frames,
                         busyMicros(totals.nominalBits, totals.dataBits, timing), 0};
        if (report.durationMicros > 0)
            load.loadPercent =
                100.0 * static_cast<double>(load.busyMicros) / static_cast<double>(report.durationMicros);
        report.channels.push_back(load);
    }
    return report;
}

}  // namespace velmora
