/*
 * Runs the update dialog's reachability check: deviceAnswers repeats echoes through the Pinger,
 * each with the address as data and sequence 0, and checkConnection turns its result and the echo
 * client's exceptions into a CheckOutcome.
 */
#include "device/connection_check.h"

#include <exception>

namespace velmora {
bool deviceAnswers(Pinger& pinger, const std::string& address, CheckClock& clock) {
    const auto start = clock.now();
    pinger.setHost(address);
    bool lastAnswered = false;
    int answered = 0;
    do {
        // The echo blocks for at most its receive time-out; the windows get their
        // turn between two echoes.
        lastAnswered = pinger.echo(address, 0);
        clock.pause(kCheckPause);
        if (lastAnswered)
            ++answered;
    } while (answered < 2 && clock.now() - start <= kCheckDuration);
    // Answers are counted in total, not in a row: replies to echoes 1 and 3 end the loop with
    // true, while a device that stops answering before the time limit ends with false.
    return lastAnswered;
}

CheckOutcome checkConnection(Pinger& pinger, const std::string& address, CheckClock& clock) {
    try {
        return deviceAnswers(pinger, address, clock) ? CheckOutcome::DeviceFound
                                                     : CheckOutcome::DeviceNotFound;
    } catch (const EchoNotPermitted&) {
        return CheckOutcome::NotPermitted;
    } catch (const std::exception&) {
        return CheckOutcome::AddressError;
    }
}

}  // namespace velmora
