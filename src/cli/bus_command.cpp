/*
 * Registers the "bus" command group and its six commands, which read CAN logs, sum them up, check
 * and extend a configuration with them, and simulate its receive and send paths. Each
 * add...Command function creates a shared options struct; the parser's option callbacks fill it,
 * and the run function reads it when the command runs. Frames come out of readLogs one at a time
 * to a callback that either writes them, adds them to a BusSummary, or feeds a ReceiveReplay.
 * Results go to standard output through the buffering Output class in text, CSV or JSON, and
 * errors go to standard error. The exit status is 0 on success, 1 on a read, compile or learn
 * failure or on findings, and 2 when configurationFolderExists rejects the project folder.
 */
#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/project_folder.h"
#include "base/text_utils.h"
#include "bus/bus_check.h"
#include "bus/bus_learn.h"
#include "bus/bus_log_reader.h"
#include "bus/bus_replay.h"
#include "bus/bus_send.h"
#include "bus/bus_summary.h"
#include "bus/candump_log.h"
#include "bus/compiled_frames.h"
#include "bus/log_text.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "dbc/dbc_reader.h"
#include "language/text_numbers.h"
#include "language/text_table.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

// Chosen with --format through outputFormNamed. Each options struct that has a form starts at
// Text.
enum class OutputForm { Text, Csv, Json };

// What every command reading logs shares.
struct LogOptions {
    // Opened and read in the order given. readLogs treats them as one stream of frames.
    std::vector<std::string> logs;
    std::optional<BusLogFormat> format;  // --log-format: the logs' format, whatever their names say
    // Passed to openBusLog as its reading option. What it makes the reader pass over is reported
    // by tellSkipped.
    bool skipBad = false;
};

// Without bitRate, the summary keeps BusTiming's own nominal rate and prints no bus load. Without
// dataBitRate, 0 goes into the timing.
struct SummaryOptions {
    LogOptions input;
    OutputForm form = OutputForm::Text;
    std::optional<std::uint32_t> bitRate;
    std::optional<std::uint32_t> dataBitRate;
};

// The project folder is compiled into a frame table, and the logs are summed up and judged against
// it.
struct CheckOptions {
    std::string projectDir;
    LogOptions input;
    OutputForm form = OutputForm::Text;
};

// timeoutFactor is limited by the --timeout-factor check to kMinTimeoutFactor..kMaxTimeoutFactor.
// identifiers stay raw texts until runBusLearn converts them.
struct LearnCommandOptions {
    std::string projectDir;
    LogOptions input;
    int timeoutFactor = kDefaultTimeoutFactor;
    std::optional<std::string> dbcFile;
    std::vector<std::string> identifiers;
};

// The replay reads the single log in input.logs. With imageDir, the frame table comes from the
// bank pair instead of the compiled project. atMicros ends reading at that log time.
struct ReplayOptions {
    std::string projectDir;
    LogOptions input;
    std::optional<std::string> imageDir;
    std::optional<std::int64_t> atMicros;
    OutputForm form = OutputForm::Text;
};

// untilMicros is a required option, so the 0 here only stands before parsing. Output changes at or
// after it are never applied.
struct SendOptions {
    std::string projectDir;
    std::string outputsFile;
    std::int64_t untilMicros = 0;
    std::optional<std::string> imageDir;
};

// ---- Output -------------------------------------------------------------------------

// Lines gathered and handed to the stream in large pieces: a log of millions of frames
// gives millions of lines.
class Output {
public:
    // Reserving a little more than one piece means appending up to the flush point seldom
    // reallocates.
    explicit Output(std::ostream& out) : out_(out) { text_.reserve(kPiece + 1024); }
    // Flushing on destruction is what delivers the last partial piece. runBusCheck closes its
    // Output's scope for this reason before it writes to standard error.
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // The text is handed on as soon as 64 KiB have gathered. A single long text can make one piece
    // larger than kPiece.
    Output& operator<<(std::string_view text) {
        text_ += text;
        if (text_.size() >= kPiece)
            flush();
        return *this;
    }
    // Single characters do not test the size. The next string append, or the destructor, flushes
    // them.
    Output& operator<<(char c) {
        text_ += c;
        return *this;
    }
    // Writes the gathered text and empties it. The stream itself is not flushed here.
    void flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    std::ostream& out_;
    std::string text_;
};

// Gives the placeholder when no time is known: "-" in the text table, "" in CSV, and "null" in
// JSON.
std::string optionalSeconds(const std::optional<std::int64_t>& micros, const char* none) {
    return micros ? secondsText(*micros) : none;
}

// The identifier width in bits: "29" for extended frames, "11" for standard ones.
std::string formatBits(bool extended) {
    return extended ? "29" : "11";
}

