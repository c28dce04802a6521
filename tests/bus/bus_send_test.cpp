/*
 * Tests SendSimulation, which builds send frames from an output array that changes over time, and
 * readOutputChanges, which parses a time;position;value file into sorted changes. Timer entries
 * send every period from time zero. Data-change entries send once after a set of changes at one
 * time touches one of their bytes. sent passes each group of equal-time changes to one apply call,
 * advances to the end time, and renders the frames as candump lines through linesOf.
 */
#include "bus/bus_send.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "bus/candump_log.h"
#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::compiledFrames;
using testing::Entry;

std::string linesOf(const std::vector<BusFrame>& frames) {
    std::string text;
    for (const BusFrame& frame : frames)
        text += candumpLine(frame) + "\n";
    return text;
}

// Runs the changes (grouped by time, as `bus send` does) up to `untilMicros`.
std::string sent(const CompiledFrames& table, const std::vector<OutputChange>& changes,
                 std::int64_t untilMicros) {
    SendSimulation simulation(table);
    std::size_t i = 0;
    while (i < changes.size() && changes[i].timeMicros < untilMicros) {
        std::vector<OutputChange> together;
        const std::int64_t time = changes[i].timeMicros;
        while (i < changes.size() && changes[i].timeMicros == time)
            together.push_back(changes[i++]);
        simulation.apply(time, together);
    }
    simulation.advanceTo(untilMicros);
    return linesOf(simulation.takeFrames());
}

TEST(SendSimulation, OnTimerSendsFromTimeZeroEveryPeriodWithTheBytesOfThatMoment) {
    // timer(100) sends at 0, 100000 and 200000 µs. Byte 1 takes output 2 and byte 2 takes output
    // 0; byte 3 has no position and stays 0. At 200000 output 0 becomes 1 before the timer frame
    // goes out, giving AB0100.
    const CompiledFrames table =
        compiledFrames({}, {Entry(1, 0x1FFFFFFF).extended().dimension(3).timer(100).at({2, 0})});
    EXPECT_EQ(sent(table, {{150000, 2, 0xAB}, {200000, 0, 1}}, 300000),
              "(0000000000.000000) can0 1FFFFFFF#000000\n"
              "(0000000000.100000) can0 1FFFFFFF#000000\n"
              "(0000000000.200000) can0 1FFFFFFF#AB0100\n")
        << "a change at a timer's time goes out with it; a byte without position is 0; nothing at --until";
}

TEST(SendSimulation, OnDataChangeSendsOnceAfterEachSetOfChangesTouchingItsBytes) {
    // At 1000 both of row 1's outputs change, giving one frame 0102. Output 3 = 1 again at 2000 is
    // no change, and output 5 is unmapped. At 4000 output 4 = 0 gives 0100. The change at 5000
    // lies at the end time and is not applied.
    const CompiledFrames table =
        compiledFrames({}, {Entry(1, 0x7FF).dimension(2).at({3, 4}), Entry(2, 0x10).dimension(1).at({9})});
    EXPECT_EQ(
        sent(table, {{1000, 3, 1}, {1000, 4, 2}, {2000, 3, 1}, {3000, 5, 7}, {4000, 4, 0}, {5000, 4, 5}},
             5000),
        "(0000000000.001000) can0 7FF#0102\n"
        "(0000000000.004000) can0 7FF#0100\n")
        << "equal times together; the same value again is no change; an untouched entry stays quiet";
}

TEST(SendSimulation, FramesOfOneTimeGoOutInRowOrder) {
    // All three rows map output 0. Row 2's 1 ms timer sends 00 at 0. At 1000 the change to 6 sends
    // rows 1, 2 and 3 in row order, whatever their identifiers.
    const CompiledFrames table =
        compiledFrames({}, {Entry(1, 0x30).dimension(1).at({0}), Entry(2, 0x20).dimension(1).timer(1).at({0}),
                            Entry(3, 0x10).dimension(1).at({0})});
    EXPECT_EQ(sent(table, {{1000, 0, 6}}, 1001),
              "(0000000000.000000) can0 020#00\n"
              "(0000000000.001000) can0 030#06\n"
              "(0000000000.001000) can0 020#06\n"
              "(0000000000.001000) can0 010#06\n");
}

TEST(SendSimulation, ADimensionAboveEightSendsEightBytes) {
    // Dimension 12 is cut to 8 bytes. An end time of 1 µs lets only the time-zero timer frame out.
    const CompiledFrames table = compiledFrames({}, {Entry(1, 0x10).dimension(12).timer(1000)});
    EXPECT_EQ(sent(table, {}, 1), "(0000000000.000000) can0 010#0000000000000000\n");
}

// The text is read as a file named OUTPUTS.csv, so error messages carry that name. Positions must
// lie below outputSize.
std::vector<OutputChange> changesOf(const std::string& text, std::uint32_t outputSize = 16) {
    const auto source = memorySource(text, "OUTPUTS.csv");
    return readOutputChanges(*source, outputSize);
}

TEST(OutputChanges, ReadInTimeOrderWithAnOptionalHeaderAndHexValues) {
    // The header, the CRLF line end, the blank line and the spaces around fields are accepted.
    // Seconds become microseconds (0.000001 → 1, 2.5 → 2500000), and the two changes at 2.5 keep
    // their order from the file.
    const std::vector<OutputChange> changes =
        changesOf("time;position;value\r\n\n2.5;3;0x1f\n0.000001 ; 15 ; 255\n2.5;0;0\n");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].timeMicros, 1);
    EXPECT_EQ(changes[0].position, 15u);
    EXPECT_EQ(changes[0].value, 255);
    EXPECT_EQ(changes[1].timeMicros, 2500000);
    EXPECT_EQ(changes[1].value, 0x1F);
    EXPECT_EQ(changes[2].position, 0u) << "equal times keep the file's order";
}

// One parameter for the BadOutputs test: a name, the file's text, and the message expected after
// the file name.
struct BadOutputCase {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const BadOutputCase& c, std::ostream* out) {
    *out << c.name;
}

// The header is accepted only as the first line; later it fails as a bad time. With 16 outputs,
// position 16 is the first one beyond the array.
const BadOutputCase kBadOutputs[] = {
    {"TwoFields", "1;2\n", "line 1: three fields time;position;value expected, found \"1;2\""},
    {"NegativeTime", "0;1;1\n-1;2;3\n", "line 2: a time in seconds from 0 on expected, found \"-1\""},
    {"BeyondTheArray", "1;16;3\n", "line 1: the position 16 lies beyond the output array of 16 bytes"},
    {"ValueAbove255", "1;1;256\n",
     "line 1: a byte value from 0 to 255 (or 0x00 to 0xFF) expected, found \"256\""},
    {"HeaderNotFirst", "1;1;1\ntime;position;value\n", "line 2: a time in seconds from 0 on expected"},
};

class BadOutputs : public ::testing::TestWithParam<BadOutputCase> {};

// The error must name the quoted file, then a comma, then the line and the reason.
TEST_P(BadOutputs, NameTheFileAndTheLine) {
    try {
        changesOf(GetParam().text);
        FAIL() << "read without error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(std::string("\"OUTPUTS.csv\", ") + GetParam().message),
                  std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, BadOutputs, ::testing::ValuesIn(kBadOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
