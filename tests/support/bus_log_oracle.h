#pragma once
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/bus_log_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::testing {

// The independent reader and writer of bus logs: Debian's python3-can, driven by
// tests/bus/bus_log_oracle.py (see there for what it writes and reads).

// A message as python-can reads it, in the oracle's terms.
struct PythonFrame {
    std::int64_t micros = 0;
    std::uint32_t id = 0;
    bool extended = false, remote = false, error = false, fd = false, brs = false, esi = false;
    int dlc = 0;
    std::string channel = "-";  // "-", "s:NAME" or "n:NUMBER"
    std::string data = "-";     // hex, "-" when empty

    // Equal but for the time, which python-can holds as a binary float: a start added
    // to an offset is exact only to a fraction of a microsecond there.
    bool sameAs(const PythonFrame& other) const {
        return std::llabs(micros - other.micros) <= 1 && id == other.id && extended == other.extended &&
               remote == other.remote && error == other.error && fd == other.fd && brs == other.brs &&
               esi == other.esi && dlc == other.dlc && channel == other.channel && data == other.data;
    }
};

inline std::ostream& operator<<(std::ostream& out, const PythonFrame& f) {
    return out << f.micros << " id=" << f.id << " ext=" << f.extended << " remote=" << f.remote
               << " error=" << f.error << " fd=" << f.fd << " brs=" << f.brs << " esi=" << f.esi
               << " dlc=" << f.dlc << " channel=" << f.channel << " data=" << f.data;
}

inline std::string oracleFormatName(BusLogFormat format) {
    switch (format) {
        case BusLogFormat::Candump:
            return "candump";
        case BusLogFormat::Asc:
            return "asc";
        case BusLogFormat::Trc:
            return "trc";
        case BusLogFormat::Csv:
            return "csv";
        case BusLogFormat::Blf:
            return "blf";
    }
    return "?";
}

inline std::string hexOf(const BusFrame& frame, std::size_t count) {
    std::string text;
    char byte[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, "%02X", frame.data[i]);
        text += byte;
    }
    return text.empty() ? "-" : text;
}