// Two uppercase digits per byte, high nibble first, with no separator. For example, {0x03, 0xA5}
// gives "03A5", and an empty vector gives "".
std::string hexText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// Shared by LineBuilder's hex writers.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// One line of the replay, of which a long log gives millions, put together in place:
// no temporary strings, no format to parse.
class LineBuilder {
public:
    // Copies at the cursor with no test against the buffer's end. Only the 256-byte buffer's size
    // bounds a line.
    LineBuilder& text(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
        return *this;
    }
    // std::to_chars writes at the cursor and is bounded by end(). The cursor moves to just past
    // the digits.
    LineBuilder& decimal(std::uint64_t value) {
        at_ = std::to_chars(at_, end(), value).ptr;
        return *this;
    }
    // "1436509052.249713". The whole seconds, the same on many lines in a row, are
    // written once into `wholeSeconds` and copied from there.
    struct WholeSeconds {
        // -1 cannot equal micros / 1000000 for a non-negative time, so the first call always
        // writes the text.
        std::int64_t value = -1;
        char text[24] = {};
        std::size_t size = 0;
    };
    // Negative times take the uncached path. For example, 12500000 µs stores "12" and appends
    // ".500000". A following 12750000 µs copies "12" from the cache and only writes ".750000".
    LineBuilder& seconds(std::int64_t micros, WholeSeconds& whole) {
        if (micros < 0)
            return seconds(micros);
        if (micros / 1000000 != whole.value) {
            whole.value = micros / 1000000;
            whole.size = static_cast<std::size_t>(
                std::to_chars(whole.text, whole.text + sizeof whole.text, whole.value).ptr - whole.text);
        }
        text({whole.text, whole.size});
        return fraction(static_cast<std::uint64_t>(micros));
    }
    // Writes the sign, then works on the magnitude. Negating in unsigned arithmetic keeps even the
    // lowest int64 value from overflowing. For example, -1500000 gives "-1.500000".
    LineBuilder& seconds(std::int64_t micros) {
        if (micros < 0)
            *at_++ = '-';
        const std::uint64_t magnitude =
            micros < 0 ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
        decimal(magnitude / 1000000);
        return fraction(magnitude);
    }
    // ".249713" of a time in µs
    LineBuilder& fraction(std::uint64_t magnitude) {
        *at_++ = '.';
        // The six digits are filled right to left from the remainder, so leading zeros stay. For
        // example, 5 µs gives ".000005", and 12249713 µs gives ".249713".
        std::uint64_t rest = magnitude % 1000000;
        for (int i = 5; i >= 0; --i, rest /= 10)
            at_[i] = static_cast<char>('0' + rest % 10);
        at_ += 6;
        return *this;
    }
    // "0x1A5"
    LineBuilder& cobId(std::uint32_t identifier) {
        // Leading zero nibbles are skipped, but the loop stops at shift 0, so 0 prints "0x0". For
        // 0x1A5, shift drops from 28 to 8, and the digits 1, A and 5 follow.
        text("0x");
        int shift = 28;
        while (shift > 0 && (identifier >> shift & 0xF) == 0)
            shift -= 4;
        for (; shift >= 0; shift -= 4)
            *at_++ = kHexDigits[identifier >> shift & 0xF];
        return *this;
    }
    // "0x2A"
    LineBuilder& byteHex(std::uint8_t byte) {
        // Always two uppercase digits: 5 gives "0x05".
        text("0x");
        *at_++ = kHexDigits[byte >> 4];
        *at_++ = kHexDigits[byte & 0x0F];
        return *this;
    }
    // Points into the builder's own buffer, so the view holds only while the builder lives and is
    // not written to.
    std::string_view view() const { return {buffer_, static_cast<std::size_t>(at_ - buffer_)}; }

private:
    char* end() { return buffer_ + sizeof buffer_; }

    char buffer_[256];  // far more than the longest line
    char* at_ = buffer_;
};

// A channel's name comes first. Without one, a number gives "can" and the number (for example
// "can1"), and a negative number gives "-".
std::string channelText(const BusChannel& channel) {
    if (!channel.name.empty())
        return channel.name;
    return channel.number >= 0 ? "can" + std::to_string(channel.number) : "-";
}

// ---- Reading logs ---------------------------------------------------------------------

// What --skip-bad passed over in a log, told on standard error.
void tellSkipped(const BusLogReader& reader, const std::string& log, std::ostream& err) {
    // Nothing is printed for a log where nothing was skipped.
    if (reader.skippedCount() == 0)
        return;
    err << "Bus log \"" << displayName(log) << "\": " << reader.skippedCount()
        << (reader.skippedCount() == 1 ? " record" : " records") << " skipped\n";
    for (const std::string& problem : reader.firstProblems())
        err << "  " << problem << '\n';
    // firstProblems holds only some of the skipped records. When more were skipped than it lists,
    // an ellipsis line says so.
    if (reader.skippedCount() > reader.firstProblems().size())
        err << "  …\n";
}

// Every frame of the logs, in order, to `take`, until it answers false. False, with the
// error told, when a log cannot be read that far.
bool readLogs(const LogOptions& options, const std::function<bool(const BusFrame&)>& take,
              std::ostream& err) {
    // A runtime_error from opening or reading any log ends all reading here.
    try {
        for (const std::string& log : options.logs) {
            // A new reader for each log. A --log-format given once applies to every log.
            const std::unique_ptr<BusLogReader> reader = openBusLog(log, options.format, {options.skipBad});
            bool wanted = true;
            std::optional<BusFrame> frame;
            // Stops at the log's end, or as soon as take answers false.
            while (wanted && (frame = reader->next()))
                wanted = take(*frame);
            // The skipped count is reported even when take stopped reading early.
            tellSkipped(*reader, log, err);
            // A refusal by take ends the reading of all logs, but it counts as success. Later logs
            // are never opened.
            if (!wanted)
                return true;
        }
        return true;
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << '\n';
        // Frames already handed to take before the error stay taken. runBusCat, for example, has
        // already written their lines.
        return false;
    }
}

// All frames of all logs go into one BusSummary, so several logs are summed up as one stream. No
// report is made when a log could not be read.
std::optional<BusSummaryReport> summaryOfLogs(const LogOptions& options, const BusTiming& timing,
                                              std::ostream& err) {
    BusSummary summary;
    const auto add = [&](const BusFrame& frame) {
        summary.add(frame);
        return true;
    };
    if (!readLogs(options, add, err))
        return std::nullopt;
    return summary.report(timing);
}

// The frame table as it would be flashed: compiled in memory, or the given bank pair.
std::optional<CompiledFrames> frameTable(const std::string& projectDir,
                                         const std::optional<std::string>& imageDir, std::ostream& err) {
    // With --image, the bank pair of that folder is read. Otherwise the project's files are
    // compiled in memory. Either can throw, which is reported and gives nullopt.
    try {
        if (imageDir)
            return readBankFrames(*imageDir);
        return compileFrames(ProjectFiles::in(projectDir));
    } catch (const std::runtime_error& error) {  // CompileError, FileError
        err << error.what() << '\n';
        return std::nullopt;
    }
}

