/*
 * Keeps running statistics of live traffic. Per-key rows are kept in first-seen order and found
 * through a packed-key index. A ring of time buckets counts recent frames and bits for the bus
 * load. BusWatch::add feeds both for every frame. report() copies the rows into a BusSummaryReport
 * sorted by key, and loadPercent reads the ring as of a given time. Error frames are counted, and
 * those reporting a controller receive overflow are counted separately.
 */
#include "bus/bus_watch.h"

#include <algorithm>

namespace velmora {

namespace {

// SocketCAN's error class of a controller problem, and its receive overflow bit in the
// error data's second byte.
constexpr std::uint32_t kControllerErrorClass = 0x04;
constexpr std::uint8_t kControllerReceiveOverflow = 0x01;

std::uint32_t packedKey(const SummaryKey& key) {
    // The identifier takes bits 0 to 28, the extended flag bit 29 and the four kinds bits 30 and
    // 31, so each key with a 29-bit identifier packs to its own value.
    return key.identifier | (key.extended ? 1u << 29 : 0u) | (static_cast<std::uint32_t>(key.kind) << 30);
}

void countLength(std::vector<std::pair<std::uint8_t, std::uint64_t>>& lengths, std::uint8_t length) {
    const auto at =
        std::lower_bound(lengths.begin(), lengths.end(), length,
                         [](const auto& counted, std::uint8_t wanted) { return counted.first < wanted; });
    if (at != lengths.end() && at->first == length)
        ++at->second;
    else
        lengths.insert(at, {length, 1});
}

std::int64_t bucketIndex(std::int64_t micros) {
    // Floor division, so that times before the epoch fall in their own buckets too.
    return micros >= 0 ? micros / RateWindow::kBucketMicros
                       : -((-micros - 1) / RateWindow::kBucketMicros) - 1;
}

// The bits a frame keeps the bus busy, the data phase's counted at the nominal rate.
std::uint64_t nominalBits(const BusFrame& frame, const BusTiming& timing) {
    const FrameBits bits = frameBits(frame);
    if (bits.data == 0 || timing.dataBitRate == 0 || timing.dataBitRate == timing.nominalBitRate)
        return bits.nominal + bits.data;
    // Data-phase bits are scaled to the time they take at the nominal rate. Example: 679 bits at 2
    // Mbit/s with a nominal 500 kbit/s count as 679 * 500000 / 2000000 = 169, rounded down.
    return bits.nominal + static_cast<std::uint64_t>(bits.data) * timing.nominalBitRate / timing.dataBitRate;
}

}  // namespace

void RateWindow::add(std::int64_t timeMicros, std::uint64_t bits) {
    constexpr auto kCount = static_cast<std::int64_t>(kBuckets);
    const std::int64_t index = bucketIndex(timeMicros);
    // The double modulo keeps the slot index non-negative for negative bucket indices.
    Bucket& bucket = buckets_[static_cast<std::size_t>((index % kCount + kCount) % kCount)];
    if (bucket.index != index) {
        // A slot already holding a newer bucket means this frame is older than any bucket the ring
        // keeps, so it is dropped, not counted.
        if (bucket.index > index)
            return;  // older than the window keeps
        bucket = Bucket{index, 0, 0};
    }
    ++bucket.frames;
    bucket.bits += bits;
}

RateWindow::Rate RateWindow::lastSecond(std::int64_t nowMicros) const {
    const std::int64_t newest = bucketIndex(nowMicros);
    const std::int64_t oldest = newest - static_cast<std::int64_t>(kBuckets) + 1;
    Rate rate;
    for (const Bucket& bucket : buckets_) {
        // Only buckets in the kBuckets indices ending at now's bucket are summed. Slots left from
        // earlier times, or holding times after now, fall outside and need no clearing.
        if (bucket.index >= oldest && bucket.index <= newest) {
            rate.frames += bucket.frames;
            rate.bits += bucket.bits;
        }
    }
    return rate;
}

void RateWindow::clear() {
    buckets_.fill(Bucket{});
}

void BusWatch::add(const BusFrame& frame, const BusTiming& timing) {
    if (frames_ == 0)
        firstMicros_ = frame.timeMicros;
    ++frames_;
    // Unlike BusSummary, the first and last times are those of the first and latest-added frames,
    // not a minimum and maximum.
    lastMicros_ = frame.timeMicros;
    rates_.add(frame.timeMicros, nominalBits(frame, timing));
    if (frame.error) {
        ++errorFrames_;
        if (isReceiveOverflow(frame))
            ++reportedLost_;
    }
    const SummaryKey key = summaryKeyOf(frame);
    // rows_ grows only by appending, so the position stored in index_ stays valid, and rowOf can
    // hand it out.
    const auto [found, isNew] = index_.try_emplace(packedKey(key), rows_.size());
    if (isNew) {
        rows_.emplace_back();
        rows_.back().key = key;
    }
    WatchedIdentifier& row = rows_[found->second];
    if (row.count > 0) {
        const std::int64_t gap = frame.timeMicros - row.lastMicros;
        row.gaps.add(gap);
        row.largestGapMicros = std::max(row.largestGapMicros, gap);
    } else {
        row.firstMicros = frame.timeMicros;
    }
    ++row.count;
    row.lastMicros = frame.timeMicros;
    row.length = frame.length;
    countLength(row.lengths, frame.length);
    // Only the current frame's bytes are overwritten. row.length tells how many of row.data belong
    // to the latest frame.
    std::copy_n(frame.data.begin(), std::min<std::size_t>(frame.length, kMaxFdLength), row.data.begin());
    // Stores the running frame count at this row's last update, so rows changed after a given
    // count can be found by comparing with it.
    row.changed = frames_;
}

void BusWatch::clear() {
    *this = BusWatch{};
}

std::optional<std::size_t> BusWatch::rowOf(const SummaryKey& key) const {
    const auto found = index_.find(packedKey(key));
    if (found == index_.end())
        return std::nullopt;
    return found->second;
}

BusSummaryReport BusWatch::report() const {
    BusSummaryReport report;
    report.rows.reserve(rows_.size());
    for (const WatchedIdentifier& row : rows_) {
        IdentifierSummary summary;
        summary.key = row.key;
        summary.count = row.count;
        for (const auto& [length, count] : row.lengths) {
            summary.lengths.push_back(length);
            summary.lengthCounts.push_back(count);
        }
        summary.firstMicros = row.firstMicros;
        summary.lastMicros = row.lastMicros;
        summary.periodMicros = row.gaps.median();
        summary.periodExact = row.gaps.exact();
        summary.largestGapMicros = row.largestGapMicros;
        report.rows.push_back(std::move(summary));
    }
    // rows_ is in first-seen order, so the report's rows are sorted by key here. This report gives
    // no channel loads.
    std::sort(report.rows.begin(), report.rows.end(),
              [](const IdentifierSummary& a, const IdentifierSummary& b) { return a.key < b.key; });
    report.frames = frames_;
    report.firstMicros = firstMicros_;
    report.lastMicros = lastMicros_;
    report.durationMicros = lastMicros_ - firstMicros_;
    if (report.durationMicros > 0)
        report.framesPerSecond =
            static_cast<double>(frames_) * 1e6 / static_cast<double>(report.durationMicros);
    return report;
}

double BusWatch::loadPercent(std::int64_t nowMicros, std::uint32_t bitRate) const {
    if (bitRate == 0)
        return 0;
    // bits divided by bitRate is the time the bus was busy in the window. Example: 250,000 bits at
    // 500 kbit/s give 50. A zero bit rate gives 0.
    return 100.0 * static_cast<double>(rates_.lastSecond(nowMicros).bits) / bitRate;
}

bool isReceiveOverflow(const BusFrame& frame) {
    // Reads the second data byte only when the frame carries at least two bytes.
    return frame.error && (frame.identifier & kControllerErrorClass) != 0 && frame.length >= 2 &&
           (frame.data[1] & kControllerReceiveOverflow) != 0;
}

}  // namespace velmora
