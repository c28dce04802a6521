/*
 * Reads python-can CSV logs one line at a time: TextLogReader hands each line to parseLine, and
 * every problem is thrown as a BadLine through fail, which that reader reports with the line's
 * number. The first line parseLine sees must be the header. After it, blank lines are skipped and
 * every other line is split into exactly seven trimmed fields. readFrame checks those fields in
 * order and fills the BusFrame, decoding the data with readBase64 and then reconciling it with the
 * dlc and the three flags. looksLikeCsvLog compares the first nonblank line with the same header
 * text.
 */
#include "bus/csv_log.h"

#include <array>

#include "bus/log_text.h"
#include "bus/text_log_reader.h"

namespace velmora {

namespace {

constexpr std::string_view kHeader = "timestamp,arbitration_id,extended,remote,error,dlc,data";
constexpr std::size_t kFieldCount = 7;

// Marked noreturn so callers can use it where a value would otherwise be needed.
[[noreturn]] void fail(const std::string& problem) {
    throw BadLine(problem);
}

// Maps the standard alphabet to 0 to 63, such as 'a' to 26 and '0' to 52; '=' and every other
// character give -1, which the caller rejects.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard base64 with its padding, at most 64 bytes.
void readBase64(std::string_view text, BusFrame& frame) {
    // One message for every kind of malformed data, so each check below can simply call bad().
    const auto bad = [&] {
        fail("the data " + quotedForMessage(text) + " is not base64 of at most 64 bytes");
    };
    // Each group of four characters yields three bytes, but the last group may drop two of them as
    // padding, hence the +2: 64 bytes take 88 characters, whose 22 groups give 66. Empty text
    // passes and gives a frame of no data.
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > kMaxFdLength + 2)
        bad();
    std::size_t length = 0;
    for (std::size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        // Padding is counted only in the last group; a '=' anywhere else reaches base64Value and
        // fails, as does "ab=c", whose '=' is not padded out.
        const std::size_t padding = last ? (text[group + 3] == '=') + (text[group + 2] == '=') : 0;
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Padded positions add zero bits, so "AQI=" gives 0, 16, 8 and 0, 24 bits 0x010200,
            // and the bytes 01 02 once the padding drops the last.
            const int value = i >= 4 - padding ? 0 : base64Value(text[group + i]);
            if (value < 0)
                bad();
            bits = bits << 6 | static_cast<std::uint32_t>(value);
        }
        const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(bits >> 16),
                                                static_cast<std::uint8_t>(bits >> 8),
                                                static_cast<std::uint8_t>(bits)};
        for (std::size_t i = 0; i < 3 - padding; ++i) {
            // Checked before each write, so a 65th byte fails instead of overrunning the data.
            if (length == kMaxFdLength)
                bad();
            frame.data[length++] = bytes[i];
        }
    }
    frame.length = static_cast<std::uint8_t>(length);
}

// Only the exact text "0" or "1" is taken; "True" or "false" fail, with the flag's name in the
// message.
bool readFlag(std::string_view field, const char* name) {
    if (field != "0" && field != "1")
        fail(std::string(name) + " 0 or 1 expected, found " + quotedForMessage(field));
    return field == "1";
}

// The 0x prefix is optional, in either case. parseHex takes 1 to 8 digits, so "0x" alone or a
// longer number fails. The range is checked in readFrame, once the extended flag is known.
std::uint32_t readIdentifier(std::string_view field) {
    if (field.starts_with("0x") || field.starts_with("0X"))
        field.remove_prefix(2);
    const std::optional<std::uint32_t> value = parseHex(field);
    if (!value)
        fail("arbitration_id in hex (such as 0x123) expected, found " + quotedForMessage(field));
    return *value;
}

// The fields of a line, split at its commas.
std::array<std::string_view, kFieldCount> splitFields(std::string_view line) {
    std::array<std::string_view, kFieldCount> fields;
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        // A missing comma becomes the line's end, so the last field runs to it.
        const std::size_t comma = std::min(line.find(',', start), line.size());
        // Fields past the seventh are not kept but still counted, so the message gives the real
        // number: a trailing comma makes eight and fails.
        if (count < kFieldCount)
            fields[count] = trimmed(line.substr(start, comma - start));
        if (comma == line.size())
            break;
        start = comma + 1;
    }
    // count is the index of the last field, so there are count + 1 fields.
    if (count + 1 != kFieldCount)
        fail(std::to_string(kFieldCount) + " fields separated by commas expected, found " +
             std::to_string(count + 1));
    return fields;
}