// The default texts in which check and learn word their findings and notes.
TextTable englishTexts() {
    TextTable texts;
    texts.Set_Default_Texts();
    return texts;
}

// ---- bus cat ----------------------------------------------------------------------------

int runBusCat(const LogOptions& options, std::ostream& out, std::ostream& err) {
    // Writes every frame as one candump line. Exit 1 when a log failed, though the lines read
    // before the failure are still written.
    Output lines(out);
    const auto write = [&](const BusFrame& frame) {
        lines << candumpLine(frame) << '\n';
        return true;
    };
    const bool read = readLogs(options, write, err);
    return read ? 0 : 1;
}

// ---- bus summary --------------------------------------------------------------------------

std::string_view kindName(FrameKind kind) {
    // Values outside the four cases fall back to "data".
    switch (kind) {
        case FrameKind::Data:
            return "data";
        case FrameKind::Remote:
            return "remote";
        case FrameKind::Fd:
            return "fd";
        case FrameKind::Error:
            return "error";
    }
    return "data";
}

// For example, {"8","4"} joined with "," gives "8,4". An empty list gives "".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? std::string(separator) : std::string()) + parts[i];
    return text;
}

// The data lengths seen for an identifier, one text each, in the order the row keeps them.
std::vector<std::string> lengthTexts(const IdentifierSummary& row) {
    std::vector<std::string> texts;
    for (const std::uint8_t length : row.lengths)
        texts.push_back(std::to_string(length));
    return texts;
}

std::vector<std::string> channelTexts(const std::vector<BusChannel>& channels) {
    std::vector<std::string> texts;
    for (const BusChannel& channel : channels)
        texts.push_back(channelText(channel));
    return texts;
}

// Error frames are left out of every identifier table. This sum over the error-kind rows is the
// only place they are counted.
std::uint64_t errorFrames(const BusSummaryReport& report) {
    std::uint64_t count = 0;
    for (const IdentifierSummary& row : report.rows)
        if (row.key.kind == FrameKind::Error)
            count += row.count;
    return count;
}

// Two decimals: 12.3456 gives "12.35".
std::string percentText(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", percent);
    return text;
}

// One decimal: 99.96 gives "100.0".
std::string rateText(double perSecond) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", perSecond);
    return text;
}

// Pads with spaces up to the width but never cuts. A longer text pushes the later columns right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// A totals line, one line per channel, then the identifier table without error rows. Bus load is
// printed only when --bitrate was given.
void summaryText(const BusSummaryReport& report, const SummaryOptions& options, Output& out) {
    out << "frames " << std::to_string(report.frames) << ", duration " << secondsText(report.durationMicros)
        << " s";
    // Left out when the report gives no rate.
    if (report.framesPerSecond)
        out << ", " << rateText(*report.framesPerSecond) << " frames/s";
    out << ", error frames " << std::to_string(errorFrames(report)) << '\n';
    for (const ChannelLoad& channel : report.channels) {
        out << "channel " << channelText(channel.channel) << ": " << std::to_string(channel.frames)
            << " frames";
        if (options.bitRate)
            out << ", bus load " << percentText(channel.loadPercent) << " % at "
                << std::to_string(*options.bitRate) << " bit/s";
        out << '\n';
    }
    // With no rows at all, no table header is printed. With only error rows, the header stands
    // alone.
    if (report.rows.empty())
        return;
    // The header's widths match the padded widths below: 12, 8, 8, 12, 9, 18, 18, 19 and 19
    // characters, then channels.
    out << "cob_id      format  kind    count       lengths  period_s          max_gap_s         first       "
           "       "
           "last               channels\n";
    for (const IdentifierSummary& row : report.rows) {
        if (row.key.kind == FrameKind::Error)
            continue;
        out << padded(hexCobId(row.key.identifier), 12) << padded(formatBits(row.key.extended), 8)
            << padded(std::string(kindName(row.key.kind)), 8) << padded(std::to_string(row.count), 12)
            << padded(joined(lengthTexts(row), ","), 9) << padded(optionalSeconds(row.periodMicros, "-"), 18)
            << padded(secondsText(row.largestGapMicros), 18) << padded(secondsText(row.firstMicros), 19)
            << padded(secondsText(row.lastMicros), 19) << joined(channelTexts(row.channels), ",") << '\n';
    }
}

// Separated by semicolons. Lengths and channels are joined with spaces so that they stay one
// field. Only channels pass through csvField. No totals or channel lines are written.
void summaryCsv(const BusSummaryReport& report, Output& out) {
    out << "cob_id;format;kind;count;lengths;period;max_gap;first;last;channels\n";
    for (const IdentifierSummary& row : report.rows) {
        if (row.key.kind == FrameKind::Error)
            continue;
        out << hexCobId(row.key.identifier) << ';' << formatBits(row.key.extended) << ';'
            << kindName(row.key.kind) << ';' << std::to_string(row.count) << ';'
            << joined(lengthTexts(row), " ") << ';' << optionalSeconds(row.periodMicros, "") << ';'
            << secondsText(row.largestGapMicros) << ';' << secondsText(row.firstMicros) << ';'
            << secondsText(row.lastMicros) << ';' << csvField(joined(channelTexts(row.channels), " "))
            << '\n';
    }
}

std::string jsonList(const std::vector<std::string>& items) {
    return "[" + joined(items, ", ") + "]";
}

