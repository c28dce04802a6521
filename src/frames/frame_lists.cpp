/*
 * Reads, checks, writes and appends the receive and send frame lists through one set of templates,
 * each steered by a per-type Layout. Reading takes a file or loaded document into row cells, then
 * framesAndProblemsOfRows copies each present cell into its frame member and notes the integer
 * attributes the compilation needs. Writing builds an XML document from the same field order. The
 * dialogs' path turns table rows into frames up to the first empty Cob-ID and runs the rule check.
 * appendFrames chains reader, capacity test, check and writer, and saves only when all pass. The
 * public functions are thin wrappers per frame type.
 */
#include "frames/frame_lists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/text_utils.h"
#include "base/xml_file.h"
#include "frames/project_files.h"
#include "language/text_numbers.h"
#include "language/text_table.h"

namespace velmora {
namespace {

// An XML attribute name paired with the frame member it fills; the position in a Layout's fields
// array is both the attribute's file order and its table column.
template <class Frame>
struct Field {
    const char* attribute;
    std::string Frame::*member;
};

// Everything that tells the two lists apart: their names, their attributes in file
// and column order, the smallest number of data bytes and their check texts.
template <class Frame>
struct Layout;

// Receive frames have five fields, with TimeOut as their time value and at least one data byte.
template <>
struct Layout<ReceiveFrame> {
    static constexpr const char* root = kReceiveFrameRoot;
    static constexpr const char* list = kReceiveFrameList;
    static constexpr std::array<Field<ReceiveFrame>, 5> fields{
        {{kCobIdAttribute, &ReceiveFrame::Cob_Id},
         {kTypeAttribute, &ReceiveFrame::Type},
         {kDimensionAttribute, &ReceiveFrame::Dimension},
         {kTimeOutAttribute, &ReceiveFrame::TimeOut},
         {kMnemonicAttribute, &ReceiveFrame::Mnemonic}}};
    // The member firstBrokenRule range-checks as the frame's time, from 0 to kMaxTime.
    static constexpr std::string ReceiveFrame::*time = &ReceiveFrame::TimeOut;
    // The attributes the device needs as integers, in the order the compilation reads them.
    static constexpr std::array<const char*, 3> integers{kCobIdAttribute, kDimensionAttribute,
                                                         kTimeOutAttribute};
    // A receive frame must carry at least one data byte, so a Dimension of "0" fails here but
    // passes for a send frame.
    static constexpr int minDimension = 1;
    static constexpr const frame_list_text::Numbers& texts = frame_list_text::kReceive;
};

// Send frames have six fields, with Timer_Send as their time value and possibly no data bytes.
template <>
struct Layout<SendFrame> {
    static constexpr const char* root = kSendFrameRoot;
    static constexpr const char* list = kSendFrameList;
    static constexpr std::array<Field<SendFrame>, 6> fields{{{kCobIdAttribute, &SendFrame::Cob_Id},
                                                             {kTypeAttribute, &SendFrame::Type},
                                                             {kDimensionAttribute, &SendFrame::Dimension},
                                                             {kSendTypeAttribute, &SendFrame::Send_Type},
                                                             {kTimerSendAttribute, &SendFrame::Timer_Send},
                                                             {kMnemonicAttribute, &SendFrame::Mnemonic}}};
    static constexpr std::string SendFrame::*time = &SendFrame::Timer_Send;
    static constexpr std::array<const char*, 3> integers{kCobIdAttribute, kDimensionAttribute,
                                                         kTimerSendAttribute};
    // A send frame may carry zero data bytes.
    static constexpr int minDimension = 0;
    static constexpr const frame_list_text::Numbers& texts = frame_list_text::kSend;
};

// The largest identifier that fits in 11 bits (2047); the 29-bit bound below fits in int32, so
// toInt can reach it.
constexpr std::uint32_t kMaxId11 = 0x7FF;
constexpr std::uint32_t kMaxId29 = 0x1FFFFFFF;
constexpr std::int32_t kMaxDimension = 8;
constexpr std::int32_t kMaxTime = 10000000;

// Not a number, and every negative number, lies outside every identifier range.
bool identifierWithin(const std::string& text, std::uint32_t maximum) {
    // The cast to unsigned happens only after the sign test, so "-1" fails instead of wrapping to
    // a huge value; with the 11-bit bound "2047" passes and "2048" fails.
    const std::optional<std::int32_t> value = toInt(text);
    return value && *value >= 0 && static_cast<std::uint32_t>(*value) <= maximum;
}

// Both bounds are inclusive; text that toInt rejects fails whatever the range.
bool numberWithin(const std::string& text, std::int32_t minimum, std::int32_t maximum) {
    const std::optional<std::int32_t> value = toInt(text);
    return value && *value >= minimum && *value <= maximum;
}

// The first rule a frame breaks, as the text number of its message.
template <class Frame>
std::optional<int> firstBrokenRule(const Frame& frame) {
    // Rules are tried in a fixed order: type, identifier range for that type, Dimension, then
    // time. An unknown type returns before the Cob-ID is looked at, so it hides a bad identifier;
    // Mnemonic and Send_Type are never checked here.
    const frame_list_text::Numbers& rules = Layout<Frame>::texts;
    switch (identifierFormat(frame.Type)) {
        case IdentifierFormat::Unknown:
            return rules.typeInvalid;
        case IdentifierFormat::Bits11:
            if (!identifierWithin(frame.Cob_Id, kMaxId11))
                return rules.id11OutOfRange;
            break;
        case IdentifierFormat::Bits29:
            if (!identifierWithin(frame.Cob_Id, kMaxId29))
                return rules.id29OutOfRange;
            break;
    }
    if (!numberWithin(frame.Dimension, Layout<Frame>::minDimension, kMaxDimension))
        return rules.dimensionOutOfRange;
    if (!numberWithin(frame.*Layout<Frame>::time, 0, kMaxTime))
        return rules.timeOutOfRange;
    return std::nullopt;
}

template <class Frame>
std::vector<FrameCheckFailure> checkFrames(const std::vector<Frame>& frames, const TextTable& texts) {
    // Frames past kMaxFrameRows are not checked. Rows are numbered from 1: a failing frame at
    // index 2 gives the errorRow text, then "3", then the rule's text.
    const std::size_t count = std::min(frames.size(), static_cast<std::size_t>(kMaxFrameRows));
    std::vector<FrameCheckFailure> failures;
    for (std::size_t index = 0; index < count; ++index) {
        if (const std::optional<int> broken = firstBrokenRule(frames[index]))
            failures.push_back({index + 1, texts[Layout<Frame>::texts.errorRow] + std::to_string(index + 1) +
                                               texts[*broken]});
    }
    return failures;
}

// Takes the failures by value so the first message can be moved out rather than copied.
std::optional<std::string> firstFailure(std::vector<FrameCheckFailure> failures) {
    if (failures.empty())
        return std::nullopt;
    return std::move(failures.front().message);
}

// The attribute names of a list's rows, in file order.
template <class Frame>
constexpr auto fieldNames() {
    // The attribute names alone, in file order, as the row readers take them.
    std::array<const char*, Layout<Frame>::fields.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = Layout<Frame>::fields[i].attribute;
    return names;
}

// Where each attribute the device needs as an integer stands among the fields.
template <class Frame>
constexpr auto integerFieldIndices() {
    // Linear search for each integer attribute's position among the fields; receive gives 0, 2, 3
    // and send gives 0, 2, 4. A name not found leaves its index at fields.size(), which the
    // static_assert in framesAndProblemsOfRows rejects at compile time.
    std::array<std::size_t, Layout<Frame>::integers.size()> indices{};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::string_view name = Layout<Frame>::integers[i];
        while (indices[i] < Layout<Frame>::fields.size() &&
               name != Layout<Frame>::fields[indices[i]].attribute)
            ++indices[i];
    }
    return indices;
}

// Computed once per frame type, so both readers pass the same array.
template <class Frame>
constexpr auto kFieldNames = fieldNames<Frame>();

template <class Frame>
FrameListFile<Frame> framesAndProblemsOfRows(const RowCells& rows, const std::filesystem::path& file) {
    FrameListFile<Frame> list;
    // Without the list element there are no frames, only the one problem.
    if (!rows.hasList) {
        list.problems.push_back(missingListProblem(file, Layout<Frame>::list));
        return list;
    }
    static constexpr auto& names = kFieldNames<Frame>;
    static constexpr auto integers = integerFieldIndices<Frame>();
    static_assert(std::all_of(integers.begin(), integers.end(),
                              [](std::size_t i) { return i < Layout<Frame>::fields.size(); }));
    list.frames.reserve(rows.rows);
    for (std::size_t index = 0; index < rows.rows; ++index) {
        // The row's cells are indexed by field position, in the order of kFieldNames given to the
        // row reader.
        const std::string_view* cells = rows.row(index);
        Frame& frame = list.frames.emplace_back();
        // Built and moved in rather than assigned: most texts are short and stay in
        // the string itself.
        for (std::size_t i = 0; i < names.size(); ++i) {
            // A missing cell leaves the member as an empty string, so a missing attribute and an
            // empty one read the same.
            if (!isMissingCell(cells[i]))
                frame.*Layout<Frame>::fields[i].member = std::string(cells[i]);
        }
        // Only adds problems, numbered from row 1; the parsed value is discarded and the frame
        // stays in the list even when its integers are bad.
        for (std::size_t i : integers) {
            std::int32_t checked = 0;
            requiredInteger(cells[i], names[i], file, index + 1, 0, list.problems, checked);
        }
    }
    return list;
}

template <class Frame>
FrameListFile<Frame> framesAndProblemsOfDocument(const pugi::xml_document& document,
                                                 const std::filesystem::path& file) {
    // A loaded document goes through the same row rules as a file read from disk.
    return framesAndProblemsOfRows<Frame>(rowCellsOf(document, Layout<Frame>::list, kFieldNames<Frame>),
                                          file);
}

template <class Frame>
FrameListFile<Frame> readFramesAndProblems(const std::filesystem::path& file) {
    // A missing file is an empty list with no problems and is not read at all.
    if (isMissingFile(file))
        return {};
    RowFile rows;
    readRowFile(rows, file, Layout<Frame>::list, kFieldNames<Frame>);
    return framesAndProblemsOfRows<Frame>(rows.cells, file);
}

template <class Frame>
std::vector<Frame> readFramesRequiringList(const std::filesystem::path& file) {
    FrameListFile<Frame> list = readFramesAndProblems<Frame>(file);
    for (const FileProblem& problem : list.problems) {
        // A problem with row 0 concerns the file as a whole, so the first one throws; problems
        // tied to a row are dropped and the frames returned.
        if (problem.row == 0)
            throw FileError(problem.message);
    }
    return std::move(list.frames);
}

template <class Frame>
void buildDocument(pugi::xml_document& document, const std::vector<Frame>& frames) {
    // Clears whatever the document held, so it can be reused.
    document.reset();
    pugi::xml_node list = document.append_child(Layout<Frame>::root).append_child(Layout<Frame>::list);
    for (const Frame& frame : frames) {
        pugi::xml_node row = list.append_child(kRowElement);
        // Every field is written, an empty one as an empty attribute, in field order.
        for (const Field<Frame>& field : Layout<Frame>::fields)
            row.append_attribute(field.attribute).set_value((frame.*field.member).c_str());
    }
    // The comment is a sibling after the root, not inside it.
    document.append_child(pugi::node_comment).set_value(kProjectFileComment);
}

template <class Frame>
void saveFrames(const std::filesystem::path& file, const std::vector<Frame>& frames) {
    pugi::xml_document document;
    buildDocument(document, frames);
    saveXmlFile(document, file);
}

template <class Frame>
Frame frameOfCells(const std::vector<std::string>& cells) {
    // Cells beyond the fields are ignored, and fields with no cell stay empty; a send row of three
    // cells leaves Send_Type, Timer_Send and Mnemonic empty.
    Frame frame;
    std::size_t column = 0;
    for (const Field<Frame>& field : Layout<Frame>::fields) {
        if (column < cells.size())
            frame.*field.member = cells[column];
        ++column;
    }
    return frame;
}

template <class Frame>
std::vector<std::string> cellsOfFrame(const Frame& frame) {
    // One cell per field in field order, the inverse of frameOfCells.
    std::vector<std::string> cells;
    cells.reserve(Layout<Frame>::fields.size());
    for (const Field<Frame>& field : Layout<Frame>::fields)
        cells.push_back(frame.*field.member);
    return cells;
}

bool hasCobId(const std::vector<std::string>& cells) {
    // The Cob-ID is the first cell; only an empty text ends a frame run, and a cell of blanks
    // still counts as present.
    return !cells.empty() && !cells.front().empty();
}

std::size_t frameRunLength(const FrameRows& rows) {
    // Stops at the first row without a Cob-ID or at kMaxFrameRows; with rows 1 to 3 filled, row 4
    // empty and row 5 filled, the length is 3.
    const std::size_t limit = std::min(rows.size(), static_cast<std::size_t>(kMaxFrameRows));
    std::size_t length = 0;
    while (length < limit && hasCobId(rows[length]))
        ++length;
    return length;
}

template <class Frame>
std::vector<Frame> framesOfRows(const FrameRows& rows) {
    std::vector<Frame> frames;
    const std::size_t length = frameRunLength(rows);
    for (std::size_t index = 0; index < length; ++index)
        frames.push_back(frameOfCells<Frame>(rows[index]));
    return frames;
}

template <class Frame>
FrameListAppend appendFrames(FrameListFile<Frame> list, const std::filesystem::path& listFile,
                             const std::vector<Frame>& added,
                             void (*save)(const std::filesystem::path&, const std::vector<Frame>&),
                             const TextTable& texts, const TooManyToAppend& tooMany) {
    // Whole-file problems throw before any test, so an unreadable list is never appended to.
    for (const FileProblem& problem : list.problems)
        if (problem.row == 0)
            throw FileError(problem.message);
    FrameListAppend result;
    const std::size_t held = list.frames.size();
    const auto maxRows = static_cast<std::size_t>(kMaxFrameRows);
    // Guards the unsigned subtraction when the file already holds more than kMaxFrameRows. With
    // 498 held and 3 added, fit is 2 and tooMany(2, 3) words the refusal.
    const std::size_t fit = held < maxRows ? maxRows - held : 0;
    if (added.size() > fit) {
        result.refusal = tooMany(fit, added.size());
        return result;
    }
    std::vector<Frame> frames = std::move(list.frames);
    frames.insert(frames.end(), added.begin(), added.end());
    // The check covers the existing frames as well, so a bad frame already on disk refuses the
    // append.
    if (std::optional<std::string> failure = controllo_dati(frames, texts)) {
        result.refusal = std::move(failure);
        return result;
    }
    save(listFile, frames);
    // Numbered from 1 after the held frames: with 10 held, the first added frame is row 11.
    result.firstRow = held + 1;
    for (const Frame& frame : added)
        result.rows.push_back(cellsOf(frame));
    return result;
}

}  // namespace

