/*
 * Feeds one bus source's frames to the traffic counter and, when a compiled configuration exists,
 * to a receive replay and to an optional send simulation. Each taken frame goes to the watch first
 * and then to the replay. The replay's events update timingOut_, a flag per receive row. The send
 * simulation runs on its own clock counted from startSending, and its frames are shifted into the
 * frames' clock when they are handed out.
 */
#include "bus/bus_session.h"

#include <algorithm>

namespace velmora {

namespace {

// input() returns this empty array when there is no configuration, so the returned reference
// always points to an object that stays alive.
const std::vector<std::uint8_t> kNoArray;

}  // namespace

BusSession::BusSession(std::optional<CompiledFrames> frames, BusTiming timing)
    : frames_(std::move(frames)), timing_(timing) {
    if (!frames_)
        return;
    replay_ = std::make_unique<ReceiveReplay>(*frames_);
    // The flags are indexed by row number directly: receive rows 1, 3 and 4 give a vector of size
    // 5.
    std::size_t rows = 0;
    for (const CompiledFrame& frame : frames_->receive)
        rows = std::max(rows, frame.row);
    timingOut_.assign(rows + 1, false);
    // The output array exists even while nothing is sent, so bytes typed before startSending are
    // kept and applied when sending starts.
    output_.assign(frames_->outputSize, 0);
}

void BusSession::take(const BusFrame& frame) {
    watch_.add(frame, timing_);
    if (replay_)
        replay_->feed(frame);
}

void BusSession::advanceTo(std::int64_t micros) {
    if (replay_)
        replay_->advanceTo(micros);
}

void BusSession::finish() {
    if (replay_)
        replay_->finish();
}

std::vector<ReplayEvent> BusSession::takeEvents() {
    if (!replay_)
        return {};
    std::vector<ReplayEvent> events = replay_->takeEvents();
    // Events update the row flags on their way out, so timingOut() follows whatever the caller has
    // taken.
    noteTimingStates(events);
    return events;
}

void BusSession::takeSettled(std::vector<InputChange>& changes, std::vector<ReplayEvent>& events) {
    if (!replay_) {
        changes.clear();
        events.clear();
        return;
    }
    replay_->takeSettled(changes, events);
    noteTimingStates(events);
}

void BusSession::noteTimingStates(const std::vector<ReplayEvent>& events) {
    for (const ReplayEvent& event : events) {
        // Events without a row (unknown identifiers) and rows outside the vector are skipped;
        // length events leave the flags as they are.
        if (!event.frameRow || *event.frameRow >= timingOut_.size())
            continue;
        if (event.kind == ReplayEventKind::Timeout)
            timingOut_[*event.frameRow] = true;
        else if (event.kind == ReplayEventKind::Recovered)
            timingOut_[*event.frameRow] = false;
    }
}

const std::vector<std::uint8_t>& BusSession::input() const {
    return replay_ ? replay_->input() : kNoArray;
}

bool BusSession::timingOut(std::size_t receiveRow) const {
    return receiveRow < timingOut_.size() && timingOut_[receiveRow];
}

void BusSession::startSending(std::int64_t micros) {
    if (!frames_)
        return;
    // A new simulation on each start restarts every timer from the start time.
    send_ = std::make_unique<SendSimulation>(*frames_);
    sendStart_ = micros;
    sendClock_ = 0;
    std::vector<OutputChange> typed;
    // The nonzero bytes typed so far are applied as one set at clock 0. Each "On Data Change"
    // entry that touches them therefore sends once, together with every timer entry due at 0.
    for (std::size_t position = 0; position < output_.size(); ++position) {
        if (output_[position] != 0)
            typed.push_back({0, static_cast<std::uint32_t>(position), output_[position]});
    }
    send_->apply(0, typed);
}

void BusSession::stopSending() {
    // Frames not yet taken are dropped with the simulation, while output_ keeps its bytes.
    send_.reset();
}

void BusSession::setOutput(std::int64_t micros, std::uint32_t position, std::uint8_t value) {
    if (position >= output_.size())
        return;
    output_[position] = value;
    if (!send_)
        return;
    // The clock never goes back; an older `micros` is applied at the latest clock. For example,
    // sendStart_ 1000000 and `micros` 1500000 give a clock of 500000.
    sendClock_ = std::max(sendClock_, micros - sendStart_);
    send_->apply(sendClock_, {{sendClock_, position, value}});
}

std::vector<BusFrame> BusSession::takeSendFrames(std::int64_t micros) {
    if (!send_)
        return {};
    // Timer frames are due before a time: the one at `micros` itself is sent with
    // the next call, never twice.
    sendClock_ = std::max(sendClock_, micros - sendStart_);
    send_->advanceTo(sendClock_);
    std::vector<BusFrame> frames = send_->takeFrames();
    // Frames come out on the send clock, so adding sendStart_ moves them back into the frames'
    // clock; a timer frame at 0 is stamped at sendStart_.
    for (BusFrame& frame : frames)
        frame.timeMicros += sendStart_;
    return frames;
}

}  // namespace velmora