// One JSON object with totals, channels and identifiers. A missing period becomes null. The format
// is a number (11 or 29), while cob_id is a quoted string.
void summaryJson(const BusSummaryReport& report, const SummaryOptions& options, Output& out) {
    out << "{\"frames\": " << std::to_string(report.frames)
        << ", \"duration\": " << secondsText(report.durationMicros)
        << ", \"error_frames\": " << std::to_string(errorFrames(report)) << ", \"channels\": [";
    for (std::size_t i = 0; i < report.channels.size(); ++i) {
        const ChannelLoad& channel = report.channels[i];
        out << (i ? ", " : "") << "{\"channel\": " << jsonString(channelText(channel.channel))
            << ", \"frames\": " << std::to_string(channel.frames);
        // "load" appears only with --bitrate, matching the text form.
        if (options.bitRate)
            out << ", \"load\": " << percentText(channel.loadPercent);
        out << "}";
    }
    out << "], \"ids\": [";
    bool first = true;
    for (const IdentifierSummary& row : report.rows) {
        if (row.key.kind == FrameKind::Error)
            continue;
        std::vector<std::string> channels;
        for (const std::string& channel : channelTexts(row.channels))
            channels.push_back(jsonString(channel));
        // The first identifier follows a newline, and every later one follows ",\n".
        out << (first ? "\n" : ",\n") << "{\"cob_id\": " << jsonString(hexCobId(row.key.identifier))
            << ", \"format\": " << formatBits(row.key.extended) << ", \"kind\": \"" << kindName(row.key.kind)
            << "\", \"count\": " << std::to_string(row.count)
            << ", \"lengths\": " << jsonList(lengthTexts(row))
            << ", \"period\": " << optionalSeconds(row.periodMicros, "null")
            << ", \"max_gap\": " << secondsText(row.largestGapMicros)
            << ", \"first\": " << secondsText(row.firstMicros)
            << ", \"last\": " << secondsText(row.lastMicros) << ", \"channels\": " << jsonList(channels)
            << "}";
        first = false;
    }
    // The closing depends on whether any identifier was written, so an empty list reads "[]".
    out << (first ? "]}\n" : "\n]}\n");
}

// Without --bitrate, the nominal rate stays at BusTiming's default. Without --data-bitrate, 0 is
// set.
int runBusSummary(const SummaryOptions& options, std::ostream& out, std::ostream& err) {
    BusTiming timing;
    timing.nominalBitRate = options.bitRate.value_or(timing.nominalBitRate);
    timing.dataBitRate = options.dataBitRate.value_or(0);
    const std::optional<BusSummaryReport> report = summaryOfLogs(options.input, timing, err);
    if (!report)
        return 1;
    Output lines(out);
    switch (options.form) {
        case OutputForm::Text:
            summaryText(*report, options, lines);
            break;
        case OutputForm::Csv:
            summaryCsv(*report, lines);
            break;
        case OutputForm::Json:
            summaryJson(*report, options, lines);
            break;
    }
    return 0;
}

// ---- bus check ----------------------------------------------------------------------------

std::string findingLine(const BusFinding& finding) {
    // For example, "receive.csv, row 4: text".
    return finding.file + ", row " + std::to_string(finding.row) + ": " + finding.text;
}

// The CSV header is written even with no findings. In JSON, no findings give "[]".
void findingsOut(const std::vector<BusFinding>& findings, OutputForm form, Output& out) {
    if (form == OutputForm::Csv)
        out << "file;row;cob_id;kind;text\n";
    if (form == OutputForm::Json)
        out << "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const BusFinding& finding = findings[i];
        switch (form) {
            case OutputForm::Text:
                out << findingLine(finding) << '\n';
                break;
            case OutputForm::Csv:
                out << csvField(finding.file) << ';' << std::to_string(finding.row) << ';'
                    << hexCobId(finding.identifier) << ';' << busFindingKindName(finding.kind) << ';'
                    << csvField(finding.text) << '\n';
                break;
            case OutputForm::Json:
                out << (i ? ",\n" : "\n") << "{\"file\": " << jsonString(finding.file)
                    << ", \"row\": " << std::to_string(finding.row)
                    << ", \"cob_id\": " << jsonString(hexCobId(finding.identifier)) << ", \"kind\": \""
                    << busFindingKindName(finding.kind) << "\", \"text\": " << jsonString(finding.text)
                    << "}";
                break;
        }
    }
    if (form == OutputForm::Json)
        out << (findings.empty() ? "]\n" : "\n]\n");
}

// Exit 2 for a missing folder. Exit 1 when compiling or reading fails, or when there is any
// finding. Exit 0 only when the check finds nothing.
int runBusCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    if (!configurationFolderExists(options.projectDir, err))
        return 2;
    const std::optional<CompiledFrames> frames = frameTable(options.projectDir, std::nullopt, err);
    if (!frames)
        return 1;
    // The summary uses default BusTiming values here, since this command takes no bit rate
    // options.
    const std::optional<BusSummaryReport> traffic = summaryOfLogs(options.input, {}, err);
    if (!traffic)
        return 1;
    const BusCheckResult result = checkAgainstTraffic(*frames, *traffic, englishTexts());
    {
        Output lines(out);
        findingsOut(result.findings, options.form, lines);
    }
    for (const UntakenIdentifier& identifier : result.untaken)
        err << identifier.text << '\n';
    return result.findings.empty() ? 0 : 1;
}

// ---- bus learn ----------------------------------------------------------------------------

std::string rowLine(std::size_t row, const std::vector<std::string>& cells) {
    // For example, row 5 with cells {"a","b"} gives "row 5: a, b".
    std::string line = "row " + std::to_string(row) + ":";
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? " " : ", ") + cells[i];
    return line;
}

