// Every project file is read the same way by its window, by `velmora-cli check` and by
// the compilation. Each case is a folder holding one hostile file among good ones; the
// test runs all three readers on it and requires that they see the same values and,
// where the compilation refuses the folder, that the window of the file at fault says
// so with the compilation's own words and that the check lists it at the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/little_endian.h"
#include "base/numbers.h"
#include "can/byte_maps.h"
#include "can/frame_lists.h"
#include "comm/par_gen.h"
#include "device/compiler.h"
#include "device/project_check.h"
#include "support/device_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::projectDocument;
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::referenceParGenKeys;
using testing::rowsXml;
using testing::sendFrame;
using testing::sendFramesXml;
using testing::sendInfoXml;

// The frame type given to every frame the cases build, so all frames in a project share one type.
constexpr const char* k11 = "2.0A (11 bits)";

// Built on first call and shared by every case. checkProject words its problems from this table,
// and expectRefusalTold requires those words to equal the compilation's error text exactly, so the
// default texts are the ones that must match.
const TextTable& englishTexts() {
    static const TextTable table = [] {
        TextTable t;
        t.Set_Default_Texts();
        return t;
    }();
    return table;
}

// ---- What each window reads when it opens -----------------------------------------

// The problems a frame list's window tells when it opens.
std::vector<std::string> frameWindowProblems(const fs::path& file, bool send) {
    // The send flag picks which list reader opens the file. Only each problem's message is kept,
    // so the comparison ignores where the window would place it.
    const auto problems = send ? readSendFrameList(file).problems : readReceiveFrameList(file).problems;
    std::vector<std::string> messages;
    for (const FileProblem& problem : problems)
        messages.push_back(problem.message);
    return messages;
}

// The problems a byte map's window tells when it opens.
std::vector<std::string> mapWindowProblems(const ByteMap& map) {
    // Takes an already loaded map, so expectCompiledValuesShown can use the same ByteMap for both
    // its problems and its values.
    std::vector<std::string> messages;
    for (const FileProblem& problem : map.problems)
        messages.push_back(problem.message);
    return messages;
}

// ---- The cases ----------------------------------------------------------------------

using Files = std::map<std::string, std::string>;  // file name -> content

// Where the compilation refuses the folder.
struct Refusal {
    // A bare file name, since compile keeps only the filename of the error's path; cases compare
    // against names such as Receive_Info.xml.
    std::string file;
    // The cases use 0 where the whole file is refused, as in SendFrameListMissing, and count real
    // rows from 1.
    std::size_t row = 0;
    // Counted from 1 in the byte-map refusals; every frame-list refusal in the cases carries 0.
    int byteNumber = 0;
};

// The text a ParGen.xml element really holds (nothing: no text, so each reader takes
// its own default).
using StoredTexts = std::map<std::string, std::optional<std::string>>;

// One hostile variant of the good project and what the compilation must do with it.
struct AgreementCase {
    const char* name;
    Files changes;                   // replaces files of the good project
    std::optional<Refusal> refusal;  // nothing: the folder compiles
    // -1 skips the count check. GoodProject expects 4, from its two receive and two send frames.
    int frameCount = -1;             // when it compiles, and the case says
    // Each key needs a rule in expectCompiledValuesShown, or that test adds a failure.
    StoredTexts parGen = {};         // elements whose reading the case is about
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.name;
}

