/*
 * Reads trace (.trc) logs of versions 1.0 to 2.1. Lines starting with ';' are header lines.
 * ";$FILEVERSION", ";$STARTTIME" and ";$COLUMNS" set state that persists for all later lines;
 * other such lines are ignored. Until a version line is read, lines are parsed as 1.0. A 1.x line
 * is read field by field in a fixed order set by the version; a 2.x line is read through the
 * column letters in columns_. Time offsets in milliseconds become µs, and bus numbers 1 to 16
 * become channels 0 to 15.
 */
#include "bus/trc_log.h"

#include <array>

#include "bus/log_text.h"
#include "bus/text_log_reader.h"

namespace velmora {

namespace {

[[noreturn]] void fail(const std::string& problem) {
    throw BadLine(problem);
}

// Declared in ascending order, because the reader compares versions with >=.
enum class TrcVersion { V1_0, V1_1, V1_2, V1_3, V2_0, V2_1 };

// The columns of a 2.x line, in the order ";$COLUMNS" gives them.
constexpr std::string_view kColumnLetters = "NOTBIdRlLD";

std::string_view directive(std::string_view line, std::string_view name) {
    // The name must be followed directly by '=': ";$FILEVERSION=2.0" gives "2.0", but
    // ";$FILEVERSION = 2.0" does not match. An empty value also counts as no directive.
    if (!line.starts_with(name) || line.size() == name.size() || line[name.size()] != '=')
        return {};
    return trimmed(line.substr(name.size() + 1));
}

// "12)": a 1.x line's message number.
bool isNumbered(std::string_view field) {
    // "12)" is numbered; ")" and "1a)" are not.
    return field.size() > 1 && field.back() == ')' && parseDecimal(field.substr(0, field.size() - 1));
}

class TrcLogReader : public TextLogReader {
public:
    TrcLogReader(std::unique_ptr<ByteSource> source, BusLogOptions options)
        : TextLogReader(BusLogFormat::Trc, std::move(source), options) {}

private:
    LineKind parseLine(std::string_view line, BusFrame& frame) override {
        line = trimmed(line);
        if (line.empty())
            return LineKind::Other;
        if (line.front() == ';') {
            readHeaderLine(line);
            return LineKind::Other;
        }
        // A line with no bus column ends up on channel 0.
        frame.channel.number = 0;
        Fields fields(line);
        return version_ >= TrcVersion::V2_0 ? readVersion2Line(fields, frame)
                                            : readVersion1Line(fields, frame);
    }

    void readHeaderLine(std::string_view line) {
        if (const std::string_view version = directive(line, ";$FILEVERSION"); !version.empty())
            readVersion(version);
        else if (const std::string_view start = directive(line, ";$STARTTIME"); !start.empty())
            setStartText(std::string(start));
        else if (const std::string_view columns = directive(line, ";$COLUMNS"); !columns.empty())
            readColumns(columns);
    }

    // The version must match one of these exactly, so "2.00" fails.
    void readVersion(std::string_view version) {
        constexpr std::array<std::pair<std::string_view, TrcVersion>, 6> kVersions{
            {{"1.0", TrcVersion::V1_0},
             {"1.1", TrcVersion::V1_1},
             {"1.2", TrcVersion::V1_2},
             {"1.3", TrcVersion::V1_3},
             {"2.0", TrcVersion::V2_0},
             {"2.1", TrcVersion::V2_1}}};
        for (const auto& [text, value] : kVersions) {
            if (version == text) {
                version_ = value;
                // A ";$COLUMNS" line read earlier is kept, whatever version follows it.
                if (!columnsGiven_)
                    columns_ = value == TrcVersion::V2_0 ? "NOTIdlD" : "NOTBIdRLD";
                return;
            }
        }
        fail("a file version from 1.0 to 2.1 expected, found " + quotedForMessage(version));
    }

    void readColumns(std::string_view text) {
        std::string columns;
        // The loop runs while start <= size, so a trailing comma yields an empty column, which
        // fails the one-letter test; after the last column, start is size + 1.
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            const std::string_view column = trimmed(text.substr(start, comma - start));
            if (column.size() != 1 || kColumnLetters.find(column.front()) == std::string_view::npos ||
                columns.find(column.front()) != std::string::npos)
                fail("columns from N,O,T,B,I,d,R,l,L,D (each once) expected, found " +
                     quotedForMessage(column));
            columns += column.front();
            start = comma + 1;
        }
        for (const char needed : std::string_view("OTI"))
            if (columns.find(needed) == std::string::npos)
                fail(std::string("the columns lack ") + needed);
        if (columns.find('l') == std::string::npos && columns.find('L') == std::string::npos)
            fail("the columns lack the length (l or L)");
        // D must be last, because the data bytes are the free-length rest of the line.
        if (columns.back() != 'D')
            fail("the columns must end with the data D");
        columns_ = columns;
        columnsGiven_ = true;
    }

