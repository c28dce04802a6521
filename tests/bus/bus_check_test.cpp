/*
 * Tests checkAgainstTraffic, which compares compiled receive and send frame rows against a summary
 * of recorded bus traffic and returns findings worded through the English texts. Each test builds
 * frames with the support helpers and folds them into one BusSummary report. It then flattens the
 * findings into "file row kind: text" lines, so each expectation checks the order of the findings
 * as well as their wording. Receive-row cases run from one parameterized table; send rows,
 * sorting, untaken identifiers and millisecond text have their own tests.
 */
#include "bus/bus_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bus_logs.h"
#include "support/english_texts.h"

namespace velmora {
namespace {

using testing::compiledFrames;
using testing::englishTexts;
using testing::Entry;
using testing::Frame;

// Adds every frame to one BusSummary in the given order and takes its report with empty-braced
// arguments; the checker receives only this report, never the frames themselves.
BusSummaryReport trafficOf(const std::vector<BusFrame>& frames) {
    BusSummary summary;
    for (const BusFrame& frame : frames)
        summary.add(frame);
    return summary.report({});
}

// Frames of one identifier every `periodMicros`, `count` of them, with `length` bytes.
std::vector<BusFrame> periodic(std::uint32_t identifier, std::int64_t periodMicros, int count,
                               std::size_t length, bool extended = false) {
    // Timestamps are i × periodMicros, so the first frame is at 0: a period of 10000 and a count
    // of 5 give frames at 0, 10000, 20000, 30000 and 40000.
    std::vector<BusFrame> frames;
    for (int i = 0; i < count; ++i) {
        Frame frame(i * periodMicros, identifier);
        frame.counting(length);
        if (extended)
            frame.extended();
        frames.push_back(frame);
    }
    return frames;
}

// Concatenates the parts in the order given, without sorting by time, so the combined list can
// step back in time (in ShorterAndLonger, the third frame is at 0 again).
std::vector<BusFrame> joined(std::vector<std::vector<BusFrame>> parts) {
    std::vector<BusFrame> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Writes one line per finding, in the order the result holds them, so an expected string also
// fixes the findings' order.
std::string findingLines(const BusCheckResult& result) {
    std::string text;
    for (const BusFinding& finding : result.findings)
        text += finding.file + " " + std::to_string(finding.row) + " " +
                std::string(busFindingKindName(finding.kind)) + ": " + finding.text + "\n";
    return text;
}

// One receive case: a name for the test, a single compiled receive row, the traffic, and the
// expected lines, where an empty string means no finding at all.
struct CheckCase {
    const char* name;
    CompiledFrame receive;
    std::vector<BusFrame> traffic;
    const char* expected;  // the findings' lines
};

// Lets gtest print only the case name when a case fails, instead of the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// Worked timeouts: frames at 0, 10000 and 20000 followed by one at 120500 give a largest gap of
// 100.5 ms, which exceeds a 100 ms TimeOut. A 10 ms period makes ten periods 100 ms, so 101 warns
// while 100 and 10 hold. TimeOut 0 disables the check, and a single frame has no period to
// compare.
const CheckCase kReceiveCases[] = {
    {"InTune", Entry(1, 0x1A5).dimension(8).timeout(30), periodic(0x1A5, 10000, 5, 8), ""},
    {"NeverSeen", Entry(1, 0x1A5), periodic(0x1A6, 10000, 2, 8),
     "Receive_Frame.xml 1 never_seen: Error!! COB ID 0x1A5 (11 bits) never appears on the bus\n"},
    {"OnlyRemoteIsNeverSeen",
     Entry(1, 0x1A5),
     {Frame(0, 0x1A5).remote(8)},
     "Receive_Frame.xml 1 never_seen: Error!! COB ID 0x1A5 (11 bits) never appears on the bus\n"},
    {"OtherFormat", Entry(1, 0x1A5), periodic(0x1A5, 10000, 2, 8, true),
     "Receive_Frame.xml 1 other_format: Error!! COB ID 0x1A5 (11 bits) appears on the bus only as a 29-bit "
     "frame\n"},
    {"OtherFormatOf29Bits", Entry(1, 0x1A5).extended(), periodic(0x1A5, 10000, 2, 8),
     "Receive_Frame.xml 1 other_format: Error!! COB ID 0x1A5 (29 bits) appears on the bus only as an 11-bit "
     "frame\n"},
    {"ShorterAndLonger", Entry(2, 0x10).dimension(6),
     joined({periodic(0x10, 1000, 2, 8), periodic(0x10, 1000, 1, 5)}),
     "Receive_Frame.xml 2 length: Error!! COB ID 0x10 (11 bits) arrives with length 5, its Dimension is 6: "
     "data "
     "byte 6 would stay unfilled\n"
     "Receive_Frame.xml 2 length: Error!! COB ID 0x10 (11 bits) arrives with length 8, its Dimension is 6: "
     "data "
     "bytes 7 to 8 would be dropped\n"},
    {"TimeoutShorterThanTheLargestGap", Entry(1, 0x10).timeout(100),
     joined({periodic(0x10, 10000, 3, 8), {Frame(120500, 0x10).counting(8)}}),
     "Receive_Frame.xml 1 timeout_short: Error!! COB ID 0x10 (11 bits): TimeOut 100 ms is shorter than the "
     "largest "
     "gap on the bus, 100.5 ms: the converter would time out in normal traffic\n"},
    {"TimeoutOfExactlyTheGapHolds", Entry(1, 0x10).timeout(10), periodic(0x10, 10000, 3, 8), ""},
    {"TimeoutAboveTenPeriods", Entry(1, 0x10).timeout(101), periodic(0x10, 10000, 3, 8),
     "Receive_Frame.xml 1 timeout_long: Warning!! COB ID 0x10 (11 bits): TimeOut 101 ms is more than ten "
     "periods of "
     "10 ms: a lost frame would be noticed late\n"},
    {"TimeoutOfTenPeriodsHolds", Entry(1, 0x10).timeout(100), periodic(0x10, 10000, 3, 8), ""},
    {"NoTimeOutNoSupervision", Entry(1, 0x10).timeout(0), periodic(0x10, 10000, 3, 8), ""},
    {"SeenOnceHasNoPeriod", Entry(1, 0x10).timeout(1), periodic(0x10, 10000, 1, 8), ""},
};

class ReceiveFindings : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ReceiveFindings, InTheProgramsWords) {
    // compiledFrames is given only a receive list here, so each case checks exactly one receive
    // row.
    const BusCheckResult result = checkAgainstTraffic(compiledFrames({GetParam().receive}),
                                                      trafficOf(GetParam().traffic), englishTexts());
    EXPECT_EQ(findingLines(result), GetParam().expected);
}

// The lambda uses each case's name as the test name, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Frames, ReceiveFindings, ::testing::ValuesIn(kReceiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BusCheck, ASendFrameWhoseIdentifierAnotherNodeSendsHasTwoTransmitters) {
    // 0x20 is sent as data and so has two transmitters. 0x21 appears only as a remote request, and
    // 0x22 is an extended row against 11-bit traffic, so neither is reported. 0x23 arrives as a
    // 12-byte FD frame and is reported. 0x24 is absent, and a send row gets no never_seen finding.
    const CompiledFrames frames = compiledFrames(
        {}, {Entry(1, 0x20), Entry(2, 0x21), Entry(3, 0x22).extended(), Entry(4, 0x23), Entry(5, 0x24)});
    const BusCheckResult result =
        checkAgainstTraffic(frames,
                            trafficOf({Frame(0, 0x20).counting(8), Frame(0, 0x21).remote(8),
                                       Frame(0, 0x22).counting(8), Frame(0, 0x23).fd().counting(12)}),
                            englishTexts());
    EXPECT_EQ(
        findingLines(result),
        "Send_Frame.xml 1 two_transmitters: Error!! COB ID 0x20 (11 bits) is already sent by another node on "
        "the bus: two transmitters of one identifier\n"
        "Send_Frame.xml 4 two_transmitters: Error!! COB ID 0x23 (11 bits) is already sent by another node on "
        "the bus: two transmitters of one identifier\n")
        << "a remote frame asks, it does not send; the other format is another identifier";
}

TEST(BusCheck, FindingsAreSortedByFileAndRowAndUntakenIdentifiersAreInformation) {
    // Receive row 1 (0x30) is never seen. Receive row 2 (0x10) has Dimension 1 but length 2 and a
    // 1 ms TimeOut against a 5 ms gap. Send row 1 (0x10) is on the bus. Send row 2 (0x40) is
    // absent and gives nothing. Receive findings come before send findings.
    const CompiledFrames frames = compiledFrames({Entry(1, 0x30), Entry(2, 0x10).dimension(1).timeout(1)},
                                                 {Entry(1, 0x10), Entry(2, 0x40)});
    const BusCheckResult result =
        checkAgainstTraffic(frames,
                            trafficOf({Frame(0, 0x10).counting(2), Frame(5000, 0x10).counting(2),
                                       Frame(6000, 0x55).extended(), Frame(7000, 0x55).extended().remote(),
                                       Frame(8000, 0x7).fd(), testing::errorFrameOn(9000, 0)}),
                            englishTexts());
    // ASSERT stops the test before the loop could index past a shorter list.
    ASSERT_EQ(result.findings.size(), 4u);
    const char* kinds[] = {"never_seen", "length", "timeout_short", "two_transmitters"};
    const std::size_t rows[] = {1, 2, 2, 1};
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        EXPECT_EQ(busFindingKindName(result.findings[i].kind), kinds[i]) << i;
        EXPECT_EQ(result.findings[i].row, rows[i]) << i;
    }
    EXPECT_EQ(result.findings[3].file, "Send_Frame.xml");
    ASSERT_EQ(result.untaken.size(), 2u);
    // 0x7 has a single FD frame. 0x55 counts its data and remote frames together as 2. The error
    // frame adds no identifier.
    EXPECT_EQ(result.untaken[0].text,
              "Note: COB ID 0x7 (11 bits) is on the bus but no frame row takes it; frames seen: 1");
    EXPECT_EQ(result.untaken[1].text,
              "Note: COB ID 0x55 (29 bits) is on the bus but no frame row takes it; frames seen: 2")
        << "every kind of frame of an identifier counted together; error frames have none";
}

// The argument is in microseconds and trailing zeros are trimmed: 250400 gives "250.4", 1 gives
// "0.001", and a negative value keeps its sign.
TEST(BusCheck, MillisecondsWithTheDecimalsTheyNeed) {
    EXPECT_EQ(millisecondsText(0), "0");
    EXPECT_EQ(millisecondsText(250000), "250");
    EXPECT_EQ(millisecondsText(250400), "250.4");
    EXPECT_EQ(millisecondsText(1), "0.001");
    EXPECT_EQ(millisecondsText(-1500), "-1.5");
}

}  // namespace
}  // namespace velmora
