/*
 * Tests ReceiveReplay, which feeds logged bus frames against a table of receive entries. It copies
 * mapped bytes into an input array and reports byte changes and events: wrong length, unknown
 * identifier, time-out and recovery. Frames go in with feed, and advanceTo or finish settles time;
 * only what is settled is handed out, as the tests of pending output show. told drains all changes
 * first and then all events into one text line each, so every expected string lists changes before
 * events. The last test checks many time-outs against a plain per-entry walk over the same frames.
 */
#include "bus/bus_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::compiledFrames;
using testing::Entry;
using testing::Frame;

// What a replay told, one line per change or event, in the order it was handed out.
std::string told(ReceiveReplay& replay) {
    // Identifiers are printed in decimal (0x123 is 291). An event with no row, as for an unknown
    // identifier, prints "-". The length is printed only when the event carries one.
    std::ostringstream out;
    for (const InputChange& c : replay.takeChanges())
        out << c.timeMicros << " in" << c.position << " " << int(c.oldValue) << ">" << int(c.newValue)
            << " row" << c.frameRow << " b" << c.dataByte << "\n";
    for (const ReplayEvent& e : replay.takeEvents())
        out << e.timeMicros << " " << replayEventName(e.kind) << " row"
            << (e.frameRow ? std::to_string(*e.frameRow) : "-") << " id" << e.identifier
            << (e.extended ? "x" : "") << (e.length ? " len" + std::to_string(*e.length) : "") << "\n";
    return out.str();
}

// finish settles every pending change and event, so told gets the whole run.
std::string replayed(const CompiledFrames& table, const std::vector<BusFrame>& frames) {
    ReceiveReplay replay(table);
    for (const BusFrame& frame : frames)
        replay.feed(frame);
    replay.finish();
    return told(replay);
}

