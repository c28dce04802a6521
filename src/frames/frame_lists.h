#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_problem.h"

namespace velmora {

class TextTable;

// One frame of Receive_Frame.xml: the texts of its cells exactly as typed.
struct ReceiveFrame {
    std::string Cob_Id;
    std::string Type;
    std::string Dimension;
    std::string TimeOut;
    std::string Mnemonic;
    bool operator==(const ReceiveFrame&) const = default;
};

// One frame of Send_Frame.xml: the texts of its cells exactly as typed.
struct SendFrame {
    std::string Cob_Id;
    std::string Type;
    std::string Dimension;
    std::string Send_Type;
    std::string Timer_Send;
    std::string Mnemonic;
    bool operator==(const SendFrame&) const = default;
};

// Each frame list holds at most this many frames (the rows of its table).
inline constexpr int kMaxFrameRows = 500;

// The fixed items of the drop-down columns.
inline constexpr const char* kSendOnDataChange = "On Data Change";
inline constexpr const char* kSendOnTimer = "On Timer";

// Identifier format of a type text, compared trimmed and without regard to case;
// any other text is no format at all.
enum class IdentifierFormat { Bits11, Bits29, Unknown };
IdentifierFormat identifierFormat(std::string_view typeText);

// Whether a send frame goes out on a change of its data ("ON DATA CHANGE" in upper case).
bool sentOnDataChange(const SendFrame& frame);

// A frame-list file as its one reader takes it, for its window, the byte maps, the
// check and the compilation alike: the frames by the shared reading rules (root =
// first node, the first list element, every child node one frame, missing attributes
// empty; all children, also beyond kMaxFrameRows), and, in reading order, what the
// compilation refuses: a missing list element, or per row each attribute the device
// needs (Cob_Id, Dimension and TimeOut or Timer_Send) that is missing or not an
// integer.
template <class Frame>
struct FrameListFile {
    std::vector<Frame> frames;
    std::vector<FileProblem> problems;
};
using ReceiveFrameList = FrameListFile<ReceiveFrame>;
using SendFrameList = FrameListFile<SendFrame>;

// The readers, named after what they take and give: `...OfDocument` takes a document
// already loaded, `read...` reads the file; `...AndProblems` gives the problems beside
// the frames, `...RequiringList` refuses a file the compilation refuses as a whole.

// The frames and problems of a loaded document; `file` names it in the problems.
ReceiveFrameList receiveFramesAndProblemsOfDocument(const pugi::xml_document& document,
                                                    const std::filesystem::path& file);
SendFrameList sendFramesAndProblemsOfDocument(const pugi::xml_document& document,
                                              const std::filesystem::path& file);

// The frames and problems of a file. A missing file is an empty list without problems;
// a file that cannot be read or is not well-formed throws FileError naming it.
ReceiveFrameList readReceiveFramesAndProblems(const std::filesystem::path& file);
SendFrameList readSendFramesAndProblems(const std::filesystem::path& file);

// The frames of a loaded document, the problems left aside (no list element: no frames).
std::vector<ReceiveFrame> receiveFramesOfDocument(const pugi::xml_document& document);
std::vector<SendFrame> sendFramesOfDocument(const pugi::xml_document& document);

// The frames of a file, which must have its list element: FileError otherwise, as for
// a file that cannot be read or is not well-formed. A missing file is an empty list.
std::vector<ReceiveFrame> readReceiveFramesRequiringList(const std::filesystem::path& file);
std::vector<SendFrame> readSendFramesRequiringList(const std::filesystem::path& file);

// A frame's number of data bytes as the device keeps it (its Dimension in 8 bits), or
// nothing when the Dimension is not an integer.
std::optional<std::uint8_t> storedDimension(std::string_view dimensionText);

// The document of a frame list: root, list element with one `row` per frame, then
// the version comment after the root.
void buildReceiveFramesDocument(pugi::xml_document& document, const std::vector<ReceiveFrame>& frames);
void buildSendFramesDocument(pugi::xml_document& document, const std::vector<SendFrame>& frames);

// Writes the file whole and atomically; FileError when it cannot.
void saveReceiveFrames(const std::filesystem::path& file, const std::vector<ReceiveFrame>& frames);
void saveSendFrames(const std::filesystem::path& file, const std::vector<SendFrame>& frames);

// A frame that breaks a rule of the check: its row (from 1) and the message the
// user sees for it.
struct FrameCheckFailure {
    std::size_t row = 0;
    std::string message;
};

// Every frame that breaks a rule, in row order, each with its first broken rule.
std::vector<FrameCheckFailure> frameListFailures(const std::vector<ReceiveFrame>& frames,
                                                 const TextTable& texts);
std::vector<FrameCheckFailure> frameListFailures(const std::vector<SendFrame>& frames,
                                                 const TextTable& texts);

// The data check of a frame list: the first failure as the message the user sees
// ("Error row " + row number + the rule's text), or nothing when every frame is valid.
// The dialogs' data check under its fixed name controllo_dati; frameListFailures lists all.
std::optional<std::string> controllo_dati(const std::vector<ReceiveFrame>& frames, const TextTable& texts);
std::optional<std::string> controllo_dati(const std::vector<SendFrame>& frames, const TextTable& texts);

// Table rows (the data cells of rows 1, 2, ..., one text per column from column 1)
// and frames. A frame list is the run of rows from the first one down to the first
// row whose Cob-ID cell is empty.
using FrameRows = std::vector<std::vector<std::string>>;
std::vector<ReceiveFrame> receiveFramesOfRows(const FrameRows& rows);
std::vector<SendFrame> sendFramesOfRows(const FrameRows& rows);
std::vector<std::string> cellsOf(const ReceiveFrame& frame);
std::vector<std::string> cellsOf(const SendFrame& frame);

// The note for a file with more frames than a table has rows: only the first
// kMaxFrameRows are shown, and only those are saved again.
std::string tooManyFramesNote(const std::filesystem::path& file, std::size_t frameCount);

// Frames appended to a frame-list file: the rows added (the number of the first, from
// 1, and their cells), or why nothing was written.
struct FrameListAppend {
    std::optional<std::string> refusal;
    std::size_t firstRow = 0;
    std::vector<std::vector<std::string>> rows;
};

// Words the refusal when `count` frames are to be appended and only `fit` more fit.
using TooManyToAppend = std::function<std::string(std::size_t fit, std::size_t count)>;

// Appends the frames to the list file whole and atomically, through the list's own
// reader, check and writer: refused without writing when the list would hold more than
// kMaxFrameRows frames (worded by `tooMany`) or the check fails. Throws FileError when
// the list cannot be read (its list element missing included) or saved.
FrameListAppend appendReceiveFrames(const std::filesystem::path& listFile,
                                    const std::vector<ReceiveFrame>& added, const TextTable& texts,
                                    const TooManyToAppend& tooMany);
FrameListAppend appendSendFrames(const std::filesystem::path& listFile, const std::vector<SendFrame>& added,
                                 const TextTable& texts, const TooManyToAppend& tooMany);

// Whether rows from the first empty Cob-ID cell on still hold text, which saving the
// list would drop.
bool holdsDataBelowFrameRun(const FrameRows& rows);

}  // namespace velmora
