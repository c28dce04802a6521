/*
 * Tests the project check, which reads every file of a device folder and turns what is wrong into
 * printed lines. The first part writes table cases into a fresh DeviceProject, runs checkProject
 * with the English texts and compares the lines in order, after replacing "{dir}" with the
 * folder's display name. The agreement part starts from a good folder and swaps in one hostile
 * file. It compiles the folder once in SetUp, and both of its tests use that stored result. Where
 * the compilation refuses, the file's window and the check must report the same place in the same
 * words. Where it compiles, the windows' readers must see the bytes of the compiled image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/little_endian.h"
#include "base/numbers.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "device/compiler.h"
#include "device/project_check.h"
#include "frames/byte_maps.h"
#include "frames/frame_lists.h"
#include "support/device_project.h"
#include "support/english_texts.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::DeviceProject;
using testing::englishTexts;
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

// The two Cob-ID type texts the frame helpers take; FrameListsEveryFailingRow shows that any other
// text, such as " ", fails the frame check.
constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";

using Files = std::map<std::string, std::string>;  // file name -> content

// The reference parameters with some values replaced.
std::string parGenWith(const std::map<std::string, std::string>& changes) {
    // Only names already in the reference set are replaced, so a change naming an element the set
    // lacks is dropped and never reaches the file.
    auto keys = referenceParGenKeys();
    for (auto& [name, value] : keys) {
        if (const auto change = changes.find(name); change != changes.end())
            value = change->second;
    }
    return parGenXml(keys);
}

// A configuration as the dialogs write it, with nothing to report.
Files goodProject() {
    // Each position lies inside its side's range under the reference ParGen: 499 is the highest
    // receive byte, and 495 is the highest send byte, as ProblemsSortedByFileThenRow shows.
    return {{"ParGen.xml", parGenXml(referenceParGenKeys())},
            {"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x123", k11, "2", "1000"),
                                                    receiveFrame("0x1FFFFFFF", k29, "8", "0")})},
            {"Receive_Info.xml", receiveInfoXml({mapRow({"0", "5"}), mapRow({"6", "7", "8", "9", "499"})})},
            {"Send_Frame.xml", sendFramesXml({sendFrame("0x7FF", k11, "0", "On Data Change", "0"),
                                              sendFrame("385", k11, "8", "On Timer", "500")})},
            // The send side may use one output byte for several frames.
            {"Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "0", "495"})})}};
}

// 1025 copies of one frame, one more than the 1024 the converter holds and more than the 500 rows
// the table shows, so both limits are reported.
std::string tooManyFrames() {
    std::vector<testing::Attributes> rows(1025, receiveFrame("1", k11, "1", "0"));
    return receiveFramesXml(rows);
}

// One folder to check: the files to write, keyed by file name, and the exact lines the check must
// print for it, in order.
struct CheckCase {
    const char* name;
    Files files;
    // Lines as printed; "{dir}" stands for the folder's name as shown in messages.
    std::vector<std::string> expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const std::vector<CheckCase>& checkCases() {
    // Built once, on the first call. In ReceiveMapRangeAndDoubleUse, Eth_NumByte_IN is 100, so
    // positions run from 0 to 99. Row 1's "100" fails at byte 2, and its "7000" sits past the
    // frame's two bytes. Row 2 (frame 0x11, three bytes) uses 5 twice, which is reported at byte
    // 3. Row 3's "0x0" reads as 0, which row 1 already holds at byte 1. Files a case leaves out
    // are simply absent; EmptyFolder shows an empty folder yields no lines.
    static const std::vector<CheckCase> cases = {
        {"EmptyFolder", {}, {}},
        {"DialogProject", goodProject(), {}},
        {"ParGenEveryFailingValueInCheckOrder",
         {{"ParGen.xml", parGenWith({{"Eth_IP1", "300"},
                                     {"Eth_SM3", "abc"},
                                     {"Eth_GAT2", "999"},
                                     {"Eth_PORT", "1"},
                                     {"Eth_NumByte_IN", "501"},
                                     {"Eth_NumByte_OUT", "497"}})}},
         {"ParGen.xml: Error EtherNet/IP!! IP Address 1 must be between 0 and 255",
          "ParGen.xml: Error EtherNet/IP!! SUBNET Mask 3 must be between 0 and 255",
          "ParGen.xml: Error EtherNet/IP!! GATEWAY IP 2 must be between 0 and 255",
          "ParGen.xml: Error EtherNet/IP!! PORT must be equal to 44818",
          "ParGen.xml: Error EtherNet/IP!! Number Byte Input must be between 0 and 500",
          "ParGen.xml: Error EtherNet/IP!! Number Byte Output must be between 0 and 496"}},
        // The compilation reads 12 for the address here; so does the dialog's check.
        {"ParGenInstructionOfAnElementsNameIsNoElement",
         {{"ParGen.xml", parGenWith({{"Eth_IP1", "12"}}).insert(9, "<?Eth_IP1 x?>")}},
         {}},
        // The map's reader, the window and the compilation find it: listed once, with
        // nothing else said about that byte.
        {"MapPositionTheCompilationRefusesIsListedOnce",
         {{"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x10", k11, "2", "0")})},
          {"Receive_Info.xml", receiveInfoXml({mapRow({"1", "7 "})})}},
         {"Receive_Info.xml, row 1, byte 2: File \"{dir}/Receive_Info.xml\", row 1: attribute \"B2\" is not an integer: \"7 \""}},
        {"ParGenGatewayOffIsNotLookedAt",
         {{"ParGen.xml", parGenWith({{"Eth_EN_GAT", "0"}, {"Eth_GAT1", "999"}})}},
         {}},
        {"ReceiveMapRangeAndDoubleUse",
         {{"ParGen.xml", parGenWith({{"Eth_NumByte_IN", "100"}})},
          {"Receive_Frame.xml",
           receiveFramesXml({receiveFrame("0x10", k11, "2", "0"), receiveFrame("0x11", k11, "3", "0"),
                             receiveFrame("0x12", k11, "1", "0")})},
          // Row 1: byte 3 lies beyond the frame's two bytes and is not read.
          {"Receive_Info.xml",
           receiveInfoXml({mapRow({"0", "100", "7000"}), mapRow({"5", "7", "5"}), mapRow({"0x0"})})}},
         {"Receive_Info.xml, row 1, byte 2: Error Byte 2!! Value have to be between 0 to 99 or none",
          "Receive_Info.xml, row 2, byte 3: Error!! The Byte 5 is used in COB ID 0x11 in Byte 3 and in COB ID 0x11 in Byte 1",
          "Receive_Info.xml, row 3, byte 1: Error!! The Byte 0 is used in COB ID 0x12 in Byte 1 and in COB ID 0x10 in Byte 1"}},
        {"SendMapRangeWithoutParGen",
         {{"Send_Frame.xml", sendFramesXml({sendFrame("0x20", k11, "2", "On Timer", "10")})},
          {"Send_Info.xml", sendInfoXml({mapRow({"500", "499"})})}},
         {"Send_Info.xml, row 1, byte 1: Error Byte 1!! Value have to be between 0 to 499 or none"}},
        {"CompileErrorOfAFrameRow",
         {{"Receive_Frame.xml",
           receiveFramesXml({receiveFrame("0x10", k11, "1", "0"), receiveFrame("0x11", k11, "1", "abc")})}},
         {"Receive_Frame.xml, row 2: Error row 2!! TimeOut must be between 0 and 10000000 ms",
          "Receive_Frame.xml, row 2: File \"{dir}/Receive_Frame.xml\", row 2: attribute \"TimeOut\" is not an integer: \"abc\""}},
        {"FrameListsEveryFailingRow",
         {{"Receive_Frame.xml",
           receiveFramesXml({receiveFrame("0x10", " ", "1", "0"), receiveFrame("0x800", k11, "1", "0"),
                             receiveFrame("0x7FF", k11, "8", "10000000")})},
          {"Send_Frame.xml", sendFramesXml({sendFrame("0x20000000", k29, "9", "On Timer", "0"),
                                            sendFrame("0x21", k11, "9", "On Timer", "0"),
                                            sendFrame("0x22", k11, "0", "On Data Change", "-1")})}},
         {"Receive_Frame.xml, row 1: Error row 1!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)",
          "Receive_Frame.xml, row 2: Error row 2!! CAN Cob-Id must be between 0x000 and 0x7FF",
          "Send_Frame.xml, row 1: Error row 1!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF",
          "Send_Frame.xml, row 2: Error row 2!! CAN Dimension must be between 0 and 8",
          "Send_Frame.xml, row 3: Error row 3!! TimeOut must be between 0 and 10000000 ms"}},
        // The dialog's list ends at the first empty Cob-ID; the compiler still reads on.
        {"FramesBelowAnEmptyCobIdAreLeftToTheCompiler",
         {{"Receive_Frame.xml",
           receiveFramesXml({receiveFrame("0x10", k11, "1", "0"), receiveFrame("", k11, "1", "0"),
                             receiveFrame("0x12", k11, "0", "0")})}},
         {"Receive_Frame.xml, row 2: File \"{dir}/Receive_Frame.xml\", row 2: attribute \"Cob_Id\" is not an integer: \"\""}},
        {"CompileErrorOfAMapPosition",
         {{"Send_Frame.xml", sendFramesXml({sendFrame("0x20", k11, "1", "On Timer", "10"),
                                            sendFrame("0x21", k11, "2", "On Timer", "10")})},
          {"Send_Info.xml", sendInfoXml({mapRow({"1"}), mapRow({"2", "x"})})}},
         {"Send_Info.xml, row 2, byte 2: File \"{dir}/Send_Info.xml\", row 2: attribute \"B2\" is not an integer: \"x\""}},
        // The frame list's reader, the byte map and the compiler all meet it: said once.
        {"FrameListWithoutItsListIsSaidOnce",
         {{"Receive_Frame.xml", "<PROFINET_to_Receive_CAN/><!--SW_VERSION = 1.001-->"}},
         {"Receive_Frame.xml: File \"{dir}/Receive_Frame.xml\" has no \"Receive_Frames\" element"}},
        {"TooManyFramesForTheConverter",
         {{"Receive_Frame.xml", tooManyFrames()}},
         {"The configuration holds 1025 CAN frames (1025 in \"{dir}/Receive_Frame.xml\", 0 in \"{dir}/Send_Frame.xml\"); the converter holds at most 1024",
          "Receive_Frame.xml: File \"{dir}/Receive_Frame.xml\" holds 1025 frames; the table shows the first 500, and OK saves only those."}},
        {"ProblemsSortedByFileThenRow",
         {{"ParGen.xml", parGenWith({{"Eth_PORT", "0"}})},
          {"Receive_Frame.xml",
           receiveFramesXml({receiveFrame("1", k11, "1", "0"), receiveFrame("2", k11, "1", "0")})},
          {"Receive_Info.xml", receiveInfoXml({mapRow({"600"}), mapRow({"501"})})},
          {"Send_Frame.xml", sendFramesXml({sendFrame("3", k11, "1", "On Timer", "0")})},
          {"Send_Info.xml", sendInfoXml({mapRow({"496"})})}},
         {"ParGen.xml: Error EtherNet/IP!! PORT must be equal to 44818",
          "Receive_Info.xml, row 1, byte 1: Error Byte 1!! Value have to be between 0 to 499 or none",
          "Receive_Info.xml, row 2, byte 1: Error Byte 1!! Value have to be between 0 to 499 or none",
          "Send_Info.xml, row 1, byte 1: Error Byte 1!! Value have to be between 0 to 495 or none"}},
    };
    // A reference to the static table; ValuesIn copies the cases out of it.
    return cases;
}
// clang-format on

std::string withFolder(std::string line, const std::string& folder) {
    // Replaces each "{dir}" in the line; 5 is the length of that marker. The search starts over
    // from the front after every replacement.
    for (auto at = line.find("{dir}"); at != std::string::npos; at = line.find("{dir}"))
        line.replace(at, 5, folder);
    return line;
}

// Keeps the check's own order, so the tables also test the order of the problems, not just which
// ones there are.
std::vector<std::string> checkLines(const DeviceProject& project) {
    std::vector<std::string> lines;
    for (const ProjectProblem& problem : checkProject(project.files(), englishTexts()))
        lines.push_back(problemLine(problem));
    return lines;
}

class CheckProject : public ::testing::TestWithParam<CheckCase> {};

// Each run gets its own DeviceProject, so no file leaks from one case into the next.
TEST_P(CheckProject, ReportsExactlyTheProblemsTheFolderHolds) {
    DeviceProject project;
    for (const auto& [name, content] : GetParam().files)
        project.write(name, content);
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().expected)
        expected.push_back(withFolder(line, displayName(project.workspace.ProjectDir)));
    EXPECT_EQ(checkLines(project), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckProject, ::testing::ValuesIn(checkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever makes a file unreadable, the check says it once, with the reader's own
// text, and goes on with the other files.
TEST(CheckProjectFiles, AnUnreadableFileIsOneProblemAndTheOthersAreStillChecked) {
    // The good project is written first and two files are then overwritten: one cut off mid-tag,
    // and one that is valid but holds a byte out of range.
    DeviceProject project;
    for (const auto& [name, content] : goodProject())
        project.write(name, content);
    // The element is never closed, so the XML parser cannot read this file at all.
    project.write("Receive_Info.xml", "<Receive_Frames_Info><row B1=\"0\"");
    // Send position 496 is one past the 495 allowed under the reference ParGen. It must still be
    // found, which shows that checking went on after the broken file.
    project.write("Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "0", "496"})}));
    std::string parseError;
    // The expected text is taken from the reader itself, so the test does not depend on the
    // parser's wording.
    try {
        pugi::xml_document document;
        loadXmlFile(document, project.workspace.ReceiveInfoFile);
    } catch (const FileError& error) {
        parseError = error.what();
    }
    // Makes sure the load really failed; otherwise an empty message would be compared.
    ASSERT_FALSE(parseError.empty());
    EXPECT_EQ(checkLines(project),
              (std::vector<std::string>{
                  "Receive_Info.xml: " + parseError,
                  "Send_Info.xml, row 2, byte 3: Error Byte 3!! Value have to be between 0 to 495 or none"}));
}

TEST(CheckProjectFiles, AFolderInPlaceOfAFileIsReportedNotThrown) {
    DeviceProject project;
    // A directory in ParGen.xml's place cannot be read as a file. The check must turn this into a
    // single line rather than let an exception escape. The other files are absent and add nothing.
    std::filesystem::create_directories(project.workspace.ParGenFile);
    const std::vector<std::string> lines = checkLines(project);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().starts_with("ParGen.xml: ")) << lines.front();
}

// ---- Reader agreement ------------------------------------------------------------------
//
// Every project file is read the same way by its window, by `velmora-cli check` and by
// the compilation. Each case is a folder holding one hostile file among good ones; the
// test runs all three readers on it and requires that they see the same values and,
// where the compilation refuses the folder, that the window of the file at fault says
// so with the compilation's own words and that the check lists it at the same place.
// The check is where the three meet: it runs the windows' readers and checks and the
// compilation on one folder, so their agreement is tested here.
namespace agreement {

// Repeated here so the agreement namespace stands on its own; it shadows the outer constant of the
// same text.
constexpr const char* k11 = "2.0A (11 bits)";

// ---- What each window reads when it opens -----------------------------------------

// The problems a frame list's window tells when it opens.
std::vector<std::string> frameWindowProblems(const fs::path& file, bool send) {
    // Picks the send or receive reader and keeps only the messages, since the compiled message is
    // matched as text.
    const auto problems =
        send ? readSendFramesAndProblems(file).problems : readReceiveFramesAndProblems(file).problems;
    std::vector<std::string> messages;
    for (const FileProblem& problem : problems)
        messages.push_back(problem.message);
    return messages;
}

// The problems a byte map's window tells when it opens.
std::vector<std::string> mapWindowProblems(const ByteMap& map) {
    std::vector<std::string> messages;
    for (const FileProblem& problem : map.problems)
        messages.push_back(problem.message);
    return messages;
}

// ---- The cases ----------------------------------------------------------------------

using Files = std::map<std::string, std::string>;  // file name -> content

// Where the compilation refuses the folder.
struct Refusal {
    // Only the file's name, so the comparison does not depend on the temporary folder.
    std::string file;
    // 0 when the refusal is not tied to a row; SendFrameListMissing expects row 0.
    std::size_t row = 0;
    // 0 when no byte is involved, as for every frame-list refusal in the table.
    int byteNumber = 0;
};

// The text a ParGen.xml element really holds (nothing: no text, so each reader takes
// its own default).
using StoredTexts = std::map<std::string, std::optional<std::string>>;

struct AgreementCase {
    const char* name;
    // Merged over goodProject by file name, so an entry replaces that file and every other file
    // stays good.
    Files changes;                   // replaces files of the good project
    std::optional<Refusal> refusal;  // nothing: the folder compiles
    // -1 leaves the frame count unchecked.
    int frameCount = -1;             // when it compiles, and the case says
    // Only the elements listed here are compared in expectCompiledValuesShown; an element without
    // a rule fails the test.
    StoredTexts parGen = {};         // elements whose reading the case is about
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.name;
}

// Two receive frames (8 and 2 bytes) and two send frames (0 and 3 bytes), all mapped.
Files goodProject() {
    // Four frames in all, so GoodProject expects a count of 4. Entries 0 and 1 are the receive
    // frames (8 and 2 bytes), and entries 2 and 3 are the send frames (0 and 3 bytes).
    return {{"ParGen.xml", parGenXml(referenceParGenKeys())},
            {"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x181", k11, "8", "100"),
                                                    receiveFrame("0x182", k11, "2", "0")})},
            {"Receive_Info.xml",
             receiveInfoXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"}), mapRow({"8", "9"})})},
            {"Send_Frame.xml", sendFramesXml({sendFrame("0x201", k11, "0", "On Timer", "10"),
                                              sendFrame("0x202", k11, "3", "On Data Change", "0")})},
            {"Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "0", "1"})})}};
}

// Puts the given text ahead of all reference elements, so an instruction or a first copy of an
// element comes before the real one.
std::string parGenWithFront(const std::string& front) {
    std::string content = front;
    for (const auto& [name, value] : referenceParGenKeys())
        content += "<" + name + ">" + value + "</" + name + ">";
    // Builds the element text by hand rather than through parGenXml, so the front text can sit
    // inside the same root.
    return projectDocument("Par_Gen", content);
}

// Wraps raw row text, so comments or hand-made rows can sit between generated rows.
std::string receiveInfoRows(const std::string& rows) {
    return projectDocument("Receive_Frames_Info", rows);
}

// The good project's two receive rows as raw text, ready to splice around a comment.
const std::string kFullRow = rowsXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"})});
const std::string kSecondRow = rowsXml({mapRow({"8", "9"})});

// Each case states where the compilation must refuse, or that it compiles. In
// ReceiveInfoOddButReadablePositions, frame 0x182 has two bytes, so the third entry "abc" of row 2
// is never read and the folder compiles. Values such as "70000" and "-1" must come out the same
// 16-bit number in every reader. ReceiveFrameDimensionKeptIn8Bits likewise compiles with a
// dimension of "258", which the readers must keep in 8 bits as the image does.
const std::vector<AgreementCase>& agreementCases() {
    // clang-format off
    static const std::vector<AgreementCase> cases = {
        {"GoodProject", {}, std::nullopt, 4},
        // A processing instruction carries a name but is no element.
        {"ParGenInstructionBeforeTheAddress", {{"ParGen.xml", parGenWithFront("<?Eth_IP1 x?><Eth_IP1>12</Eth_IP1>")}}, std::nullopt, -1, {{"Eth_IP1", "12"}}},
        {"ParGenInstructionOnly", {{"ParGen.xml", projectDocument("Par_Gen", "<?Eth_IP1 12?><?Eth_NumByte_IN 9?>")}}, std::nullopt, -1, {{"Eth_IP1", std::nullopt}, {"Eth_NumByte_IN", std::nullopt}, {"Eth_NumByte_OUT", std::nullopt}}},
        {"ParGenInstructionBeforeTheInputSize", {{"ParGen.xml", parGenWithFront("<?Eth_NumByte_IN 7?><Eth_NumByte_IN>100</Eth_NumByte_IN><?Eth_NumByte_OUT?><Eth_NumByte_OUT>50</Eth_NumByte_OUT>")}}, std::nullopt, -1, {{"Eth_NumByte_IN", "100"}, {"Eth_NumByte_OUT", "50"}}},
        {"ParGenInstructionBeforeTheGatewayFlag", {{"ParGen.xml", parGenWithFront("<?Eth_EN_GAT?><Eth_EN_GAT>0</Eth_EN_GAT>")}}, std::nullopt, -1, {{"Eth_EN_GAT", "0"}}},
        {"ParGenEmptyAndNestedValues", {{"ParGen.xml", projectDocument("Par_Gen", "<Eth_IP1/><Eth_IP2><b>1</b></Eth_IP2><Eth_SM1>1<!--c-->2</Eth_SM1><Eth_NumByte_IN></Eth_NumByte_IN>")}}, std::nullopt, -1, {{"Eth_IP1", ""}, {"Eth_IP2", std::nullopt}, {"Eth_SM1", std::nullopt}, {"Eth_NumByte_IN", ""}, {"Eth_NumByte_OUT", std::nullopt}, {"Eth_EN_GAT", std::nullopt}}},
        {"ReceiveInfoPositionNotANumber", {{"Receive_Info.xml", receiveInfoXml({mapRow({"abc", "1", "2", "3", "4", "5", "6", "7"}), mapRow({"8", "9"})})}}, Refusal{"Receive_Info.xml", 1, 1}},
        {"ReceiveInfoPositionWithATrailingBlank", {{"Receive_Info.xml", receiveInfoXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"}), mapRow({"8", "7 "})})}}, Refusal{"Receive_Info.xml", 2, 2}},
        {"ReceiveInfoPositionMissing", {{"Receive_Info.xml", receiveInfoRows(kFullRow + "<row B2=\"9\"/>")}}, Refusal{"Receive_Info.xml", 2, 1}},
        {"ReceiveInfoCommentAmongTheRows", {{"Receive_Info.xml", receiveInfoRows(kFullRow + "<!-- second frame -->" + kSecondRow)}}, Refusal{"Receive_Info.xml", 2, 1}},
        {"SendInfoPositionNotANumber", {{"Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "none", "1"})})}}, Refusal{"Send_Info.xml", 2, 2}},
        {"SendInfoCommentAmongTheRows", {{"Send_Info.xml", projectDocument("Send_Frames_Info", rowsXml({mapRow({})}) + "<!--x-->" + rowsXml({mapRow({"0", "0", "1"})}))}}, Refusal{"Send_Info.xml", 2, 1}},
        // Positions the number conversion reads, kept in 16 bits by every reader.
        {"ReceiveInfoOddButReadablePositions", {{"Receive_Info.xml", receiveInfoXml({mapRow({"0x10", "70000", "-1", "$FF", " 4", "+5", "65535", "0"}), mapRow({"8", "9", "abc"})})}}, std::nullopt},
        {"ReceiveFrameCommentAmongTheRows", {{"Receive_Frame.xml", projectDocument("PROFINET_to_Receive_CAN", "<Receive_Frames>" + rowsXml({receiveFrame("0x181", k11, "8", "100")}) + "<!--x-->" + rowsXml({receiveFrame("0x182", k11, "2", "0")}) + "</Receive_Frames>")}}, Refusal{"Receive_Frame.xml", 2, 0}},
        {"ReceiveFrameDimensionNotANumber", {{"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x181", k11, "8", "100"), receiveFrame("0x182", k11, "two", "0")})}}, Refusal{"Receive_Frame.xml", 2, 0}},
        {"ReceiveFrameTimeOutMissing", {{"Receive_Frame.xml", receiveFramesXml({{{"Cob_Id", "0x181"}, {"Type", k11}, {"Dimension", "8"}}, receiveFrame("0x182", k11, "2", "0")})}}, Refusal{"Receive_Frame.xml", 1, 0}},
        {"SendFrameCobIdNotANumber", {{"Send_Frame.xml", sendFramesXml({sendFrame("0x201", k11, "0", "On Timer", "10"), sendFrame("0x20G", k11, "3", "On Timer", "0")})}}, Refusal{"Send_Frame.xml", 2, 0}},
        {"SendFrameListMissing", {{"Send_Frame.xml", projectDocument("PROFINET_to_Send_CAN", "<Receive_Frames/>")}}, Refusal{"Send_Frame.xml", 0, 0}},
        // A dimension beyond the frame check is still read in 8 bits by every reader.
        {"ReceiveFrameDimensionKeptIn8Bits", {{"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x181", k11, "8", "100"), receiveFrame("0x182", k11, "258", "0")})}}, std::nullopt},
        {"ReceiveListBehindAnInstructionOfItsName", {{"Receive_Frame.xml", projectDocument("PROFINET_to_Receive_CAN", "<?Receive_Frames?><Receive_Frames>" + rowsXml({receiveFrame("0x181", k11, "8", "100"), receiveFrame("0x182", k11, "2", "0")}) + "</Receive_Frames>")}}, std::nullopt, 4},
    };
    // clang-format on
    return cases;
}

// ---- What the compilation produced ------------------------------------------------------

struct Compiled {
    // Set only when Compile_Project returns; exactly one of image and refusal is filled.
    std::optional<DeviceImage> image;
    std::optional<Refusal> refusal;
    std::string message;
};

// Only CompileError is turned into a refusal; any other exception escapes and fails the test.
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
    // Each bank2 entry is 32 bytes, with eight 16-bit little-endian positions from offset 16. For
    // entry 1 and k 2, the read starts at 32 + 16 + 4 = 52.
    return getLe16(image.bank2.data() + entry * 32 + 16 + 2 * static_cast<std::size_t>(k));
}

std::uint8_t compiledDimension(const DeviceImage& image, std::size_t entry) {
    // The frame's dimension is the single byte at offset 14 of its 32-byte entry.
    return image.bank2[entry * 32 + 14];
}

// ---- The agreement ------------------------------------------------------------------------

class ReaderAgreement : public ::testing::TestWithParam<AgreementCase> {
protected:
    // Writes the whole merged folder before compiling, because the compiler and every reader read
    // from disk.
    void SetUp() override {
        Files files = goodProject();
        for (const auto& [name, content] : GetParam().changes)
            files[name] = content;
        for (const auto& [name, content] : files)
            project.write(name, content);
        // Compiled once per case; both tests, and both helpers below, use this stored result.
        compiled = compile(project.files());
    }

    // Runs the full check on the same folder the compilation saw.
    std::vector<ProjectProblem> checkProblems() const {
        return checkProject(project.files(), englishTexts());
    }
    void expectRefusalTold() const;
    void expectCompiledValuesShown() const;

    DeviceProject project;
    Compiled compiled;
};

// The ASSERT stops the test before the optional refusal is read when the two disagree about
// refusing.
TEST_P(ReaderAgreement, TheCompilationRefusesExactlyWhereTheCaseSays) {
    const std::optional<Refusal>& expected = GetParam().refusal;
    ASSERT_EQ(compiled.refusal.has_value(), expected.has_value()) << compiled.message;
    if (expected) {
        EXPECT_EQ(compiled.refusal->file, expected->file) << compiled.message;
        EXPECT_EQ(compiled.refusal->row, expected->row) << compiled.message;
        EXPECT_EQ(compiled.refusal->byteNumber, expected->byteNumber) << compiled.message;
    } else if (GetParam().frameCount >= 0) {
        // Reached only when the folder compiled, so image holds a value.
        EXPECT_EQ(compiled.image->FrameCount, GetParam().frameCount);
    }
}

// Where the compilation refuses, the file's window says so when it opens and the check
// lists it at the same place, both in the compilation's words. Where it goes through,
// the windows read the values it compiled and have nothing to tell.
TEST_P(ReaderAgreement, EveryReaderSeesWhatTheCompilationSees) {
    // Exactly one of the two helpers runs, chosen by the stored compile result.
    if (compiled.refusal)
        expectRefusalTold();
    else
        expectCompiledValuesShown();
}

// Opens only the window of the file at fault and requires its messages to contain the
// compilation's text word for word.
void ReaderAgreement::expectRefusalTold() const {
    const Refusal& at = *compiled.refusal;
    const ProjectFiles w = project.files();
    std::vector<std::string> told;
    // A refusal in any file not named here leaves told empty, so the expectation below fails.
    if (at.file == "Receive_Frame.xml")
        told = frameWindowProblems(w.receiveFrames, false);
    else if (at.file == "Send_Frame.xml")
        told = frameWindowProblems(w.sendFrames, true);
    else if (at.file == "Receive_Info.xml")
        told = mapWindowProblems(loadByteMap(kReceiveByteMap, byteMapFiles(kReceiveByteMap, w)));
    else if (at.file == "Send_Info.xml")
        told = mapWindowProblems(loadByteMap(kSendByteMap, byteMapFiles(kSendByteMap, w)));
    EXPECT_NE(std::find(told.begin(), told.end(), compiled.message), told.end())
        << "the window of " << at.file << " does not tell: " << compiled.message;

    const std::vector<ProjectProblem> listed = checkProblems();
    // The check must list the refusal with the same file, row and byte as the compilation and the
    // same message, compared as one whole ProjectProblem.
    const ProjectProblem expected{at.file, at.row, at.byteNumber, compiled.message};
    EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end())
        << "the check does not list: " << compiled.message;
}

// Compares each listed ParGen element three ways: the dialog's text field, the compiled bytes in
// bank1, and the byte maps' maxima. The windows must also report nothing, and the maps' dimensions
// and positions must match bank2 entry by entry.
void ReaderAgreement::expectCompiledValuesShown() const {
    const DeviceImage& image = *compiled.image;
    const ProjectFiles w = project.files();

    // ParGen.xml: the dialog's field shows the element's text, the compilation and the
    // byte maps take its number; where it holds no text, each takes its own default.
    const ParGenValues shown = loadParGenFile(w.parGen);
    const ByteMap receiveMap = loadByteMap(kReceiveByteMap, byteMapFiles(kReceiveByteMap, w));
    const ByteMap sendMap = loadByteMap(kSendByteMap, byteMapFiles(kSendByteMap, w));
    // An element without text is converted from an empty string with the case's fallback, the same
    // way the compilation takes it.
    const auto compiledAs = [](const std::optional<std::string>& text, std::int32_t fallback) {
        return toIntOr(text.value_or(""), fallback);
    };
    for (const auto& [element, text] : GetParam().parGen) {
        SCOPED_TRACE(element);
        // IP parts 1 and 2 fall back to 192 and 168, stored at bank1 bytes 40 and 41 as their low
        // byte. So a text such as "300" would be expected as 300 & 0xFF = 44.
        if (element == "Eth_IP1" || element == "Eth_IP2") {
            const std::size_t i = element == "Eth_IP1" ? 0 : 1;
            const std::int32_t fallback = i == 0 ? 192 : 168;
            EXPECT_EQ(shown.ip[i], text.value_or(std::to_string(fallback)));
            EXPECT_EQ(image.bank1[40 + i], compiledAs(text, fallback) & 0xFF);
        } else if (element == "Eth_SM1") {
            // The first mask part falls back to 255 and is compiled into bank1 byte 44.
            EXPECT_EQ(shown.mask[0], text.value_or("255"));
            EXPECT_EQ(image.bank1[44], compiledAs(text, 255) & 0xFF);
        } else if (element == "Eth_EN_GAT") {
            // The dialog shows the gateway as on only for the exact text "1". The image marks it
            // as off by setting bytes 48 and 51 to 255.
            EXPECT_EQ(shown.gatewayEnabled, text == std::optional<std::string>("1"));
            EXPECT_EQ(image.bank1[48] == 255 && image.bank1[51] == 255, !shown.gatewayEnabled);
        } else if (element == "Eth_NumByte_IN") {
            // Without text, the field shows "496", the image holds 500 as a 32-bit value at offset
            // 116, and the receive map's maximum is 496. In ParGenInstructionOnly, the element
            // holds no text, so those three defaults are what must appear.
            EXPECT_EQ(shown.bytesIn, text.value_or("496"));
            EXPECT_EQ(getLe32(image.bank1.data() + 116), static_cast<std::uint32_t>(compiledAs(text, 500)));
            EXPECT_EQ(receiveMap.Num_Byte_Max, compiledAs(text, 496));
        } else if (element == "Eth_NumByte_OUT") {
            // Here the defaults run the other way: the field shows "496", the image holds 496 at
            // offset 120, and the send map's maximum is 500.
            EXPECT_EQ(shown.bytesOut, text.value_or("496"));
            EXPECT_EQ(getLe32(image.bank1.data() + 120), static_cast<std::uint32_t>(compiledAs(text, 496)));
            EXPECT_EQ(sendMap.Num_Byte_Max, compiledAs(text, 500));
        } else {
            // A listed element without a rule fails the test, so a new case cannot pass without
            // being compared.
            ADD_FAILURE() << "no rule for " << element;
        }
    }

    // The frame lists' windows.
    EXPECT_EQ(frameWindowProblems(w.receiveFrames, false), std::vector<std::string>{});
    // When the folder compiles, neither frame window may report anything.
    EXPECT_EQ(frameWindowProblems(w.sendFrames, true), std::vector<std::string>{});

    // The byte maps: every frame's dimension and positions as compiled.
    std::size_t entry = 0;
    // One counter runs across both maps, receive first and then send, which is the order bank2
    // holds its entries in.
    for (const ByteMap* side : {&receiveMap, &sendMap}) {
        const ByteMap& map = *side;
        EXPECT_EQ(mapWindowProblems(map), std::vector<std::string>{});
        for (const TRecInfo& record : map.Data_arr) {
            EXPECT_EQ(record.Dim, compiledDimension(image, entry)) << "entry " << entry;
            // All eight positions are compared, even beyond the frame's dimension, so unused slots
            // must also match.
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(record.PosB[k], compiledPosition(image, entry, k))
                    << "entry " << entry << " byte " << k + 1;
            ++entry;
        }
    }
    // Every compiled entry must be matched by a record, so a map holding fewer or more frames than
    // the image fails.
    EXPECT_EQ(static_cast<int>(entry), image.FrameCount);
}

// Test names come from the case names, which use only letters and digits as gtest requires.
INSTANTIATE_TEST_SUITE_P(HostileFiles, ReaderAgreement, ::testing::ValuesIn(agreementCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace agreement
}  // namespace
}  // namespace velmora
