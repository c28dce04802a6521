#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/byte_source.h"

namespace velmora {

enum class BusLogFormat { Candump, Asc, Trc, Csv, Blf };

// "candump", "ASC", "TRC", "CSV", "BLF".
std::string_view busLogFormatName(BusLogFormat format);
// The format a file's name says: .log, .asc, .trc, .csv, .blf (in any case).
std::optional<BusLogFormat> busLogFormatOfName(const std::filesystem::path& file);
// The format the first bytes of a log show, if any.
std::optional<BusLogFormat> busLogFormatOfContent(std::string_view head);

struct BusLogOptions {
    // Reads on past a line or object that cannot be read, counting it, instead of
    // stopping at it.
    bool skipBad = false;
};

// A bus log read frame by frame, in the order of the log. Memory stays the same however
// long the log: lines are read one at a time, BLF containers decompressed one at a time.
//
// A record that cannot be read stops the reading with a FileError naming the file, the
// line (or byte) and what was expected there; with `skipBad` it is counted instead and
// the first few messages kept. Never is a frame made up for what could not be read.
class BusLogReader {
public:
    static constexpr std::size_t kKeptProblems = 5;

    virtual ~BusLogReader() = default;
    BusLogReader(const BusLogReader&) = delete;
    BusLogReader& operator=(const BusLogReader&) = delete;

    // The next frame, or nothing at the end of the log.
    virtual std::optional<BusFrame> next() = 0;

    BusLogFormat format() const { return format_; }
    // What skipBad read past: how many records, and the messages of the first few.
    std::uint64_t skippedCount() const { return skipped_; }
    const std::vector<std::string>& firstProblems() const { return problems_; }
    // The start of the measurement as the log's header writes it (ASC "date", TRC
    // "$STARTTIME"), when the reader does not add it to the times; empty otherwise.
    const std::string& startText() const { return startText_; }

protected:
    BusLogReader(BusLogFormat format, std::string fileName, BusLogOptions options)
        : format_(format), fileName_(std::move(fileName)), options_(options) {}

    const std::string& fileName() const { return fileName_; }
    // "<format> log \"<file>\", <place>: <problem>"
    std::string messageAt(const std::string& place, const std::string& problem) const;
    // A record that cannot be read: throws FileError with `message`, or under skipBad
    // counts it and returns, the caller then reading on.
    void badRecord(std::string message);
    void setStartText(std::string text) { startText_ = std::move(text); }

private:
    BusLogFormat format_;
    std::string fileName_;
    BusLogOptions options_;
    std::uint64_t skipped_ = 0;
    std::vector<std::string> problems_;
    std::string startText_;
};

// Opens a bus log. Without a format the file's name chooses one and its first bytes
// must confirm it (a name no log has: the content alone chooses); a given format is
// taken as it is. Throws FileError when the file cannot be opened, is not a regular
// file, or holds no log of the format its name says.
std::unique_ptr<BusLogReader> openBusLog(const std::filesystem::path& file,
                                         std::optional<BusLogFormat> format = std::nullopt,
                                         BusLogOptions options = {});

// The same for any source of bytes (tests, fuzzing), named as a file.
std::unique_ptr<BusLogReader> openBusLogSource(std::unique_ptr<ByteSource> source,
                                               std::optional<BusLogFormat> format,
                                               BusLogOptions options = {});

}  // namespace velmora