// Exact items are matched first; other text is trimmed and compared without regard to case.
IdentifierFormat identifierFormat(std::string_view typeText) {
    // The items of the drop-down list, as the dialogs store them, are told at once.
    if (typeText == kType11Bit)
        return IdentifierFormat::Bits11;
    if (typeText == kType29Bit)
        return IdentifierFormat::Bits29;
    const std::string_view trimmed = trimBlanks(typeText);
    if (equalsIgnoringCase(trimmed, kType11Bit))
        return IdentifierFormat::Bits11;
    if (equalsIgnoringCase(trimmed, kType29Bit))
        return IdentifierFormat::Bits29;
    return IdentifierFormat::Unknown;
}

std::optional<std::uint8_t> storedDimension(std::string_view dimensionText) {
    const std::optional<std::int32_t> value = toInt(dimensionText);
    if (!value)
        return std::nullopt;
    // Keeps only the low 8 bits: "300" is stored as 44 and "-1" as 255.
    return static_cast<std::uint8_t>(*value & 0xFF);
}

bool sentOnDataChange(const SendFrame& frame) {
    // Compared without regard to case but not trimmed, so surrounding blanks make it false.
    return equalsIgnoringCase(frame.Send_Type, kSendOnDataChange);
}

ReceiveFrameList receiveFramesAndProblemsOfDocument(const pugi::xml_document& document,
                                                    const std::filesystem::path& file) {
    return framesAndProblemsOfDocument<ReceiveFrame>(document, file);
}
SendFrameList sendFramesAndProblemsOfDocument(const pugi::xml_document& document,
                                              const std::filesystem::path& file) {
    return framesAndProblemsOfDocument<SendFrame>(document, file);
}

