#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/bus_replay.h"
#include "bus/bus_send.h"
#include "bus/bus_summary.h"
#include "bus/bus_watch.h"
#include "bus/compiled_frames.h"

namespace velmora {

// What the bus window runs on the frames of one source, from its start: the traffic
// counted (BusWatch), the converter's receive path on the compiled frame table
// (ReceiveReplay, exactly as the replay command runs it) with the receive rows timing
// out now, and, while the sending simulation is on, the converter's send path
// (SendSimulation) driven by the output array the user types into.
//
// Times are the frames' clock: a live bus's wall clock, a log's own times. Without a
// configuration that compiles only the traffic is counted.
class BusSession {
public:
    BusSession(std::optional<CompiledFrames> frames, BusTiming timing);

    const std::optional<CompiledFrames>& compiled() const { return frames_; }
    const BusTiming& timing() const { return timing_; }
    void setTiming(const BusTiming& timing) { timing_ = timing; }

    // A frame of the bus, in the bus's order.
    void take(const BusFrame& frame);
    // A frame the simulated converter sent: seen on the bus, never taken by its own
    // receive path.
    void takeOwn(const BusFrame& frame) { watch_.add(frame, timing_); }
    // Lets time pass: receive frames whose time-out passes are told.
    void advanceTo(std::int64_t micros);
    // The end of a log: what happened at its last time is settled too.
    void finish();
    // What the receive path settled since the last call; time-outs and recoveries
    // also change timingOut().
    std::vector<InputChange> takeChanges() {
        return replay_ ? replay_->takeChanges() : std::vector<InputChange>{};
    }
    std::vector<ReplayEvent> takeEvents();
    // The same into the given vectors, cleared first; their room is kept from call to
    // call, so that a flood of changes does not grow a new vector every time.
    void takeSettled(std::vector<InputChange>& changes, std::vector<ReplayEvent>& events);

    const BusWatch& watch() const { return watch_; }
    // The input array as the converter holds it after the frames taken.
    const std::vector<std::uint8_t>& input() const;
    // Whether a receive row (from 1) is timing out: its time-out passed and no frame
    // came since.
    bool timingOut(std::size_t receiveRow) const;
    // By receive row (index 0 unused).
    const std::vector<bool>& timingOutRows() const { return timingOut_; }

    // Sending. The send path starts at `micros` as the converter starts: its timers
    // from there, the output array as typed so far.
    void startSending(std::int64_t micros);
    void stopSending();
    bool sending() const { return send_ != nullptr; }
    // A byte of the output array typed at `micros`; while sending, the frames "On
    // Data Change" it touches go out at once.
    void setOutput(std::int64_t micros, std::uint32_t position, std::uint8_t value);
    const std::vector<std::uint8_t>& output() const { return output_; }
    // The frames due up to `micros` (the timers' before it, what a change sent), in
    // the frames' clock.
    std::vector<BusFrame> takeSendFrames(std::int64_t micros);

private:
    std::optional<CompiledFrames> frames_;
    BusTiming timing_;
    BusWatch watch_;
    std::unique_ptr<ReceiveReplay> replay_;
    std::vector<bool> timingOut_;
    void noteTimingStates(const std::vector<ReplayEvent>& events);
    std::vector<std::uint8_t> output_;
    std::unique_ptr<SendSimulation> send_;
    std::int64_t sendStart_ = 0;
    std::int64_t sendClock_ = 0;  // the send path's time, from its start
};

}  // namespace velmora
