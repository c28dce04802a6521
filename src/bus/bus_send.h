#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/byte_source.h"
#include "bus/compiled_frames.h"

namespace velmora {

// A byte of the output array set at a time.
struct OutputChange {
    std::int64_t timeMicros = 0;
    std::uint32_t position = 0;
    std::uint8_t value = 0;
};

// The changes of an OUTPUTS.csv: lines "time;position;value" (seconds, array position,
// byte value 0 to 255 in decimal or "0x" hex), an optional header line of those names,
// blank lines passed over. Throws FileError naming the file and the line for a line
// that is none of these or a position beyond the output array of `outputSize` bytes.
// Lines need not be in time order: they are taken in time order, equal times in the
// order of the file.
std::vector<OutputChange> readOutputChanges(ByteSource& source, std::uint32_t outputSize);
std::vector<OutputChange> readOutputChanges(const std::filesystem::path& file, std::uint32_t outputSize);

// The converter's send path over the compiled frame table, driven by the output array
// (from a file, or live). The array starts at zero. Each send entry gives frames of its
// Dimension (at most 8 bytes), its mapped bytes from the array at that moment and 0 for
// the others: an entry "On Timer" (TimerSend above 0) every TimerSend milliseconds from
// time 0; an entry "On Data Change" (TimerSend 0) once after each set of changes that
// alters one of its bytes. Frames of one time go out in row order, after the changes
// of that time are applied.
class SendSimulation {
public:
    explicit SendSimulation(const CompiledFrames& frames);

    // Applies changes of one time, together (no earlier than any time before), and
    // gives the frames due up to and at that time.
    void apply(std::int64_t micros, const std::vector<OutputChange>& changes);
    // Gives the timer frames due before `micros`.
    void advanceTo(std::int64_t micros);
    std::vector<BusFrame> takeFrames();

    const std::vector<std::uint8_t>& output() const { return output_; }

private:
    struct Due {
        std::int64_t micros;
        std::size_t entry;
        bool operator>(const Due& other) const {
            return micros != other.micros ? micros > other.micros : entry > other.entry;
        }
    };

    void sendTimerFrames(std::int64_t before);
    BusFrame frameOf(const CompiledFrame& frame, std::int64_t micros) const;
    bool touches(const CompiledFrame& frame, const std::vector<bool>& changed) const;

    std::vector<CompiledFrame> entries_;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> timers_;
    std::vector<std::uint8_t> output_;
    std::vector<BusFrame> frames_;
};

}  // namespace velmora
