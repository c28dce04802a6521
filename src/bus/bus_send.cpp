/*
 * Reads a list of output-array changes from text and simulates the converter's send path over the
 * compiled send entries. readOutputChanges turns each non-blank line into an OutputChange through
 * outputChangeOf and byteValue, then stable-sorts them by time. SendSimulation holds the output
 * array, a min-heap of next due times for the "On Timer" entries, and the frames built so far.
 * apply and advanceTo both first send the timer frames due strictly before the given time, so
 * calls must come with non-decreasing times. takeFrames hands the collected frames out once.
 */
#include "bus/bus_send.h"

#include <algorithm>
#include <utility>

#include "base/file_io.h"
#include "bus/log_text.h"
#include "frames/project_files.h"

namespace velmora {
namespace {

// TimerSend counts milliseconds and the heap counts microseconds, so TimerSend 100 gives due times
// 0, 100000, 200000 and so on.
constexpr std::int64_t kMicrosPerMs = 1000;
// frameOf labels every simulated frame with this channel name.
constexpr const char* kSendInterface = "can0";

struct OutputLineError {
    std::string problem;
};

// The prefix test needs at least one character after "0x" or "0X", so "0x" by itself goes to the
// decimal branch.
std::uint8_t byteValue(std::string_view text) {
    std::optional<std::uint32_t> value;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = parseHex(text.substr(2));
    else
        value = parseDecimal(text);
    // A missing value and anything above one byte both throw, for example "256" or "0x100".
    if (!value || *value > 255)
        throw OutputLineError{"a byte value from 0 to 255 (or 0x00 to 0xFF) expected, found " +
                              quotedForMessage(text)};
    return static_cast<std::uint8_t>(*value);
}

OutputChange outputChangeOf(std::string_view line, std::uint32_t outputSize) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The loop runs one step past the end so the text after the last ';' becomes a field too;
    // "1;2;" gives three fields, the last one empty.
    for (std::size_t at = 0; at <= line.size(); ++at)
        if (at == line.size() || line[at] == ';') {
            fields.push_back(trimmed(line.substr(start, at - start)));
            start = at + 1;
        }
    // Exactly three fields are needed, so "1;2;3;4" is rejected as well as "1;2".
    if (fields.size() != 3)
        throw OutputLineError{"three fields time;position;value expected, found " + quotedForMessage(line)};
    OutputChange change;
    // Seconds are scaled by six decimal places into microseconds, so "1.5" becomes 1500000.
    const std::optional<std::int64_t> time = parseScaledDecimal(fields[0], 6);
    if (!time || *time < 0)
        throw OutputLineError{"a time in seconds from 0 on expected, found " + quotedForMessage(fields[0])};
    change.timeMicros = *time;
    const std::optional<std::uint32_t> position = parseDecimal(fields[1]);
    if (!position)
        throw OutputLineError{"an array position expected, found " + quotedForMessage(fields[1])};
    // With an outputSize of 0, every data line fails here.
    if (*position >= outputSize)
        throw OutputLineError{"the position " + std::to_string(*position) +
                              " lies beyond the output array of " + std::to_string(outputSize) + " bytes"};
    change.position = *position;
    change.value = byteValue(fields[2]);
    return change;
}

bool isHeader(std::string_view line) {
    return equalsIgnoringCase(line, "time;position;value");
}

}  // namespace

std::vector<OutputChange> readOutputChanges(ByteSource& source, std::uint32_t outputSize) {
    LineReader lines(source);
    LineReader::Line line;
    std::vector<OutputChange> changes;
    bool first = true;
    while (lines.next(line)) {
        const std::string_view text = trimmed(line.text);
        if (text.empty())
            continue;
        // Only the first non-blank line may be the header; the same text later in the file is
        // handled as a data line.
        const bool header = first && isHeader(text);
        first = false;
        if (header)
            continue;
        try {
            // A line the reader cut short is rejected even if its visible part would parse.
            if (line.tooLong)
                throw OutputLineError{"the line is too long"};
            changes.push_back(outputChangeOf(text, outputSize));
        } catch (const OutputLineError& error) {
            // The problem is rethrown with the file name and the reader's line number, so the
            // caller sees one error type.
            throw FileError("Output changes \"" + source.name() + "\", line " + std::to_string(line.number) +
                            ": " + error.problem);
        }
    }
    // A stable sort keeps lines of equal time in file order, so two changes to one position at one
    // time end with the later line's value in apply.
    std::stable_sort(changes.begin(), changes.end(), [](const OutputChange& a, const OutputChange& b) {
        return a.timeMicros < b.timeMicros;
    });
    return changes;
}

