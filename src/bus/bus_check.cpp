/*
 * Checks a configuration's compiled receive and send frames against a log's traffic summary, and
 * lists the bus identifiers that no frame takes. checkAgainstTraffic indexes the summary rows by
 * format, identifier and frame kind. It runs each receive frame through the lookup, length and
 * time-out checks and each send frame through the transmitter check. Every finding goes into a
 * FindingList, which puts a prefix and the frame name before its text. The index keeps pointers
 * into the summary's rows and the list keeps a reference to the text table; both are used only
 * during the call.
 */
#include "bus/bus_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "language/text_numbers.h"
#include "language/text_table.h"

namespace velmora {
namespace {

// The traffic of one identifier in one format, for each kind of frame.
class TrafficIndex {
public:
    // Duplicate keys keep the first row, since emplace leaves an existing entry in place.
    explicit TrafficIndex(const BusSummaryReport& traffic) {
        for (const IdentifierSummary& row : traffic.rows)
            rows_.emplace(row.key, &row);
    }

    // The key is built as format, identifier, kind; the result is null when the bus never carried
    // that combination.
    const IdentifierSummary* find(std::uint32_t identifier, bool extended, FrameKind kind) const {
        const auto at = rows_.find({extended, identifier, kind});
        return at == rows_.end() ? nullptr : at->second;
    }
    // Only classic data frames match here; CAN FD and error frames of the identifier are separate
    // rows.
    const IdentifierSummary* data(std::uint32_t identifier, bool extended) const {
        return find(identifier, extended, FrameKind::Data);
    }

private:
    std::map<SummaryKey, const IdentifierSummary*> rows_;
};

// Time-outs in the configuration are in milliseconds, while the summary's gaps and periods are in
// microseconds; this scales the former.
constexpr std::int64_t kMicrosPerMs = 1000;
// A time-out above this many periods draws the TimeoutLong warning.
constexpr std::int64_t kLongTimeoutPeriods = 10;

class FindingList {
public:
    FindingList(const TextTable& texts) : texts_(texts) {}