// Two receive frames (8 and 2 bytes) and two send frames (0 and 3 bytes), all mapped.
Files goodProject() {
    // Each map row gives one frame's byte positions, in frame order. The first send frame has no
    // bytes, so its row is empty.
    return {{"ParGen.xml", parGenXml(referenceParGenKeys())},
            {"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x181", k11, "8", "100"),
                                                    receiveFrame("0x182", k11, "2", "0")})},
            {"Receive_Info.xml",
             receiveInfoXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"}), mapRow({"8", "9"})})},
            {"Send_Frame.xml", sendFramesXml({sendFrame("0x201", k11, "0", "On Timer", "10"),
                                              sendFrame("0x202", k11, "3", "On Data Change", "0")})},
            {"Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "0", "1"})})}};
}

// Puts the case's markup ahead of every reference element, so an element named twice appears first
// in the front part. The expected texts of these cases are the front's values.
std::string parGenWithFront(const std::string& front) {
    std::string content = front;
    for (const auto& [name, value] : referenceParGenKeys())
        content += "<" + name + ">" + value + "</" + name + ">";
    return projectDocument("Par_Gen", content);
}

// Wraps rows exactly as given, with no row helper, so comments or rows lacking attributes can be
// spliced between them.
std::string receiveInfoRows(const std::string& rows) {
    return projectDocument("Receive_Frames_Info", rows);
}

// Rows matching the good project's two receive frames, ready for splicing around hostile markup.
const std::string kFullRow = rowsXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"})});
const std::string kSecondRow = rowsXml({mapRow({"8", "9"})});

const std::vector<AgreementCase>& agreementCases() {
    // Built once and handed to ValuesIn. In byte-map refusals, row and byte count from 1: abc in
    // the first position of row 1 gives 1,1, and a trailing blank in the second position of row 2
    // gives 2,2. A leading blank in the odd-positions case is read without complaint. A comment
    // between rows takes the second row's place, giving row 2, byte 1. The odd-positions case
    // compiles even though abc sits past the second frame's two bytes.
    static const std::vector<AgreementCase> cases = {
        {"GoodProject", {}, std::nullopt, 4},
        // A processing instruction carries a name but is no element.
        {"ParGenInstructionBeforeTheAddress",
         {{"ParGen.xml", parGenWithFront("<?Eth_IP1 x?><Eth_IP1>12</Eth_IP1>")}},
         std::nullopt,
         -1,
         {{"Eth_IP1", "12"}}},
        {"ParGenInstructionOnly",
         {{"ParGen.xml", projectDocument("Par_Gen", "<?Eth_IP1 12?><?Eth_NumByte_IN 9?>")}},
         std::nullopt,
         -1,
         {{"Eth_IP1", std::nullopt}, {"Eth_NumByte_IN", std::nullopt}, {"Eth_NumByte_OUT", std::nullopt}}},
        {"ParGenInstructionBeforeTheInputSize",
         {{"ParGen.xml", parGenWithFront("<?Eth_NumByte_IN 7?><Eth_NumByte_IN>100</Eth_NumByte_IN>"
                                         "<?Eth_NumByte_OUT?><Eth_NumByte_OUT>50</Eth_NumByte_OUT>")}},
         std::nullopt,
         -1,
         {{"Eth_NumByte_IN", "100"}, {"Eth_NumByte_OUT", "50"}}},
        {"ParGenInstructionBeforeTheGatewayFlag",
         {{"ParGen.xml", parGenWithFront("<?Eth_EN_GAT?><Eth_EN_GAT>0</Eth_EN_GAT>")}},
         std::nullopt,
         -1,
         {{"Eth_EN_GAT", "0"}}},
        {"ParGenEmptyAndNestedValues",
         {{"ParGen.xml", projectDocument("Par_Gen",
                                         "<Eth_IP1/><Eth_IP2><b>1</b></Eth_IP2><Eth_SM1>1<!--c-->2"
                                         "</Eth_SM1><Eth_NumByte_IN></Eth_NumByte_IN>")}},
         std::nullopt,
         -1,
         {{"Eth_IP1", ""},
          {"Eth_IP2", std::nullopt},
          {"Eth_SM1", std::nullopt},
          {"Eth_NumByte_IN", ""},
          {"Eth_NumByte_OUT", std::nullopt},
          {"Eth_EN_GAT", std::nullopt}}},
        {"ReceiveInfoPositionNotANumber",
         {{"Receive_Info.xml",
           receiveInfoXml({mapRow({"abc", "1", "2", "3", "4", "5", "6", "7"}), mapRow({"8", "9"})})}},
         Refusal{"Receive_Info.xml", 1, 1}},
        {"ReceiveInfoPositionWithATrailingBlank",
         {{"Receive_Info.xml",
           receiveInfoXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"}), mapRow({"8", "7 "})})}},
         Refusal{"Receive_Info.xml", 2, 2}},
        {"ReceiveInfoPositionMissing",
         {{"Receive_Info.xml", receiveInfoRows(kFullRow + "<row B2=\"9\"/>")}},
         Refusal{"Receive_Info.xml", 2, 1}},
        {"ReceiveInfoCommentAmongTheRows",
         {{"Receive_Info.xml", receiveInfoRows(kFullRow + "<!-- second frame -->" + kSecondRow)}},
         Refusal{"Receive_Info.xml", 2, 1}},
        {"SendInfoPositionNotANumber",
         {{"Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "none", "1"})})}},
         Refusal{"Send_Info.xml", 2, 2}},
        {"SendInfoCommentAmongTheRows",
         {{"Send_Info.xml", projectDocument("Send_Frames_Info", rowsXml({mapRow({})}) + "<!--x-->" +
                                                                    rowsXml({mapRow({"0", "0", "1"})}))}},
         Refusal{"Send_Info.xml", 2, 1}},
        // Positions the number conversion reads, kept in 16 bits by every reader.
        {"ReceiveInfoOddButReadablePositions",
         {{"Receive_Info.xml",
           receiveInfoXml({mapRow({"0x10", "70000", "-1", "$FF", " 4", "+5", "65535", "0"}),
                           mapRow({"8", "9", "abc"})})}},
         std::nullopt},
        {"ReceiveFrameCommentAmongTheRows",
         {{"Receive_Frame.xml",
           projectDocument("PROFINET_to_Receive_CAN",
                           "<Receive_Frames>" + rowsXml({receiveFrame("0x181", k11, "8", "100")}) +
                               "<!--x-->" + rowsXml({receiveFrame("0x182", k11, "2", "0")}) +
                               "</Receive_Frames>")}},
         Refusal{"Receive_Frame.xml", 2, 0}},
        {"ReceiveFrameDimensionNotANumber",
         {{"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x181", k11, "8", "100"),
                                                  receiveFrame("0x182", k11, "two", "0")})}},
         Refusal{"Receive_Frame.xml", 2, 0}},
        {"ReceiveFrameTimeOutMissing",
         {{"Receive_Frame.xml", receiveFramesXml({{{"Cob_Id", "0x181"}, {"Type", k11}, {"Dimension", "8"}},
                                                  receiveFrame("0x182", k11, "2", "0")})}},
         Refusal{"Receive_Frame.xml", 1, 0}},
        {"SendFrameCobIdNotANumber",
         {{"Send_Frame.xml", sendFramesXml({sendFrame("0x201", k11, "0", "On Timer", "10"),
                                            sendFrame("0x20G", k11, "3", "On Timer", "0")})}},
         Refusal{"Send_Frame.xml", 2, 0}},
        {"SendFrameListMissing",
         {{"Send_Frame.xml", projectDocument("PROFINET_to_Send_CAN", "<Receive_Frames/>")}},
         Refusal{"Send_Frame.xml", 0, 0}},
        // A dimension beyond the frame check is still read in 8 bits by every reader.
        {"ReceiveFrameDimensionKeptIn8Bits",
         {{"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x181", k11, "8", "100"),
                                                  receiveFrame("0x182", k11, "258", "0")})}},
         std::nullopt},
        {"ReceiveListBehindAnInstructionOfItsName",
         {{"Receive_Frame.xml",
           projectDocument("PROFINET_to_Receive_CAN", "<?Receive_Frames?><Receive_Frames>" +
                                                          rowsXml({receiveFrame("0x181", k11, "8", "100"),
                                                                   receiveFrame("0x182", k11, "2", "0")}) +
                                                          "</Receive_Frames>")}},
         std::nullopt,
         4},
    };
    return cases;
}

