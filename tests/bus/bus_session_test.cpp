#include "bus/bus_session.h"

#include <gtest/gtest.h>

#include <vector>

#include "frames/project_files.h"
#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::Frame;

constexpr std::int64_t kStart = 1700000000000000;  // a live bus's wall clock
constexpr BusTiming k500k{500000, 0};

CompiledFrame entry(std::size_t row, std::uint32_t identifier, std::uint8_t dimension,
                    std::uint32_t timeOutMs, std::vector<std::uint16_t> positions, std::uint32_t timerMs = 0,
                    bool send = false) {
    CompiledFrame frame;
    frame.row = row;
    frame.entry.CobId = identifier;
    frame.entry.Dimension = dimension;
    frame.entry.TimeOut = timeOutMs;
    frame.entry.TimerSend = timerMs;
    frame.entry.Direction = send ? kSendDirection : kReceiveDirection;
    frame.entry.Positions.fill(kNotMapped);
    for (std::size_t k = 0; k < positions.size(); ++k)
        frame.entry.Positions[k] = positions[k];
    return frame;
}

// Two receive frames (the second supervised by a time-out of 100 ms), a send frame on
// a timer of 100 ms and one on data change.
CompiledFrames table() {
    CompiledFrames frames;
    frames.inputSize = 16;
    frames.outputSize = 8;
    frames.receive = {entry(1, 0x181, 2, 0, {0, 1}), entry(2, 0x182, 1, 100, {5})};
    frames.send = {entry(1, 0x201, 2, 0, {0, 1}, 100, true), entry(2, 0x301, 1, 0, {4}, 0, true)};
    return frames;
}

std::vector<BusFrame> traffic() {
    return {Frame(kStart, 0x181).data({1, 2}),          Frame(kStart + 10000, 0x182).data({7}),
            Frame(kStart + 20000, 0x700).data({1}),     Frame(kStart + 90000, 0x182).data({8}),
            Frame(kStart + 300000, 0x181).data({3, 4}), Frame(kStart + 310000, 0x182).data({9, 9})};
}

// The window's session runs the receive path exactly as the replay does over the same
// frames: the same input array, changes and events.
TEST(BusSession, TheReceivePathIsTheReplaysOverTheSameFrames) {
    BusSession session(table(), k500k);
    ReceiveReplay replay(table());
    for (const BusFrame& frame : traffic()) {
        session.take(frame);
        replay.feed(frame);
    }
    session.advanceTo(kStart + 400000);
    replay.advanceTo(kStart + 400000);
    EXPECT_EQ(session.input(), replay.input());
    const std::vector<InputChange> ours = session.takeChanges();
    const std::vector<InputChange> theirs = replay.takeChanges();
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].position, theirs[i].position);
        EXPECT_EQ(ours[i].newValue, theirs[i].newValue);
        EXPECT_EQ(ours[i].timeMicros, theirs[i].timeMicros);
    }
    const std::vector<ReplayEvent> events = session.takeEvents();
    const std::vector<ReplayEvent> expected = replay.takeEvents();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].timeMicros, expected[i].timeMicros);
    }
    EXPECT_EQ(session.watch().frames(), traffic().size());
}

TEST(BusSession, ARowTimesOutWhenItsTimeOutPassesAndRecoversWithItsNextFrame) {
    BusSession session(table(), k500k);
    for (const BusFrame& frame : traffic()) {
        if (frame.timeMicros > kStart + 100000)
            break;
        session.take(frame);
    }
    session.advanceTo(kStart + 150000);
    session.takeEvents();
    EXPECT_FALSE(session.timingOut(2)) << "90 ms + 100 ms has not passed";
    session.advanceTo(kStart + 190001);
    session.takeEvents();
    EXPECT_TRUE(session.timingOut(2));
    EXPECT_FALSE(session.timingOut(1)) << "row 1 has no time-out";
    EXPECT_EQ(session.timingOutRows(), (std::vector<bool>{false, false, true}));
    session.take(Frame(kStart + 250000, 0x182).data({1}));
    session.advanceTo(kStart + 260000);
    const std::vector<ReplayEvent> events = session.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ReplayEventKind::Recovered);
    EXPECT_FALSE(session.timingOut(2));
    EXPECT_FALSE(session.timingOut(99));
}

