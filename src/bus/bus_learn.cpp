/*
 * Builds receive-list rows for identifiers that the bus carries and the receive list lacks, and
 * appends them to the list file. learnReceiveFrames groups the summary's rows by identifier and
 * format with busIdentifiers and filters them against the named identifiers and the keys
 * identifiersOf takes from the existing list. It then derives each new row's length, timeout and
 * mnemonic from that identifier's classic data summary. Named identifiers that matched nothing on
 * the bus are reported as missing. appendLearnedFrames is a separate, later step that hands the
 * rows to appendReceiveFrames, with a message builder for a list that would grow too large.
 */
#include "bus/bus_learn.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/file_io.h"
#include "base/numbers.h"
#include "bus/bus_check.h"
#include "bus/compiled_frames.h"
#include "frames/project_files.h"
#include "language/text_numbers.h"
#include "language/text_table.h"

namespace velmora {
namespace {

// The top bit of a 32-bit identifier text marks a 29-bit identifier, both when parsing
// (learnIdentifierOf) and when printing (identifierText).
constexpr std::uint32_t kExtendedFlag = 0x80000000;
constexpr std::int64_t kLargestListTimeMs = 10000000;  // the frame lists' largest time

using IdentifierKey = std::pair<bool, std::uint32_t>;  // extended, identifier

// Keys of the rows already in the receive list. A row whose Cob_Id toInt does not accept adds no
// key, so it never stops an identifier from being learned.
std::set<IdentifierKey> identifiersOf(const std::vector<ReceiveFrame>& frames) {
    std::set<IdentifierKey> keys;
    for (const ReceiveFrame& frame : frames) {
        std::int32_t value = 0;
        if (toInt(frame.Cob_Id, value))
            keys.emplace(identifierFormat(frame.Type) == IdentifierFormat::Bits29,
                         static_cast<std::uint32_t>(value));
    }
    return keys;
}

// The most frequent length; of equally frequent ones the longer, so that no byte is lost.
std::uint8_t mostFrequentLength(const IdentifierSummary& row) {
    // best starts at index 0, and the >= lets a later entry win a tie, so lengths and lengthCounts
    // must be parallel. Example: lengths {2, 8} with counts {5, 5} gives best 1 and length 8. With
    // no lengths the loop does not run and 0 is returned, which the caller reports as no data.
    std::size_t best = 0;
    for (std::size_t i = 1; i < row.lengths.size(); ++i)
        if (row.lengthCounts[i] >= row.lengthCounts[best])
            best = i;
    return row.lengths.empty() ? 0 : row.lengths[best];
}

// No period (a frame seen once) gives 0. Example: a period of 12,345 µs with factor 3 is 37,035
// µs; adding 999 and dividing by 1000 rounds up to 38 ms. The result is clamped to
// kLargestListTimeMs.
std::int64_t learnedTimeoutMs(const IdentifierSummary& row, int factor) {
    if (!row.periodMicros)
        return 0;
    const std::int64_t micros = *row.periodMicros * factor;
    return std::min((micros + 999) / 1000, kLargestListTimeMs);
}

// Without a database the Mnemonic stays empty. Otherwise the first message with the same
// identifier and format wins.
std::string mnemonicOf(const DbcDatabase* database, std::uint32_t identifier, bool extended) {
    if (!database)
        return {};
    for (const DbcMessage& message : database->messages)
        if (message.identifier() == identifier && message.extended() == extended)
            return message.name;
    return {};
}

// An unset extended matches both formats, so 0x123 named without the flag learns both the 11-bit
// and the 29-bit frame with that number.
bool matches(const LearnIdentifier& wanted, std::uint32_t identifier, bool extended) {
    return wanted.identifier == identifier && (!wanted.extended || *wanted.extended == extended);
}

// The bus's rows of one identifier and format, whatever kind of frame.
struct BusIdentifier {
    std::uint32_t identifier = 0;
    bool extended = false;
    // Points into traffic.rows, so it is valid only while that report lives.
    const IdentifierSummary* data = nullptr;  // its classic data frames, if any
};

// Only adjacent rows are merged, so the report must keep the rows of one identifier and format
// together. The result follows the rows' order.
std::vector<BusIdentifier> busIdentifiers(const BusSummaryReport& traffic) {
    std::vector<BusIdentifier> identifiers;
    for (const IdentifierSummary& row : traffic.rows) {
        // Bus error rows carry no identifier to learn.
        if (row.key.kind == FrameKind::Error)
            continue;
        if (identifiers.empty() || identifiers.back().identifier != row.key.identifier ||
            identifiers.back().extended != row.key.extended)
            identifiers.push_back({row.key.identifier, row.key.extended, nullptr});
        // Remote and FD rows still create an entry but leave data null, which learnReceiveFrames
        // reports as having no classic data.
        if (row.key.kind == FrameKind::Data)
            identifiers.back().data = &row;
    }
    return identifiers;
}

// Only an identifier named with extended set to true prints with the flag; unset or false prints
// the bare number.
std::string identifierText(const LearnIdentifier& wanted) {
    return hexCobId(wanted.identifier | (wanted.extended.value_or(false) ? kExtendedFlag : 0));
}

}  // namespace

// Examples: "0x80000123" gives 0x123 with extended true. "0x123" gives 0x123 with extended unset,
// matching both formats. A number above kMaxStandardIdentifier can only be 29-bit, so extended is
// set to true for it.
std::optional<LearnIdentifier> learnIdentifierOf(const std::string& text) {
    std::int32_t value = 0;
    if (!toInt(text, value))
        return std::nullopt;
    const auto raw = static_cast<std::uint32_t>(value);
    if (raw & kExtendedFlag) {
        // Once the flag is cleared, the rest must still fit the 29-bit range, or nothing is
        // returned.
        if ((raw & ~kExtendedFlag) > kMaxExtendedIdentifier)
            return std::nullopt;
        return LearnIdentifier{raw & ~kExtendedFlag, true};
    }
    if (value < 0 || raw > kMaxExtendedIdentifier)
        return std::nullopt;
    return LearnIdentifier{raw, raw > kMaxStandardIdentifier ? std::optional<bool>(true) : std::nullopt};
}

LearnedFrames learnReceiveFrames(const BusSummaryReport& traffic, const std::vector<ReceiveFrame>& existing,
                                 const LearnOptions& options, const TextTable& texts) {
    const std::set<IdentifierKey> listed = identifiersOf(existing);
    const bool allIdentifiers = options.identifiers.empty();
    LearnedFrames learned;
    // found[i] records whether the i-th named identifier met any bus identifier. Every matching
    // name is marked, not just the first, because one bus identifier may satisfy several names
    // (for example with and without the flag).
    std::vector<bool> found(options.identifiers.size(), false);
    for (const BusIdentifier& bus : busIdentifiers(traffic)) {
        bool wanted = allIdentifiers;
        for (std::size_t i = 0; i < options.identifiers.size(); ++i)
            if (matches(options.identifiers[i], bus.identifier, bus.extended))
                wanted = found[i] = true;
        if (!wanted)
            continue;
        const std::string name = frameName(bus.identifier, bus.extended, texts);
        // An identifier the list already holds is skipped. It gets a note only when identifiers
        // were named, so a learn-everything run adds no note for each listed frame.
        if (listed.count({bus.extended, bus.identifier})) {
            if (!allIdentifiers)
                learned.notes.push_back(name + texts[bus_text::kAlreadyInList]);
            continue;
        }
        // The identifier appears only as remote or FD frames, so there is no classic data row to
        // size a receive row from.
        if (!bus.data) {
            learned.notes.push_back(name + texts[bus_text::kNotLearnedNoClassicData]);
            continue;
        }
        const std::uint8_t length = mostFrequentLength(*bus.data);
        if (length == 0) {
            learned.notes.push_back(name + texts[bus_text::kNotLearnedNoData]);
            continue;
        }
        // The fields are Cob_Id, type, Dimension clamped to kMaxClassicLength, TimeOut and
        // Mnemonic.
        learned.frames.push_back({hexCobId(bus.identifier), bus.extended ? kType29Bit : kType11Bit,
                                  std::to_string(std::min<std::size_t>(length, kMaxClassicLength)),
                                  std::to_string(learnedTimeoutMs(*bus.data, options.timeoutFactor)),
                                  mnemonicOf(options.database, bus.identifier, bus.extended)});
    }
    // missing keeps the order in which the identifiers were named.
    for (std::size_t i = 0; i < options.identifiers.size(); ++i)
        if (!found[i])
            learned.missing.push_back(identifierText(options.identifiers[i]));
    return learned;
}

FrameListAppend appendLearnedFrames(const std::filesystem::path& listFile,
                                    const std::vector<ReceiveFrame>& frames, const TextTable& texts) {
    // The callback receives how many rows fit and how many were asked for, and builds the refusal
    // text from the text table.
    return appendReceiveFrames(listFile, frames, texts, [&texts](std::size_t fit, std::size_t count) {
        return texts[bus_text::kTooManyToLearn] + std::to_string(count) + texts[bus_text::kOnly] +
               std::to_string(fit) + texts[bus_text::kFitInReceiveList];
    });
}

}  // namespace velmora