// The DBC file is read before any log, so a bad database fails before the logs are read. Its
// exceptions reach runBusLearn's catch.
int learnInto(const LearnCommandOptions& options, const std::vector<LearnIdentifier>& identifiers,
              std::ostream& out, std::ostream& err) {
    const TextTable texts = englishTexts();
    const fs::path listFile = ProjectFiles::in(options.projectDir).receiveFrames;
    std::optional<DbcDatabase> database;
    if (options.dbcFile)
        database = readDbcFile(*options.dbcFile);
    const std::optional<BusSummaryReport> traffic = summaryOfLogs(options.input, {}, err);
    if (!traffic)
        return 1;
    const ReceiveFrameList list = readReceiveFramesAndProblems(listFile);
    // The pointer refers to the local optional, which outlives learnReceiveFrames.
    const LearnOptions learnOptions{options.timeoutFactor, database ? &*database : nullptr, identifiers};
    const LearnedFrames learned = learnReceiveFrames(*traffic, list.frames, learnOptions, texts);
    for (const std::string& note : learned.notes)
        err << note << '\n';
    // Any requested identifier missing from the traffic ends the command with exit 1, and nothing
    // is appended.
    if (!learned.missing.empty()) {
        for (const std::string& identifier : learned.missing)
            err << texts[bus_text::kCobId] << identifier << texts[bus_text::kNotOnTheBus] << '\n';
        return 1;
    }
    // Learning nothing still succeeds. The "nothing to learn" line appears only when no --id
    // narrowed the learning.
    if (learned.frames.empty()) {
        if (identifiers.empty())
            out << texts[bus_text::kNothingToLearn] << '\n';
        out << "No frame added to " << displayName(listFile) << '\n';
        return 0;
    }
    const FrameListAppend added = appendLearnedFrames(listFile, learned.frames, texts);
    // A refusal from the append is printed and gives exit 1.
    if (added.refusal) {
        err << *added.refusal << '\n';
        return 1;
    }
    // The appended rows are numbered from firstRow. For example, firstRow 12 with two rows prints
    // "row 12: ..." and "row 13: ...".
    for (std::size_t i = 0; i < added.rows.size(); ++i)
        out << rowLine(added.firstRow + i, added.rows[i]) << '\n';
    out << added.rows.size() << (added.rows.size() == 1 ? " frame" : " frames") << " added to "
        << displayName(listFile) << '\n';
    return 0;
}

int runBusLearn(const LearnCommandOptions& options, std::ostream& out, std::ostream& err) {
    if (!configurationFolderExists(options.projectDir, err))
        return 2;
    std::vector<LearnIdentifier> identifiers;
    for (const std::string& text : options.identifiers)
        identifiers.push_back(*learnIdentifierOf(text));  // checked with the arguments
    // Catches the runtime errors that learnInto lets through, from reading the DBC file or the
    // receive list.
    try {
        return learnInto(options, identifiers, out, err);
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << '\n';
        return 1;
    }
}

// ---- bus replay ---------------------------------------------------------------------------

std::string eventFrameText(const ReplayEvent& event) {
    // For example, "0x123 (11 bits)".
    return hexCobId(event.identifier) + " (" + formatBits(event.extended) + " bits)";
}

// The replay's lines in one of the three forms, changes and events merged in time order
// (changes first at equal times) for text and CSV; JSON keeps the events until the
// changes are out.
class ReplayWriter {
public:
    // The CSV header or the JSON opening is written at once. end must be called once to close the
    // JSON document.
    ReplayWriter(OutputForm form, std::ostream& out) : form_(form), out_(out) {
        if (form_ == OutputForm::Csv)
            out_ << "time;event;frame_row;cob_id;format;position;old;new;data_byte;length;input\n";
        if (form_ == OutputForm::Json)
            out_ << "{\"changes\": [";
    }

    // For text and CSV, both lists are walked once, as a merge of two lists that are each in time
    // order. Events strictly before a change's time go first. So for a change and an event both at
    // 2.0 s, the change line comes first.
    void take(const std::vector<InputChange>& changes, const std::vector<ReplayEvent>& events) {
        if (form_ == OutputForm::Json) {
            for (const InputChange& change : changes)
                jsonChange(change);
            // JSON holds the events back, because the changes array must close before the events
            // array opens.
            heldEvents_.insert(heldEvents_.end(), events.begin(), events.end());
            return;
        }
        std::size_t e = 0;
        for (const InputChange& change : changes) {
            for (; e < events.size() && events[e].timeMicros < change.timeMicros; ++e)
                event(events[e]);
            this->change(change);
        }
        for (; e < events.size(); ++e)
            event(events[e]);
    }

    // The final input array, as hex. For JSON, this closes the changes, writes every held event,
    // and closes the object. micros is used only by the CSV line.
    void end(const std::vector<std::uint8_t>& input, std::int64_t micros) {
        switch (form_) {
            case OutputForm::Text:
                out_ << "input " << hexText(input) << '\n';
                break;
            case OutputForm::Csv:
                out_ << secondsText(micros) << ";input;;;;;;;;;" << hexText(input) << '\n';
                break;
            case OutputForm::Json:
                // A newline comes before the closing bracket only when at least one change was
                // written.
                out_ << (changesWritten_ ? "\n], \"events\": [" : "], \"events\": [");
                for (std::size_t i = 0; i < heldEvents_.size(); ++i)
                    out_ << (i ? ",\n" : "\n") << eventJson(heldEvents_[i]);
                out_ << (heldEvents_.empty() ? "], \"input\": \"" : "\n], \"input\": \"") << hexText(input)
                     << "\"}\n";
                break;
        }
    }

private:
    // "12.500000 input 0: 0x03 -> 0x05 (row 1, 0x123, byte 1)" or its CSV line.
    void change(const InputChange& c) {
        // The CSV line fills the header's eleven columns, leaving length and input empty. Old and
        // new values are decimal in CSV and hex in text.
        LineBuilder line;
        line.seconds(c.timeMicros, wholeSeconds_);
        if (form_ == OutputForm::Text)
            line.text(" input ")
                .decimal(c.position)
                .text(": ")
                .byteHex(c.oldValue)
                .text(" -> ")
                .byteHex(c.newValue)
                .text(" (row ")
                .decimal(c.frameRow)
                .text(", ")
                .cobId(c.identifier)
                .text(", byte ")
                .decimal(static_cast<std::uint64_t>(c.dataByte))
                .text(")\n");
        else
            line.text(";change;")
                .decimal(c.frameRow)
                .text(";")
                .cobId(c.identifier)
                .text(c.extended ? ";29;" : ";11;")
                .decimal(c.position)
                .text(";")
                .decimal(c.oldValue)
                .text(";")
                .decimal(c.newValue)
                .text(";")
                .decimal(static_cast<std::uint64_t>(c.dataByte))
                .text(";;\n");
        out_ << line.view();
    }

