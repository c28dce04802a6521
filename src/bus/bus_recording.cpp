/*
 * Writes a bus recording as text lines, in candump or ASC format, to a file opened only if it is,
 * and stays, a regular file. add formats each frame into a pending string. flush hands that string
 * to writeLines, which loops over the SaveSteps write until every byte is out. On a failed or
 * zero-byte write it counts only the whole lines that reached the file, truncates the file to
 * their end, closes the descriptor and throws FileError. close must come last: it flushes, writes
 * ASC's footer, syncs and closes, and the destructor calls it, falling back to a silent close if
 * it throws.
 */
#include "bus/bus_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/file_io.h"
#include "base/text_utils.h"
#include "bus/asc_log.h"
#include "bus/candump_log.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const fs::path& file, const std::string& reason) {
    throw FileError("Cannot save file \"" + displayName(file) + "\": " + reason);
}

// Opens `file` for the recording. A named pipe in its place would block the opening
// (and a device would take the frames), so anything but a regular file is refused
// before it is opened, and checked again once it is.
int openRecordingFile(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // A path that does not exist passes here and is created by the open below; only something
    // existing and not a regular file is refused.
    if (fs::exists(status) && !fs::is_regular_file(status))
        refuse(file, "it is not a regular file");
    // O_NONBLOCK keeps the open from hanging if a pipe took the path's place after the check
    // above.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        refuse(file, std::generic_category().message(errno));
    // The path can change between the status check and the open, so the opened descriptor itself
    // is checked.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        refuse(file, "it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// "x.ASC" and "x.asc" give Asc; any other extension, or none, gives candump.
RecordingFormat recordingFormatOf(const fs::path& file) {
    return equalsIgnoringCase(file.extension().string(), ".asc") ? RecordingFormat::Asc
                                                                 : RecordingFormat::Candump;
}

BusRecording::BusRecording(fs::path file, RecordingFormat format, std::int64_t startMicros,
                           std::time_t startTime, const SaveSteps& steps)
    : file_(std::move(file)), format_(format), startMicros_(startMicros), steps_(steps) {
    fd_ = openRecordingFile(file_);
    if (format_ == RecordingFormat::Asc) {
        // Keeps the millisecond part in 0..999 even for a negative start: 2,345,678 µs gives 345,
        // and -1,500 µs gives -1 ms, then (-1 + 1000) % 1000 = 999.
        const auto millis = static_cast<int>((startMicros_ / 1000 % 1000 + 1000) % 1000);
        // The header holds no frames, so it does not count toward framesWritten_.
        writeLines(ascHeader(startTime, millis), false);
    }
}

BusRecording::~BusRecording() {
    try {
        close();
    } catch (...) {
        // close() can throw, and a destructor must not, so a failure only drops the descriptor and
        // pending lines.
        closeQuietly();
    }
}

void BusRecording::add(const BusFrame& frame) {
    if (!isOpen())
        return;
    pending_ += format_ == RecordingFormat::Asc ? ascLine(frame, startMicros_) : candumpLine(frame);
    pending_ += '\n';
    ++framesPending_;
}

void BusRecording::flush() {
    if (!isOpen() || pending_.empty())
        return;
    std::string lines;
    // pending_ and its count are emptied before the write, so after a failure no gathered lines
    // remain to be written twice.
    lines.swap(pending_);
    framesPending_ = 0;
    writeLines(lines, true);
}

void BusRecording::close() {
    if (!isOpen())
        return;
    flush();
    if (format_ == RecordingFormat::Asc)
        writeLines(ascFooter(), false);
    // A failed sync goes through fail, which closes the descriptor before throwing.
    if (steps_.sync(fd_) != 0)
        fail(errno);
    const int fd = fd_;
    // fd_ is cleared before ::close, so the recording counts as closed even when close reports an
    // error and refuse throws.
    fd_ = -1;
    if (::close(fd) != 0)
        refuse(file_, std::generic_category().message(errno));
}

void BusRecording::writeLines(const std::string& bytes, bool framesInside) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = steps_.write(fd_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : ENOSPC;
            // What reached the file is kept up to its last whole line.
            const std::size_t lastLineEnd = bytes.rfind('\n', written == 0 ? 0 : written - 1);
            const std::size_t kept = written == 0 || lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
            if (framesInside)
                framesWritten_ +=
                    static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.begin() + kept, '\n'));
            fileSize_ += kept;
            // Cuts off the partial line; if truncating fails, the position is moved back to the
            // end of the whole lines instead.
            if (::ftruncate(fd_, static_cast<off_t>(fileSize_)) != 0)
                ::lseek(fd_, static_cast<off_t>(fileSize_), SEEK_SET);
            fail(error);
        }
        written += static_cast<std::size_t>(count);
    }
    // All bytes reached the file, so fileSize_ still ends on a whole line.
    fileSize_ += bytes.size();
    if (framesInside)
        framesWritten_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

void BusRecording::fail(int error) {
    closeQuietly();
    refuse(file_, std::generic_category().message(error));
}

// Used by the destructor and by fail; lines still pending are dropped with the descriptor.
void BusRecording::closeQuietly() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
    framesPending_ = 0;
}

}  // namespace velmora
