/*
 * Reads and writes bus logs in the ASC text format. AscLogReader plugs into TextLogReader through
 * parseLine, which first tries a one-pass reader for the usual hex classic data line and otherwise
 * splits the line into fields: header keywords set the number base and the timestamp mode, and
 * CANFD, error-frame and classic lines each have their own reader. The base, the timestamp mode
 * and the running relative time carry from line to line, so a "base" line affects every frame line
 * read after it. Writing goes the other way: ascHeader once, ascLine for each frame with times
 * counted from a given start, and ascFooter to close the trigger block the header opened.
 * looksLikeAscLog judges a file by its first non-blank line.
 */
#include "bus/asc_log.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

#include "bus/log_text.h"
#include "bus/text_log_reader.h"

namespace velmora {

namespace {

// Throws BadLine and never returns, so the code after each call can take the checked value as
// valid.
[[noreturn]] void fail(const std::string& problem) {
    throw BadLine(problem);
}

// Bits of the hex flags field at the end of a CANFD line: the first marks a CAN FD frame, the
// second a classic remote frame.
constexpr std::uint32_t kFdFlagExtendedDataLength = 0x1000;
constexpr std::uint32_t kFdFlagRemote = 0x10;

// An event's time: digits, a point, digits (as python-can takes them).
bool isAscTime(std::string_view field) {
    // "0.010000" passes with the point at index 1. ".5" and "12." fail on where the point sits,
    // and "1.2.3" fails because its second point is not a digit.
    const std::size_t point = field.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == field.size())
        return false;
    for (std::size_t i = 0; i < field.size(); ++i)
        if (i != point && !isDecimalDigit(field[i]))
            return false;
    return true;
}

// A time as the tools write it, "12.345678" (up to six decimals, few enough digits to
// need no care), in µs; nothing for any other form, which eventTime() then reads.
std::optional<std::int64_t> plainTimeMicros(std::string_view field) {
    // The 12-digit limit on the seconds keeps the value far below the int64 limit once scaled by
    // 10^6. For example, "12.345678" gives 12, then 12345678 µs. "1.5" gives 15, and five padding
    // steps make it 1500000. A seventh decimal stops the loop before the end of the field, so the
    // line returns nothing and goes to the general reader.
    constexpr std::size_t kMaxSecondDigits = 12;
    constexpr int kDecimals = 6;
    std::size_t i = 0;
    std::int64_t micros = 0;
    while (i < field.size() && isDecimalDigit(field[i]) && i <= kMaxSecondDigits)
        micros = micros * 10 + (field[i++] - '0');
    if (i == 0 || i > kMaxSecondDigits || i == field.size() || field[i] != '.')
        return std::nullopt;
    int decimals = 0;
    for (++i; i < field.size() && isDecimalDigit(field[i]) && decimals < kDecimals; ++i, ++decimals)
        micros = micros * 10 + (field[i] - '0');
    if (decimals == 0 || i != field.size())
        return std::nullopt;
    for (; decimals < kDecimals; ++decimals)
        micros *= 10;
    return micros;
}

// "Rx" or "Tx" in any case.
bool isPlainDirection(std::string_view field) {
    // Setting bit 0x20 folds an ASCII capital into its small letter, so "RX", "rX" and "Tx" all
    // pass.
    const auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    return field.size() == 2 && (lower(field[0]) == 'r' || lower(field[0]) == 't') && lower(field[1]) == 'x';
}

// Any field parseDecimal accepts counts as a channel. channelNumber relies on this check having
// passed.
bool isChannelNumber(std::string_view field) {
    return parseDecimal(field).has_value();
}

bool isDirection(std::string_view field) {
    return equalsIgnoringCase(field, "Rx") || equalsIgnoringCase(field, "Tx");
}

class AscLogReader : public TextLogReader {
public:
    AscLogReader(std::unique_ptr<ByteSource> source, BusLogOptions options)
        : TextLogReader(BusLogFormat::Asc, std::move(source), options) {}

private:
    LineKind parseLine(std::string_view line, BusFrame& frame) override {
        // The fast reader leaves the frame and the time state untouched when it returns false, so
        // the general reading starts clean.
        if (readCommonDataLine(line, frame))
            return LineKind::Frame;
        Fields fields(line);
        const std::string_view first = fields.next();
        // Blank lines and comment lines carry no frame.
        if (first.empty() || first.starts_with("//"))
            return LineKind::Other;
        // A first field that is not a time is taken as a header keyword.
        if (!isAscTime(first)) {
            readHeaderLine(first, fields);
            return LineKind::Other;
        }
        frame.timeMicros = eventTime(first);
        const std::string_view second = fields.next();
        if (second == "CANFD") {
            readFdLine(fields, frame);
            return LineKind::Frame;
        }
        // Lines whose second field is not a channel number are other events and yield no frame.
        if (!isChannelNumber(second))
            return LineKind::Other;
        // A copy of the fields looks ahead without using them up. The third field is either
        // ErrorFrame or the identifier, which readClassicLine needs with the fields after the
        // direction.
        Fields after = fields;
        const std::string_view third = after.next();
        if (equalsIgnoringCase(third, "ErrorFrame")) {
            readErrorFrame(second, frame);
            return LineKind::Frame;
        }
        if (!isDirection(after.next()))
            return LineKind::Other;  // statistics, chip states, TxRq and other events
        // The log counts channels from 1 and frames from 0.
        frame.channel.number = channelNumber(second);
        readClassicLine(third, after, frame);
        return LineKind::Frame;
    }