    static std::int64_t offsetTime(std::string_view field) {
        // Milliseconds at scale 3 give µs: "1059.900" is 1059900. The sign test runs only after
        // the parse succeeds, so front() is never called on an empty field.
        const std::optional<std::int64_t> micros = parseScaledDecimal(field, 3);
        if (!micros || field.front() == '-' || field.front() == '+')
            fail("a time offset in milliseconds expected, found " + quotedForMessage(field));
        return *micros;
    }

    static void readIdentifier(std::string_view field, BusFrame& frame) {
        const std::optional<std::uint32_t> value = parseHex(field);
        if (!value)
            fail("an identifier (hex) expected, found " + quotedForMessage(field));
        // The digit count chooses the kind: "0123" is standard and "00000123" extended. A
        // four-digit value above 0x7FF fails with the hint about eight digits.
        frame.extended = field.size() > 4;
        frame.identifier = *value;
        if (frame.identifier > (frame.extended ? kMaxExtendedIdentifier : kMaxStandardIdentifier))
            fail("the identifier " + quotedForMessage(field) + " is too large for " +
                 (frame.extended ? "29 bits" : "11 bits (a 29-bit one has 8 digits)"));
    }

    // Exactly count fields of two hex digits each are read; any fields after them are not checked.
    static void readBytes(Fields& fields, std::size_t count, BusFrame& frame) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view field = fields.next();
            if (field.empty())
                fail(std::to_string(count) + " data bytes expected, found " + std::to_string(i));
            const std::optional<std::uint32_t> byte = field.size() == 2 ? parseHex(field) : std::nullopt;
            if (!byte)
                fail("a data byte of two hex digits expected, found " + quotedForMessage(field));
            frame.data[i] = static_cast<std::uint8_t>(*byte);
        }
        frame.length = static_cast<std::uint8_t>(count);
    }

    static void readBus(std::string_view field, BusFrame& frame) {
        const std::optional<std::uint32_t> bus = parseDecimal(field);
        if (!bus || *bus == 0 || *bus > 16)
            fail("a bus number from 1 to 16 expected, found " + quotedForMessage(field));
        frame.channel.number = static_cast<int>(*bus) - 1;
    }

    static std::uint8_t decimalField(std::string_view field, std::uint32_t largest, const char* what) {
        const std::optional<std::uint32_t> value = parseDecimal(field);
        if (!value || *value > largest)
            fail(std::string(what) + " from 0 to " + std::to_string(largest) + " expected, found " +
                 quotedForMessage(field));
        // Each caller's largest is at most 64, so the cast never truncates.
        return static_cast<std::uint8_t>(*value);
    }

    // N) O [B] [T] I [-] L D… (by version)
    LineKind readVersion1Line(Fields& fields, BusFrame& frame) const {
        const std::string_view number = fields.next();
        if (!isNumbered(number))
            fail("a message number such as \"12)\" expected, found " + quotedForMessage(number));
        // The time comes right after the number in every 1.x version.
        frame.timeMicros = offsetTime(fields.next());
        if (version_ >= TrcVersion::V1_2)
            readBus(fields.next(), frame);
        if (version_ >= TrcVersion::V1_1) {
            const std::string_view type = fields.next();
            if (type == "Warng")
                return LineKind::Other;  // a bus state, not a frame
            // An error line keeps only its time and bus; the rest of the line is not read.
            if (type == "Error") {
                frame.error = true;
                return LineKind::Frame;
            }
            if (type != "Rx" && type != "Tx")
                fail("a message type Rx, Tx, Warng or Error expected, found " + quotedForMessage(type));
        }
        const std::string_view identifier = fields.next();
        if (version_ == TrcVersion::V1_0 && identifier == "FFFFFFFF")
            return LineKind::Other;  // a bus line
        readIdentifier(identifier, frame);
        if (version_ == TrcVersion::V1_3 && fields.next() != "-")
            fail("the reserved column \"-\" expected after the identifier");
        const std::uint8_t length = decimalField(fields.next(), kMaxClassicLength, "a length");
        // Peeks at the next field on a copy, so for a data frame the original still starts at the
        // first data byte.
        Fields after = fields;
        if (after.next() == "RTR") {
            frame.remote = true;
            frame.length = length;
        } else {
            readBytes(fields, length, frame);
        }
        return LineKind::Frame;
    }

    LineKind readVersion2Line(Fields& fields, BusFrame& frame) const {
        std::array<std::string_view, kColumnLetters.size()> cells{};
        char missing = 0;
        // Cells are filled in the file's column order up to D. Each letter occurs once, so each
        // slot is written at most once; absent columns stay empty.
        for (const char column : columns_) {
            if (column == 'D')
                break;
            cells[kColumnLetters.find(column)] = fields.next();
            if (cells[kColumnLetters.find(column)].empty() && !missing)
                missing = column;
        }
        const auto cell = [&](char column) { return cells[kColumnLetters.find(column)]; };
        const std::string_view type = cell('T');
        // Status, error counters and events: not frames, and laid out as they like.
        if (type == "ST" || type == "EC" || type == "EV")
            return LineKind::Other;
        // The missing column is reported only after the type check, so shorter ST, EC or EV lines
        // pass.
        if (missing)
            fail("the line ends before its column " + std::string(1, missing));
        frame.timeMicros = offsetTime(cell('O'));
        // With no B column, the channel stays at the 0 set in parseLine.
        if (!cell('B').empty())
            readBus(cell('B'), frame);
        if (type == "ER") {
            frame.error = true;
            return LineKind::Frame;
        }
        // FB sets the bit rate switch, FE the error state indicator, BI both, and FD neither; DT
        // and RR are classic frames.
        const bool fd = type == "FD" || type == "FB" || type == "FE" || type == "BI";
        if (!fd && type != "DT" && type != "RR")
            fail("a message type DT, FD, FB, FE, BI, RR, ER, ST, EC or EV expected, found " +
                 quotedForMessage(type));
        readIdentifier(cell('I'), frame);
        // The direction is checked but not stored in the frame.
        if (!cell('d').empty() && cell('d') != "Rx" && cell('d') != "Tx")
            fail("Rx or Tx expected, found " + quotedForMessage(cell('d')));
        const std::uint8_t length = version2Length(cell('l'), cell('L'), fd);
        // A remote request carries only its length; its fd flag is not set.
        if (type == "RR") {
            frame.remote = true;
            frame.length = length;
            return LineKind::Frame;
        }
        frame.fd = fd;
        if (fd)
            frame.fdFlags =
                static_cast<std::uint8_t>((type == "FB" || type == "BI" ? kFdBitRateSwitch : 0) |
                                          (type == "FE" || type == "BI" ? kFdErrorStateIndicator : 0));
        // The remaining fields after the last non-D column are the data bytes.
        readBytes(fields, length, frame);
        return LineKind::Frame;
    }

    // l: the data length; L: the DLC, which says up to 64 bytes for CAN FD and 8 for CAN.
    static std::uint8_t version2Length(std::string_view dataLength, std::string_view dlc, bool fd) {
        // When both columns are present, l wins over L. For CAN FD it must be a length some DLC
        // codes for: 12 passes, 13 fails.
        if (!dataLength.empty()) {
            const std::uint8_t length =
                decimalField(dataLength, fd ? kMaxFdLength : kMaxClassicLength, "a data length");
            if (fd && !dlcOfLength(length))
                fail("a CAN FD frame cannot have " + std::to_string(length) + " data bytes");
            return length;
        }
        const std::uint8_t code = decimalField(dlc, 15, "a DLC");
        // A CAN FD DLC maps through lengthOfDlc, so 9 gives 12; a classic DLC from 9 to 15 is
        // clamped to 8 bytes.
        return fd ? lengthOfDlc(code)
                  : static_cast<std::uint8_t>(std::min<std::size_t>(code, kMaxClassicLength));
    }

    // The 1.0 default applies until a ";$FILEVERSION" line sets the version.
    TrcVersion version_ = TrcVersion::V1_0;
    // The 2.1 layout by default; readVersion replaces it unless columnsGiven_ is set.
    std::string columns_ = "NOTBIdRLD";
    bool columnsGiven_ = false;
};

}  // namespace

std::unique_ptr<BusLogReader> openTrcLog(std::unique_ptr<ByteSource> source, BusLogOptions options) {
    return std::make_unique<TrcLogReader>(std::move(source), options);
}

bool looksLikeTrcLog(std::string_view head) {
    const std::string_view line = firstNonBlankLine(head);
    // Any ';' first line is taken, without checking what follows it.
    if (line.starts_with(";"))
        return true;
    Fields fields(line);
    // Otherwise the first field must be a 1.x message number such as "12)".
    return isNumbered(fields.next());
}

}  // namespace velmora