    // A missing row or length is left out of the text line and left empty in CSV. The empty
    // position, old, new and data_byte fields keep the header's columns.
    void event(const ReplayEvent& e) {
        const std::string row = e.frameRow ? std::to_string(*e.frameRow) : "";
        const std::string length = e.length ? std::to_string(*e.length) : "";
        if (form_ == OutputForm::Text) {
            out_ << secondsText(e.timeMicros) << ' ' << replayEventName(e.kind);
            if (e.frameRow)
                out_ << " row " << row;
            out_ << ' ' << eventFrameText(e);
            if (e.length)
                out_ << " length " << length;
            out_ << '\n';
        } else {
            out_ << secondsText(e.timeMicros) << ';' << replayEventName(e.kind) << ';' << row << ';'
                 << hexCobId(e.identifier) << ';' << formatBits(e.extended) << ";;;;;" << length << ";\n";
        }
    }

    // A comma comes before every change after the first. The whole-seconds cache is shared with
    // the text and CSV path.
    void jsonChange(const InputChange& c) {
        LineBuilder line;
        line.text(changesWritten_ ? ",\n{\"time\": " : "\n{\"time\": ")
            .seconds(c.timeMicros, wholeSeconds_)
            .text(", \"position\": ")
            .decimal(c.position)
            .text(", \"old\": ")
            .decimal(c.oldValue)
            .text(", \"new\": ")
            .decimal(c.newValue)
            .text(", \"frame_row\": ")
            .decimal(c.frameRow)
            .text(", \"cob_id\": \"")
            .cobId(c.identifier)
            .text("\", \"data_byte\": ")
            .decimal(static_cast<std::uint64_t>(c.dataByte))
            .text("}");
        out_ << line.view();
        changesWritten_ = true;
    }

    // Built by string concatenation, since events are held and written only once at the end. A
    // missing row or length becomes null.
    static std::string eventJson(const ReplayEvent& e) {
        return "{\"time\": " + secondsText(e.timeMicros) + ", \"event\": \"" +
               std::string(replayEventName(e.kind)) +
               "\", \"frame_row\": " + (e.frameRow ? std::to_string(*e.frameRow) : "null") +
               ", \"cob_id\": \"" + hexCobId(e.identifier) + "\", \"format\": " + formatBits(e.extended) +
               ", \"length\": " + (e.length ? std::to_string(*e.length) : "null") + "}";
    }

    OutputForm form_;
    // Flushed when the writer is destroyed, which in runBusReplay is on return.
    Output out_;
    LineBuilder::WholeSeconds wholeSeconds_;
    bool changesWritten_ = false;
    std::vector<ReplayEvent> heldEvents_;
};

// Each frame is fed, and whatever the replay hands over is written right away, so output streams
// as the log is read. After reading: advance to --at if given, finish, hand out once more, and
// then write the input array at the replay's time.
int runBusReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
    if (!configurationFolderExists(options.projectDir, err))
        return 2;
    const std::optional<CompiledFrames> frames = frameTable(options.projectDir, options.imageDir, err);
    if (!frames)
        return 1;
    ReceiveReplay replay(*frames);
    ReplayWriter writer(options.form, out);
    std::vector<InputChange> changes;
    std::vector<ReplayEvent> events;
    const auto handOut = [&] {
        replay.takeSettled(changes, events);
        writer.take(changes, events);
    };
    // Reading stops at the first frame after --at.
    const auto feed = [&](const BusFrame& frame) {
        // Answering false stops readLogs, so no later frame reaches the replay.
        if (options.atMicros && frame.timeMicros > *options.atMicros)
            return false;
        replay.feed(frame);
        handOut();
        return true;
    };
    const bool read = readLogs(options.input, feed, err);
    // Moves the replay's time on to --at even when the last frame read was earlier.
    if (options.atMicros)
        replay.advanceTo(*options.atMicros);
    // What finish produces still goes through handOut before end closes the output.
    replay.finish();
    handOut();
    writer.end(replay.input(), replay.now());
    // Exit 1 when the log failed, though the output is complete for what was read.
    return read ? 0 : 1;
}

// ---- bus send -----------------------------------------------------------------------------

int runBusSend(const SendOptions& options, std::ostream& out, std::ostream& err) {
    if (!configurationFolderExists(options.projectDir, err))
        return 2;
    const std::optional<CompiledFrames> frames = frameTable(options.projectDir, options.imageDir, err);
    if (!frames)
        return 1;
    std::vector<OutputChange> changes;
    try {
        // The outputs file is read against the frame table's output size. A runtime_error from it
        // is reported as exit 1.
        changes = readOutputChanges(options.outputsFile, frames->outputSize);
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << '\n';
        return 1;
    }
    SendSimulation simulation(*frames);
    Output lines(out);
    const auto handOut = [&] {
        for (const BusFrame& frame : simulation.takeFrames())
            lines << candumpLine(frame) << '\n';
    };
    std::size_t i = 0;
    // Only changes before --until are applied. Changes with equal times that stand next to each
    // other are applied as one group. For example, changes at 0, 0 and 0.5 s with --until 1 give
    // apply(0, two changes) and then apply(500000, one change).
    while (i < changes.size() && changes[i].timeMicros < options.untilMicros) {
        const std::int64_t time = changes[i].timeMicros;
        std::vector<OutputChange> together;
        for (; i < changes.size() && changes[i].timeMicros == time; ++i)
            together.push_back(changes[i]);
        simulation.apply(time, together);
        handOut();
    }
    // Runs the simulation on to --until after the last change, so frames due up to then are
    // written.
    simulation.advanceTo(options.untilMicros);
    handOut();
    return 0;
}

// ---- The command line -----------------------------------------------------------------------

std::optional<OutputForm> outputFormNamed(const std::string& name) {
    // Only these exact lowercase names are accepted.
    if (name == "text")
        return OutputForm::Text;
    if (name == "csv")
        return OutputForm::Csv;
    if (name == "json")
        return OutputForm::Json;
    return std::nullopt;
}