    // A classic data frame's line as the tools write it in base hex,
    // "   0.010000 1  1A5             Rx   d 8 01 02 …", read in one pass: the bulk of
    // every ASC log. Any other line, base dec, or anything unusual in it (a remote frame,
    // a DLC or byte of another width, a bad identifier) gives false with nothing changed,
    // and the general reading takes the line, with its messages.
    bool readCommonDataLine(std::string_view line, BusFrame& frame) {
        // This path reads identifiers and bytes as hex only, so a decimal base always takes the
        // general reader.
        if (decimal_)
            return false;
        const char* at = line.data();
        const char* const end = at + line.size();
        // Past the end of the line this yields an empty view, which every later check rejects, so
        // a short line falls back to the general reader.
        const auto nextField = [&]() {
            while (at != end && isFieldSpace(*at))
                ++at;
            const char* const start = at;
            while (at != end && !isFieldSpace(*at))
                ++at;
            return std::string_view(start, static_cast<std::size_t>(at - start));
        };
        const std::string_view time = nextField();
        const std::optional<std::int64_t> micros = plainTimeMicros(time);
        if (!micros)
            return false;
        const std::optional<std::uint32_t> channel = parseDecimal(nextField());
        std::string_view identifierField = nextField();
        // A trailing x marks a 29-bit identifier: "1A5" is standard and "18FF00x" is extended.
        const bool extended =
            !identifierField.empty() && (identifierField.back() == 'x' || identifierField.back() == 'X');
        if (extended)
            identifierField.remove_suffix(1);
        const std::optional<std::uint32_t> identifier = parseHex(identifierField);
        if (!channel || !identifier ||
            *identifier > (extended ? kMaxExtendedIdentifier : kMaxStandardIdentifier) ||
            !isPlainDirection(nextField()))
            return false;
        const std::string_view kind = nextField();
        const std::string_view dlcField = nextField();
        const int dlc = dlcField.size() == 1 ? hexDigitValue(dlcField[0]) : -1;
        if (kind.size() != 1 || (kind[0] != 'd' && kind[0] != 'D') || dlc < 0)
            return false;
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(dlc), kMaxClassicLength);
        std::array<std::uint8_t, kMaxClassicLength> data{};
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view byte = nextField();
            // Only bytes of exactly two hex digits are read here. Anything else falls back, and
            // the general reader gives the message.
            const int high = byte.size() == 2 ? hexDigitValue(byte[0]) : -1;
            const int low = high >= 0 ? hexDigitValue(byte[1]) : -1;
            if (low < 0)
                return false;
            data[i] = static_cast<std::uint8_t>(high << 4 | low);
        }
        // The time is made absolute only after every check has passed. eventTimeOf adds to the
        // running relative time, so calling it earlier and then falling back would count the same
        // line twice.
        frame.timeMicros = eventTimeOf(*micros, time);
        frame.channel.number = static_cast<int>(*channel) - 1;
        frame.identifier = *identifier;
        frame.extended = extended;
        frame.length = static_cast<std::uint8_t>(count);
        // All 8 bytes are copied, so the bytes past the length are zero.
        std::copy(data.begin(), data.end(), frame.data.begin());
        return true;
    }

    void readHeaderLine(std::string_view first, Fields& fields) {
        if (equalsIgnoringCase(first, "date")) {
            setStartText(std::string(fields.rest()));
        } else if (equalsIgnoringCase(first, "base")) {
            readBase(fields);
        } else if (equalsIgnoringCase(first, "begin")) {
            previousTime_ = 0;  // a new trigger block counts from its own start
        }
    }

    void readBase(Fields& fields) {
        const std::string_view base = fields.next();
        if (!equalsIgnoringCase(base, "hex") && !equalsIgnoringCase(base, "dec"))
            fail("base hex or base dec expected, found " + quotedForMessage(base));
        // The base decides how number() reads identifiers, DLCs and bytes on every later line, and
        // it switches the fast reader on or off.
        decimal_ = equalsIgnoringCase(base, "dec");
        const std::string_view keyword = fields.next();
        if (keyword.empty())
            return;
        const std::string_view kind = fields.next();
        if (!equalsIgnoringCase(keyword, "timestamps") ||
            !(equalsIgnoringCase(kind, "absolute") || equalsIgnoringCase(kind, "relative")))
            fail("timestamps absolute or timestamps relative expected after the base");
        relative_ = equalsIgnoringCase(kind, "relative");
    }

    // Reads the times the fast reader refused. parseScaledDecimal scales to µs, and a time it
    // cannot read is reported as too large.
    std::int64_t eventTime(std::string_view field) {
        const std::optional<std::int64_t> time = parseScaledDecimal(field, 6);
        if (!time)
            fail("the time " + quotedForMessage(field) + " is too large");
        return eventTimeOf(*time, field);
    }

    // A time read from `field`, made absolute where the log's times are relative.
    std::int64_t eventTimeOf(std::int64_t time, std::string_view field) {
        // With relative times each line adds to the sum so far. Lines of 0.5 and 0.25 give 500000
        // and then 750000 µs.
        if (!relative_)
            return time;
        // The check comes before the addition, so the sum can never overflow.
        if (time > INT64_MAX - previousTime_)
            fail("the time " + quotedForMessage(field) + " added to the times before it is too large");
        previousTime_ += time;
        return previousTime_;
    }

    // Dereferences unchecked: every caller has passed isChannelNumber on the field first. "1"
    // gives channel 0.
    static int channelNumber(std::string_view field) { return static_cast<int>(*parseDecimal(field)) - 1; }

    static void readErrorFrame(std::string_view channel, BusFrame& frame) {
        frame.error = true;
        frame.channel.number = channelNumber(channel);
    }

    // Hex or decimal according to the last base line. The message names the base that was
    // expected.
    std::uint32_t number(std::string_view field, const char* what) const {
        const std::optional<std::uint32_t> value = decimal_ ? parseDecimal(field) : parseHex(field);
        if (!value)
            fail(std::string(what) + (decimal_ ? " (decimal)" : " (hex)") + " expected, found " +
                 quotedForMessage(field));
        return *value;
    }

    // "1FFx" gives extended 0x1FF. "800" without x fails as too large for 11 bits.
    void readIdentifier(std::string_view field, BusFrame& frame) const {
        if (!field.empty() && (field.back() == 'x' || field.back() == 'X')) {
            frame.extended = true;
            field.remove_suffix(1);
        }
        frame.identifier = number(field, "an identifier");
        const std::uint32_t largest = frame.extended ? kMaxExtendedIdentifier : kMaxStandardIdentifier;
        if (frame.identifier > largest)
            fail("the identifier " + quotedForMessage(field) + " is too large for " +
                 (frame.extended ? "29 bits" : "11 bits (a 29-bit one ends in x)"));
    }

    // In hex base "F" gives 15. In decimal base "16" fails.
    std::uint8_t dlc(std::string_view field) const {
        const std::uint32_t value = number(field, "a DLC");
        if (value > 15)
            fail("the DLC " + quotedForMessage(field) + " is larger than 15");
        return static_cast<std::uint8_t>(value);
    }

    // If a field runs out before count bytes, the message tells how many were found. The width
    // check rejects "0FF" in hex base and "0255" in decimal base even though the values fit in a
    // byte.
    void readBytes(Fields& fields, std::size_t count, BusFrame& frame) const {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view field = fields.next();
            if (field.empty())
                fail(std::to_string(count) + " data bytes expected, found " + std::to_string(i));
            // Two hex digits, as nearly every log writes them, straight; the rest by number().
            const int high = field.size() == 2 && !decimal_ ? hexDigitValue(field[0]) : -1;
            const int low = high >= 0 ? hexDigitValue(field[1]) : -1;
            if (low >= 0) {
                frame.data[i] = static_cast<std::uint8_t>(high << 4 | low);
                continue;
            }
            const std::uint32_t byte = number(field, "a data byte");
            if (byte > 0xFF || field.size() > (decimal_ ? 3u : 2u))
                fail("a data byte " + quotedForMessage(field) + " is larger than one byte");
            frame.data[i] = static_cast<std::uint8_t>(byte);
        }
        // The length is set only after every byte has been read, so a failing line leaves it as it
        // was.
        frame.length = static_cast<std::uint8_t>(count);
    }

    // (<channel>) <id> Rx|Tx d <dlc> <bytes…> | r [<dlc>], and whatever the tool adds after:
    // the identifier, and the fields after the direction.
    void readClassicLine(std::string_view identifier, Fields& fields, BusFrame& frame) const {
        readIdentifier(identifier, frame);
        const std::string_view kind = fields.next();
        // For a remote frame the DLC is optional and read on a copy of the fields. A missing or
        // bad value leaves the frame's length unchanged, and "r F" gives 8.
        if (equalsIgnoringCase(kind, "r")) {
            frame.remote = true;
            Fields after = fields;
            const std::string_view field = after.next();
            const std::optional<std::uint32_t> length = decimal_ ? parseDecimal(field) : parseHex(field);
            if (length && *length <= 15)
                frame.length = static_cast<std::uint8_t>(std::min<std::uint32_t>(*length, kMaxClassicLength));
            return;
        }
        if (!equalsIgnoringCase(kind, "d"))
            fail("d (data) or r (remote) expected after the direction, found " + quotedForMessage(kind));
        // A classic frame's DLC above 8 still carries 8 bytes.
        readBytes(fields, std::min<std::size_t>(dlc(fields.next()), kMaxClassicLength), frame);
    }

    // CANFD <channel> Rx|Tx <id> [<name>] <brs> <esi> <dlc> <length> <bytes…> [<duration> <bits> <flags> …]
    void readFdLine(Fields& fields, BusFrame& frame) const {
        // Unlike classic lines, a CANFD line with a bad field fails with a message instead of
        // being skipped.
        const std::string_view channel = fields.next();
        if (!isChannelNumber(channel))
            fail("a channel number expected after CANFD, found " + quotedForMessage(channel));
        frame.channel.number = channelNumber(channel);
        const std::string_view direction = fields.next();
        if (!isDirection(direction))
            fail("Rx or Tx expected after the channel, found " + quotedForMessage(direction));
        Fields after = fields;
        if (equalsIgnoringCase(after.next(), "ErrorFrame")) {
            frame.error = true;
            return;
        }
        readIdentifier(fields.next(), frame);
        std::string_view brs = fields.next();
        // When a symbolic name comes between the identifier and the bit rate switch, it is
        // skipped.
        if (!brs.empty() && !isChannelNumber(brs))
            brs = fields.next();  // a symbolic name came first
        const std::string_view esi = fields.next();
        if ((brs != "0" && brs != "1") || (esi != "0" && esi != "1"))
            fail("the bit rate switch and error state indicator (0 or 1 each) expected after the identifier");
        // The DLC is kept because a classic remote frame takes its length from it and carries no
        // bytes.
        const std::uint8_t code = dlc(fields.next());
        const std::string_view lengthField = fields.next();
        // The data length is always decimal, whatever the base.
        const std::optional<std::uint32_t> length = parseDecimal(lengthField);
        if (!length || *length > kMaxFdLength)
            fail("the data length (decimal, at most 64) expected after the DLC, found " +
                 quotedForMessage(lengthField));
        readBytes(fields, *length, frame);
        readFdFlags(fields, frame);
        // FD frames take the bit rate switch and error state indicator as flags. A classic remote
        // frame takes its length from the DLC. A classic data frame over 8 bytes is rejected.
        if (frame.fd) {
            frame.fdFlags = static_cast<std::uint8_t>((brs == "1" ? kFdBitRateSwitch : 0) |
                                                      (esi == "1" ? kFdErrorStateIndicator : 0));
        } else if (frame.remote) {
            frame.length = static_cast<std::uint8_t>(std::min<std::size_t>(code, kMaxClassicLength));
        } else if (frame.length > kMaxClassicLength) {
            fail("a classic frame (flags without 1000) of " + std::to_string(frame.length) + " bytes");
        }
    }

    // The flags come third after the data; a line without them is a CAN FD frame.
    static void readFdFlags(Fields& fields, BusFrame& frame) {
        // Skips the duration and the length in bits. An empty flags field, such as a line ending
        // right after the data, means an FD frame. Flags 1000 give FD, 10 gives a classic remote
        // frame, and 0 gives a classic data frame.
        fields.next();  // message duration
        fields.next();  // message length in bits
        const std::string_view field = fields.next();
        const std::optional<std::uint32_t> flags = parseHex(field);
        if (field.empty()) {
            frame.fd = true;
            return;
        }
        if (!flags)
            fail("the flags (hex) expected after the message's duration and length, found " +
                 quotedForMessage(field));
        frame.fd = (*flags & kFdFlagExtendedDataLength) != 0;
        frame.remote = !frame.fd && (*flags & kFdFlagRemote) != 0;
    }

    // Set by the base line: hex when false.
    bool decimal_ = false;
    // Set by "timestamps relative" on the base line.
    bool relative_ = false;
    // The sum of the relative times so far, cleared at each "Begin Triggerblock".
    std::int64_t previousTime_ = 0;
};

}  // namespace