class CsvLogReader : public TextLogReader {
public:
    CsvLogReader(std::unique_ptr<ByteSource> source, BusLogOptions options)
        : TextLogReader(BusLogFormat::Csv, std::move(source), options) {}

private:
    LineKind parseLine(std::string_view line, BusFrame& frame) override {
        line = trimmed(line);
        // The flag is set before the check, so a wrong header is reported once and the lines after
        // it are still read as frames.
        if (!headerSeen_) {
            headerSeen_ = true;
            if (line != kHeader)
                fail("the header " + std::string(kHeader) + " expected, found " + quotedForMessage(line));
            return LineKind::Other;
        }
        if (line.empty())
            return LineKind::Other;
        readFrame(splitFields(line), frame);
        return LineKind::Frame;
    }

    // The timestamp at scale 6 is in µs: "1436509052.249713" gives 1436509052249713.
    static void readFrame(const std::array<std::string_view, kFieldCount>& fields, BusFrame& frame) {
        const std::optional<std::int64_t> time = parseScaledDecimal(fields[0], 6);
        if (!time)
            fail("timestamp in seconds expected, found " + quotedForMessage(fields[0]));
        frame.timeMicros = *time;
        const std::uint32_t identifier = readIdentifier(fields[1]);
        frame.extended = readFlag(fields[2], "extended");
        frame.remote = readFlag(fields[3], "remote");
        frame.error = readFlag(fields[4], "error");
        const std::optional<std::uint32_t> dlc = parseDecimal(fields[5]);
        if (!dlc || *dlc > kMaxFdLength)
            fail("dlc from 0 to 64 expected, found " + quotedForMessage(fields[5]));
        // The data is decoded before the error case, so even an error line needs a valid dlc and
        // valid base64, though both are then dropped.
        readBase64(fields[6], frame);
        // A fresh frame keeps only the time and the error flag; the identifier's range is not
        // checked for such lines.
        if (frame.error) {
            // An error frame says only that a bus error was seen: it has no class here.
            BusFrame errorFrame;
            errorFrame.timeMicros = frame.timeMicros;
            errorFrame.error = true;
            frame = errorFrame;
            return;
        }
        // The limit depends on the extended flag, which is why the identifier was kept aside until
        // now.
        if (identifier > (frame.extended ? kMaxExtendedIdentifier : kMaxStandardIdentifier))
            fail("the identifier " + quotedForMessage(fields[1]) + " is too large for " +
                 (frame.extended ? "29 bits" : "11 bits"));
        frame.identifier = identifier;
        // For a remote frame the dlc is the length asked for, stored as the frame's length with no
        // data bytes.
        if (frame.remote) {
            if (frame.length != 0)
                fail("a remote frame carries no data");
            if (*dlc > kMaxClassicLength)
                fail("a remote frame asks for at most 8 bytes, not " + std::to_string(*dlc));
            frame.length = static_cast<std::uint8_t>(*dlc);
            return;
        }
        // For a data frame the dlc must equal the decoded byte count: dlc 8 with "AQI=" (2 bytes)
        // fails.
        if (*dlc != frame.length)
            fail("dlc " + std::to_string(*dlc) + " but the data holds " + std::to_string(frame.length) +
                 " bytes");
        frame.fd = frame.length > kMaxClassicLength;
    }

    bool headerSeen_ = false;
};

}  // namespace

// Nothing is read here; the header is checked by the first call to next.
std::unique_ptr<BusLogReader> openCsvLog(std::unique_ptr<ByteSource> source, BusLogOptions options) {
    return std::make_unique<CsvLogReader>(std::move(source), options);
}

// The whole trimmed line must match exactly, so a header with other spacing or case inside it is
// not recognised.
bool looksLikeCsvLog(std::string_view head) {
    return firstNonBlankLine(head) == kHeader;
}

}  // namespace velmora
