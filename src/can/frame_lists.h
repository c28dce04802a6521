#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The frames of a loaded document by the shared reading rules (root = first node, the
// first list element, every child node one frame, missing attributes empty). All
// children are returned, also beyond kMaxFrameRows. No list element: no frames.
std::vector<ReceiveFrame> readReceiveFrames(const pugi::xml_document& document);
std::vector<SendFrame> readSendFrames(const pugi::xml_document& document);

// The frames of a file. A missing file is an empty list; a file that cannot be read,
// is not well-formed or has no list element under its first node throws FileError.
std::vector<ReceiveFrame> loadReceiveFrames(const std::filesystem::path& file);
std::vector<SendFrame> loadSendFrames(const std::filesystem::path& file);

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

// Whether rows from the first empty Cob-ID cell on still hold text, which saving the
// list would drop.
bool holdsDataBelowFrameRun(const FrameRows& rows);

}  // namespace velmora
