/*
 * Replays received bus frames against the compiled receive list, tracking the converter's input
 * array, each entry's time-out and the events worth telling. The constructor indexes receive
 * entries by identifier: a vector slot per 11-bit identifier, and a map for extended ones. feed
 * and advanceTo move one clock, which never goes back once started. Each move first raises due
 * time-outs from a min-heap of deadlines. It then moves pending changes and events older than the
 * new time into settled lists. Callers take settled results through takeChanges, takeEvents or
 * takeSettled; finish settles everything still pending.
 */
#include "bus/bus_replay.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "frames/project_files.h"

namespace velmora {
namespace {

// Entry time-outs are in milliseconds while every time here is in microseconds.
constexpr std::int64_t kMicrosPerMs = 1000;

// Events without a row (unknown identifiers) come after those of the rows.
std::size_t rowOrder(const ReplayEvent& event) {
    return event.frameRow.value_or(std::numeric_limits<std::size_t>::max());
}

// Changes by time, row and byte; events by time and row. What one frame leaves is in that
// order already: the sort is for what several frames of one time leave.
bool changeBefore(const InputChange& a, const InputChange& b) {
    if (a.timeMicros != b.timeMicros)
        return a.timeMicros < b.timeMicros;
    return a.frameRow != b.frameRow ? a.frameRow < b.frameRow : a.dataByte < b.dataByte;
}

bool eventBefore(const ReplayEvent& a, const ReplayEvent& b) {
    return a.timeMicros != b.timeMicros ? a.timeMicros < b.timeMicros : rowOrder(a) < rowOrder(b);
}

// Sorts only when out of order, stably so equal keys keep their arrival order, then moves the
// prefix timed before `before` from pending to settled.
template <class Item>
void moveSettled(std::vector<Item>& pending, std::vector<Item>& settled, std::int64_t before,
                 bool (*less)(const Item&, const Item&)) {
    if (pending.empty())
        return;
    if (!std::is_sorted(pending.begin(), pending.end(), less))
        std::stable_sort(pending.begin(), pending.end(), less);
    // Items exactly at `before` stay pending, since more items of that same time may still arrive
    // and must be sorted with them.
    const auto end = std::find_if(pending.begin(), pending.end(),
                                  [before](const Item& item) { return item.timeMicros >= before; });
    settled.insert(settled.end(), pending.begin(), end);
    pending.erase(pending.begin(), end);
}

}  // namespace

std::string_view replayEventName(ReplayEventKind kind) {
    // Indexed by the kind's numeric value, so the names follow the order of the enumerators.
    static constexpr std::array<std::string_view, 4> kNames{"timeout", "recovered", "length", "unknown"};
    return kNames[static_cast<std::size_t>(kind)];
}

ReceiveReplay::ReceiveReplay(const CompiledFrames& frames)
    : standard_(kMaxStandardIdentifier + 1), input_(frames.inputSize, 0) {
    entries_.reserve(frames.receive.size());
    for (const CompiledFrame& frame : frames.receive) {
        // An 11-bit entry beyond 0x7FF (a list the check refuses) can match no frame.
        if (frame.extended())
            extended_[frame.identifier()].push_back(entries_.size());
        else if (frame.identifier() <= kMaxStandardIdentifier)
            standard_[frame.identifier()].push_back(entries_.size());
        // Every entry is kept, even one no frame can match, so entry indices stay aligned with
        // frames.receive.
        EntryState state;
        state.frame = frame;
        entries_.push_back(state);
    }
}

void ReceiveReplay::feed(const BusFrame& frame) {
    // A frame stamped earlier than the clock is treated as arriving now; the first call sets the
    // clock as given.
    const std::int64_t time = started_ ? std::max(frame.timeMicros, now_) : frame.timeMicros;
    moveTimeTo(time);
    // Error frames still move the clock, and so can raise time-outs, but carry no data.
    if (frame.error)
        return;
    const std::vector<std::size_t>* entries = entriesOf(frame.identifier, frame.extended);
    if (!entries) {
        // An unknown identifier is told once per identifier and format, however often it comes.
        if (unknownTold_.insert(keyOf(frame.identifier, frame.extended)).second)
            pendingEvents_.push_back({time, ReplayEventKind::Unknown, std::nullopt, frame.identifier,
                                      frame.extended, frame.length});
        return;
    }
    // The converter speaks classic CAN: only data frames carry bytes to it.
    if (frame.remote || frame.fd)
        return;
    // One identifier can fill several entries, and each gets the frame.
    for (const std::size_t entry : *entries)
        receive(entries_[entry], frame, time);
}

const std::vector<std::size_t>* ReceiveReplay::entriesOf(std::uint32_t identifier, bool extended) const {
    if (!extended) {
        if (identifier > kMaxStandardIdentifier || standard_[identifier].empty())
            return nullptr;
        return &standard_[identifier];
    }
    const auto at = extended_.find(identifier);
    return at == extended_.end() ? nullptr : &at->second;
}

void ReceiveReplay::receive(EntryState& state, const BusFrame& frame, std::int64_t time) {
    const CompiledFrame& compiled = state.frame;
    const std::size_t row = compiled.row;
    // A frame of a timed-out entry first reports its recovery.
    if (state.timedOut) {
        pendingEvents_.push_back({time, ReplayEventKind::Recovered, row, compiled.identifier(),
                                  compiled.extended(), std::nullopt});
        state.timedOut = false;
    }
    // Each wrong length is told once per entry, so a frame that keeps its wrong length is not
    // reported again.
    if (frame.length != compiled.entry.Dimension && !state.lengthsTold.test(frame.length)) {
        state.lengthsTold.set(frame.length);
        pendingEvents_.push_back(
            {time, ReplayEventKind::Length, row, compiled.identifier(), compiled.extended(), frame.length});
    }

    // Only bytes the frame, the entry and classic CAN all have are used: a frame of 8 bytes for an
    // entry of 4 carries 4.
    const std::size_t carried =
        std::min<std::size_t>({frame.length, compiled.entry.Dimension, kMaxClassicLength});
    for (std::size_t k = 0; k < carried; ++k) {
        const std::uint16_t position = compiled.entry.Positions[k];
        // Unmapped bytes, positions beyond the array and unchanged values make no change.
        if (position == kNotMapped || position >= input_.size() || input_[position] == frame.data[k])
            continue;
        // The change keeps the old and new value, and the data byte counted from 1.
        pendingChanges_.push_back({time, position, input_[position], frame.data[k], row,
                                   compiled.identifier(), compiled.extended(), static_cast<int>(k + 1)});
        input_[position] = frame.data[k];
    }

    // An entry with time-out 0 is never watched for silence.
    if (compiled.entry.TimeOut == 0)
        return;
    // With time-out 100 ms, a frame at 5,000,000 µs moves the deadline to 5,100,000 µs.
    state.deadline = time + compiled.entry.TimeOut * kMicrosPerMs;
    // An entry already in the heap keeps its older slot; tellTimeouts moves it on when that slot
    // comes up, instead of pushing a duplicate.
    if (!state.queued) {
        deadlines_.push_back({*state.deadline, static_cast<std::size_t>(&state - entries_.data())});
        // std::greater makes a min-heap, so the front holds the earliest deadline.
        std::push_heap(deadlines_.begin(), deadlines_.end(), std::greater<Deadline>());
        state.queued = true;
    }
}

void ReceiveReplay::advanceTo(std::int64_t micros) {
    moveTimeTo(started_ ? std::max(micros, now_) : micros);
}

void ReceiveReplay::moveTimeTo(std::int64_t micros) {
    if (started_ && micros == now_)
        return;
    // Time-outs are raised first so their events, timed before `micros`, settle in this same move.
    tellTimeouts(micros);
    settle(micros);
    now_ = micros;
    started_ = true;
}

// A gap passes the time-out only when it is longer: a frame right at the time-out is
// still in time.
void ReceiveReplay::tellTimeouts(std::int64_t before) {
    // Strictly earlier: with a deadline of 5,100,000 µs, a frame at exactly 5,100,000 µs finds the
    // entry not yet timed out.
    while (!deadlines_.empty() && deadlines_.front().micros < before) {
        const Deadline due = deadlines_.front();
        EntryState& state = entries_[due.entry];
        // A stale slot: it is moved to the entry's real deadline and the loop looks at the new
        // front.
        if (state.deadline && *state.deadline > due.micros) {  // a later frame moved it on
            replaceEarliestDeadline({*state.deadline, due.entry});
            continue;
        }
        std::pop_heap(deadlines_.begin(), deadlines_.end(), std::greater<Deadline>());
        deadlines_.pop_back();
        state.queued = false;
        state.deadline.reset();
        state.timedOut = true;
        // The event carries the deadline's time, not the time the clock moved to.
        pendingEvents_.push_back({due.micros, ReplayEventKind::Timeout, state.frame.row,
                                  state.frame.identifier(), state.frame.extended(), std::nullopt});
    }
}

// The earliest deadline replaced by a later one, sifted down in one pass: cheaper than
// taking it out and putting the new one in, which is what most deadlines come to.
void ReceiveReplay::replaceEarliestDeadline(Deadline later) {
    const std::size_t size = deadlines_.size();
    std::size_t at = 0;
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= size)
            break;
        // Picks the smaller child, so the heap's smallest value can rise into place.
        if (child + 1 < size && deadlines_[child] > deadlines_[child + 1])
            ++child;
        // Stops where `later` is no greater than the smaller child, which keeps the min-heap
        // order.
        if (!(later > deadlines_[child]))
            break;
        deadlines_[at] = deadlines_[child];
        at = child;
    }
    deadlines_[at] = later;
}

void ReceiveReplay::settle(std::int64_t before) {
    moveSettled(pendingChanges_, changes_, before, changeBefore);
    moveSettled(pendingEvents_, events_, before, eventBefore);
}

void ReceiveReplay::finish() {
    // The largest time settles everything pending; it does not raise time-outs still waiting in
    // the heap.
    settle(std::numeric_limits<std::int64_t>::max());
}

std::vector<InputChange> ReceiveReplay::takeChanges() {
    return std::exchange(changes_, {});
}

std::vector<ReplayEvent> ReceiveReplay::takeEvents() {
    return std::exchange(events_, {});
}

void ReceiveReplay::takeSettled(std::vector<InputChange>& changes, std::vector<ReplayEvent>& events) {
    changes.clear();
    events.clear();
    // Swapping hands over the settled lists and gives the replay the caller's emptied vectors,
    // whose storage it reuses.
    changes.swap(changes_);
    events.swap(events_);
}

}  // namespace velmora
