/*
 * Reads a BLF log as a sequence of CAN frames. BufferedFile buffers the ByteSource; readFileHeader
 * checks the "LOGG" header and takes the start time, then openContainer walks the outer objects to
 * each log container. pull appends each container's data, copied or inflated with zlib, to
 * stream_, so that containers read as one continuous stream. findObject and readObject cut that
 * stream into inner objects, and readFrameObject turns the CAN frame objects into BusFrames.
 * Damaged bytes are reported through badRecord and reading resumes at the next "LOBJ";
 * containerStarts_ maps a stream position back to its container's file offset for those messages.
 */
#include "bus/blf_log.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

#include "base/file_io.h"
#include "base/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint32_t kFileSignature = 0x47474F4C;    // "LOGG"
constexpr std::uint32_t kObjectSignature = 0x4A424F4C;  // "LOBJ"
// The signature as text, for searching byte windows when bytes that are no object must be passed
// over.
constexpr std::string_view kObjectSignatureText = "LOBJ";
constexpr std::size_t kFileHeaderFields = 72;  // the part of the file header read; its size says the rest
constexpr std::size_t kStartTimeAt = 40;       // SYSTEMTIME of the measurement's start
constexpr std::size_t kObjectHeaderBase = 16;  // signature, header size, header version, object size, type
constexpr std::size_t kContainerHeader = 16;   // compression method, uncompressed size
// readObject rejects frame objects larger than this. stream_ is twice this plus a piece, so ensure
// can always fit one whole object after it compacts.
constexpr std::size_t kLargestFrameObject = std::size_t{64} * 1024;
// Size of the file buffer and the compressed-input buffer. ensure also compacts stream_ when less
// than this is free behind its end.
constexpr std::size_t kPiece = std::size_t{64} * 1024;

// Only these object types are looked at. readObject skips every other type by its size.
enum ObjectType : std::uint32_t {
    kCanMessage = 1,
    kLogContainer = 10,
    kCanErrorExt = 73,
    kCanMessage2 = 86,
    kCanFdMessage = 100,
    kCanFdMessage64 = 101,
};

// A container with any other method is reported and its data skipped.
enum Compression : std::uint16_t { kNoCompression = 0, kZlibDeflate = 2 };

// timeOf compares the whole flags word with this value rather than testing a bit, so any other
// flags value means nanoseconds.
constexpr std::uint32_t kTimeTenMicros = 1;  // object flags: time in 10 µs, else in ns
// The bit is set in the raw identifier word for 29-bit identifiers; setIdentifier masks it off.
constexpr std::uint32_t kExtendedIdFlag = 0x80000000;
// Bit in CAN_MESSAGE's flags byte (body[2]). CAN_FD_MESSAGE uses it only for classic frames.
constexpr std::uint8_t kRemoteFlag = 0x80;
// CAN_FD_MESSAGE's FD flags
constexpr std::uint8_t kFdEdl = 0x01, kFdBrs = 0x02, kFdEsi = 0x04;
// CAN_FD_MESSAGE_64's flags
constexpr std::uint32_t kFd64Remote = 0x0010, kFd64Edl = 0x1000, kFd64Brs = 0x2000, kFd64Esi = 0x4000;

// The body of each frame object: the bytes read from its start past the object header.
constexpr std::size_t kCanMessageBody = 16;
// Only the channel at the start of this body is read. readFrameObject still requires the object to
// hold the whole body.
constexpr std::size_t kCanErrorExtBody = 32;
// Channel 2 bytes, flags 1, DLC 1, identifier 4, frame length 4, bit count 1, FD flags 1, valid
// bytes 1 and 5 reserved make 20 bytes, then 64 data bytes.
constexpr std::size_t kCanFdMessageBody = 84;
// The fixed part only. The data follows it, and readCanFdMessage64 checks that the valid bytes fit
// inside the object.
constexpr std::size_t kCanFdMessage64Body = 40;

// Low word first. For example, bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
std::uint64_t getLe64(const std::uint8_t* at) {
    return getLe32(at) | static_cast<std::uint64_t>(getLe32(at + 4)) << 32;
}

