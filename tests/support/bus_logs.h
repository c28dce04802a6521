/*
 * Test helpers for bus frames. PrintTo lets gtest show a BusFrame readably in failed expectations.
 * Frame builds a BusFrame through chained setters and converts to one implicitly. The text helpers
 * wrap a string in an in-memory source, open it with openBusLogSource, and either collect frames
 * until next() returns nothing or return the FileError message that stops the reader.
 */
#pragma once
#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "bus/bus_frame.h"
#include "bus/bus_log_reader.h"
#include "bus/byte_source.h"

namespace velmora {

// How a frame shows in a failed expectation.
inline void PrintTo(const BusFrame& f, std::ostream* out) {
    *out << f.timeMicros << "us " << (f.error ? "error " : "") << (f.remote ? "remote " : "")
         << (f.fd ? "fd " : "");
    char id[16];
    // Extended identifiers are padded to eight hex digits and standard ones to three, so 0x123
    // prints "123" as standard and "00000123" as extended.
    std::snprintf(id, sizeof id, f.extended ? "%08" PRIX32 : "%03" PRIX32, f.identifier);
    *out << id << " [" << int(f.length) << "]";
    // Remote frames carry a length but no data, so their bytes are never printed.
    for (std::size_t i = 0; i < f.length && !f.remote; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", f.data[i]);
        *out << byte;
    }
    if (f.fd)
        *out << " flags=" << int(f.fdFlags);
    *out << " on " << (f.channel.name.empty() ? "#" + std::to_string(f.channel.number) : f.channel.name);
}

namespace testing {

// A frame written the short way: Frame(1500000, 0x123).data({1, 2}).on("can0").
class Frame {
public:
    Frame(std::int64_t micros, std::uint32_t identifier) {
        frame_.timeMicros = micros;
        frame_.identifier = identifier;
    }
    Frame& extended() {
        frame_.extended = true;
        return *this;
    }
    // The length ends as the number of bytes given, so data({}) leaves an empty frame.
    Frame& data(std::initializer_list<std::uint8_t> bytes) {
        frame_.length = 0;
        for (const std::uint8_t b : bytes)
            frame_.data[frame_.length++] = b;
        return *this;
    }
    // Bytes 0, 1, 2 … up to `count`.
    Frame& counting(std::size_t count) {
        // counting(3) sets length 3 and bytes 0, 1, 2; bytes past the count keep whatever they
        // held.
        frame_.length = static_cast<std::uint8_t>(count);
        for (std::size_t i = 0; i < count; ++i)
            frame_.data[i] = static_cast<std::uint8_t>(i);
        return *this;
    }
    // Only the length changes; any bytes set earlier remain in data but are not printed for a
    // remote frame.
    Frame& remote(std::uint8_t length = 0) {
        frame_.remote = true;
        frame_.length = length;
        return *this;
    }
    // The flags go into fdFlags unchanged, e.g. kFdBitRateSwitch.
    Frame& fd(std::uint8_t flags = 0) {
        frame_.fd = true;
        frame_.fdFlags = flags;
        return *this;
    }
    Frame& error() {
        frame_.error = true;
        return *this;
    }
    // The name and the number are separate fields, and setting one leaves the other as it was;
    // PrintTo shows the name when it is set, otherwise "#" and the number.
    Frame& on(const std::string& name) {
        frame_.channel.name = name;
        return *this;
    }
    Frame& on(int number) {
        frame_.channel.number = number;
        return *this;
    }
    // Returns a copy, so a Frame expression can stand wherever a BusFrame is expected, including
    // inside a vector initializer.
    operator BusFrame() const { return frame_; }

private:
    BusFrame frame_;
};

// An error frame seen at `micros` on channel `number` (as the logs other than candump give them).
inline BusFrame errorFrameOn(std::int64_t micros, int number) {
    BusFrame frame;
    frame.timeMicros = micros;
    frame.error = true;
    frame.channel.number = number;
    return frame;
}

// The format is given explicitly, and `name` is what the source is called.
inline std::unique_ptr<BusLogReader> readerOfText(const std::string& bytes, BusLogFormat format,
                                                  const std::string& name, BusLogOptions options = {}) {
    return openBusLogSource(memorySource(bytes, name), format, options);
}

// Every frame of a log held in memory.
inline std::vector<BusFrame> framesOfText(const std::string& bytes, BusLogFormat format,
                                          const std::string& name = "bus.log", BusLogOptions options = {}) {
    std::vector<BusFrame> frames;
    const std::unique_ptr<BusLogReader> reader = readerOfText(bytes, format, name, options);
    // Reads until next() returns an empty optional, which marks the end of the log.
    while (std::optional<BusFrame> frame = reader->next())
        frames.push_back(*frame);
    return frames;
}

// The error reading a log in memory stops at; empty when it reads to its end.
inline std::string errorOfText(const std::string& bytes, BusLogFormat format,
                               const std::string& name = "bus.log") {
    // Only FileError is caught; any other exception reaches the test.
    try {
        framesOfText(bytes, format, name);
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

}  // namespace testing
}  // namespace velmora
