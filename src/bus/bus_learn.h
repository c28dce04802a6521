#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bus/bus_summary.h"
#include "dbc/dbc_reader.h"
#include "frames/dbc_import.h"
#include "frames/frame_lists.h"

namespace velmora {

class TextTable;

// An identifier named for learning: `extended` unset matches both formats.
struct LearnIdentifier {
    std::uint32_t identifier = 0;
    std::optional<bool> extended;
};

// The identifier a command line names: decimal or "0x" hex, with or without the
// extended flag 0x80000000 (which asks for the 29-bit frame only). Nothing for a text
// that is no identifier.
std::optional<LearnIdentifier> learnIdentifierOf(const std::string& text);

struct LearnOptions {
    int timeoutFactor = kDefaultTimeoutFactor;
    const DbcDatabase* database = nullptr;     // names the frames it holds
    std::vector<LearnIdentifier> identifiers;  // only these; empty: every identifier
};

// What the bus carries and the receive list lacks, as receive rows: Cob_Id "0x" and
// upper-case hex, the type of its format, the most frequent length as Dimension (the
// longer of equally frequent ones), as TimeOut the factor times the median period,
// rounded up to whole milliseconds (0 for a frame seen once; at most the list's
// largest time), and the message's name from the database as Mnemonic.
struct LearnedFrames {
    std::vector<ReceiveFrame> frames;  // by format, then identifier
    std::vector<std::string> notes;    // identifiers passed over and why, in the user's language
    std::vector<std::string> missing;  // named identifiers the bus does not carry, as named
};

// Only classic data frames make a receive row: a frame the bus carries only as remote
// or CAN FD frames, or without data bytes, is passed over with a note (named
// identifiers always; others when they have no row yet).
LearnedFrames learnReceiveFrames(const BusSummaryReport& traffic, const std::vector<ReceiveFrame>& existing,
                                 const LearnOptions& options, const TextTable& texts);

// Appends learned frames to the receive list file whole and atomically, through its own
// reader, check and writer: refused without writing when the list would hold more than
// kMaxFrameRows frames or the check fails. Throws FileError when the list cannot be
// read (its list element missing included) or saved.
FrameListAppend appendLearnedFrames(const std::filesystem::path& listFile,
                                    const std::vector<ReceiveFrame>& frames, const TextTable& texts);

}  // namespace velmora