// A year divisible by 100 is a leap year only when it is also divisible by 400.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, because it indexes kDays; startMicros checks the month before calling
// this.
int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The file's start as python-can takes it: the SYSTEMTIME fields (year, month, day of
// week, day, hour, minute, second, milliseconds) as local time; 0 when they are no date.
std::int64_t startMicros(const std::uint8_t* systemTime) {
    // field[2], the day of the week, is read but not used.
    std::uint16_t field[8];
    for (std::size_t i = 0; i < 8; ++i)
        field[i] = getLe16(systemTime + 2 * i);
    // The || chain tests the month range before daysInMonth, so kDays is never indexed out of
    // range; an impossible date such as 31 April returns 0.
    const int year = field[0], month = field[1], day = field[3];
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        field[4] > 23 || field[5] > 59 || field[6] > 59 || field[7] > 999)
        return 0;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = field[4];
    local.tm_min = field[5];
    local.tm_sec = field[6];
    // -1 lets mktime decide from the local zone whether daylight saving applies.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // Milliseconds become microseconds. For example, 345 ms adds 345000 to seconds × 1000000.
    return static_cast<std::int64_t>(seconds) * 1000000 + std::int64_t{field[7]} * 1000;
}

// The file read through a buffer, with its position: the outer objects are small
// headers between large containers.
class BufferedFile {
public:
    // A single piece-sized buffer; available() refills it from the front.
    explicit BufferedFile(ByteSource& source) : source_(source), buffer_(kPiece) {}

    std::uint64_t position() const { return position_; }

    // Up to `size` bytes, fewer only at the end.
    std::size_t read(std::uint8_t* into, std::size_t size) {
        // Loops because the buffer holds at most a piece. Only a failed available(1) at the end of
        // the file stops it short.
        std::size_t done = 0;
        while (done < size && available(1)) {
            const std::size_t n = std::min(size - done, end_ - begin_);
            std::memcpy(into + done, buffer_.data() + begin_, n);
            consume(n);
            done += n;
        }
        return done;
    }

    // Past `size` bytes; false when the file ends first.
    bool skip(std::uint64_t size) {
        while (size > 0) {
            if (!available(1))
                return false;
            // Takes whatever is buffered, up to what is left, and refills until size bytes have
            // passed; position_ counts them all.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - begin_));
            consume(n);
            size -= n;
        }
        return true;
    }

    // The next `size` bytes (at most a piece) without reading past them; nothing when
    // the file ends first.
    const std::uint8_t* peek(std::size_t size) { return available(size) ? buffer_.data() + begin_ : nullptr; }

    // Past everything before the next object signature (or to the end).
    void skipToSignature() {
        // Searches from index 1, so a signature at the current position (the object just found
        // bad) is passed over.
        while (available(kObjectSignatureText.size())) {
            const std::string_view window(reinterpret_cast<const char*>(buffer_.data() + begin_),
                                          end_ - begin_);
            const std::size_t found = window.find(kObjectSignatureText, 1);
            if (found != std::string_view::npos) {
                consume(found);
                return;
            }
            // With no match, the last 3 bytes are kept, so a signature split across two refills is
            // still found. For example, a 100-byte window consumes 97.
            consume(window.size() - (kObjectSignatureText.size() - 1));
        }
        // Fewer than 4 bytes remain at the end of the file; they can hold no signature.
        consume(end_ - begin_);
    }

private:
    void consume(std::size_t n) {
        begin_ += n;
        position_ += n;
    }

    // Moves the unread bytes to the front before each read so the whole buffer can fill. A
    // zero-byte read marks the end for good.
    bool available(std::size_t size) {
        while (end_ - begin_ < size) {
            if (atEnd_)
                return false;
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            const std::size_t n =
                source_.read(reinterpret_cast<char*>(buffer_.data() + end_), buffer_.size() - end_);
            atEnd_ = n == 0;
            end_ += n;
        }
        return true;
    }

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t position_ = 0;
    bool atEnd_ = false;
};

