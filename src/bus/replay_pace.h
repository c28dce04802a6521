#pragma once
#include <cstdint>

namespace velmora {

// When the frames of a log are due in a replay: at the log's own pace times a speed,
// or at once. The replay is anchored at a frame of the log and a moment of the wall
// clock; from there, log time runs `speed` times as fast as the wall clock, except
// while paused. Times in microseconds.
class ReplayPace {
public:
    static constexpr double kAsFastAsPossible = 0;

    // `speed` above 0, or kAsFastAsPossible.
    explicit ReplayPace(double speed = 1) : speed_(speed) {}

    // From now on log time `logMicros` is reached at `wallMicros` (a start, or a jump).
    // As fast as possible, time runs with the frames handed on: anchor each batch's last.
    void anchor(std::int64_t logMicros, std::int64_t wallMicros);
    bool anchored() const { return anchored_; }

    // Keeps the log time reached so far and goes on at the new speed.
    void setSpeed(double speed, std::int64_t wallMicros);
    double speed() const { return speed_; }
    bool asFastAsPossible() const { return speed_ <= 0; }

    void pause(std::int64_t wallMicros);
    void resume(std::int64_t wallMicros);
    bool paused() const { return paused_; }

    // The log time the replay has reached at `wallMicros`.
    std::int64_t position(std::int64_t wallMicros) const;
    // A frame of log time `frameMicros` is due at `wallMicros`: always when the replay
    // runs as fast as possible, never while paused.
    bool due(std::int64_t frameMicros, std::int64_t wallMicros) const;

private:
    double speed_;
    bool anchored_ = false;
    bool paused_ = false;
    std::int64_t anchorLog_ = 0;
    std::int64_t anchorWall_ = 0;
    std::int64_t pausedAt_ = 0;  // the log time reached when paused
};

}  // namespace velmora