ReceiveFrameList readReceiveFramesAndProblems(const std::filesystem::path& file) {
    return readFramesAndProblems<ReceiveFrame>(file);
}
SendFrameList readSendFramesAndProblems(const std::filesystem::path& file) {
    return readFramesAndProblems<SendFrame>(file);
}

std::vector<ReceiveFrame> receiveFramesOfDocument(const pugi::xml_document& document) {
    // The empty path only names the file in problems, which are discarded here.
    return framesAndProblemsOfDocument<ReceiveFrame>(document, {}).frames;
}
std::vector<SendFrame> sendFramesOfDocument(const pugi::xml_document& document) {
    return framesAndProblemsOfDocument<SendFrame>(document, {}).frames;
}

std::vector<ReceiveFrame> readReceiveFramesRequiringList(const std::filesystem::path& file) {
    return readFramesRequiringList<ReceiveFrame>(file);
}
std::vector<SendFrame> readSendFramesRequiringList(const std::filesystem::path& file) {
    return readFramesRequiringList<SendFrame>(file);
}

void buildReceiveFramesDocument(pugi::xml_document& document, const std::vector<ReceiveFrame>& frames) {
    buildDocument(document, frames);
}
void buildSendFramesDocument(pugi::xml_document& document, const std::vector<SendFrame>& frames) {
    buildDocument(document, frames);
}