inline std::string secondsText(std::int64_t micros) {
    char text[48];
    const std::int64_t magnitude = micros < 0 ? -micros : micros;
    std::snprintf(text, sizeof text, "%s%" PRId64 ".%06" PRId64, micros < 0 ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

// Frames as the oracle's writer takes them: channel numbers and names as python-can
// keeps them (a number from 0, which its writers count from 1 in the log).
inline std::string framesJson(const std::vector<BusFrame>& frames) {
    std::ostringstream json;
    json << "[";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const BusFrame& f = frames[i];
        const std::string data = f.remote || f.length == 0 ? "" : hexOf(f, f.length);
        json << (i ? ",\n" : "\n") << "{\"time\": \"" << secondsText(f.timeMicros)
             << "\", \"id\": " << f.identifier << ", \"extended\": " << (f.extended ? "true" : "false")
             << ", \"remote\": " << (f.remote ? "true" : "false")
             << ", \"error\": " << (f.error ? "true" : "false") << ", \"fd\": " << (f.fd ? "true" : "false")
             << ", \"brs\": " << ((f.fdFlags & kFdBitRateSwitch) ? "true" : "false")
             << ", \"esi\": " << ((f.fdFlags & kFdErrorStateIndicator) ? "true" : "false")
             << ", \"dlc\": " << int(f.length) << ", \"data\": \"" << data << "\", \"channel\": ";
        if (!f.channel.name.empty())
            json << "\"" << f.channel.name << "\"";
        else if (f.channel.number >= 0)
            json << f.channel.number;
        else
            json << "null";
        json << "}";
    }
    json << "]\n";
    return json.str();
}

inline int runBusOracle(const std::string& arguments, const std::filesystem::path& log) {
    const std::string line = shellQuoted(VELMORA_PYTHON3) + " " + shellQuoted(VELMORA_BUS_ORACLE) + " " +
                             arguments + " 2>" + shellQuoted(log.string()) + " >&2";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A log that python-can's writer of `format` writes from `frames`; false (with the
// reason as a test failure) when it fails, so that a machine without python-can fails
// the test instead of passing it unseen.
inline bool oracleWrites(BusLogFormat format, const std::vector<BusFrame>& frames,
                         const std::filesystem::path& out, const std::string& options = "") {
    const std::filesystem::path json = out.string() + ".json";
    writeBytes(json, framesJson(frames));
    const std::filesystem::path log = out.string() + ".log";
    if (runBusOracle("write " + oracleFormatName(format) + " " + shellQuoted(json.string()) + " " +
                         shellQuoted(out.string()) + " " + options,
                     log) == 0)
        return true;
    ADD_FAILURE() << "python-can could not write the " << oracleFormatName(format) << " log:\n"
                  << readBytes(log);
    return false;
}

struct OracleReading {
    bool refused = false;  // python-can refused the file; `error` says how
    std::string error;
    std::vector<PythonFrame> frames;
};

// What python-can's reader of `format` reads in `file`.
inline OracleReading oracleReads(BusLogFormat format, const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".read.txt";
    const std::filesystem::path log = file.string() + ".read.log";
    OracleReading reading;
    const int status = runBusOracle("read " + oracleFormatName(format) + " " + shellQuoted(file.string()) +
                                        " " + shellQuoted(out.string()),
                                    log);
    if (status == 3) {
        reading.refused = true;
        reading.error = readBytes(log);
        return reading;
    }
    if (status != 0) {
        ADD_FAILURE() << "python-can could not run:\n" << readBytes(log);
        return reading;
    }
    std::istringstream lines(readBytes(out));
    std::string line;
    while (std::getline(lines, line)) {
        PythonFrame f;
        std::istringstream fields(line);
        fields >> f.micros >> f.id >> f.extended >> f.remote >> f.error >> f.fd >> f.brs >> f.esi >> f.dlc >>
            f.channel >> f.data;
        reading.frames.push_back(f);
    }
    return reading;
}

// All frames of a log as our reader reads them.
inline std::vector<BusFrame> readAll(const std::filesystem::path& file,
                                     std::optional<BusLogFormat> format = std::nullopt,
                                     BusLogOptions options = {}) {
    std::vector<BusFrame> frames;
    const std::unique_ptr<BusLogReader> reader = openBusLog(file, format, options);
    while (std::optional<BusFrame> frame = reader->next())
        frames.push_back(*frame);
    return frames;
}

// Our frame in python-can's terms, as its reader of `format` reports the same frame:
// each reader's own conventions for channels, lengths and error frames.
inline PythonFrame pythonViewOf(const BusFrame& frame, BusLogFormat format) {
    PythonFrame f;
    f.micros = frame.timeMicros;
    f.error = frame.error;
    const int number = frame.channel.number;
    switch (format) {
        case BusLogFormat::Candump:
            f.channel = frame.error ? "-" : "s:" + frame.channel.name;
            break;
        case BusLogFormat::Asc:
        case BusLogFormat::Blf:
            f.channel = "n:" + std::to_string(number);
            break;
        case BusLogFormat::Trc:
            f.channel = "n:" + std::to_string(number + 1);
            break;  // python-can 4.1 counts buses from 1
        case BusLogFormat::Csv:
            f.channel = "-";
            break;
    }
    if (frame.error)
        return f;  // when, where, and nothing more: see withoutErrorDetails
    f.id = frame.identifier;
    f.extended = frame.extended;
    f.remote = frame.remote;
    f.fd = frame.fd && format != BusLogFormat::Csv;
    f.brs = f.fd && (frame.fdFlags & kFdBitRateSwitch);
    f.esi = f.fd && (frame.fdFlags & kFdErrorStateIndicator);
    f.dlc = frame.length;
    f.data = frame.remote ? "-" : hexOf(frame, frame.length);
    return f;
}

// Python-can's view of error frames reduced to what our frames keep: its readers give
// them whatever identifier, width and data the log holds (the identifier of the frame
// hit, a made-up extended flag), which is no SocketCAN error class.
inline PythonFrame withoutErrorDetails(PythonFrame f) {
    if (f.error) {
        f.id = 0;
        f.extended = false;
        f.dlc = 0;
        f.data = "-";
        f.fd = f.brs = f.esi = false;
    }
    return f;
}

// Our frames match python-can's reading frame by frame.
inline void expectSameAsPython(const std::vector<BusFrame>& ours, const std::vector<PythonFrame>& python,
                               BusLogFormat format) {
    ASSERT_EQ(ours.size(), python.size()) << "frames read: ours and python-can's differ in number";
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const PythonFrame theirs = withoutErrorDetails(python[i]);
        const PythonFrame mine = pythonViewOf(ours[i], format);
        EXPECT_TRUE(mine.sameAs(theirs))
            << "frame " << i << "\n  ours:       " << mine << "\n  python-can: " << theirs;
    }
}

}  // namespace velmora::testing
