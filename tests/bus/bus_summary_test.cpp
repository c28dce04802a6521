/*
 * Checks the bus-time arithmetic behind bus summaries. frameBits splits a frame's worst-case bit
 * count into a part sent at the nominal rate and a part sent at the CAN FD data rate. GapHistogram
 * keeps the gaps between repeats of a frame and gives a median period. BusSummary groups frames
 * into rows by extended flag, identifier and kind, and reports times, rates and the load on each
 * channel. Frames are built with chained Frame calls that set the length, the kind, the CAN FD
 * flags and the channel.
 */
#include "bus/bus_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::Frame;

// ---- Bits on the bus --------------------------------------------------------------

struct BitsCase {
    const char* name;
    BusFrame frame;
    // Bits sent at the nominal rate. data holds the bits sent at the CAN FD data rate, and is 0
    // when the bit rate does not switch.
    std::uint32_t nominal;
    std::uint32_t data;
};

// Makes gtest print a failing case by its name instead of by the bytes of the struct.
void PrintTo(const BitsCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const BitsCase kBits[] = {
    // The classic worst cases every bus load calculation starts from.
    {"StandardEightBytes", Frame(0, 1).counting(8), 135, 0},
    {"StandardNoData", Frame(0, 1), 55, 0},
    {"ExtendedEightBytes", Frame(0, 1).extended().counting(8), 160, 0},
    {"ExtendedNoData", Frame(0, 1).extended(), 80, 0},
    {"RemoteCarriesNoData", Frame(0, 1).remote(8), 55, 0},
    // CAN FD: arbitration 17 + 4 stuff + 12; data 5 + 8n + stuff + CRC part + delimiter.
    {"FdEightBytesSwitched", Frame(0, 1).counting(8).fd(kFdBitRateSwitch), 33, 5 + 64 + 17 + 27 + 1},
    {"FdSixtyFourBytesSwitched", Frame(0, 1).counting(64).fd(kFdBitRateSwitch), 33, 5 + 512 + 129 + 32 + 1},
    {"FdExtendedSwitched", Frame(0, 1).extended().counting(12).fd(kFdBitRateSwitch), 36 + 8 + 12, 5 + 96 + 25 + 27 + 1},
    {"FdWithoutSwitchAllNominal", Frame(0, 1).counting(8).fd(), 33 + 5 + 64 + 17 + 27 + 1, 0},
    {"ErrorFrame", testing::errorFrameOn(0, 0), 17, 0},
};
// clang-format on

class Bits : public ::testing::TestWithParam<BitsCase> {};

// Without the switch flag, as in FdWithoutSwitchAllNominal, all 33 + 114 = 147 bits land in
// nominal and data is 0. A remote frame of length 8 counts the same 55 bits as a data frame with
// no bytes.
TEST_P(Bits, CountTheWorstCaseOfStuffing) {
    const FrameBits bits = frameBits(GetParam().frame);
    EXPECT_EQ(bits.nominal, GetParam().nominal);
    EXPECT_EQ(bits.data, GetParam().data);
}

// The lambda makes each case's name the test's name. gtest accepts only letters, digits and
// underscores there, so every name in kBits must keep to those.
INSTANTIATE_TEST_SUITE_P(Frames, Bits, ::testing::ValuesIn(kBits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Gaps ---------------------------------------------------------------------------

TEST(GapHistogram, MedianIsTheLowerMiddleGap) {
    GapHistogram gaps;
    // An empty histogram gives no median, a value that tests false, rather than zero.
    EXPECT_FALSE(gaps.median());
    for (const std::int64_t gap : {10, 40, 20, 30})
        gaps.add(gap);
    // With an even count the lower of the two middle gaps wins. Sorted 10, 20, 30, 40 gives index
    // (4 - 1) / 2 = 1, which is 20. Adding 25 makes 10, 20, 25, 30, 40, whose middle is 25.
    EXPECT_EQ(gaps.median(), 20);
    gaps.add(25);
    EXPECT_EQ(gaps.median(), 25);
    EXPECT_TRUE(gaps.exact());
}

TEST(GapHistogram, StaysExactForPeriodicFramesWithJitter) {
    GapHistogram gaps;
    // 10 ms ± 400 µs, a million gaps: 801 different values.
    for (int i = 0; i < 1000000; ++i)
        gaps.add(10000 + (i * 37) % 801 - 400);
    // 37 and 801 share no factor, so the gaps cycle almost evenly through every value from 9600 to
    // 10400. All 801 values fit without merging, and the median is the centre, 10000.
    EXPECT_TRUE(gaps.exact());
    EXPECT_EQ(gaps.median(), 10000);
    EXPECT_EQ(gaps.count(), 1000000u);
}

TEST(GapHistogram, BoundsItsMemoryAndStaysCloseWhenGapsSpreadWide) {
    GapHistogram gaps;
    std::vector<std::int64_t> all;
    for (std::int64_t i = 0; i < 200000; ++i) {
        const std::int64_t gap = 1 + (i * 7919) % 5000000;  // from 1 µs to 5 s
        gaps.add(gap);
        all.push_back(gap);
    }
    // Spread over up to five million values, the 200000 gaps must be merged to stay under
    // kMaxDistinct, so the histogram reports itself as no longer exact.
    EXPECT_LE(gaps.distinct(), GapHistogram::kMaxDistinct);
    EXPECT_FALSE(gaps.exact());
    // nth_element puts the lower-middle value at (n - 1) / 2, the same rule median() follows, to
    // get the exact median for comparison.
    std::nth_element(all.begin(), all.begin() + (all.size() - 1) / 2, all.end());
    const double exactMedian = static_cast<double>(all[(all.size() - 1) / 2]);
    // After merging, the median may be off by up to 1/256 of the true value, about 0.4 percent.
    EXPECT_NEAR(static_cast<double>(*gaps.median()), exactMedian, exactMedian / 256);
}

TEST(GapHistogram, GapsBeyondItsRangeCountAsItsLargest) {
    GapHistogram gaps;
    gaps.add(-5);
    gaps.add(std::int64_t{1} << 40);
    gaps.add(std::int64_t{1} << 40);
    // Both 2^40 gaps land on 4294967295, which is 2^32 - 1. Of three sorted values the lower
    // middle is the second, so it shows where a too-large gap is counted.
    EXPECT_EQ(gaps.median(), 4294967295);
}

// ---- The summary ----------------------------------------------------------------

TEST(BusSummary, SummarisesEachIdentifierKindAndChannel) {
    BusSummary summary;
    for (int i = 0; i < 5; ++i)
        summary.add(Frame(1000000 + i * 10000, 0x100).counting(i % 2 ? 8 : 4).on("can0"));
    summary.add(Frame(1100000, 0x100).counting(2).on("can1"));  // 60 ms after the last
    summary.add(Frame(1000500, 0x100).extended().on("can0"));   // another identifier
    summary.add(Frame(1000600, 0x100).remote(2).on("can0"));    // another kind
    summary.add(testing::errorFrameOn(1200000, 0));
    const BusSummaryReport report = summary.report(BusTiming{500000, 0});

    // Five can0 frames, one can1 frame, one extended, one remote and one error frame make nine.
    EXPECT_EQ(report.frames, 9u);
    EXPECT_EQ(report.firstMicros, 1000000);
    EXPECT_EQ(report.lastMicros, 1200000);
    EXPECT_EQ(report.durationMicros, 200000);
    // Nine frames over 200000 µs is 9 / 0.2 s, or 45 frames a second.
    EXPECT_DOUBLE_EQ(*report.framesPerSecond, 45.0);

    // Error frames (identifier 0) first, then by identifier and kind, extended ones last.
    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_EQ(report.rows[0].key, (SummaryKey{false, 0, FrameKind::Error}));
    const IdentifierSummary& standard = report.rows[1];
    EXPECT_EQ(standard.key, (SummaryKey{false, 0x100, FrameKind::Data}));
    // The can1 frame joins the five can0 frames because the key holds no channel. The lengths
    // alternate 4 and 8, plus the can1 frame's 2, and each distinct length is listed once, in
    // order.
    EXPECT_EQ(standard.count, 6u);
    EXPECT_EQ(standard.lengths, (std::vector<std::uint8_t>{2, 4, 8}));
    EXPECT_EQ(standard.firstMicros, 1000000);
    EXPECT_EQ(standard.lastMicros, 1100000);
    // The gaps are four of 10000 µs and one of 60000 µs, so the median period is 10000 and the
    // largest gap is 60000.
    EXPECT_EQ(standard.periodMicros, 10000);
    EXPECT_TRUE(standard.periodExact);
    EXPECT_EQ(standard.largestGapMicros, 60000);
    EXPECT_EQ(standard.channels, (std::vector<BusChannel>{{"can0", -1}, {"can1", -1}}));
    EXPECT_EQ(report.rows[2].key, (SummaryKey{false, 0x100, FrameKind::Remote}));
    EXPECT_EQ(report.rows[2].lengths, (std::vector<std::uint8_t>{2}));
    // A single remote frame gives no gap, so it has no period.
    EXPECT_FALSE(report.rows[2].periodMicros);
    EXPECT_EQ(report.rows[3].key, (SummaryKey{true, 0x100, FrameKind::Data}));
}

TEST(BusSummary, LoadIsTheBusyTimeOfEachChannelOverTheLogsDuration) {
    BusSummary summary;
    // Ten 8-byte standard frames (135 bits each) over 10 ms at 500 kbit/s: 2.7 ms busy.
    for (int i = 0; i <= 10; ++i)
        summary.add(Frame(i * 1000, 0x1).counting(8).on(0));
    // CAN FD with bit rate switch: 33 bits at 500 kbit/s, 114 at 2 Mbit/s.
    summary.add(Frame(10000, 0x2).counting(8).fd(kFdBitRateSwitch).on(1));
    const BusSummaryReport report = summary.report(BusTiming{500000, 2000000});
    ASSERT_EQ(report.channels.size(), 2u);
    EXPECT_EQ(report.channels[0].frames, 11u);
    // The loop runs i from 0 to 10, so there are eleven frames of 135 bits. Each takes 270 µs at
    // 500 kbit/s, 2970 µs in all, and 2970 over the 10000 µs from the first frame to the last is
    // 29.7 percent.
    EXPECT_EQ(report.channels[0].busyMicros, 2970);
    EXPECT_DOUBLE_EQ(report.channels[0].loadPercent, 29.7);
    // 33 nominal bits at 500 kbit/s take 66 µs, and 114 data bits at 2 Mbit/s take 57 µs.
    EXPECT_EQ(report.channels[1].busyMicros, 66 + 57);
}

TEST(BusSummary, ALogOfOneInstantHasNoRateAndNoLoad) {
    BusSummary summary;
    summary.add(Frame(5, 0x1).on("can0"));
    const BusSummaryReport report = summary.report(BusTiming{});
    // A single frame gives a duration of zero, so the rate is left empty and the load is 0 instead
    // of a division by zero.
    EXPECT_EQ(report.durationMicros, 0);
    EXPECT_FALSE(report.framesPerSecond);
    EXPECT_EQ(report.channels.at(0).loadPercent, 0);
}

}  // namespace
}  // namespace velmora