    // The finding's text reads prefix, then frame name, then `text`, so callers pass only what
    // follows the frame name.
    void add(const char* file, const CompiledFrame& frame, BusFindingKind kind, int prefix,
             const std::string& text) {
        findings_.push_back(
            {file, frame.row, frame.identifier(), frame.extended(), kind,
             texts_[prefix] + frameName(frame.identifier(), frame.extended(), texts_) + text});
    }
    const TextTable& texts() const { return texts_; }
    // Callable only on an rvalue, since it moves the findings out. The stable sort keeps findings
    // of one file and row in the order they were added, e.g. a frame's length findings before its
    // time-out findings.
    std::vector<BusFinding> sorted() && {
        std::stable_sort(findings_.begin(), findings_.end(), [](const BusFinding& a, const BusFinding& b) {
            return a.file != b.file ? a.file < b.file : a.row < b.row;
        });
        return std::move(findings_);
    }

private:
    const TextTable& texts_;
    std::vector<BusFinding> findings_;
};

// "data bytes 7 to 8" or "data byte 8".
std::string byteRange(std::size_t first, std::size_t last, const TextTable& texts) {
    if (first == last)
        return texts[bus_text::kDataByte] + std::to_string(first);
    return texts[bus_text::kDataBytes] + std::to_string(first) + texts[bus_text::kTo] + std::to_string(last);
}

// Each length in seen.lengths that differs from Dimension gets its own finding. With Dimension 6,
// a length of 8 names data bytes 7 to 8 as dropped, and a length of 5 names data byte 6 as left
// unfilled; byte numbers count from 1.
void checkLengths(const CompiledFrame& frame, const IdentifierSummary& seen, FindingList& list) {
    const TextTable& texts = list.texts();
    const std::size_t dimension = frame.entry.Dimension;
    for (const std::uint8_t length : seen.lengths) {
        if (length == dimension)
            continue;
        const bool longer = length > dimension;
        const std::string what =
            longer ? byteRange(dimension + 1, length, texts) + texts[bus_text::kWouldBeDropped]
                   : byteRange(length + 1, dimension, texts) + texts[bus_text::kWouldStayUnfilled];
        list.add(kReceiveFrameFileName, frame, BusFindingKind::Length, bus_text::kErrorPrefix,
                 texts[bus_text::kArrivesWith] + std::to_string(length) +
                     texts[bus_text::kDataBytesDimension] + std::to_string(dimension) + what);
    }
}

void checkTimeout(const CompiledFrame& frame, const IdentifierSummary& seen, FindingList& list) {
    const TextTable& texts = list.texts();
    const std::int64_t timeout = frame.entry.TimeOut;
    // A time-out of 0 is not checked, and with fewer than two frames there is no gap to compare.
    if (timeout == 0 || seen.count < 2)
        return;
    const std::string timeoutText = texts[bus_text::kTimeOut] + std::to_string(timeout);
    // Example: TimeOut 50 gives 50000 µs; a largest gap of 60000 µs exceeds it, so the frame would
    // time out in normal traffic.
    if (timeout * kMicrosPerMs < seen.largestGapMicros)
        list.add(kReceiveFrameFileName, frame, BusFindingKind::TimeoutShort, bus_text::kErrorPrefix,
                 timeoutText + texts[bus_text::kShorterThanGap] + millisecondsText(seen.largestGapMicros) +
                     texts[bus_text::kWouldTimeOut]);
    // This check is independent of the one above, so one frame can draw both. Example: a period of
    // 10000 µs allows up to 100000 µs, so TimeOut 150 (150000 µs) draws the warning.
    if (seen.periodMicros && timeout * kMicrosPerMs > kLongTimeoutPeriods * *seen.periodMicros)
        list.add(kReceiveFrameFileName, frame, BusFindingKind::TimeoutLong, bus_text::kWarningPrefix,
                 timeoutText + texts[bus_text::kMoreThanTenPeriods] + millisecondsText(*seen.periodMicros) +
                     texts[bus_text::kNoticedLate]);
}

void checkReceiveFrame(const CompiledFrame& frame, const TrafficIndex& traffic, FindingList& list) {
    const TextTable& texts = list.texts();
    const IdentifierSummary* seen = traffic.data(frame.identifier(), frame.extended());
    // The frame is not carried as a data frame in this format. If the other format carries it, the
    // finding names the format the bus uses (an extended frame seen only as 11 bits); otherwise
    // the frame is never seen. Either way the length and time-out checks need traffic, so they are
    // skipped.
    if (!seen) {
        const bool inOtherFormat = traffic.data(frame.identifier(), !frame.extended()) != nullptr;
        if (inOtherFormat)
            list.add(kReceiveFrameFileName, frame, BusFindingKind::OtherFormat, bus_text::kErrorPrefix,
                     texts[frame.extended() ? bus_text::kOnlyAs11Bits : bus_text::kOnlyAs29Bits]);
        else
            list.add(kReceiveFrameFileName, frame, BusFindingKind::NeverSeen, bus_text::kErrorPrefix,
                     texts[bus_text::kNeverSeen]);
        return;
    }
    checkLengths(frame, *seen, list);
    checkTimeout(frame, *seen, list);
}

void checkSendFrame(const CompiledFrame& frame, const TrafficIndex& traffic, FindingList& list) {
    // Data or CAN FD frames of the same identifier and format count as another transmitter; error
    // frames do not.
    if (traffic.data(frame.identifier(), frame.extended()) ||
        traffic.find(frame.identifier(), frame.extended(), FrameKind::Fd))
        list.add(kSendFrameFileName, frame, BusFindingKind::TwoTransmitters, bus_text::kErrorPrefix,
                 list.texts()[bus_text::kTwoTransmitters]);
}

using IdentifierSet = std::set<std::pair<bool, std::uint32_t>>;

// Receive and send frames count alike; pairs are (extended, identifier), matching the order
// untaken identifiers are reported in.
IdentifierSet identifiersTaken(const CompiledFrames& frames) {
    IdentifierSet set;
    for (const auto* side : {&frames.receive, &frames.send})
        for (const CompiledFrame& frame : *side)
            set.emplace(frame.extended(), frame.identifier());
    return set;
}

// Every identifier and format of the bus (error frames have none) that no frame takes,
// its frames of every kind counted together.
std::vector<UntakenIdentifier> untakenIdentifiers(const CompiledFrames& frames,
                                                  const BusSummaryReport& traffic, const TextTable& texts) {
    const IdentifierSet taken = identifiersTaken(frames);
    std::vector<UntakenIdentifier> untaken;
    for (const IdentifierSummary& row : traffic.rows) {
        if (row.key.kind == FrameKind::Error || taken.count({row.key.extended, row.key.identifier}))
            continue;
        // Rows of one identifier and format are merged only when they are adjacent, so this relies
        // on traffic.rows keeping the kinds of an identifier together. E.g. a data row of 0x100
        // with 40 frames followed by its CAN FD row with 2 gives one entry with 42 frames.
        if (untaken.empty() || untaken.back().identifier != row.key.identifier ||
            untaken.back().extended != row.key.extended)
            untaken.push_back({row.key.identifier, row.key.extended, 0, {}});
        untaken.back().frames += row.count;
    }
    // Texts are built after merging, so each carries the summed count.
    for (UntakenIdentifier& identifier : untaken)
        identifier.text = texts[bus_text::kNotePrefix] +
                          frameName(identifier.identifier, identifier.extended, texts) +
                          texts[bus_text::kNoRowTakes] + std::to_string(identifier.frames);
    return untaken;
}

}  // namespace

std::string_view busFindingKindName(BusFindingKind kind) {
    static constexpr std::array<std::string_view, 6> kNames{
        "never_seen", "other_format", "length", "timeout_short", "timeout_long", "two_transmitters"};
    // The names are indexed by the enum's value, so they must stay in the enum's declaration
    // order.
    return kNames[static_cast<std::size_t>(kind)];
}

std::string frameName(std::uint32_t identifier, bool extended, const TextTable& texts) {
    return texts[bus_text::kCobId] + hexCobId(identifier) +
           texts[extended ? bus_text::k29Bits : bus_text::k11Bits];
}

std::string millisecondsText(std::int64_t micros) {
    const bool negative = micros < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 from overflowing.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000);
    std::uint64_t fraction = magnitude % 1000;
    if (fraction == 0)
        return text;
    std::string decimals = std::to_string(fraction);
    // Pads the fraction to three digits, then drops trailing zeros: 1050 gives "1.05", 1500 gives
    // "1.5", -7 gives "-0.007", while 2000 returns earlier as "2".
    decimals.insert(0, 3 - decimals.size(), '0');
    while (decimals.back() == '0')
        decimals.pop_back();
    return text + "." + decimals;
}

BusCheckResult checkAgainstTraffic(const CompiledFrames& frames, const BusSummaryReport& traffic,
                                   const TextTable& texts) {
    const TrafficIndex index(traffic);
    FindingList list(texts);
    // Receive findings are added before send findings; the sort afterwards orders all of them by
    // file name and row.
    for (const CompiledFrame& frame : frames.receive)
        checkReceiveFrame(frame, index, list);
    for (const CompiledFrame& frame : frames.send)
        checkSendFrame(frame, index, list);
    return {std::move(list).sorted(), untakenIdentifiers(frames, traffic, texts)};
}

}  // namespace velmora
