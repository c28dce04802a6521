/*
 * Checks BusWatch, which is fed one frame at a time together with the bus timing. It keeps one row
 * per extended flag, identifier and kind, in the order first seen, and stamps each row it changes
 * with the watch's serial. A RateWindow counts frames and bits over the second ending at a given
 * time. Error frames, and the losses the controller reports in them, are counted apart. Its
 * report() must agree with BusSummary's report of the same frames.
 */
#include "bus/bus_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::Frame;

constexpr BusTiming k500k{500000, 0};

// A frame's bits at the nominal rate, as the summary counts them.
std::uint64_t bitsOf(const BusFrame& frame) {
    const FrameBits bits = frameBits(frame);
    return bits.nominal + bits.data;
}

TEST(BusWatch, CountsEachIdentifierAndKindInTheOrderFirstSeen) {
    BusWatch watch;
    const std::vector<BusFrame> frames = {
        Frame(0, 0x300).data({1, 2}),
        Frame(10000, 0x100).data({9}),
        Frame(20000, 0x300).data({3, 4, 5}),
        Frame(25000, 0x300).remote(2),
        Frame(30000, 0x300).extended().data({7}),
        Frame(40000, 0x300).data({6, 7}),
    };
    for (const BusFrame& frame : frames)
        watch.add(frame, k500k);

    // Four rows: standard data 0x300, standard data 0x100, remote 0x300 and extended data 0x300.
    // The remote and extended frames share identifier 0x300 but each gets its own row.
    ASSERT_EQ(watch.rows().size(), 4u);
    const WatchedIdentifier& first = watch.rows()[0];
    EXPECT_EQ(first.key, (SummaryKey{false, 0x300, FrameKind::Data}));
    EXPECT_EQ(first.count, 3u);
    EXPECT_EQ(first.length, 2);  // the last frame's
    EXPECT_EQ(first.data[0], 6);
    EXPECT_EQ(first.data[1], 7);
    // Each pair is a length and its count: two frames of length 2 and one of length 3.
    EXPECT_EQ(first.lengths, (std::vector<std::pair<std::uint8_t, std::uint64_t>>{{2, 2}, {3, 1}}));
    // The 0x300 data frames at 0, 20000 and 40000 µs give two gaps of 20000.
    EXPECT_EQ(first.periodMicros(), 20000);
    EXPECT_EQ(first.largestGapMicros, 20000);
    EXPECT_EQ(watch.rows()[1].key.identifier, 0x100u);
    EXPECT_EQ(watch.rows()[2].key, (SummaryKey{false, 0x300, FrameKind::Remote}));
    EXPECT_EQ(watch.rows()[3].key, (SummaryKey{true, 0x300, FrameKind::Data}));
    EXPECT_EQ(watch.rowOf(SummaryKey{true, 0x300, FrameKind::Data}), 3u);
    // rowOf gives nothing, not an index, for a key never seen.
    EXPECT_FALSE(watch.rowOf(SummaryKey{true, 0x100, FrameKind::Data}));
    EXPECT_EQ(watch.frames(), frames.size());
    // A row that changed is told by its serial.
    EXPECT_EQ(first.changed, watch.serial());
    // The 0x100 row last changed on the second frame, and the later frames have raised the serial
    // since.
    EXPECT_LT(watch.rows()[1].changed, watch.serial());
}

