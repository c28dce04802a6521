/*
 * Builds a DBC database from the project's receive and send frame lists and their byte maps.
 * sideFrames reads one side, throws on a list-level problem, and drops frames the frame check
 * refuses and rows beyond kMaxFrameRows, recording each drop as a note. projectDbc puts receive
 * frames before send frames, names the messages, and turns every mapped data byte into an 8-bit
 * signal. It then notes any identifiers that messages share. exportProjectDbc writes the resulting
 * text atomically and returns the notes.
 */
#include "map/dbc_export.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/text_utils.h"
#include "base/xml_file.h"
#include "dbc/dbc_writer.h"
#include "frames/byte_maps.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"

namespace velmora {
namespace {

// One frame of the configuration on its way into the file.
struct ExportFrame {
    bool receive = true;
    std::uint32_t identifier = 0;
    bool extended = false;
    std::uint32_t length = 0;
    std::string mnemonic;
    std::optional<double> cycleTime;
    TRecInfo map;
};

std::string hexText(std::uint32_t value) {
    char buffer[16];
    // Uppercase hex with no prefix or padding: 0x1A2 gives "1A2".
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

// The byte-map file of one side, read as the compilation reads it; a missing file maps
// nothing.
StoredByteMap readMap(const std::filesystem::path& infoFile, std::vector<TRecInfo> records) {
    // With no frames the map file is not read either, and every record keeps its initial values.
    if (isMissingFile(infoFile) || records.empty()) {
        StoredByteMap none;
        none.records = std::move(records);
        return none;
    }
    pugi::xml_document document;
    loadXmlFile(document, infoFile);
    return readByteMapRows(document, infoFile, std::move(records));
}

template <class Frame>
std::vector<ExportFrame> sideFrames(const FrameListFile<Frame>& list, const std::filesystem::path& listFile,
                                    const std::filesystem::path& infoFile, const TextTable& texts,
                                    std::vector<std::string>& notes) {
    // A problem with row 0 makes the whole list unusable, so export stops with a FileError;
    // problems of single rows are left to the frame check below.
    for (const FileProblem& problem : list.problems)
        if (problem.row == 0)
            throw FileError(problem.message);
    std::vector<TRecInfo> records(list.frames.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].Dim = storedDimension(list.frames[i].Dimension).value_or(0);
    const StoredByteMap map = readMap(infoFile, std::move(records));
    for (const FileProblem& problem : map.problems)
        notes.push_back(problem.message + " (that byte is not exported)");

    std::vector<bool> refused(list.frames.size(), false);
    for (const FrameCheckFailure& failure : frameListFailures(list.frames, texts)) {
        // failure.row is 1-based, as the − 1 shows.
        refused[failure.row - 1] = true;
        notes.push_back("File \"" + displayName(listFile) + "\": " + failure.message +
                        " (the frame is not exported)");
    }
    if (list.frames.size() > static_cast<std::size_t>(kMaxFrameRows))
        notes.push_back("File \"" + displayName(listFile) + "\" holds " + std::to_string(list.frames.size()) +
                        " frames; those beyond row " + std::to_string(kMaxFrameRows) + " are not exported");

    std::vector<ExportFrame> frames;
    const std::size_t count = std::min(list.frames.size(), static_cast<std::size_t>(kMaxFrameRows));
    for (std::size_t i = 0; i < count; ++i) {
        if (refused[i])
            continue;
        const Frame& frame = list.frames[i];
        ExportFrame exported;
        // The check has accepted identifier, type and dimension.
        exported.identifier = static_cast<std::uint32_t>(*toInt(frame.Cob_Id));
        exported.extended = identifierFormat(frame.Type) == IdentifierFormat::Bits29;
        exported.length = static_cast<std::uint32_t>(*toInt(frame.Dimension));
        exported.mnemonic = frame.Mnemonic;
        exported.map = map.records[i];
        if constexpr (std::is_same_v<Frame, SendFrame>) {
            exported.receive = false;
            const std::int32_t period = *toInt(frame.Timer_Send);
            // Only send frames get a cycle time, and only when they are not sent on data change
            // and their period is positive.
            if (!sentOnDataChange(frame) && period > 0)
                exported.cycleTime = period;
        }
        frames.push_back(std::move(exported));
    }
    return frames;
}

// Appends _2, _3 and so on until the name is free: with "RX_1A2" taken, the next gets "RX_1A2_2".
// The chosen name is then reserved.
std::string uniqueName(const std::string& base, std::set<std::string>& used) {
    std::string name = base;
    for (int suffix = 2; used.count(name); ++suffix)
        name = base + "_" + std::to_string(suffix);
    used.insert(name);
    return name;
}

// Mnemonics that are DBC names held by one frame only name their messages; the others
// are named after direction and identifier.
std::vector<std::string> messageNames(const std::vector<ExportFrame>& frames) {
    std::map<std::string, int> uses;
    for (const ExportFrame& frame : frames)
        if (isDbcName(frame.mnemonic))
            ++uses[frame.mnemonic];
    std::vector<std::string> names(frames.size());
    std::set<std::string> used;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (isDbcName(frames[i].mnemonic) && uses[frames[i].mnemonic] == 1)
            used.insert(names[i] = frames[i].mnemonic);
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (names[i].empty())
            names[i] = uniqueName((frames[i].receive ? "RX_" : "TX_") + hexText(frames[i].identifier), used);
    return names;
}

std::string positionName(bool receive, std::uint16_t position) {
    char digits[8];
    // Pads to at least four digits: receive position 7 gives "IN_0007", while 12345 stays
    // "IN_12345".
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(position));
    return (receive ? "IN_" : "OUT_") + std::string(digits);
}

// The signals of a frame's mapped data bytes; `uses` counts each name's uses so far.
std::vector<DbcSignal> byteSignals(const ExportFrame& frame, std::map<std::string, int>& uses) {
    std::vector<DbcSignal> signals;
    // Only bytes both mapped in the record and inside the frame's length become signals.
    const int bytes = std::min<int>(frame.map.byteCount(), static_cast<int>(frame.length));
    for (int k = 1; k <= bytes; ++k) {
        const std::uint16_t position = frame.map.PosB[static_cast<std::size_t>(k - 1)];
        if (position == kNotMapped)
            continue;
        const std::string base = positionName(frame.receive, position);
        // `uses` is shared across all messages, so a second byte mapped to one position is named
        // OUT_0003_2 after OUT_0003.
        const int use = ++uses[base];
        DbcSignal signal;
        signal.name = use == 1 ? base : base + "_" + std::to_string(use);
        // Data byte k starts at bit (k − 1) × 8: byte 3 starts at bit 16.
        signal.startBit = static_cast<std::uint32_t>((k - 1) * 8);
        signal.length = 8;
        signal.byteOrder = DbcByteOrder::LittleEndian;
        signal.isSigned = false;
        signal.maximum = 255;
        if (frame.receive)
            signal.receivers = {kConverterNode};
        signal.comment = std::string("EtherNet/IP ") + (frame.receive ? "input" : "output") + " array byte " +
                         std::to_string(position) + " (data byte " + std::to_string(k) + ")";
        signals.push_back(std::move(signal));
    }
    return signals;
}

// A DBC tells messages apart by identifier alone: frames of the configuration that
// share one (the lists allow it) are all exported, and said.
void noteSharedIdentifiers(const DbcDatabase& database, std::vector<std::string>& notes) {
    // Messages are grouped by rawId, which carries the extended flag, so an 11-bit and a 29-bit
    // frame of the same number fall into different groups.
    std::map<std::uint32_t, std::vector<std::string>> names;
    for (const DbcMessage& message : database.messages)
        names[message.rawId].push_back(message.name);
    for (const DbcMessage& message : database.messages) {
        std::vector<std::string>& sharing = names[message.rawId];
        if (sharing.size() < 2)
            continue;
        notes.push_back("Messages " + joinTexts(sharing, ", ") + " share the identifier 0x" +
                        hexText(message.identifier()) + (message.extended() ? " (29 bits)" : " (11 bits)") +
                        "; CAN tools decode only one of them");
        // Emptying the group makes its later messages skip it, so each shared identifier is noted
        // once, by its first message.
        sharing.clear();
    }
}

}  // namespace

ProjectDbc projectDbc(const ProjectFiles& files, const TextTable& texts) {
    ProjectDbc result;
    std::vector<ExportFrame> frames = sideFrames(readReceiveFramesAndProblems(files.receiveFrames),
                                                 files.receiveFrames, files.receiveInfo, texts, result.notes);
    std::vector<ExportFrame> sendFrames = sideFrames(readSendFramesAndProblems(files.sendFrames),
                                                     files.sendFrames, files.sendInfo, texts, result.notes);
    frames.insert(frames.end(), sendFrames.begin(), sendFrames.end());

    DbcDatabase& database = result.database;
    database.nodes = {kConverterNode};
    const std::vector<std::string> names = messageNames(frames);
    std::map<std::string, int> signalUses;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ExportFrame& frame = frames[i];
        DbcMessage message;
        // The extended flag is ORed into the raw identifier of 29-bit frames.
        message.rawId = frame.identifier | (frame.extended ? kDbcExtendedFlag : 0u);
        message.name = names[i];
        message.length = frame.length;
        if (!frame.receive)
            message.transmitter = kConverterNode;
        message.cycleTime = frame.cycleTime;
        message.signalList = byteSignals(frame, signalUses);
        database.messages.push_back(std::move(message));
    }
    noteSharedIdentifiers(database, result.notes);
    return result;
}

std::vector<std::string> exportProjectDbc(const ProjectFiles& files, const TextTable& texts,
                                          const std::filesystem::path& file) {
    ProjectDbc dbc = projectDbc(files, texts);
    // The whole DBC text is written in one atomic write; a FileError from reading the lists means
    // nothing is written.
    writeFileAtomically(file, writeDbc(dbc.database));
    return std::move(dbc.notes);
}

}  // namespace velmora
