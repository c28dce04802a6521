#pragma once
#include <chrono>

namespace velmora {

// Time as the connection check sees it. The update dialog's clock sleeps and lets
// the windows handle their events while it pauses; tests use a clock of their own.
// It lies in the foundation so that the windows' context can hold one.
class CheckClock {
public:
    virtual ~CheckClock() = default;
    virtual std::chrono::milliseconds now() = 0;
    virtual void pause(std::chrono::milliseconds span) = 0;
};

}  // namespace velmora
