#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/save_file.h"
#include "bus/bus_frame.h"

namespace velmora {

// The formats a recording is written in: candump -L lines, or Vector ASC.
enum class RecordingFormat { Candump, Asc };

// The format a recording's file name asks for: ".asc" (in any case) ASC, any other
// name candump.
RecordingFormat recordingFormatOf(const std::filesystem::path& file);

// A recording of the frames seen on the bus, written while they come.
//
// Unlike the program's other files it is not written to a temporary and renamed at the
// end: it grows while the bus runs and has to keep every frame received so far, however
// the recording ends. So it is written in whole lines only. Lines gather in memory and
// flush() writes them (the window flushes every second); a write that fails part-way,
// a full disk above all, cuts the file back to the end of its last whole line and
// throws, so that the file stays whole up to its last line and the recording is over.
// close() writes what is left and the format's end (ASC's "End TriggerBlock") and
// flushes the file to disk.
//
// Every failure is a FileError naming the file with the system's reason.
class BusRecording {
public:
    // Creates (or empties) `file` and writes the format's header. `startMicros` is the
    // time, in the frames' clock, that ASC counts its times from; `startTime` the wall
    // time of the start for ASC's date line. A file that exists but is not a regular
    // file is refused.
    BusRecording(std::filesystem::path file, RecordingFormat format, std::int64_t startMicros,
                 std::time_t startTime, const SaveSteps& steps = systemSaveSteps());
    // Closes a recording still open, keeping quiet about a failure (close() tells it).
    ~BusRecording();
    BusRecording(const BusRecording&) = delete;
    BusRecording& operator=(const BusRecording&) = delete;

    void add(const BusFrame& frame);
    // Writes the lines gathered since the last flush.
    void flush();
    // Flushes, ends the format and closes the file; does nothing once closed.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }
    RecordingFormat format() const { return format_; }
    // Frames in the file, and frames gathered but not written yet.
    std::uint64_t framesWritten() const { return framesWritten_; }
    std::uint64_t framesPending() const { return framesPending_; }

private:
    // Writes `bytes` whole, or keeps their whole lines, cuts the file after them and throws.
    void writeLines(const std::string& bytes, bool framesInside);
    [[noreturn]] void fail(int error);
    void closeQuietly() noexcept;

    std::filesystem::path file_;
    RecordingFormat format_;
    std::int64_t startMicros_;
    const SaveSteps& steps_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;  // bytes on disk, always ending with a whole line
    std::string pending_;
    std::uint64_t framesPending_ = 0;
    std::uint64_t framesWritten_ = 0;
};

}  // namespace velmora