// Frames come out one by one through the BusLogReader interface that TextLogReader implements.
std::unique_ptr<BusLogReader> openAscLog(std::unique_ptr<ByteSource> source, BusLogOptions options) {
    return std::make_unique<AscLogReader>(std::move(source), options);
}

// Accepts a first non-blank line that starts with any header keyword, or that begins with an event
// time, as in a headerless log.
bool looksLikeAscLog(std::string_view head) {
    const std::string_view line = firstNonBlankLine(head);
    for (const std::string_view start : {"date ", "base ", "//", "begin triggerblock",
                                         "internal events logged", "no internal events logged"})
        if (startsWithIgnoringCase(line, start))
            return true;
    Fields fields(line);
    return isAscTime(fields.next());
}

namespace {

// The date as the header writes it, "Wed Jan 15 09:05:03.042 AM 2025", in English.
std::string ascDate(std::time_t start, int startMillis) {
    // The names are fixed in English, so the header does not depend on the locale.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&start, &local);
    // Hours 0 and 12 show as 12. Hour 13 shows as 1 PM and hour 0 as 12 AM.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    // The % 7 and % 12 keep the table indexes in range.
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d.%03d %s %d", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, hour12, local.tm_min, local.tm_sec,
                  startMillis % 1000, local.tm_hour < 12 ? "AM" : "PM", local.tm_year + 1900);
    return text;
}

