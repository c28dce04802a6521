#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/compiled_frames.h"

namespace velmora {

// A byte of the input array that a frame changed.
struct InputChange {
    std::int64_t timeMicros = 0;
    std::uint32_t position = 0;
    std::uint8_t oldValue = 0;
    std::uint8_t newValue = 0;
    std::size_t frameRow = 0;  // the receive frame's row
    std::uint32_t identifier = 0;
    bool extended = false;
    int dataByte = 0;  // 1 .. 8
};

enum class ReplayEventKind { Timeout, Recovered, Length, Unknown };

// "timeout", "recovered", "length", "unknown".
std::string_view replayEventName(ReplayEventKind kind);

// What the receive path would notice without changing a byte: the device's answer to
// it is its firmware's business.
struct ReplayEvent {
    std::int64_t timeMicros = 0;
    ReplayEventKind kind = ReplayEventKind::Timeout;
    std::optional<std::size_t> frameRow;  // none for an identifier no entry takes
    std::uint32_t identifier = 0;
    bool extended = false;
    std::optional<std::uint8_t> length;  // the frame's, for length and unknown
};

// The converter's receive path over the compiled frame table, fed frame by frame in the
// order of the bus (a log, or a live bus). A classic data frame whose identifier and
// format equal a receive entry's writes the bytes it carries to that entry's input
// positions, every such entry in row order; the bytes it does not carry stay as they
// were. Remote, error and CAN FD frames write nothing. An entry's supervision starts
// with its first frame: when a gap passes its TimeOut (0: none), `timeout` is told at
// the last frame's time plus the TimeOut and `recovered` at the next frame; `length`
// the first time an entry receives each length other than its Dimension; `unknown` the
// first time each identifier and format no entry takes appears.
//
// What happened is handed out in time order, at equal times changes first, then events,
// each by row (and byte); unknown identifiers after the rows. Time never goes back: a
// frame older than one fed before counts as arriving with it.
class ReceiveReplay {
public:
    explicit ReceiveReplay(const CompiledFrames& frames);

    void feed(const BusFrame& frame);
    // Lets time pass up to `micros` (frames fed later must not be older): time-outs due
    // before it are told.
    void advanceTo(std::int64_t micros);
    // What is settled: the changes and events before the current time, and at it once
    // no more frames of that time can come (after advanceTo past it, or finish).
    std::vector<InputChange> takeChanges();
    std::vector<ReplayEvent> takeEvents();
    // The same into vectors the caller keeps (their old content dropped), so that a long
    // replay allocates nothing per frame.
    void takeSettled(std::vector<InputChange>& changes, std::vector<ReplayEvent>& events);
    // The end of the bus: what happened at the last time is settled too.
    void finish();

    const std::vector<std::uint8_t>& input() const { return input_; }
    std::int64_t now() const { return now_; }

private:
    struct EntryState {
        CompiledFrame frame;
        bool timedOut = false;
        std::optional<std::int64_t> deadline;  // when its time-out passes, while supervised
        bool queued = false;                   // a deadline of it is in the queue
        std::bitset<256> lengthsTold;
    };
    // A deadline in the queue; it is stale when its entry's deadline has moved on since.
    struct Deadline {
        std::int64_t micros;
        std::size_t entry;
        bool operator>(const Deadline& other) const {
            return micros != other.micros ? micros > other.micros : entry > other.entry;
        }
    };
    using IdentifierKey = std::uint64_t;  // the identifier, with bit 32 set for 29 bits

    static IdentifierKey keyOf(std::uint32_t identifier, bool extended) {
        return identifier | (extended ? std::uint64_t{1} << 32 : 0);
    }
    void moveTimeTo(std::int64_t micros);
    void tellTimeouts(std::int64_t before);
    void replaceEarliestDeadline(Deadline later);
    void receive(EntryState& state, const BusFrame& frame, std::int64_t time);
    void settle(std::int64_t before);

    std::vector<EntryState> entries_;
    // The entries of each identifier, in row order: 11-bit ones by their number, since every
    // frame looks its entries up, 29-bit ones hashed.
    const std::vector<std::size_t>* entriesOf(std::uint32_t identifier, bool extended) const;
    std::vector<std::vector<std::size_t>> standard_;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> extended_;
    std::unordered_set<IdentifierKey> unknownTold_;
    // At most one deadline of each supervised entry, the earliest on top. A frame only
    // moves its entry's deadline on; the queued one, when it comes up, is queued again at
    // the entry's deadline of that moment, or tells the time-out.
    std::vector<Deadline> deadlines_;  // a heap by std::greater: the earliest first
    std::vector<std::uint8_t> input_;
    std::int64_t now_ = 0;
    bool started_ = false;
    std::vector<InputChange> pendingChanges_, changes_;
    std::vector<ReplayEvent> pendingEvents_, events_;
};

}  // namespace velmora
