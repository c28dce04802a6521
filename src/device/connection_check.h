#pragma once
#include <chrono>
#include <string>

#include "base/check_clock.h"
#include "base/pinger.h"

namespace velmora {

inline constexpr std::chrono::milliseconds kCheckDuration{10000};
inline constexpr std::chrono::milliseconds kCheckPause{10};

// Proves that a device answers at `address`: echoes are sent, carrying the address
// as their data, until two of them were answered or more than 10 s have passed. The
// last echo decides, so a device that stops answering is not found. Errors of the
// echo client (an unusable host, no socket) reach the caller.
bool deviceAnswers(Pinger& pinger, const std::string& address, CheckClock& clock);

// What the update dialog's check found, each told by its own text: a device
// answered; none did; the address cannot be used (or the echo failed otherwise);
// the system does not allow this program to send echo requests at all.
enum class CheckOutcome { DeviceFound, DeviceNotFound, AddressError, NotPermitted };

// deviceAnswers, with the echo client's errors sorted into their outcomes.
CheckOutcome checkConnection(Pinger& pinger, const std::string& address, CheckClock& clock);

}  // namespace velmora