// ---- What the compilation produced ------------------------------------------------------

struct Compiled {
    // Filled only when Compile_Project returns. Together with refusal, exactly one of the two is
    // set after compile.
    std::optional<DeviceImage> image;
    std::optional<Refusal> refusal;
    // The error's what() text: the wording the window and the check must repeat.
    std::string message;
};

// Only CompileError becomes a refusal. Any other exception escapes and fails the test in SetUp.
Compiled compile(const ProjectFiles& files) {
    Compiled result;
    try {
        result.image = Compile_Project(files);
    } catch (const CompileError& error) {
        result.refusal = Refusal{error.file().filename().string(), error.row(), error.byteNumber()};
        result.message = error.what();
    }
    return result;
}

std::uint16_t compiledPosition(const DeviceImage& image, std::size_t entry, int k) {
    // Each bank2 entry is 32 bytes long, and its positions are 16-bit little-endian values
    // starting at byte 16 of the entry. For example, entry 1 with k 2 reads bytes 32+16+4 = 52 and
    // 53.
    return getLe16(image.bank2.data() + entry * 32 + 16 + 2 * static_cast<std::size_t>(k));
}

std::uint8_t compiledDimension(const DeviceImage& image, std::size_t entry) {
    // The dimension is one byte at offset 14 of the entry. So the map's Dim must equal this 8-bit
    // value, even for a text such as 258.
    return image.bank2[entry * 32 + 14];
}