// Matched without regard to case against the names of the five formats.
std::optional<BusLogFormat> logFormatNamed(const std::string& name) {
    for (const BusLogFormat format :
         {BusLogFormat::Candump, BusLogFormat::Asc, BusLogFormat::Trc, BusLogFormat::Csv, BusLogFormat::Blf})
        if (equalsIgnoringCase(busLogFormatName(format), name))
            return format;
    return std::nullopt;
}

// A check of an option's value: `problem` says what is wrong with a value, or nothing.
CLI::Validator valueCheck(std::function<std::string(const std::string&)> problem,
                          const std::string& valueName) {
    // Follows CLI11's rule that an empty string from a validator means the value is accepted.
    return CLI::Validator([problem](std::string& text) { return problem(text); }, valueName);
}

// The callback dereferences outputFormNamed and relies on the check having accepted the name. form
// must outlive parsing, which holds for the shared options structs.
void addFormatOption(CLI::App& command, OutputForm& form) {
    command
        .add_option_function<std::string>(
            "--format", [&form](const std::string& name) { form = *outputFormNamed(name); },
            "text: readable lines (the default)\n"
            "csv: one line per row, separated by \";\"\n"
            "json: one JSON document")
        ->check(valueCheck(
            [](const std::string& name) {
                return outputFormNamed(name) ? "" : "the format is text, csv or json, not \"" + name + "\"";
            },
            "text|csv|json"))
        ->option_text("text|csv|json");
}

// The options of every command that reads logs.
void addLogOptions(CLI::App& command, LogOptions& options) {
    // Reading options alone, without the positional LOG, so replay can add its own single LOG.
    command
        .add_option_function<std::string>(
            "--log-format", [&options](const std::string& name) { options.format = logFormatNamed(name); },
            "read the logs as candump, asc, trc, csv or blf, whatever their names say")
        ->check(valueCheck(
            [](const std::string& name) {
                return logFormatNamed(name)
                           ? ""
                           : "the log format is candump, asc, trc, csv or blf, not \"" + name + "\"";
            },
            "FORMAT"))
        ->option_text("FORMAT");
    // A flag with no value. Its presence sets skipBad to true.
    command.add_flag("--skip-bad", options.skipBad,
                     "read on past what cannot be read, telling on standard error how much was skipped");
}

// The logs (after the arguments before them) and the options of reading them.
void addLogArguments(CLI::App& command, LogOptions& options) {
    command
        .add_option("LOG", options.logs,
                    "bus logs: candump (.log), ASC (.asc), TRC (.trc), python-can CSV (.csv), BLF (.blf)")
        ->required();
    addLogOptions(command, options);
}

void addProjectArgument(CLI::App& command, std::string& folder) {
    command.add_option("PROJECT_DIR", folder, "the configuration folder")->required();
}

// The text must parse as a decimal that fits parseDecimal's uint32 and is above 0. "0" or "abc"
// gives the message.
std::string positiveNumberProblem(const std::string& name, const std::string& text) {
    const std::optional<std::uint32_t> number = parseDecimal(text);
    return number && *number > 0 ? "" : name + " is a whole number above 0, not \"" + text + "\"";
}

void addBitRateOption(CLI::App& command, const std::string& name, std::optional<std::uint32_t>& rate,
                      const std::string& description) {
    // The callback stores parseDecimal's result, which the check has already found to be a
    // positive number.
    command
        .add_option_function<std::string>(
            name, [&rate](const std::string& text) { rate = parseDecimal(text); }, description)
        ->check(
            valueCheck([name](const std::string& text) { return positiveNumberProblem(name, text); }, "N"))
        ->option_text("N");
}

// The text is read with six decimal places into the µs count that take receives. The Option is
// returned so that a caller can mark it required, as --until does.
CLI::Option* addSecondsOption(CLI::App& command, const std::string& name,
                              std::function<void(std::int64_t)> take, const std::string& description) {
    return command
        .add_option_function<std::string>(
            name, [take](const std::string& text) { take(*parseScaledDecimal(text, 6)); }, description)
        ->check(valueCheck(
            [name](const std::string& text) {
                return parseScaledDecimal(text, 6) ? ""
                                                   : name + " is a time in seconds, not \"" + text + "\"";
            },
            "SECONDS"))
        ->option_text("SECONDS");
}

// No check on the folder here. frameTable reports any failure to read the bank pair.
void addImageOption(CLI::App& command, std::optional<std::string>& imageDir) {
    command
        .add_option_function<std::string>(
            "--image", [&imageDir](const std::string& folder) { imageDir = folder; },
            "the bank pair bank1.bin and bank2.bin of this folder instead of the configuration\ncompiled in "
            "memory")
        ->option_text("BANK_DIR");
}

void addCatCommand(CommandLine& commandLine, CLI::App& bus) {
    // Shared between the parser, which fills it, and the run lambda, which reads it after this
    // function has returned.
    auto options = std::make_shared<LogOptions>();
    CLI::App& command = commandLine.add(
        bus, "cat", "LOG... [--log-format FORMAT] [--skip-bad]",
        "print every frame of bus logs as a candump log line",
        [options](std::ostream& out, std::ostream& err) { return runBusCat(*options, out, err); });
    addLogArguments(command, *options);
}

void addSummaryCommand(CommandLine& commandLine, CLI::App& bus) {
    auto options = std::make_shared<SummaryOptions>();
    CLI::App& command = commandLine.add(
        bus, "summary",
        "LOG... [--bitrate N] [--data-bitrate N] [--format text|csv|json] [--log-format FORMAT] [--skip-bad]",
        "per identifier: count, lengths, period, largest gap, first and last time; bus load",
        [options](std::ostream& out, std::ostream& err) { return runBusSummary(*options, out, err); });
    // Registered before the bit rate and format options, like the other log commands.
    addLogArguments(command, options->input);
    addBitRateOption(command, "--bitrate", options->bitRate, "the bus's bit rate, for its load");
    addBitRateOption(command, "--data-bitrate", options->dataBitRate,
                     "CAN FD's data bit rate (default: --bitrate)");
    addFormatOption(command, options->form);
}

