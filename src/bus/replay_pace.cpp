/*
 * Tracks log time against the wall clock with one anchor pair. setSpeed and resume re-anchor at
 * the log time already reached, so position never jumps when the speed changes or a pause ends.
 * Paused or running as fast as possible, position stays at pausedAt_, which anchor keeps equal to
 * the anchored log time.
 */
#include "bus/replay_pace.h"

#include <cmath>

namespace velmora {

void ReplayPace::anchor(std::int64_t logMicros, std::int64_t wallMicros) {
    anchored_ = true;
    anchorLog_ = logMicros;
    anchorWall_ = wallMicros;
    pausedAt_ = logMicros;
}

void ReplayPace::setSpeed(double speed, std::int64_t wallMicros) {
    // Taken at the old speed, before it changes; an unanchored pace only records the new speed.
    const std::int64_t reached = position(wallMicros);
    speed_ = speed;
    if (anchored_)
        anchor(reached, wallMicros);
}

void ReplayPace::pause(std::int64_t wallMicros) {
    if (paused_)
        return;
    pausedAt_ = position(wallMicros);
    paused_ = true;
}

void ReplayPace::resume(std::int64_t wallMicros) {
    if (!paused_)
        return;
    paused_ = false;
    if (anchored_)
        anchor(pausedAt_, wallMicros);
}

std::int64_t ReplayPace::position(std::int64_t wallMicros) const {
    if (!anchored_)
        return 0;
    if (paused_ || asFastAsPossible())
        return pausedAt_;
    // At speed 2, 1000 µs of wall time after an anchor at log time 5000 gives 5000 + 2000 = 7000.
    const double elapsed = static_cast<double>(wallMicros - anchorWall_) * speed_;
    return anchorLog_ + static_cast<std::int64_t>(std::llround(elapsed));
}

bool ReplayPace::due(std::int64_t frameMicros, std::int64_t wallMicros) const {
    if (paused_)
        return false;
    // An unanchored replay treats every frame as due, so its first frame can be used to set the
    // anchor.
    return asFastAsPossible() || !anchored_ || frameMicros <= position(wallMicros);
}

}  // namespace velmora