// A zlib stream, ended however the reader ends (a constructor that throws included).
class Inflater {
public:
    Inflater() {
        if (inflateInit(&stream) != Z_OK)
            throw FileError("no memory to decompress a BLF log");
    }
    ~Inflater() { inflateEnd(&stream); }
    // Copies are deleted: both copies would hold the same zlib state, and each destructor would
    // end it.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream stream{};
};

// Where a container's data starts in the stream of all containers' data, and where
// the container is in the file: for the places problems name.
struct ContainerStart {
    std::uint64_t streamOffset;
    std::uint64_t fileOffset;
};

class BlfLogReader : public BusLogReader {
public:
    // source_ is declared before file_, so it is initialised first and file_ can bind to *source_.
    // readFileHeader throws FileError, so no reader exists without a valid file header.
    BlfLogReader(std::unique_ptr<ByteSource> source, BusLogOptions options)
        : BusLogReader(BusLogFormat::Blf, source->name(), options),
          source_(std::move(source)),
          file_(*source_),
          stream_(2 * kLargestFrameObject + kPiece),
          compressed_(kPiece) {
        readFileHeader();
    }

    std::optional<BusFrame> next() override {
        for (;;) {
            if (!findObject())
                return std::nullopt;
            std::optional<BusFrame> frame;
            // readObject returns true with no frame for skipped objects, and false after reporting
            // a bad one; either way the loop goes on to the next object.
            if (readObject(frame) && frame)
                return frame;
        }
    }

private:
    struct Container {
        // When false, pull opens the next container before it reads.
        bool open = false;
        std::uint16_t method = kNoCompression;
        std::uint64_t fileOffset = 0;
        std::uint64_t remaining = 0;  // bytes of the container's data still in the file
        // Bytes skipped after the container's data once it is closed.
        std::uint32_t padding = 0;
        bool streamEnded = false;  // zlib: the compressed stream is complete
    };

    // ---- The file: its header and the outer objects --------------------------------

    void readFileHeader() {
        std::uint8_t header[kFileHeaderFields];
        const std::size_t got = file_.read(header, sizeof header);
        // The signature is tested before the length, so a short file that is not BLF gets the
        // "LOGG" message.
        if (got < 4 || getLe32(header) != kFileSignature)
            fatal(0, "the file header \"LOGG\" of a BLF log expected");
        if (got < sizeof header)
            fatal(got,
                  "the file ends inside the file header (" + std::to_string(kFileHeaderFields) + " bytes)");
        const std::uint32_t headerSize = getLe32(header + 4);
        // Guards the subtraction below; a headerSize under 72 would otherwise wrap to a huge skip.
        if (headerSize < kFileHeaderFields)
            fatal(4, "the file header's size " + std::to_string(headerSize) + " is smaller than its " +
                         std::to_string(kFileHeaderFields) + " bytes of fields");
        // Every object's time is added to this start, in microseconds; it is 0 when the SYSTEMTIME
        // is no valid date.
        start_ = startMicros(header + kStartTimeAt);
        if (!file_.skip(headerSize - kFileHeaderFields))
            fatal(file_.position(),
                  "the file ends inside the file header (" + std::to_string(headerSize) + " bytes)");
    }

    [[noreturn]] void fatal(std::uint64_t byte, const std::string& problem) const {
        throw FileError(messageAt("byte " + std::to_string(byte), problem));
    }

    // Unlike fatal, this reports through badRecord, and reading goes on when badRecord returns.
    void badFileBytes(std::uint64_t byte, const std::string& problem) {
        badRecord(messageAt("byte " + std::to_string(byte), problem));
    }

