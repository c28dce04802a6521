/*
 * ReplayPace maps wall-clock microseconds to log time. anchor ties a log time to a wall time, and
 * position gives the log time reached at a given wall time, advancing by speed for each wall
 * microsecond. due tells whether a frame's time has been reached. pause, resume and setSpeed keep
 * the position already reached and carry on from it.
 */
#include "bus/replay_pace.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr std::int64_t kLogStart = 1700000000000000;  // a candump log's epoch times
constexpr std::int64_t kWall = 5000000;

TEST(ReplayPace, RunsAtTheLogsPaceTimesTheSpeed) {
    for (const double speed : {1.0, 10.0, 0.5}) {
        ReplayPace pace(speed);
        pace.anchor(kLogStart, kWall);
        // At speed 10, 100000 wall microseconds reach kLogStart + 1000000.
        EXPECT_EQ(pace.position(kWall + 100000), kLogStart + static_cast<std::int64_t>(100000 * speed));
        EXPECT_TRUE(pace.due(kLogStart + static_cast<std::int64_t>(100000 * speed), kWall + 100000));
        // due is inclusive: a frame one microsecond later still waits.
        EXPECT_FALSE(pace.due(kLogStart + static_cast<std::int64_t>(100000 * speed) + 1, kWall + 100000));
    }
}

TEST(ReplayPace, AsFastAsPossibleEveryFrameIsDueAndTimeRunsWithTheFrames) {
    ReplayPace pace(ReplayPace::kAsFastAsPossible);
    EXPECT_TRUE(pace.asFastAsPossible());
    EXPECT_TRUE(pace.due(kLogStart + 3600000000, kWall));
    pace.anchor(kLogStart + 42, kWall);
    EXPECT_EQ(pace.position(kWall + 1000000000), kLogStart + 42);
}

TEST(ReplayPace, PausingKeepsThePositionReached) {
    ReplayPace pace(1);
    pace.anchor(kLogStart, kWall);
    pace.pause(kWall + 300000);
    EXPECT_TRUE(pace.paused());
    EXPECT_FALSE(pace.due(kLogStart, kWall + 400000));
    // The position stays at 300000 for as long as the pace is paused, even 9 s later.
    EXPECT_EQ(pace.position(kWall + 9000000), kLogStart + 300000);
    pace.resume(kWall + 9000000);
    EXPECT_EQ(pace.position(kWall + 9100000), kLogStart + 400000);
}

TEST(ReplayPace, ANewSpeedGoesOnFromWhereTheReplayIs) {
    ReplayPace pace(1);
    pace.anchor(kLogStart, kWall);
    pace.setSpeed(10, kWall + 200000);
    EXPECT_EQ(pace.position(kWall + 200000), kLogStart + 200000);
    // After the switch to speed 10 at +200000, another 100000 wall microseconds add 1000000,
    // giving 200000 + 1000000.
    EXPECT_EQ(pace.position(kWall + 300000), kLogStart + 1200000);
    pace.setSpeed(ReplayPace::kAsFastAsPossible, kWall + 300000);
    EXPECT_EQ(pace.position(kWall + 900000), kLogStart + 1200000);
}

TEST(ReplayPace, BeforeItsAnchorTheFirstFrameIsDue) {
    ReplayPace pace(1);
    EXPECT_FALSE(pace.anchored());
    EXPECT_TRUE(pace.due(kLogStart, kWall));
}

}  // namespace
}  // namespace velmora
