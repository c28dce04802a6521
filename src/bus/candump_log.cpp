/*
 * Reads and writes candump -L lines. When reading, each line's fields go through readTime, then
 * readFrame, which splits at the first '#' into readIdentifier and readPayload. readPayload
 * chooses plain bytes, a remote length, or CAN FD flags and bytes. Every broken rule ends in fail,
 * which throws BadLine with the message. When writing, candumpLine puts together time, channel,
 * identifier and payload with the text helpers below.
 */
#include "bus/candump_log.h"

#include <cinttypes>
#include <cstdio>

#include "bus/log_text.h"
#include "bus/text_log_reader.h"

namespace velmora {

namespace {

constexpr std::uint32_t kErrorFlag = 0x20000000;  // SocketCAN's CAN_ERR_FLAG
constexpr std::uint32_t kBusErrorClass = 0x80;    // CAN_ERR_BUSERROR
constexpr std::size_t kErrorDataLength = 8;       // CAN_ERR_DLC

[[noreturn]] void fail(const std::string& problem) {
    throw BadLine(problem);
}

void readTime(std::string_view field, BusFrame& frame) {
    std::optional<std::int64_t> micros;
    if (field.size() > 2 && field.front() == '(' && field.back() == ')')
        micros = parseScaledDecimal(field.substr(1, field.size() - 2), 6);
    if (!micros)
        fail("a time in parentheses such as (1436509052.249713) expected, found " + quotedForMessage(field));
    frame.timeMicros = *micros;
}

void readIdentifier(std::string_view text, BusFrame& frame) {
    // The digit count alone decides the kind: "00000123" is an extended identifier 0x123 even
    // though it fits in 11 bits.
    if (text.size() != 3 && text.size() != 8)
        fail("an identifier of 3 hex digits (11 bits) or 8 (29 bits) expected, found " +
             quotedForMessage(text));
    const std::optional<std::uint32_t> value = parseHex(text);
    if (!value)
        fail("the identifier " + quotedForMessage(text) + " is not hexadecimal");
    if (text.size() == 3) {
        if (*value > kMaxStandardIdentifier)
            fail("the 11-bit identifier " + std::string(text) + " is larger than 7FF");
        frame.identifier = *value;
        return;
    }
    // Only the error flag may be set above the 29 bits. "20000080" gives an error frame with
    // identifier 0x80, while "80000123" has another high bit set and is refused below as too
    // large.
    if ((*value & ~kMaxExtendedIdentifier) == kErrorFlag) {
        frame.error = true;
        frame.identifier = *value & kMaxExtendedIdentifier;
        return;
    }
    if (*value > kMaxExtendedIdentifier)
        fail("the 29-bit identifier " + std::string(text) + " is larger than 1FFFFFFF");
    frame.identifier = *value;
    frame.extended = true;
}

// "_9" to "_F" after 8 bytes: the raw DLC of a classic frame, which says no more than 8.
std::string_view skipRawDlc(std::string_view text, std::size_t length) {
    // Text that does not start with '_' comes back unchanged for the caller to check, and an
    // accepted raw DLC comes back empty; "_G" fails because a non-hex digit's value is negative.
    if (text.empty() || text.front() != '_')
        return text;
    if (length != kMaxClassicLength || text.size() != 2 || hexDigitValue(text[1]) < 9)
        fail("\"_\" may only follow 8 data bytes with a raw DLC from 9 to F, found " +
             quotedForMessage(text));
    return {};
}

// Pairs of hex digits, optionally separated by dots.
std::string_view readBytes(std::string_view text, std::size_t maximum, BusFrame& frame) {
    std::size_t count = 0;
    std::size_t i = 0;
    // Dots may stand anywhere and repeat, so "DE.AD.BEEF" gives 4 bytes. The loop stops at the
    // first other non-hex character and hands the rest back.
    while (i < text.size()) {
        if (text[i] == '.') {
            ++i;
            continue;
        }
        const int high = hexDigitValue(text[i]);
        if (high < 0)
            break;
        const int low = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        // An odd digit, as in "DEA", fails here rather than being taken as half a byte.
        if (low < 0)
            fail("data bytes of two hex digits expected, found " + quotedForMessage(text.substr(i)));
        // Checked before the write, so no more than `maximum` bytes are ever written into
        // frame.data.
        if (count == maximum)
            fail("more than " + std::to_string(maximum) + " data bytes");
        frame.data[count++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    frame.length = static_cast<std::uint8_t>(count);
    return text.substr(i);
}

void readRemote(std::string_view text, BusFrame& frame) {
    if (frame.error)
        fail("an error frame cannot be a remote frame");
    frame.remote = true;
    // A bare "R" leaves the frame's length as it was.
    if (text.empty())
        return;
    const int length = hexDigitValue(text.front());
    if (length < 0 || length > static_cast<int>(kMaxClassicLength))
        fail("the length of a remote frame (one digit from 0 to 8) expected after R, found " +
             quotedForMessage(text));
    frame.length = static_cast<std::uint8_t>(length);
    // After the length only a raw DLC may follow, and only after a length of 8: "R8_C" passes,
    // while "R5_9" and "R8x" fail.
    if (!skipRawDlc(text.substr(1), frame.length).empty())
        fail("nothing expected after the remote frame's length, found " + quotedForMessage(text.substr(1)));
}

void readFd(std::string_view text, BusFrame& frame) {
    if (frame.error)
        fail("an error frame cannot be a CAN FD frame");
    frame.fd = true;
    // The text starts after "##". One flags digit must come first, then up to kMaxFdLength bytes,
    // with no raw DLC allowed.
    const int flags = text.empty() ? -1 : hexDigitValue(text.front());
    if (flags < 0)
        fail("the CAN FD flags (one hex digit) expected after \"##\", found " + quotedForMessage(text));
    frame.fdFlags = static_cast<std::uint8_t>(flags);
    const std::string_view rest = readBytes(text.substr(1), kMaxFdLength, frame);
    if (!rest.empty())
        fail("data bytes of two hex digits expected, found " + quotedForMessage(rest));
}

void readPayload(std::string_view text, BusFrame& frame) {
    // A second '#' means CAN FD, and 'R' or 'r' means a remote frame; neither is a hex digit, so
    // neither can be taken for data.
    if (!text.empty() && text.front() == '#') {
        readFd(text.substr(1), frame);
        return;
    }
    if (!text.empty() && (text.front() == 'R' || text.front() == 'r')) {
        readRemote(text.substr(1), frame);
        return;
    }
    const std::string_view afterBytes = readBytes(text, kMaxClassicLength, frame);
    const std::string_view rest = skipRawDlc(afterBytes, frame.length);
    if (!rest.empty())
        fail("data bytes of two hex digits expected, found " + quotedForMessage(rest));
}

void readFrame(std::string_view text, BusFrame& frame) {
    // Splits at the first '#', so in "123##1AA" the identifier is "123" and the payload is "#1AA".
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos)
        fail("a frame such as 123#DEADBEEF expected, found " + quotedForMessage(text));
    readIdentifier(text.substr(0, hash), frame);
    readPayload(text.substr(hash + 1), frame);
}

bool isDirection(std::string_view field) {
    return field.empty() || equalsIgnoringCase(field, "R") || equalsIgnoringCase(field, "T");
}

class CandumpLogReader : public TextLogReader {
public:
    CandumpLogReader(std::unique_ptr<ByteSource> source, BusLogOptions options)
        : TextLogReader(BusLogFormat::Candump, std::move(source), options) {}

private:
    LineKind parseLine(std::string_view line, BusFrame& frame) override {
        Fields fields(line);
        const std::string_view time = fields.next();
        // A line with no first field is not a frame; it comes back as Other rather than failing.
        if (time.empty())
            return LineKind::Other;
        readTime(time, frame);
        const std::string_view channel = fields.next();
        if (channel.empty())
            fail("an interface name expected after the time");
        frame.channel.name = std::string(channel);
        const std::string_view text = fields.next();
        if (text.empty())
            fail("a frame such as 123#DEADBEEF expected after the interface name");
        readFrame(text, frame);
        const std::string_view direction = fields.next();
        if (!isDirection(direction))
            fail("the direction R or T or the line's end expected after the frame, found " +
                 quotedForMessage(direction));
        if (!fields.atEnd())
            fail("the line's end expected after the frame, found " + quotedForMessage(fields.rest()));
        return LineKind::Frame;
    }
};

std::string channelName(const BusChannel& channel) {
    if (!channel.name.empty())
        return channel.name;
    // A negative number is written as can0 as well.
    return "can" + std::to_string(channel.number >= 0 ? channel.number : 0);
}

std::string timeText(std::int64_t micros) {
    const bool negative = micros < 0;
    // Apart from the sign, so that the smallest time has its magnitude too.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(micros + 1)) + 1 : static_cast<std::uint64_t>(micros);
    char text[48];
    // Seconds are padded to ten digits with six decimals: -1500000 microseconds gives
    // "(-0000000001.500000)".
    std::snprintf(text, sizeof text, "(%s%010" PRIu64 ".%06" PRIu64 ")", negative ? "-" : "",
                  magnitude / 1000000, magnitude % 1000000);
    return text;
}

std::string identifierText(const BusFrame& frame) {
    char text[16];
    if (frame.error)
        std::snprintf(text, sizeof text, "%08" PRIX32,
                      kErrorFlag | (frame.identifier ? frame.identifier : kBusErrorClass));
    else if (frame.extended)
        std::snprintf(text, sizeof text, "%08" PRIX32, frame.identifier);
    else
        std::snprintf(text, sizeof text, "%03" PRIX32, frame.identifier);
    return text;
}

constexpr char kUpperHex[] = "0123456789ABCDEF";

void appendBytes(std::string& line, const BusFrame& frame, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Positions past the frame's length are written as 00, so an error frame of 2 bytes still
        // shows 8.
        const std::uint8_t byte = i < frame.length ? frame.data[i] : 0;
        line += kUpperHex[byte >> 4];
        line += kUpperHex[byte & 0x0F];
    }
}

}  // namespace

std::unique_ptr<BusLogReader> openCandumpLog(std::unique_ptr<ByteSource> source, BusLogOptions options) {
    return std::make_unique<CandumpLogReader>(std::move(source), options);
}

bool looksLikeCandumpLog(std::string_view head) {
    const std::string_view line = firstNonBlankLine(head);
    // A parenthesis followed by a digit is enough; the rest of the line is not checked.
    return line.size() > 1 && line[0] == '(' && isDecimalDigit(line[1]);
}

std::string candumpLine(const BusFrame& frame) {
    std::string line =
        timeText(frame.timeMicros) + " " + channelName(frame.channel) + " " + identifierText(frame) + "#";
    if (frame.error) {
        appendBytes(line, frame, std::max<std::size_t>(frame.length, kErrorDataLength));
    } else if (frame.remote) {
        line += 'R';
        // A length of 0 writes just "R". A length above 8, which has no one-digit form here, also
        // writes just "R".
        if (frame.length > 0 && frame.length <= kMaxClassicLength)
            line += kUpperHex[frame.length];
    } else {
        if (frame.fd) {
            line += '#';
            // Only the low four bits of the flags fit the single digit.
            line += kUpperHex[frame.fdFlags & 0x0F];
        }
        appendBytes(line, frame, frame.length);
    }
    return line;
}

}  // namespace velmora