// ---- The agreement ------------------------------------------------------------------------

class ReaderAgreement : public ::testing::TestWithParam<AgreementCase> {
protected:
    // Every case starts from the good project, replaces only the files it names, writes the folder
    // and compiles once. Both tests read the stored result.
    void SetUp() override {
        Files files = goodProject();
        for (const auto& [name, content] : GetParam().changes)
            files[name] = content;
        for (const auto& [name, content] : files)
            project.write(name, content);
        compiled = compile(project.files());
    }

    std::vector<ProjectProblem> checkProblems() const {
        // Runs the check afresh on the written folder at each call.
        return checkProject(project.files(), englishTexts());
    }
    void expectRefusalTold() const;
    void expectCompiledValuesShown() const;

    // Holds the written folder; files() gives every reader the same paths.
    DeviceProject project;
    Compiled compiled;
};

TEST_P(ReaderAgreement, TheCompilationRefusesExactlyWhereTheCaseSays) {
    const std::optional<Refusal>& expected = GetParam().refusal;
    // ASSERT stops here on a mismatch, so refusal is never dereferenced when absent. The streamed
    // message shows the compilation's reason.
    ASSERT_EQ(compiled.refusal.has_value(), expected.has_value()) << compiled.message;
    if (expected) {
        EXPECT_EQ(compiled.refusal->file, expected->file) << compiled.message;
        EXPECT_EQ(compiled.refusal->row, expected->row) << compiled.message;
        EXPECT_EQ(compiled.refusal->byteNumber, expected->byteNumber) << compiled.message;
    } else if (GetParam().frameCount >= 0) {
        EXPECT_EQ(compiled.image->FrameCount, GetParam().frameCount);
    }
}

// Where the compilation refuses, the file's window says so when it opens and the check
// lists it at the same place, both in the compilation's words. Where it goes through,
// the windows read the values it compiled and have nothing to tell.
TEST_P(ReaderAgreement, EveryReaderSeesWhatTheCompilationSees) {
    if (compiled.refusal)
        expectRefusalTold();
    else
        expectCompiledValuesShown();
}

void ReaderAgreement::expectRefusalTold() const {
    // Only the reader of the refused file is asked. A refusal in ParGen.xml or any other file
    // leaves told empty, so the next expectation fails.
    const Refusal& at = *compiled.refusal;
    const ProjectFiles w = project.files();
    std::vector<std::string> told;
    if (at.file == "Receive_Frame.xml")
        told = frameWindowProblems(w.receiveFrames, false);
    else if (at.file == "Send_Frame.xml")
        told = frameWindowProblems(w.sendFrames, true);
    else if (at.file == "Receive_Info.xml")
        told = mapWindowProblems(loadByteMap(kReceiveByteMap, byteMapFiles(kReceiveByteMap, w)));
    else if (at.file == "Send_Info.xml")
        told = mapWindowProblems(loadByteMap(kSendByteMap, byteMapFiles(kSendByteMap, w)));
    // The window may report several problems; the compilation's exact message must be one of them.
    EXPECT_NE(std::find(told.begin(), told.end(), compiled.message), told.end())
        << "the window of " << at.file << " does not tell: " << compiled.message;

    const std::vector<ProjectProblem> listed = checkProblems();
    // Built from the refusal with the compilation's text. The check must list an equal
    // ProjectProblem at the same file, row and byte.
    const ProjectProblem expected{at.file, at.row, at.byteNumber, compiled.message};
    EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end())
        << "the check does not list: " << compiled.message;
}