void addCheckCommand(CommandLine& commandLine, CLI::App& bus) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App& command = commandLine.add(
        bus, "check", "PROJECT_DIR LOG... [--format text|csv|json] [--log-format FORMAT] [--skip-bad]",
        "judge the configuration against the traffic of bus logs\n(exit status 0: no finding, 1: findings)",
        [options](std::ostream& out, std::ostream& err) { return runBusCheck(*options, out, err); });
    addProjectArgument(command, options->projectDir);
    addLogArguments(command, options->input);
    addFormatOption(command, options->form);
}

void addLearnCommand(CommandLine& commandLine, CLI::App& bus) {
    auto options = std::make_shared<LearnCommandOptions>();
    CLI::App& command = commandLine.add(
        bus, "learn",
        "PROJECT_DIR LOG... [--timeout-factor N] [--dbc FILE] [--id ID]... [--log-format FORMAT] "
        "[--skip-bad]",
        "append what the bus carries and the receive list lacks as receive frames",
        [options](std::ostream& out, std::ostream& err) { return runBusLearn(*options, out, err); });
    addProjectArgument(command, options->projectDir);
    addLogArguments(command, options->input);
    // The callback dereferences toInt, which the check below has already required to give a value
    // inside the factor limits.
    command
        .add_option_function<std::string>(
            "--timeout-factor", [options](const std::string& text) { options->timeoutFactor = *toInt(text); },
            "a frame's time-out is its median period times N, rounded up to whole ms\n(" +
                std::to_string(kMinTimeoutFactor) + " to " + std::to_string(kMaxTimeoutFactor) +
                ", default " + std::to_string(kDefaultTimeoutFactor) + ")")
        ->check(valueCheck(
            [](const std::string& text) -> std::string {
                const std::optional<std::int32_t> factor = toInt(text);
                if (factor && *factor >= kMinTimeoutFactor && *factor <= kMaxTimeoutFactor)
                    return "";
                return "the time-out factor is a whole number from " + std::to_string(kMinTimeoutFactor) +
                       " to " + std::to_string(kMaxTimeoutFactor);
            },
            "N"))
        ->option_text("N");
    command
        .add_option_function<std::string>(
            "--dbc", [options](const std::string& file) { options->dbcFile = file; },
            "name the frames after the messages of this CAN database")
        ->option_text("FILE");
    // allow_extra_args(false) makes each --id take one value, so several identifiers need the
    // option repeated.
    command
        .add_option("--id", options->identifiers,
                    "learn only this identifier (decimal or 0x hex; with the flag 0x80000000\nits 29-bit "
                    "frame only); "
                    "may be given more than once")
        ->allow_extra_args(false)
        ->check(valueCheck(
            [](const std::string& text) {
                return learnIdentifierOf(text)
                           ? ""
                           : "\"" + text +
                                 "\" is no CAN identifier (decimal or 0x hex, up to 0x1FFFFFFF, "
                                 "or with the extended flag 0x80000000)";
            },
            "ID"))
        ->option_text("ID");
}

void addReplayCommand(CommandLine& commandLine, CLI::App& bus) {
    auto options = std::make_shared<ReplayOptions>();
    CLI::App& command = commandLine.add(
        bus, "replay",
        "PROJECT_DIR LOG [--image BANK_DIR] [--at SECONDS] [--format text|csv|json] [--log-format FORMAT] "
        "[--skip-bad]",
        "run a log through the converter's receive path: every change of an input\nbyte, time-outs and other "
        "events, the input array",
        [options](std::ostream& out, std::ostream& err) { return runBusReplay(*options, out, err); });
    addProjectArgument(command, options->projectDir);
    // Replay reads one log, so its LOG replaces the whole list with that single name.
    command
        .add_option_function<std::string>(
            "LOG", [options](const std::string& log) { options->input.logs = {log}; }, "the bus log")
        ->required();
    // Only the reading options, since the LOG positional above is replay's own.
    addLogOptions(command, options->input);
    addImageOption(command, options->imageDir);
    addSecondsOption(
        command, "--at", [options](std::int64_t micros) { options->atMicros = micros; },
        "stop at this moment of the log (its own time)");
    addFormatOption(command, options->form);
}

void addSendCommand(CommandLine& commandLine, CLI::App& bus) {
    auto options = std::make_shared<SendOptions>();
    CLI::App& command = commandLine.add(
        bus, "send", "PROJECT_DIR OUTPUTS.csv --until SECONDS [--image BANK_DIR]",
        "run changes of the output array through the converter's send path and write\nthe frames as a "
        "candump log",
        [options](std::ostream& out, std::ostream& err) { return runBusSend(*options, out, err); });
    addProjectArgument(command, options->projectDir);
    command
        .add_option("OUTPUTS.csv", options->outputsFile, "changes of the output array: time;position;value")
        ->required();
    // Required, so every send run has an end time for advanceTo.
    addSecondsOption(
        command, "--until", [options](std::int64_t micros) { options->untilMicros = micros; },
        "the end of the simulation, in seconds from 0")
        ->required();
    addImageOption(command, options->imageDir);
}

}  // namespace

// CAN traffic: bus logs read, summed up, checked against the configuration, learned
// from, and run through the converter's receive and send paths.
void addBusCommands(CommandLine& commandLine) {
    // The six commands are registered in this order under the one "bus" group.
    CLI::App& bus =
        commandLine.addGroup("bus", "CAN traffic: bus logs, the configuration against them, simulation");
    addCatCommand(commandLine, bus);
    addSummaryCommand(commandLine, bus);
    addCheckCommand(commandLine, bus);
    addLearnCommand(commandLine, bus);
    addReplayCommand(commandLine, bus);
    addSendCommand(commandLine, bus);
}

}  // namespace velmora::cli