std::string ascTime(std::int64_t micros) {
    const std::int64_t shown = std::max<std::int64_t>(micros, 0);  // nothing before the start
    char text[32];
    // 1234567 µs gives "   1.234567": at least four places for the seconds, then six decimals.
    std::snprintf(text, sizeof text, "%4" PRId64 ".%06" PRId64, shown / 1000000, shown % 1000000);
    return text;
}

std::string ascIdentifier(const BusFrame& frame) {
    char text[16];
    // Uppercase hex with an x suffix for 29-bit identifiers, as readIdentifier reads them back.
    std::snprintf(text, sizeof text, frame.extended ? "%" PRIX32 "x" : "%" PRIX32, frame.identifier);
    return text;
}

void appendAscBytes(std::string& line, const BusFrame& frame) {
    char byte[4];
    for (std::size_t i = 0; i < frame.length; ++i) {
        std::snprintf(byte, sizeof byte, " %02X", frame.data[i]);
        line += byte;
    }
}

int ascChannel(const BusFrame& frame) {
    // The log counts channels from 1. A frame without a channel number is written on channel 1.
    return frame.channel.number >= 0 ? frame.channel.number + 1 : 1;
}

std::string ascFdLine(const BusFrame& frame, const std::string& time) {
    constexpr std::uint32_t kFdFlagBitRateSwitch = 0x2000;
    constexpr std::uint32_t kFdFlagErrorState = 0x4000;
    const bool brs = (frame.fdFlags & kFdBitRateSwitch) != 0;
    const bool esi = (frame.fdFlags & kFdErrorStateIndicator) != 0;
    // A brs without an esi gives 0x3000. Reading the line back, the 0x1000 bit marks it FD again,
    // and the brs and esi fields restore the frame's flags.
    const std::uint32_t flags =
        kFdFlagExtendedDataLength | (brs ? kFdFlagBitRateSwitch : 0) | (esi ? kFdFlagErrorState : 0);
    char head[96];
    // The direction is always Rx. A length with no DLC is written with DLC 0.
    std::snprintf(head, sizeof head, "%s CANFD %3d Rx %10s %d %d %X %2u", time.c_str(), ascChannel(frame),
                  ascIdentifier(frame).c_str(), brs ? 1 : 0, esi ? 1 : 0,
                  dlcOfLength(frame.length).value_or(0), static_cast<unsigned>(frame.length));
    std::string line = head;
    appendAscBytes(line, frame);
    char tail[48];
    // Message duration and length in bits are not known here: 0 as tools write them
    // when they do not measure.
    std::snprintf(tail, sizeof tail, " %8d %4d %8" PRIX32, 0, 0, flags);
    return line + tail;
}

}  // namespace