void ReaderAgreement::expectCompiledValuesShown() const {
    // Reached only when compilation succeeded, so the image is present.
    const DeviceImage& image = *compiled.image;
    const ProjectFiles w = project.files();

    // ParGen.xml: the dialog's field shows the element's text, the compilation and the
    // byte maps take its number; where it holds no text, each takes its own default.
    const ParGenValues shown = loadParGenFile(w.parGen);
    // Loaded once here and reused below for both the window-problem checks and the per-frame
    // values.
    const ByteMap receiveMap = loadByteMap(kReceiveByteMap, byteMapFiles(kReceiveByteMap, w));
    const ByteMap sendMap = loadByteMap(kSendByteMap, byteMapFiles(kSendByteMap, w));
    // A missing text becomes an empty string, and toIntOr then applies the given fallback. Each
    // expectation below passes the fallback of the reader it judges.
    const auto compiledAs = [](const std::optional<std::string>& text, std::int32_t fallback) {
        return toIntOr(text.value_or(""), fallback);
    };
    // An empty parGen runs no checks here. Each listed element is compared against the dialog
    // text, the compiled bytes and, for the sizes, a map limit.
    for (const auto& [element, text] : GetParam().parGen) {
        SCOPED_TRACE(element);
        if (element == "Eth_IP1" || element == "Eth_IP2") {
            const std::size_t i = element == "Eth_IP1" ? 0 : 1;
            const std::int32_t fallback = i == 0 ? 192 : 168;
            // With no text, the dialog must show the fallback itself as text; with an empty text
            // it shows an empty string.
            EXPECT_EQ(shown.ip[i], text.value_or(std::to_string(fallback)));
            // Only the low byte is compared, so a text of 300 would be expected as 44.
            EXPECT_EQ(image.bank1[40 + i], compiledAs(text, fallback) & 0xFF);
        } else if (element == "Eth_SM1") {
            EXPECT_EQ(shown.mask[0], text.value_or("255"));
            EXPECT_EQ(image.bank1[44], compiledAs(text, 255) & 0xFF);
        } else if (element == "Eth_EN_GAT") {
            // The dialog counts the gateway as on only for an exact text of 1. An empty or absent
            // text reads as off.
            EXPECT_EQ(shown.gatewayEnabled, text == std::optional<std::string>("1"));
            // The image marks a gateway off with 255 at both byte 48 and byte 51. The dialog's
            // reading decides which state is expected.
            EXPECT_EQ(image.bank1[48] == 255 && image.bank1[51] == 255, !shown.gatewayEnabled);
        } else if (element == "Eth_NumByte_IN") {
            EXPECT_EQ(shown.bytesIn, text.value_or("496"));
            // The compiled size and the map's Num_Byte_Max take different fallbacks, so each is
            // checked with its own.
            EXPECT_EQ(getLe32(image.bank1.data() + 116), static_cast<std::uint32_t>(compiledAs(text, 500)));
            EXPECT_EQ(receiveMap.Num_Byte_Max, compiledAs(text, 496));
        } else if (element == "Eth_NumByte_OUT") {
            EXPECT_EQ(shown.bytesOut, text.value_or("496"));
            EXPECT_EQ(getLe32(image.bank1.data() + 120), static_cast<std::uint32_t>(compiledAs(text, 496)));
            EXPECT_EQ(sendMap.Num_Byte_Max, compiledAs(text, 500));
        } else {
            // Catches a case that names an element this test has no rule for.
            ADD_FAILURE() << "no rule for " << element;
        }
    }

    // The frame lists' windows.
    EXPECT_EQ(frameWindowProblems(w.receiveFrames, false), std::vector<std::string>{});
    EXPECT_EQ(frameWindowProblems(w.sendFrames, true), std::vector<std::string>{});

    // The byte maps: every frame's dimension and positions as compiled.
    std::size_t entry = 0;
    for (const ByteMap* side : {&receiveMap, &sendMap}) {
        const ByteMap& map = *side;
        EXPECT_EQ(mapWindowProblems(map), std::vector<std::string>{});
        for (const TRecInfo& record : map.Data_arr) {
            EXPECT_EQ(record.Dim, compiledDimension(image, entry)) << "entry " << entry;
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(record.PosB[k], compiledPosition(image, entry, k))
                    << "entry " << entry << " byte " << k + 1;
            ++entry;
        }
    }
    // Every compiled frame must match one map record, with none left over on either side.
    EXPECT_EQ(static_cast<int>(entry), image.FrameCount);
}

// Test names come from each case's name field, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(HostileFiles, ReaderAgreement, ::testing::ValuesIn(agreementCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