    // Opens the next log container, reading past other outer objects; false at the end.
    bool openContainer() {
        for (;;) {
            const std::uint64_t at = file_.position();
            // Peeked, not consumed, so that on a bad signature skipToSignature starts at the bad
            // object's first byte.
            const std::uint8_t* header = file_.peek(kObjectHeaderBase);
            if (!header) {
                // A header that is cut short is reported; an end exactly between objects is a
                // clean end.
                if (file_.peek(1))
                    badFileBytes(at, "the file ends inside an object header");
                return false;
            }
            const std::uint32_t size = getLe32(header + 8);
            const std::uint32_t type = getLe32(header + 12);
            // An object whose size is below its own header cannot be skipped by its size, so the
            // reader searches for the next signature instead.
            if (getLe32(header) != kObjectSignature || size < kObjectHeaderBase) {
                badFileBytes(
                    at, getLe32(header) != kObjectSignature
                            ? "an object (\"LOBJ\") expected"
                            : "the object's size " + std::to_string(size) + " is smaller than its header");
                file_.skipToSignature();
                continue;
            }
            // The header is consumed. Other outer objects are then passed over by the rest of
            // their size.
            file_.skip(kObjectHeaderBase);
            if (type != kLogContainer) {
                if (!file_.skip(size - kObjectHeaderBase)) {
                    badFileBytes(at, "the file ends inside the object (type " + std::to_string(type) + ")");
                    return false;
                }
                file_.skip(size % 4);
                continue;
            }
            // A container that cannot be started is skipped, and the loop looks at the next
            // object.
            if (startContainer(at, size))
                return true;
        }
    }

    bool startContainer(std::uint64_t at, std::uint32_t size) {
        std::uint8_t header[kContainerHeader];
        // The size must cover the object header and the container header. For example, a size of
        // 1000 leaves 968 bytes of data in remaining.
        if (size < kObjectHeaderBase + kContainerHeader) {
            badFileBytes(at,
                         "the log container's size " + std::to_string(size) + " is smaller than its headers");
            file_.skipToSignature();
            return false;
        }
        if (file_.read(header, sizeof header) < sizeof header) {
            badFileBytes(at, "the file ends inside the log container's header");
            return false;
        }
        container_ = Container{
            true, getLe16(header), at, size - kObjectHeaderBase - kContainerHeader, size % 4, false};
        // closeContainer passes over the unknown data in the file and reports nothing more.
        if (container_.method != kNoCompression && container_.method != kZlibDeflate) {
            badFileBytes(at, "the log container's compression method " + std::to_string(container_.method) +
                                 " is not known (0: none, 2: zlib)");
            closeContainer();
            return false;
        }
        // Each container's data is its own zlib stream; a reset starts a new stream and keeps the
        // allocated state.
        if (container_.method == kZlibDeflate)
            inflateReset(&zlib_);
        // Containers without data start where the next one does: one entry for both.
        const std::uint64_t streamOffset = streamPosition_ + (end_ - begin_);
        if (!containerStarts_.empty() && containerStarts_.back().streamOffset == streamOffset)
            containerStarts_.back().fileOffset = at;
        else
            containerStarts_.push_back({streamOffset, at});
        return true;
    }

    void closeContainer() {
        // For plain data, remaining is 0 once it has all been read. For zlib, the file may still
        // hold data past the stream's end, which is skipped here.
        if (!file_.skip(container_.remaining))
            badFileBytes(container_.fileOffset, "the file ends inside the log container");
        file_.skip(container_.padding);
        container_.open = false;
    }

    // ---- The stream of the containers' data --------------------------------------

    // Adds at least one byte of container data behind the stream's end; false at the end.
    bool pull() {
        // Loops past containers that yield no bytes, such as empty ones or zlib needing more
        // input, until data arrives or the containers end.
        for (;;) {
            if (!container_.open && !openContainer())
                return false;
            const std::size_t produced = container_.method == kNoCompression ? pullPlain() : pullCompressed();
            if (produced > 0)
                return true;
        }
    }

    std::size_t pullPlain() {
        const std::size_t room =
            static_cast<std::size_t>(std::min<std::uint64_t>(stream_.size() - end_, container_.remaining));
        const std::size_t n = file_.read(stream_.data() + end_, room);
        end_ += n;
        container_.remaining -= n;
        // A short read means the file ended; closeContainer then fails to skip the rest and
        // reports it.
        if (container_.remaining == 0 || n < room)
            closeContainer();
        return n;
    }