// What learning takes from the window's counts is what the summary of the same frames
// says.
TEST(BusWatch, ReportsWhatTheSummaryOfTheSameFramesReports) {
    BusWatch watch;
    BusSummary summary;
    for (int i = 0; i < 200; ++i) {
        // The i % 3 term shifts frames by 0, 100 or 200 µs, so the gaps are uneven. In every
        // fourth round the slot at +700 carries 0x700, so 0x181 sees lengths 3 and 4.
        const std::vector<BusFrame> frames = {
            Frame(i * 10000 + (i % 3) * 100, 0x181).data({1, 2, 3}),
            Frame(i * 10000 + 500, 0x18FF0010).extended().data({static_cast<std::uint8_t>(i)}),
            Frame(i * 10000 + 700, i % 4 == 0 ? 0x700 : 0x181).data({1, 2, 3, 4}),
        };
        for (const BusFrame& frame : frames) {
            watch.add(frame, k500k);
            summary.add(frame);
        }
    }
    const BusSummaryReport ours = watch.report();
    const BusSummaryReport theirs = summary.report(k500k);
    // Rows are compared index by index, so both reports must order their rows the same way.
    ASSERT_EQ(ours.rows.size(), theirs.rows.size());
    for (std::size_t i = 0; i < ours.rows.size(); ++i) {
        EXPECT_EQ(ours.rows[i].key, theirs.rows[i].key);
        EXPECT_EQ(ours.rows[i].count, theirs.rows[i].count);
        EXPECT_EQ(ours.rows[i].lengths, theirs.rows[i].lengths);
        EXPECT_EQ(ours.rows[i].lengthCounts, theirs.rows[i].lengthCounts);
        EXPECT_EQ(ours.rows[i].periodMicros, theirs.rows[i].periodMicros);
        EXPECT_EQ(ours.rows[i].firstMicros, theirs.rows[i].firstMicros);
        EXPECT_EQ(ours.rows[i].lastMicros, theirs.rows[i].lastMicros);
        EXPECT_EQ(ours.rows[i].largestGapMicros, theirs.rows[i].largestGapMicros);
    }
    EXPECT_EQ(ours.frames, theirs.frames);
    EXPECT_EQ(ours.durationMicros, theirs.durationMicros);
}

TEST(BusWatch, RatesAndLoadCountTheLastSecondOnly) {
    BusWatch watch;
    const BusFrame frame = Frame(0, 0x123).data({1, 2, 3, 4, 5, 6, 7, 8});
    // 1000 frames a second for three seconds.
    for (std::int64_t t = 0; t < 3000000; t += 1000) {
        BusFrame at = frame;
        at.timeMicros = t;
        watch.add(at, k500k);
    }
    // The window ending at 2999999 µs holds the frames from 2000000 to 2999000, one thousand of
    // them.
    EXPECT_EQ(watch.lastSecond(2999999).frames, 1000u);
    EXPECT_EQ(watch.lastSecond(2999999).bits, 1000 * bitsOf(frame));
    // The load is the window's bits over the 500000 bits a second allows, as a percent.
    EXPECT_DOUBLE_EQ(watch.loadPercent(2999999, 500000), 100.0 * 1000 * bitsOf(frame) / 500000);
    // Half a second after the last frame, half of them are still within the second.
    EXPECT_EQ(watch.lastSecond(3499999).frames, 500u);
    // Silence for a second: nothing.
    EXPECT_EQ(watch.lastSecond(4000000).frames, 0u);
    // The last frame came at 2999000 µs, more than a second before 4000000, so no bits remain and
    // the load is exactly 0.
    EXPECT_EQ(watch.loadPercent(4000000, 500000), 0.0);
}

TEST(BusWatch, RatesWorkBeforeTheEpochToo) {
    RateWindow rates;
    rates.add(-5, 10);
    rates.add(-20000, 10);
    EXPECT_EQ(rates.lastSecond(0).frames, 2u);
    // The window ending at 989999 µs reaches back to about -10 ms, so -5 µs falls inside it and
    // -20000 µs does not.
    EXPECT_EQ(rates.lastSecond(989999).frames, 1u);  // the second from -10 ms on
}

TEST(BusWatch, CountsErrorFramesAndTheFramesTheControllerReportsLost) {
    BusWatch watch;
    BusFrame overflow = Frame(0, 0x04).error().data({0, 0x01, 0, 0, 0, 0, 0, 0});
    BusFrame transmitOverflow = Frame(10, 0x04).error().data({0, 0x02, 0, 0, 0, 0, 0, 0});
    BusFrame busOff = Frame(20, 0x40).error().data({0, 0x01, 0, 0, 0, 0, 0, 0});
    for (const BusFrame& frame : {overflow, transmitOverflow, busOff, overflow})
        watch.add(frame, k500k);
    EXPECT_EQ(watch.errorFrames(), 4u);
    // Only the two class 0x04 frames whose byte 1 is 0x01 count as lost. The 0x02 frame does not
    // count, nor does the 0x40 frame that has the same byte 1.
    EXPECT_EQ(watch.reportedLost(), 2u);
    ASSERT_EQ(watch.rows().size(), 1u);  // every error frame in one row
    EXPECT_EQ(watch.rows()[0].key.kind, FrameKind::Error);
}

}  // namespace
}  // namespace velmora
