/*
 * Chooses and opens the reader for a bus log in one of five formats. A table ties each format to
 * its name, extension, content test and opener. Lookups by format, by extension and by content all
 * scan the table in order, so for content the first test that accepts the head wins. Without a
 * given format, openBusLogSource reads up to kHeadBytes leading bytes and reconciles name and
 * content in chooseFormat. It then passes the consumed bytes together with the source to withHead
 * before opening. The shared BusLogReader part builds located error messages and, under skipBad,
 * counts bad records and keeps the first few messages.
 */
#include "bus/bus_log_reader.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/file_io.h"
#include "bus/asc_log.h"
#include "bus/blf_log.h"
#include "bus/candump_log.h"
#include "bus/csv_log.h"
#include "bus/trc_log.h"

namespace velmora {

namespace {

struct FormatEntry {
    BusLogFormat format;
    std::string_view name;
    std::string_view extension;
    bool (*looksLike)(std::string_view head);
    std::unique_ptr<BusLogReader> (*open)(std::unique_ptr<ByteSource>, BusLogOptions);
};

// BLF first: its signature is certain. CSV's header before the text logs' looser looks.
const std::array<FormatEntry, 5> kFormats{{
    {BusLogFormat::Blf, "BLF", ".blf", looksLikeBlfLog, openBlfLog},
    {BusLogFormat::Csv, "CSV", ".csv", looksLikeCsvLog, openCsvLog},
    {BusLogFormat::Candump, "candump", ".log", looksLikeCandumpLog, openCandumpLog},
    {BusLogFormat::Trc, "TRC", ".trc", looksLikeTrcLog, openTrcLog},
    {BusLogFormat::Asc, "ASC", ".asc", looksLikeAscLog, openAscLog},
}};

// Every BusLogFormat value needs a row in kFormats, because the found entry is dereferenced
// without a check.
const FormatEntry& entryOf(BusLogFormat format) {
    return *std::find_if(kFormats.begin(), kFormats.end(),
                         [&](const FormatEntry& e) { return e.format == format; });
}

// Enough of a file to see its first line, or BLF's signature.
constexpr std::size_t kHeadBytes = 4096;

// An empty or whitespace-only head is blank. An empty text log cannot show its format, so
// chooseFormat then believes the name, though never for BLF, whose signature must be present.
bool isBlank(std::string_view head) {
    return std::all_of(head.begin(), head.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

[[noreturn]] void refuse(const std::string& name, const std::string& reason) {
    throw FileError("Cannot read bus log \"" + name + "\": " + reason);
}

std::string formatList() {
    return "candump, ASC, TRC, CSV or BLF";
}

// The format of a log whose format was not given: the name's, confirmed by the content;
// for a name no log has, the content's.
BusLogFormat chooseFormat(const std::string& name, std::optional<BusLogFormat> byName,
                          std::string_view head) {
    // Examples: "trace.asc" holding candump lines is refused as a candump log, not the ASC log its
    // name says. "x.txt" with ASC content opens as ASC. A blank "empty.log" opens as candump. A
    // blank "empty.blf" is refused.
    const std::optional<BusLogFormat> byContent = busLogFormatOfContent(head);
    if (!byName) {
        if (!byContent)
            refuse(name, "its name ends in none of .log, .asc, .trc, .csv, .blf and its content is no " +
                             formatList() + " log");
        return *byContent;
    }
    if (byContent == byName || (!byContent && *byName != BusLogFormat::Blf && isBlank(head)))
        return *byName;
    const std::string expected = std::string(busLogFormatName(*byName)) + " log";
    if (byContent)
        refuse(name, "it holds a " + std::string(busLogFormatName(*byContent)) + " log, not the " + expected +
                         " its name says");
    refuse(name, "its content is no " + expected + " (nor any other " + formatList() + " log)");
}

}  // namespace

std::string_view busLogFormatName(BusLogFormat format) {
    return entryOf(format).name;
}

std::optional<BusLogFormat> busLogFormatOfName(const std::filesystem::path& file) {
    // path::extension keeps the dot, which matches the table's ".asc" form. It is lower-cased so
    // that "TRACE.ASC" matches. A name without an extension gives an empty string and no format.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    for (const FormatEntry& entry : kFormats)
        if (extension == entry.extension)
            return entry.format;
    return std::nullopt;
}

std::optional<BusLogFormat> busLogFormatOfContent(std::string_view head) {
    // Order matters here: BLF is tested before CSV, and CSV before the looser text tests.
    for (const FormatEntry& entry : kFormats)
        if (entry.looksLike(head))
            return entry.format;
    return std::nullopt;
}

std::string BusLogReader::messageAt(const std::string& place, const std::string& problem) const {
    return std::string(busLogFormatName(format_)) + " log \"" + fileName_ + "\", " + place + ": " + problem;
}

// Under skipBad every bad record is counted, but only the first kKeptProblems (5) messages are
// kept.
void BusLogReader::badRecord(std::string message) {
    if (!options_.skipBad)
        throw FileError(message);
    ++skipped_;
    if (problems_.size() < kKeptProblems)
        problems_.push_back(std::move(message));
}

std::unique_ptr<BusLogReader> openBusLogSource(std::unique_ptr<ByteSource> source,
                                               std::optional<BusLogFormat> format, BusLogOptions options) {
    if (!format) {
        std::string head(kHeadBytes, '\0');
        // The head is shrunk to the bytes actually read, so a short file gives a short head.
        head.resize(source->readFully(head.data(), head.size()));
        format = chooseFormat(source->name(), busLogFormatOfName(source->name()), head);
        // The head's bytes have already been read from the source, so they travel with it into
        // withHead.
        source = withHead(std::move(head), std::move(source));
    }
    // A given format skips every check and opens the source as it is.
    return entryOf(*format).open(std::move(source), options);
}

std::unique_ptr<BusLogReader> openBusLog(const std::filesystem::path& file,
                                         std::optional<BusLogFormat> format, BusLogOptions options) {
    return openBusLogSource(openFileSource(file), format, options);
}

}  // namespace velmora