void saveReceiveFrames(const std::filesystem::path& file, const std::vector<ReceiveFrame>& frames) {
    saveFrames(file, frames);
}
void saveSendFrames(const std::filesystem::path& file, const std::vector<SendFrame>& frames) {
    saveFrames(file, frames);
}

std::vector<FrameCheckFailure> frameListFailures(const std::vector<ReceiveFrame>& frames,
                                                 const TextTable& texts) {
    return checkFrames(frames, texts);
}
std::vector<FrameCheckFailure> frameListFailures(const std::vector<SendFrame>& frames,
                                                 const TextTable& texts) {
    return checkFrames(frames, texts);
}

// The first entry of frameListFailures, or nothing when that list is empty.
std::optional<std::string> controllo_dati(const std::vector<ReceiveFrame>& frames, const TextTable& texts) {
    return firstFailure(checkFrames(frames, texts));
}
std::optional<std::string> controllo_dati(const std::vector<SendFrame>& frames, const TextTable& texts) {
    return firstFailure(checkFrames(frames, texts));
}

std::vector<ReceiveFrame> receiveFramesOfRows(const FrameRows& rows) {
    return framesOfRows<ReceiveFrame>(rows);
}
std::vector<SendFrame> sendFramesOfRows(const FrameRows& rows) {
    return framesOfRows<SendFrame>(rows);
}