    std::size_t pullCompressed() {
        // New compressed input is read only after zlib has used all of the last piece.
        if (zlib_.avail_in == 0 && container_.remaining > 0) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(compressed_.size(), container_.remaining));
            const std::size_t n = file_.read(compressed_.data(), wanted);
            container_.remaining -= n;
            zlib_.next_in = compressed_.data();
            zlib_.avail_in = static_cast<uInt>(n);
            if (n < wanted) {
                // Zeroed after a short read, so that closeContainer does not report the same end a
                // second time.
                container_.remaining = 0;
                badFileBytes(container_.fileOffset, "the file ends inside the log container");
            }
        }
        // Output goes straight behind the stream's end, into all the free room.
        zlib_.next_out = stream_.data() + end_;
        zlib_.avail_out = static_cast<uInt>(stream_.size() - end_);
        const int result = inflate(&zlib_, Z_NO_FLUSH);
        const std::size_t produced = stream_.size() - end_ - zlib_.avail_out;
        end_ += produced;
        // Any input left after the stream's end is discarded; closeContainer skips what is still
        // in the file.
        if (result == Z_STREAM_END) {
            zlib_.avail_in = 0;
            closeContainer();
        } else if (result != Z_OK &&
                   !(result == Z_BUF_ERROR && (zlib_.avail_in > 0 || container_.remaining > 0))) {
            const bool early = result == Z_BUF_ERROR;
            badFileBytes(
                container_.fileOffset,
                early
                    ? "the log container's compressed data ends early"
                    : "the log container's compressed data is damaged (" +
                          std::string(zlib_.msg ? zlib_.msg : "zlib error " + std::to_string(result)) + ")");
            zlib_.avail_in = 0;
            closeContainer();
        }
        // May be 0; pull then tries again or moves to the next container.
        return produced;
    }

    std::size_t available() const { return end_ - begin_; }
    const std::uint8_t* at() const { return stream_.data() + begin_; }

    // At least `size` bytes in the stream (size at most kLargestFrameObject); false when
    // the containers end first.
    bool ensure(std::size_t size) {
        // Compacts only when less than a piece is free, not on every call. Since size ≤
        // kLargestFrameObject, compaction leaves more than a piece of room, so pull always has
        // space.
        while (available() < size) {
            if (stream_.size() - end_ < kPiece) {
                std::memmove(stream_.data(), stream_.data() + begin_, available());
                end_ -= begin_;
                begin_ = 0;
            }
            if (!pull())
                return false;
        }
        return true;
    }

    void drop(std::size_t size) {
        begin_ += size;
        streamPosition_ += size;
        // Pops containers whose successor has already begun, so the front is the container holding
        // stream_[begin_]; at least one entry always stays.
        while (containerStarts_.size() > 1 && containerStarts_[1].streamOffset <= streamPosition_)
            containerStarts_.pop_front();
    }

    // Past `size` bytes of the stream; false when it ends first.
    bool dropStreamed(std::uint64_t size) {
        // Drops through the buffer one fill at a time, so a non-frame object of any size can be
        // skipped without holding all of it.
        while (size > 0) {
            if (available() == 0 && !ensure(1))
                return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, available()));
            drop(n);
            size -= n;
        }
        return true;
    }

    void badStreamBytes(const std::string& problem) {
        std::string place = "byte " + std::to_string(streamPosition_);
        // Places the problem inside its container. For example, a container at file byte 144 whose
        // data starts at stream offset 5000, with streamPosition_ at 5020, gives "log container at
        // byte 144, byte 20 of its data".
        if (!containerStarts_.empty()) {
            const ContainerStart& start = containerStarts_.front();
            place = "log container at byte " + std::to_string(start.fileOffset) + ", byte " +
                    std::to_string(streamPosition_ - start.streamOffset) + " of its data";
        }
        badRecord(messageAt(place, problem));
    }

    // ---- The inner objects -------------------------------------------------------

    // Moves to the next object's signature, which follows the last object after up to
    // 4 bytes of padding (as python-can finds it); false at the end.
    bool findObject() {
        for (;;) {
            // Its result is not needed: whatever arrived is searched, and an empty stream is the
            // end.
            ensure(kObjectHeaderBase);
            if (available() == 0)
                return false;
            // A signature within the first 8 bytes starts at index 4 at most, so up to 4 padding
            // bytes before it are dropped.
            const std::string_view window(reinterpret_cast<const char*>(at()),
                                          std::min<std::size_t>(available(), 8));
            const std::size_t found = window.find(kObjectSignatureText);
            if (found != std::string_view::npos) {
                drop(found);
                return true;
            }
            // Fewer than 8 bytes, all zero, are padding after the last object. The loop then ends,
            // or goes on if another container brings data.
            if (available() < 8 &&
                std::all_of(at(), at() + available(), [](std::uint8_t b) { return b == 0; })) {
                drop(available());  // padding after the last object
                continue;
            }
            badStreamBytes(available() < 8 ? "the file ends inside an object"
                                           : "an object (\"LOBJ\") expected");
            resynchronise();
        }
    }

    // Past the bytes that are no object, to the next signature.
    void resynchronise() {
        // Steps one byte first, so a bad object that starts with "LOBJ" is not found again; that
        // would loop forever.
        drop(1);
        while (ensure(kObjectSignatureText.size())) {
            const std::string_view window(reinterpret_cast<const char*>(at()), available());
            const std::size_t found = window.find(kObjectSignatureText);
            if (found != std::string_view::npos) {
                drop(found);
                return;
            }
            // Keeps the last 3 bytes so a signature split across pulls is still found.
            drop(available() - (kObjectSignatureText.size() - 1));
        }
        drop(available());
    }

    // Reads the object at the stream's start into `frame` if it is one; false when it
    // could not be read (and was reported).
    bool readObject(std::optional<BusFrame>& frame) {
        if (!ensure(kObjectHeaderBase)) {
            badStreamBytes("the file ends inside an object header");
            drop(available());
            return false;
        }
        // Header version at offset 6, object size at 8, type at 12, after the signature and header
        // size.
        const std::uint16_t headerVersion = getLe16(at() + 6);
        const std::uint32_t size = getLe32(at() + 8);
        const std::uint32_t type = getLe32(at() + 12);
        if (size < kObjectHeaderBase) {
            badStreamBytes("the object's size " + std::to_string(size) + " is smaller than its header");
            resynchronise();
            return false;
        }
        const bool frameObject = type == kCanMessage || type == kCanMessage2 || type == kCanErrorExt ||
                                 type == kCanFdMessage || type == kCanFdMessage64;
        // Unknown types and header versions are skipped by their size, which includes the header;
        // any padding after them is left to findObject.
        if (!frameObject || (headerVersion != 1 && headerVersion != 2)) {
            if (!dropStreamed(size)) {
                badStreamBytes("the file ends inside the object (type " + std::to_string(type) + ")");
            }
            return true;
        }
        // Such an object cannot be held whole in stream_, so the reader searches for the next
        // signature rather than trusting the size.
        if (size > kLargestFrameObject) {
            badStreamBytes("the frame object's size " + std::to_string(size) + " is larger than " +
                           std::to_string(kLargestFrameObject));
            resynchronise();
            return false;
        }
        // The whole object is buffered, so readFrameObject can index it directly through at().
        if (!ensure(size)) {
            badStreamBytes("the file ends inside the object (type " + std::to_string(type) + ")");
            drop(available());
            return false;
        }
        const bool read = readFrameObject(headerVersion, size, type, frame);
        if (!read)
            frame.reset();
        // Dropped only after reading, because the object pointer points into the buffer at begin_.
        drop(size);
        return read;
    }

    bool readFrameObject(std::uint16_t headerVersion, std::uint32_t size, std::uint32_t type,
                         std::optional<BusFrame>& frame) {
        // Version 1: flags, client index, object version, time; version 2: flags, time
        // status, object version, time, original time.
        const std::size_t bodyAt = kObjectHeaderBase + (headerVersion == 1 ? 16 : 24);
        const std::uint8_t* object = at();
        const std::uint32_t flags = getLe32(object + kObjectHeaderBase);
        // In both header versions the time is 8 bytes past the flags.
        const std::uint64_t ticks = getLe64(object + kObjectHeaderBase + 8);
        const std::size_t bodySize = type == kCanErrorExt      ? kCanErrorExtBody
                                     : type == kCanFdMessage   ? kCanFdMessageBody
                                     : type == kCanFdMessage64 ? kCanFdMessage64Body
                                                               : kCanMessageBody;
        // Every fixed field the readers use must lie inside the object.
        if (size < bodyAt + bodySize) {
            badStreamBytes("the object (type " + std::to_string(type) + ") of " + std::to_string(size) +
                           " bytes is too small for its " + std::to_string(bodyAt + bodySize));
            return false;
        }
        BusFrame read;
        if (!timeOf(flags, ticks, read.timeMicros)) {
            badStreamBytes("the object's time " + std::to_string(ticks) + " is too large");
            return false;
        }
        const std::uint8_t* body = object + bodyAt;
        std::string problem;
        switch (type) {
            case kCanErrorExt:
                read.error = true;
                // Channels in the file count from 1, and frames count them from 0.
                read.channel.number = getLe16(body) - 1;
                break;
            case kCanFdMessage:
                problem = readCanFdMessage(body, read);
                break;
            case kCanFdMessage64:
                problem = readCanFdMessage64(body, size - bodyAt, read);
                break;
            default:
                problem = readCanMessage(body, read);
        }
        if (!problem.empty()) {
            badStreamBytes(problem);
            return false;
        }
        // Assigned only once every field has been checked; on any problem, frame stays as it was
        // and readObject resets it.
        frame = read;
        return true;
    }

    bool timeOf(std::uint32_t flags, std::uint64_t ticks, std::int64_t& micros) const {
        // Far past any log, and far enough from the limit to add the start safely.
        constexpr std::uint64_t kLargest = static_cast<std::uint64_t>(INT64_MAX) / 2;
        // Checked before the multiplication, so ticks × 10 cannot overflow.
        if (flags == kTimeTenMicros && ticks > kLargest / 10)
            return false;
        const std::uint64_t offset =
            flags == kTimeTenMicros ? ticks * 10 : ticks / 1000 + (ticks % 1000 >= 500);
        if (offset > kLargest)
            return false;
        micros = start_ + static_cast<std::int64_t>(offset);
        return true;
    }

    static std::string setIdentifier(std::uint32_t raw, BusFrame& frame) {
        frame.extended = (raw & kExtendedIdFlag) != 0;
        // The mask removes the extended flag bit. A standard identifier above
        // kMaxStandardIdentifier is a problem, and readFrameObject then discards the frame.
        frame.identifier = raw & kMaxExtendedIdentifier;
        if (!frame.extended && frame.identifier > kMaxStandardIdentifier)
            return "the 11-bit identifier " + std::to_string(frame.identifier) + " is larger than 2047";
        return {};
    }

    // channel, flags, DLC, identifier, 8 data bytes
    static std::string readCanMessage(const std::uint8_t* body, BusFrame& frame) {
        frame.channel.number = getLe16(body) - 1;
        frame.remote = (body[2] & kRemoteFlag) != 0;
        // A DLC above the classic maximum is clamped to it rather than reported.
        frame.length = static_cast<std::uint8_t>(std::min<std::size_t>(body[3], kMaxClassicLength));
        // A remote frame has no data; only its length is kept.
        if (!frame.remote)
            std::memcpy(frame.data.data(), body + 8, frame.length);
        return setIdentifier(getLe32(body + 4), frame);
    }

    // channel, flags, DLC, identifier, frame length, bit count, FD flags, valid bytes, 5 reserved, 64 data
    // bytes
    static std::string readCanFdMessage(const std::uint8_t* body, BusFrame& frame) {
        frame.channel.number = getLe16(body) - 1;
        // EDL tells a CAN FD frame from a classic one; BRS and ESI are mapped onto the frame's own
        // flag bits.
        const std::uint8_t fdFlags = body[13];
        frame.fd = (fdFlags & kFdEdl) != 0;
        frame.remote = !frame.fd && (body[2] & kRemoteFlag) != 0;
        if (frame.fd)
            frame.fdFlags = static_cast<std::uint8_t>(((fdFlags & kFdBrs) ? kFdBitRateSwitch : 0) |
                                                      ((fdFlags & kFdEsi) ? kFdErrorStateIndicator : 0));
        // DLC at 3, valid bytes at 14, data at 20. The identifier is checked only when the payload
        // is good.
        const std::string problem = setPayload(body[3], body[14], body + 20, frame);
        return problem.empty() ? setIdentifier(getLe32(body + 4), frame) : problem;
    }

    // channel, DLC, valid bytes, tx count, identifier, frame length, flags, … 40 bytes, then the data
    static std::string readCanFdMessage64(const std::uint8_t* body, std::size_t room, BusFrame& frame) {
        // Here the channel is a single byte.
        frame.channel.number = body[0] - 1;
        const std::uint32_t flags = getLe32(body + 12);
        frame.fd = (flags & kFd64Edl) != 0;
        frame.remote = !frame.fd && (flags & kFd64Remote) != 0;
        if (frame.fd)
            frame.fdFlags = static_cast<std::uint8_t>(((flags & kFd64Brs) ? kFdBitRateSwitch : 0) |
                                                      ((flags & kFd64Esi) ? kFdErrorStateIndicator : 0));
        const std::uint8_t validBytes = body[2];
        // room counts the bytes from the body to the object's end. For example, 8 valid bytes need
        // room of at least 48.
        if (!frame.remote && kCanFdMessage64Body + validBytes > room)
            return "the object ends before its " + std::to_string(validBytes) + " data bytes";
        const std::string problem = setPayload(body[1], validBytes, body + kCanFdMessage64Body, frame);
        return problem.empty() ? setIdentifier(getLe32(body + 4), frame) : problem;
    }

    // A remote frame asks for the length of its DLC; a data frame carries its valid bytes.
    static std::string setPayload(std::uint8_t dlc, std::uint8_t validBytes, const std::uint8_t* data,
                                  BusFrame& frame) {
        // The DLC is used as a length without mapping FD DLC codes, and is clamped to the classic
        // maximum.
        if (frame.remote) {
            frame.length = static_cast<std::uint8_t>(std::min<std::size_t>(dlc, kMaxClassicLength));
            return {};
        }
        // A data frame's length is its valid bytes, not its DLC, up to the FD or classic maximum.
        const std::size_t largest = frame.fd ? kMaxFdLength : kMaxClassicLength;
        if (validBytes > largest)
            return std::string("a ") + (frame.fd ? "CAN FD" : "classic CAN") + " frame of " +
                   std::to_string(validBytes) + " data bytes";
        frame.length = validBytes;
        std::memcpy(frame.data.data(), data, validBytes);
        return {};
    }

    std::unique_ptr<ByteSource> source_;
    BufferedFile file_;
    std::int64_t start_ = 0;
    Container container_;
    Inflater inflater_;
    // An alias for the stream inflater_ owns. inflater_ is declared first, so the zlib state is
    // set up before readFileHeader runs.
    z_stream& zlib_ = inflater_.stream;
    std::vector<std::uint8_t> stream_;  // container data not yet read: [begin_, end_)
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t streamPosition_ = 0;  // of stream_[begin_] in all containers' data
    // The front entry is the container whose data holds streamPosition_; badStreamBytes names it.
    std::deque<ContainerStart> containerStarts_;
    std::vector<std::uint8_t> compressed_;  // a piece of the container's compressed data
};

}  // namespace

// Throws FileError from the constructor when the file header is missing or cut short.
std::unique_ptr<BusLogReader> openBlfLog(std::unique_ptr<ByteSource> source, BusLogOptions options) {
    return std::make_unique<BlfLogReader>(std::move(source), options);
}

// Only the file signature is tested; the rest of the header is checked when the log is opened.
bool looksLikeBlfLog(std::string_view head) {
    return head.starts_with("LOGG");
}

}  // namespace velmora