// What the simulated converter sends is on the bus, but its own receive path never
// takes it: no unknown identifier for its own frames, no byte changed by them.
TEST(BusSession, OwnFramesAreCountedButNeverReceived) {
    CompiledFrames frames = table();
    frames.receive.push_back(entry(3, 0x301, 1, 0, {9}));  // the same identifier received and sent
    BusSession session(frames, k500k);
    session.takeOwn(Frame(kStart, 0x201).data({1, 2}));
    session.takeOwn(Frame(kStart, 0x301).data({5}));
    session.advanceTo(kStart + 1000);
    EXPECT_TRUE(session.takeEvents().empty());
    EXPECT_TRUE(session.takeChanges().empty());
    EXPECT_EQ(session.input()[9], 0);
    EXPECT_EQ(session.watch().frames(), 2u);
}

// The send path starts where the simulation is turned on: its timers from there, the
// bytes typed before it in its output array.
TEST(BusSession, SendingStartsWhereItIsTurnedOnWithTheBytesTypedSoFar) {
    BusSession session(table(), k500k);
    session.setOutput(kStart, 0, 0x11);
    EXPECT_TRUE(session.takeSendFrames(kStart + 500000).empty()) << "nothing goes out before it is on";
    const std::int64_t on = kStart + 1000000;
    session.startSending(on);
    const std::vector<BusFrame> frames = session.takeSendFrames(on + 250000);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].identifier, 0x201u);
        EXPECT_EQ(frames[i].timeMicros, on + static_cast<std::int64_t>(i) * 100000);
        EXPECT_EQ(frames[i].length, 2);
        EXPECT_EQ(frames[i].data[0], 0x11);
    }
    // A byte of the frame on data change: it goes out at once, with the byte.
    session.setOutput(on + 260000, 4, 0x42);
    const std::vector<BusFrame> changed = session.takeSendFrames(on + 260000);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].identifier, 0x301u);
    EXPECT_EQ(changed[0].data[0], 0x42);
    EXPECT_EQ(changed[0].timeMicros, on + 260000);
    // The same value again changes nothing; the timer frame goes on at its period.
    session.setOutput(on + 270000, 4, 0x42);
    const std::vector<BusFrame> later = session.takeSendFrames(on + 300001);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].identifier, 0x201u);
    EXPECT_EQ(later[0].timeMicros, on + 300000);
    session.stopSending();
    EXPECT_FALSE(session.sending());
    EXPECT_TRUE(session.takeSendFrames(on + 900000).empty());
    EXPECT_EQ(session.output()[4], 0x42);
}

// The frames sent are those the send simulation gives for the same output changes,
// moved to the moment sending was turned on.
TEST(BusSession, SendsWhatTheSendSimulationSends) {
    BusSession session(table(), k500k);
    SendSimulation simulation(table());
    const std::int64_t on = kStart + 5000;
    session.startSending(on);
    simulation.apply(0, {});
    std::vector<BusFrame> ours;
    for (int step = 1; step <= 20; ++step) {
        const std::int64_t at = step * 37000;
        const auto value = static_cast<std::uint8_t>(step);
        session.setOutput(on + at, static_cast<std::uint32_t>(step % 5), value);
        simulation.apply(at, {{at, static_cast<std::uint32_t>(step % 5), value}});
        for (const BusFrame& frame : session.takeSendFrames(on + at))
            ours.push_back(frame);
    }
    for (const BusFrame& frame : session.takeSendFrames(on + 800000))
        ours.push_back(frame);
    simulation.advanceTo(800000);
    const std::vector<BusFrame> theirs = simulation.takeFrames();
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        BusFrame expected = theirs[i];
        expected.timeMicros += on;
        EXPECT_EQ(ours[i], expected) << "frame " << i;
    }
}

TEST(BusSession, WithoutAConfigurationOnlyTheTrafficIsCounted) {
    BusSession session(std::nullopt, k500k);
    for (const BusFrame& frame : traffic())
        session.take(frame);
    session.advanceTo(kStart + 900000);
    EXPECT_TRUE(session.takeEvents().empty());
    EXPECT_TRUE(session.input().empty());
    session.startSending(kStart);
    EXPECT_FALSE(session.sending());
    EXPECT_EQ(session.watch().rows().size(), 3u);
}

}  // namespace
}  // namespace velmora