std::vector<std::string> cellsOf(const ReceiveFrame& frame) {
    return cellsOfFrame(frame);
}
std::vector<std::string> cellsOf(const SendFrame& frame) {
    return cellsOfFrame(frame);
}

std::string tooManyFramesNote(const std::filesystem::path& file, std::size_t frameCount) {
    // Worded here in English rather than from the text table; for 620 frames it says the table
    // shows the first 500.
    return "File \"" + displayName(file) + "\" holds " + std::to_string(frameCount) +
           " frames; the table shows the first " + std::to_string(kMaxFrameRows) +
           ", and OK saves only those.";
}

bool holdsDataBelowFrameRun(const FrameRows& rows) {
    // Scans every row from the end of the run, including rows past kMaxFrameRows; trimming means
    // cells of blanks alone do not count.
    for (std::size_t index = frameRunLength(rows); index < rows.size(); ++index) {
        for (const std::string& cell : rows[index])
            if (!trimBlanks(cell).empty())
                return true;
    }
    return false;
}

FrameListAppend appendReceiveFrames(const std::filesystem::path& listFile,
                                    const std::vector<ReceiveFrame>& added, const TextTable& texts,
                                    const TooManyToAppend& tooMany) {
    // Reads the file at the time of the call, so the added frames go after what is saved on disk.
    return appendFrames(readReceiveFramesAndProblems(listFile), listFile, added, saveReceiveFrames, texts,
                        tooMany);
}

FrameListAppend appendSendFrames(const std::filesystem::path& listFile, const std::vector<SendFrame>& added,
                                 const TextTable& texts, const TooManyToAppend& tooMany) {
    return appendFrames(readSendFramesAndProblems(listFile), listFile, added, saveSendFrames, texts, tooMany);
}

}  // namespace velmora