std::vector<OutputChange> readOutputChanges(const std::filesystem::path& file, std::uint32_t outputSize) {
    const std::unique_ptr<ByteSource> source = openFileSource(file);
    return readOutputChanges(*source, outputSize);
}

// Every timer entry is first due at time 0; entries with TimerSend 0 never enter the heap, and the
// output starts all zero.
SendSimulation::SendSimulation(const CompiledFrames& frames)
    : entries_(frames.send), output_(frames.outputSize, 0) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].entry.TimerSend > 0)
            timers_.push({0, i});
}

// A single call can send several periods of one entry: with TimerSend 10 and `before` 25000, it
// sends frames at 0, 10000 and 20000. The heap orders ties by entry index, so frames of equal time
// go out in row order.
void SendSimulation::sendTimerFrames(std::int64_t before) {
    while (!timers_.empty() && timers_.top().micros < before) {
        const Due due = timers_.top();
        timers_.pop();
        frames_.push_back(frameOf(entries_[due.entry], due.micros));
        timers_.push({due.micros + entries_[due.entry].entry.TimerSend * kMicrosPerMs, due.entry});
    }
}

void SendSimulation::advanceTo(std::int64_t micros) {
    sendTimerFrames(micros);
}

void SendSimulation::apply(std::int64_t micros, const std::vector<OutputChange>& changes) {
    sendTimerFrames(micros);
    std::vector<bool> changed(output_.size(), false);
    for (const OutputChange& change : changes) {
        // Positions outside the array are ignored, and writing the value already held does not
        // count as a change, so it triggers no "On Data Change" frame.
        if (change.position >= output_.size() || output_[change.position] == change.value)
            continue;
        output_[change.position] = change.value;
        changed[change.position] = true;
    }
    std::vector<bool> timerDue(entries_.size(), false);
    // Timers due exactly at `micros` are removed here and sent in the row-ordered pass below, so
    // they carry the values just applied and are rescheduled from `micros`.
    while (!timers_.empty() && timers_.top().micros == micros) {
        timerDue[timers_.top().entry] = true;
        timers_.pop();
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const CompiledFrame& entry = entries_[i];
        if (timerDue[i]) {
            frames_.push_back(frameOf(entry, micros));
            timers_.push({micros + entry.entry.TimerSend * kMicrosPerMs, i});
        } else if (entry.entry.TimerSend == 0 && touches(entry, changed)) {
            frames_.push_back(frameOf(entry, micros));
        }
    }
}

bool SendSimulation::touches(const CompiledFrame& frame, const std::vector<bool>& changed) const {
    // Only the first Dimension bytes, and at most eight, can make an entry count as touched.
    const std::size_t length = std::min<std::size_t>(frame.entry.Dimension, kMaxClassicLength);
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint16_t position = frame.entry.Positions[k];
        // Unmapped slots and positions outside the array never count as touched.
        if (position != kNotMapped && position < changed.size() && changed[position])
            return true;
    }
    return false;
}

BusFrame SendSimulation::frameOf(const CompiledFrame& frame, std::int64_t micros) const {
    BusFrame bus;
    bus.timeMicros = micros;
    bus.identifier = frame.identifier();
    bus.extended = frame.extended();
    // The frame length is the Dimension capped at the classic length; slots that are unmapped or
    // out of range send 0.
    bus.length = static_cast<std::uint8_t>(std::min<std::size_t>(frame.entry.Dimension, kMaxClassicLength));
    for (std::size_t k = 0; k < bus.length; ++k) {
        const std::uint16_t position = frame.entry.Positions[k];
        bus.data[k] = position != kNotMapped && position < output_.size() ? output_[position] : 0;
    }
    bus.channel.name = kSendInterface;
    return bus;
}

std::vector<BusFrame> SendSimulation::takeFrames() {
    // The member is left empty, so each frame is handed out only once.
    return std::exchange(frames_, {});
}

}  // namespace velmora
