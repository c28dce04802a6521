/*
 * Supplies a log's bytes in pieces from a file, from memory, or from a string put before another
 * source, and cuts such bytes into lines. LineReader keeps one buffer that fill refills after
 * moving the unread bytes to its front. next hands out views into that buffer, so each line's text
 * lasts only until the next call. A "\r\n" split across two reads, a byte order mark at the start
 * and the rest of a cut line are carried between calls in flags.
 */
#include "bus/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/file_io.h"

namespace velmora {

// Loops because one read may give fewer bytes than asked. A HeadedSource, for one, stops at the
// end of its head. A read of 0 ends the loop early.
std::size_t ByteSource::readFully(char* into, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const std::size_t n = read(into + filled, size - filled);
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

namespace {

class FileSource : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& file)
        : fd_(openRegularFileForReading(file)), name_(displayName(file)) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t read(char* into, std::size_t room) override {
        // Retries a read that a signal interrupted (EINTR); any other failure throws FileError
        // with the file's name and the system's message for errno.
        for (;;) {
            const ssize_t n = ::read(fd_, into, room);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw FileError("Cannot read file \"" + name_ +
                                "\": " + std::generic_category().message(errno));
        }
    }
    const std::string& name() const override { return name_; }

private:
    int fd_;
    std::string name_;
};

class MemorySource : public ByteSource {
public:
    MemorySource(std::string bytes, std::string name) : bytes_(std::move(bytes)), name_(std::move(name)) {}

    std::size_t read(char* into, std::size_t room) override {
        const std::size_t n = std::min(room, bytes_.size() - position_);
        std::memcpy(into, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    const std::string& name() const override { return name_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
    std::string name_;
};

class HeadedSource : public ByteSource {
public:
    HeadedSource(std::string head, std::unique_ptr<ByteSource> rest)
        : head_(std::move(head)), rest_(std::move(rest)) {}

    // Gives out the head's remaining bytes first and never mixes them with the rest's in one read;
    // once the head is used up, every call goes straight to the wrapped source.
    std::size_t read(char* into, std::size_t room) override {
        if (position_ == head_.size())
            return rest_->read(into, room);
        const std::size_t n = std::min(room, head_.size() - position_);
        std::memcpy(into, head_.data() + position_, n);
        position_ += n;
        return n;
    }
    const std::string& name() const override { return rest_->name(); }

private:
    std::string head_;
    std::size_t position_ = 0;
    std::unique_ptr<ByteSource> rest_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::unique_ptr<ByteSource> openFileSource(const std::filesystem::path& file) {
    return std::make_unique<FileSource>(file);
}

std::unique_ptr<ByteSource> memorySource(std::string bytes, std::string name) {
    return std::make_unique<MemorySource>(std::move(bytes), std::move(name));
}

std::unique_ptr<ByteSource> withHead(std::string head, std::unique_ptr<ByteSource> source) {
    return std::make_unique<HeadedSource>(std::move(head), std::move(source));
}

// Room for one whole line of the largest size and as much again to read into, so that
// a line never waits for more than one read once the buffer is compacted.
LineReader::LineReader(ByteSource& source) : source_(source), buffer_(2 * kMaxLineBytes) {}

// Moves what is left to the front and reads more behind it; false at the end.
bool LineReader::fill() {
    if (atEnd_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += n;
    // A read of 0 marks the end for good: later calls return false without asking the source
    // again.
    atEnd_ = n == 0;
    dropByteOrderMark();
    return n > 0;
}

// Only at the very start of the file, once its first three bytes are in.
void LineReader::dropByteOrderMark() {
    // Waits while fewer than three bytes are in and more may come, so a mark split over two reads
    // is still seen. Once a line has been handed out, nothing is dropped.
    if (!atStart_ || (end_ < kByteOrderMark.size() && !atEnd_ && number_ == 0))
        return;
    atStart_ = false;
    if (number_ == 0 && std::string_view(buffer_.data(), end_).starts_with(kByteOrderMark))
        begin_ = kByteOrderMark.size();
}

std::string_view LineReader::take(std::size_t end, std::size_t skip) {
    const std::string_view text(buffer_.data() + begin_, end - begin_);
    // skip is 1 to step over the single line-end character found, and 0 for a cut or unterminated
    // line.
    begin_ = end + skip;
    return text;
}

namespace {

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

// Past the rest of a line that was too long, up to and with its end.
void LineReader::skipRestOfLine() {
    for (;;) {
        char* stop = buffer_.data() + end_;
        char* found = std::find_if(buffer_.data() + begin_, stop, isLineEnd);
        if (found != stop) {
            // A '\r' may be followed by '\n', which next drops at the start of the following line.
            skipLineFeed_ = *found == '\r';
            begin_ = static_cast<std::size_t>(found - buffer_.data()) + 1;
            return;
        }
        begin_ = end_;
        if (!fill())
            return;
    }
}

bool LineReader::next(Line& line) {
    if (skipPending_) {
        skipPending_ = false;
        skipRestOfLine();
    }
    std::size_t scanned = begin_;
    for (;;) {
        // The '\n' of a "\r\n" split over two reads is looked at only once a byte is buffered;
        // until then the flag waits.
        if (skipLineFeed_ && begin_ < end_) {
            skipLineFeed_ = false;
            if (buffer_[begin_] == '\n')
                ++begin_;
            scanned = std::max(scanned, begin_);
        }
        char* stop = buffer_.data() + end_;
        char* found = std::find_if(buffer_.data() + scanned, stop, isLineEnd);
        const std::size_t at = static_cast<std::size_t>(found - buffer_.data());
        // Cuts only when more than kMaxLineBytes are buffered without an end, so a line of exactly
        // kMaxLineBytes with its end comes whole. The buffer is twice that size, so an unfinished
        // line still leaves at least kMaxLineBytes of room after compaction, and fill never reads
        // into zero room and mistakes that for the end.
        if (at - begin_ > kMaxLineBytes) {
            // The rest is read past at the next call, so that the text given stays valid.
            line = {take(begin_ + kMaxLineBytes, 0), ++number_, true, false};
            skipPending_ = true;
            return true;
        }
        if (found != stop) {
            skipLineFeed_ = *found == '\r';
            line = {take(at, 1), ++number_, false, false};
            return true;
        }
        const std::size_t kept = end_ - begin_;
        if (!fill()) {
            if (begin_ == end_)
                return false;
            line = {take(end_, 0), ++number_, false, true};
            return true;
        }
        // Compaction moved the unread bytes to the front, so scanning resumes after the kept ones
        // instead of scanning them again.
        scanned = begin_ + kept;
    }
}

}  // namespace velmora