// The header declares hex base and absolute times, so the reader's fast path takes the lines
// ascLine writes.
std::string ascHeader(std::time_t start, int startMillis) {
    const std::string date = ascDate(start, startMillis);
    return "date " + date + "\nbase hex  timestamps absolute\ninternal events logged\nBegin Triggerblock " +
           date + "\n" + ascTime(0) + " Start of measurement\n";
}

std::string ascLine(const BusFrame& frame, std::int64_t startMicros) {
    // Times are counted from startMicros. ascTime writes anything before it as zero.
    const std::string time = ascTime(frame.timeMicros - startMicros);
    if (frame.fd)
        return ascFdLine(frame, time);
    char head[64];
    // An error frame line carries only the time and the channel.
    if (frame.error) {
        std::snprintf(head, sizeof head, "%s %d  ErrorFrame", time.c_str(), ascChannel(frame));
        return head;
    }
    // The DLC field is the length cut to 8, and a remote frame gets no bytes. The line is returned
    // without a line end, unlike the header.
    std::snprintf(head, sizeof head, "%s %d  %-15s Rx   %s %X", time.c_str(), ascChannel(frame),
                  ascIdentifier(frame).c_str(), frame.remote ? "r" : "d",
                  static_cast<unsigned>(std::min<std::size_t>(frame.length, kMaxClassicLength)));
    std::string line = head;
    if (!frame.remote)
        appendAscBytes(line, frame);
    return line;
}

std::string ascFooter() {
    // Closes the "Begin Triggerblock" that ascHeader writes.
    return "End TriggerBlock\n";
}

}  // namespace velmora
