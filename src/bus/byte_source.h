#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Where a log's bytes come from, piece by piece: a log may be far larger than memory,
// so no reader ever holds more than a piece of it.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `room` bytes into `into`; 0 only at the end. Throws FileError when the
    // bytes cannot be read.
    virtual std::size_t read(char* into, std::size_t room) = 0;
    // The name messages give the source: the file's display name.
    virtual const std::string& name() const = 0;

    // Fills `into` as far as the source goes; returns the bytes read, fewer only at the end.
    std::size_t readFully(char* into, std::size_t size);
};

// A regular file; anything else is refused as every reader of the system refuses it.
std::unique_ptr<ByteSource> openFileSource(const std::filesystem::path& file);

// Bytes held in memory (tests and fuzzing), named like a file.
std::unique_ptr<ByteSource> memorySource(std::string bytes, std::string name);

// `head` followed by the rest of `source`: the bytes a caller read to look at the
// start, handed back in front.
std::unique_ptr<ByteSource> withHead(std::string head, std::unique_ptr<ByteSource> source);

// The lines of a text source. A line ends at "\n", "\r\n" or a lone "\r" (as Python
// reads text, which the other tools of these logs are); a UTF-8 byte order mark at the
// start is dropped. A line longer than kMaxLineBytes is cut there and marked, the rest
// of it read past, so that memory stays bounded whatever the file holds.
class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = std::size_t{64} * 1024;

    struct Line {
        std::string_view text;      // valid until the next call
        std::uint64_t number = 0;   // from 1
        bool tooLong = false;       // cut at kMaxLineBytes
        bool unterminated = false;  // the last line, the file ending inside it
    };

    explicit LineReader(ByteSource& source);

    // The next line, or false at the end.
    bool next(Line& line);

private:
    bool fill();
    std::string_view take(std::size_t end, std::size_t skip);
    void skipRestOfLine();
    void dropByteOrderMark();

    ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t number_ = 0;
    bool atEnd_ = false;
    bool skipLineFeed_ = false;  // a "\r" ended the last line: a "\n" right after it belongs to it
    bool atStart_ = true;
    bool skipPending_ = false;  // the last line was cut: the rest of it is still to be read past
};

}  // namespace velmora