TEST(ReceiveReplay, CopiesTheCarriedBytesToTheEntrysPositionsAndLeavesTheOthers) {
    // Row 1 maps byte 1 to input 4 and byte 3 to input 2, and leaves byte 2 unmapped.
    const CompiledFrames table = compiledFrames({Entry(1, 0x123).dimension(3).at({4, kNotMapped, 2})});
    ReceiveReplay replay(table);
    replay.feed(Frame(10, 0x123).data({7, 8, 9}));
    // Byte 1 repeats 7, so there is no change. The missing byte 3 keeps input 2 at 9. A length of
    // 2 against a dimension of 3 is told as an event.
    replay.feed(Frame(20, 0x123).data({7, 1}));     // short: byte 3's position keeps its 9
    replay.feed(Frame(30, 0x123).data({7, 8, 9}));  // the same bytes: no change
    replay.finish();
    EXPECT_EQ(told(replay),
              "10 in4 0>7 row1 b1\n"
              "10 in2 0>9 row1 b3\n"
              "20 length row1 id291 len2\n")
        << "changes by row and byte; the short frame is an event, not a changed byte";
    // The input array here is 16 bytes; only inputs 2 and 4 were written.
    EXPECT_EQ(replay.input(), (std::vector<std::uint8_t>{0, 0, 9, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// One parameter for the Matching test: a name used as the test name, one frame, and the text told
// should give for it.
struct MatchCase {
    const char* name;
    BusFrame frame;
    const char* expected;
};

// GoogleTest prints a parameter through PrintTo, so failures show the case by its name.
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

// One entry 0x123 of 11 bits mapping its byte to input 0; another 0x123 of 29 bits to 1.
const MatchCase kMatches[] = {
    {"Standard", Frame(5, 0x123).data({1}), "5 in0 0>1 row1 b1\n"},
    {"ExtendedOfTheSameNumber", Frame(5, 0x123).extended().data({1}), "5 in1 0>1 row2 b1\n"},
    {"RemoteWritesNothing", Frame(5, 0x123).remote(1), ""},
    {"FdWritesNothing", Frame(5, 0x123).fd().data({1}), ""},
    {"ErrorFrameIsNoIdentifier", testing::errorFrameOn(5, 0), ""},
    {"UnknownIdentifier", Frame(5, 0x124).data({1, 2}), "5 unknown row- id292 len2\n"},
    {"UnknownRemoteAppearsToo", Frame(5, 0x124).remote(), "5 unknown row- id292 len0\n"},
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

// Remote, FD and error frames write nothing to either row. Frames with an unknown identifier are
// reported with their length, 0 for a remote frame.
TEST_P(Matching, TakesOnlyClassicDataFramesOfTheEntrysIdentifierAndFormat) {
    const CompiledFrames table = compiledFrames(
        {Entry(1, 0x123).dimension(1).at({0}), Entry(2, 0x123).extended().dimension(1).at({1})});
    EXPECT_EQ(replayed(table, {GetParam().frame}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, Matching, ::testing::ValuesIn(kMatches),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows 1 and 3 both take 0x10 in row order. Row 1's byte 1 sets input 3 to 5, then row 3's byte 2
// sets it to 6. Only row 1, of dimension 1, sees a wrong length.
TEST(ReceiveReplay, EveryEntryOfAnIdentifierTakesTheBytesInRowOrder) {
    const CompiledFrames table =
        compiledFrames({Entry(1, 0x10).dimension(1).at({3}), Entry(2, 0x20).dimension(1).at({0}),
                        Entry(3, 0x10).dimension(2).at({kNotMapped, 3})});
    EXPECT_EQ(replayed(table, {Frame(1, 0x10).data({5, 6})}),
              "1 in3 0>5 row1 b1\n"
              "1 in3 5>6 row3 b2\n"
              "1 length row1 id16 len2\n");
}

// Length 3 is told at time 1 and not again at time 2; length 1 is told; length 2 matches. The
// unknown 0x11 is told once, with len0 because it has no data.
TEST(ReceiveReplay, ToldOnceEachUnknownIdentifierAndEachOtherLength) {
    const CompiledFrames table = compiledFrames({Entry(1, 0x10).dimension(2)});
    EXPECT_EQ(
        replayed(table, {Frame(1, 0x10).counting(3), Frame(2, 0x10).counting(3), Frame(3, 0x10).counting(1),
                         Frame(4, 0x10).counting(2), Frame(5, 0x11), Frame(6, 0x11)}),
        "1 length row1 id16 len3\n"
        "3 length row1 id16 len1\n"
        "5 unknown row- id17 len0\n");
}

// Gaps of 1000000 to 1010000 µs pass. The gap to 1020001 exceeds 10 ms, so a time-out is due at
// 1010000 + 10000 and recovery comes at 1020001. The next time-out is due at 1030001, before the
// log ends at 1100000. The 0x20 frame at 500000 does not start row 1's supervision.
TEST(ReceiveReplay, TimeoutAtTheLastFramePlusTheTimeOutAndRecoveredAtTheNext) {
    // TimeOut 10 ms; supervision starts with the first frame, a gap of exactly 10 ms is
    // in time, one of 10.001 ms is not.
    const CompiledFrames table =
        compiledFrames({Entry(1, 0x10).dimension(0).timeout(10), Entry(2, 0x20).dimension(0)});
    EXPECT_EQ(replayed(table, {Frame(500000, 0x20), Frame(1000000, 0x10), Frame(1010000, 0x10),
                               Frame(1020001, 0x10), Frame(1100000, 0x20)}),
              "1020000 timeout row1 id16\n"
              "1020001 recovered row1 id16\n"
              "1030001 timeout row1 id16\n")
        << "a time-out due before the end of the log is told; TimeOut 0 supervises nothing";
}

// Row 1's time-out of 1 ms falls due at 1000. That time also brings row 2's change and short frame
// and the unknown 0x30. The frame at 1001 repeats row 2's mapped byte and has the right length, so
// it tells nothing.
TEST(ReceiveReplay, AtEqualTimesChangesComeFirstThenEventsByRowWithUnknownLast) {
    const CompiledFrames table =
        compiledFrames({Entry(1, 0x10).dimension(1).timeout(1).at({0}), Entry(2, 0x20).dimension(2).at({1})});
    ReceiveReplay replay(table);
    replay.feed(Frame(0, 0x10).data({1}));
    // 0x10's time-out falls due at 1000 µs, when frames of that time are fed too.
    replay.feed(Frame(1000, 0x30));
    replay.feed(Frame(1000, 0x20).data({4}));
    replay.feed(Frame(1001, 0x20).data({4, 4}));
    replay.finish();
    EXPECT_EQ(told(replay),
              "0 in0 0>1 row1 b1\n"
              "1000 in1 0>4 row2 b1\n"
              "1000 timeout row1 id16\n"
              "1000 length row2 id32 len1\n"
              "1000 unknown row- id48 len0\n");
}

// After advanceTo(7000) the change at 1000 and the time-out at 1000 + 5000 are settled and handed
// out.
TEST(ReceiveReplay, HandsOutOnlyWhatIsSettledAndStopsAtAMoment) {
    const CompiledFrames table = compiledFrames({Entry(1, 0x10).dimension(1).timeout(5).at({0})});
    ReceiveReplay replay(table);
    replay.feed(Frame(1000, 0x10).data({1}));
    EXPECT_EQ(told(replay), "") << "more frames of the same time may still come";
    replay.advanceTo(7000);
    EXPECT_EQ(told(replay), "1000 in0 0>1 row1 b1\n6000 timeout row1 id16\n");
    replay.feed(Frame(3000, 0x10).data({2}));  // older than the present: taken as arriving now
    replay.finish();
    EXPECT_EQ(told(replay), "7000 in0 1>2 row1 b1\n7000 recovered row1 id16\n");
    EXPECT_EQ(replay.input()[0], 2);
}

TEST(ReceiveReplay, PositionsBeyondTheInputArrayAreNotPartOfIt) {
    // The third argument of compiledFrames gives an input array of 2 bytes. Position 1 is written;
    // position 2 lies outside it, and its byte changes nothing.
    const CompiledFrames table = compiledFrames({Entry(1, 0x10).dimension(2).at({1, 2})}, {}, 2);
    EXPECT_EQ(replayed(table, {Frame(0, 0x10).data({9, 9})}), "0 in1 0>9 row1 b1\n");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Many entries with their own time-outs, frames at random: every time-out and recovery is
// the one a plain walk over each entry's own frames finds.
TEST(ReceiveReplay, TimeoutsOfManyEntriesAreThoseOfEachEntrysOwnGaps) {
    // Twenty entries, 0x100 to 0x113, with time-outs of 1 to 7 ms. The generator is a fixed-seed
    // linear congruential one, so every run sees the same 3000 frames, with gaps of 0 to 899 µs
    // and random identifiers among the twenty.
    std::vector<CompiledFrame> entries;
    for (std::uint32_t i = 0; i < 20; ++i)
        entries.push_back(testing::Entry(i + 1, 0x100 + i).dimension(0).timeout(1 + i % 7));
    std::uint32_t seed = 12345;
    const auto random = [&seed](std::uint32_t range) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % range;
    };
    std::vector<BusFrame> frames;
    std::int64_t time = 0;
    for (int i = 0; i < 3000; ++i) {
        time += random(900);
        frames.push_back(testing::Frame(time, 0x100 + random(20)));
    }
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < 20; ++i) {
        const std::int64_t timeout = 1000 * (1 + i % 7);
        std::optional<std::int64_t> last;
        bool timedOut = false;
        for (const BusFrame& frame : frames) {
            // At every frame of any identifier, a gap since this entry's last frame that is
            // strictly greater than its time-out gives one time-out at last + time-out. Time-outs
            // due after the final frame are therefore never listed.
            if (last && !timedOut && frame.timeMicros - *last > timeout) {
                lines.push_back(std::to_string(*last + timeout) + " timeout row" + std::to_string(i + 1));
                timedOut = true;
            }
            if (frame.identifier != 0x100 + i)
                continue;
            if (timedOut)
                lines.push_back(std::to_string(frame.timeMicros) + " recovered row" + std::to_string(i + 1));
            timedOut = false;
            last = frame.timeMicros;
        }
    }
    ReceiveReplay replay(testing::compiledFrames(entries));
    for (const BusFrame& frame : frames)
        replay.feed(frame);
    replay.finish();
    std::vector<std::string> told;
    for (const ReplayEvent& event : replay.takeEvents())
        told.push_back(std::to_string(event.timeMicros) + " " + std::string(replayEventName(event.kind)) +
                       " row" + std::to_string(*event.frameRow));
    // The walk lists by entry and the replay by time, so both lists are sorted before the
    // comparison.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> sortedTold = told;
    std::sort(sortedTold.begin(), sortedTold.end());
    EXPECT_EQ(sortedTold, lines);
    EXPECT_GT(lines.size(), 100u) << "the walk should see many time-outs";
}

}  // namespace
}  // namespace velmora
