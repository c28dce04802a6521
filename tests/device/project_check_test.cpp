#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "device/project_check.h"
#include "support/device_project.h"

namespace velmora {
namespace {

using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::referenceParGenKeys;
using testing::sendFrame;
using testing::sendFramesXml;
using testing::sendInfoXml;

constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";

using Files = std::map<std::string, std::string>;  // file name -> content

// The reference parameters with some values replaced.
std::string parGenWith(const std::map<std::string, std::string>& changes) {
    auto keys = referenceParGenKeys();
    for (auto& [name, value] : keys) {
        if (const auto change = changes.find(name); change != changes.end())
            value = change->second;
    }
    return parGenXml(keys);
}

// A configuration as the dialogs write it, with nothing to report.
Files goodProject() {
    return {{"ParGen.xml", parGenXml(referenceParGenKeys())},
            {"Receive_Frame.xml", receiveFramesXml({receiveFrame("0x123", k11, "2", "1000"),
                                                    receiveFrame("0x1FFFFFFF", k29, "8", "0")})},
            {"Receive_Info.xml", receiveInfoXml({mapRow({"0", "5"}), mapRow({"6", "7", "8", "9", "499"})})},
            {"Send_Frame.xml", sendFramesXml({sendFrame("0x7FF", k11, "0", "On Data Change", "0"),
                                              sendFrame("385", k11, "8", "On Timer", "500")})},
            // The send side may use one output byte for several frames.
            {"Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "0", "495"})})}};
}

std::string tooManyFrames() {
    std::vector<testing::Attributes> rows(1025, receiveFrame("1", k11, "1", "0"));
    return receiveFramesXml(rows);
}

struct CheckCase {
    const char* name;
    Files files;
    // Lines as printed; "{dir}" stands for the folder's name as shown in messages.
    std::vector<std::string> expected;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<CheckCase>& checkCases() {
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
         {"Receive_Info.xml, row 1, byte 2: File \"{dir}/Receive_Info.xml\", row 1: attribute \"B2\" is not "
          "an "
          "integer: \"7 \""}},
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
          "Receive_Info.xml, row 2, byte 3: Error!! The Byte 5 is used in COB ID 0x11 in Byte 3 and in COB "
          "ID "
          "0x11 in Byte 1",
          "Receive_Info.xml, row 3, byte 1: Error!! The Byte 0 is used in COB ID 0x12 in Byte 1 and in COB "
          "ID "
          "0x10 in Byte 1"}},
        {"SendMapRangeWithoutParGen",
         {{"Send_Frame.xml", sendFramesXml({sendFrame("0x20", k11, "2", "On Timer", "10")})},
          {"Send_Info.xml", sendInfoXml({mapRow({"500", "499"})})}},
         {"Send_Info.xml, row 1, byte 1: Error Byte 1!! Value have to be between 0 to 499 or none"}},
        {"CompileErrorOfAFrameRow",
         {{"Receive_Frame.xml",
           receiveFramesXml({receiveFrame("0x10", k11, "1", "0"), receiveFrame("0x11", k11, "1", "abc")})}},
         {"Receive_Frame.xml, row 2: Error row 2!! TimeOut must be between 0 and 10000000 ms",
          "Receive_Frame.xml, row 2: File \"{dir}/Receive_Frame.xml\", row 2: attribute \"TimeOut\" is not "
          "an "
          "integer: \"abc\""}},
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
         {"Receive_Frame.xml, row 2: File \"{dir}/Receive_Frame.xml\", row 2: attribute \"Cob_Id\" is not an "
          "integer: \"\""}},
        {"CompileErrorOfAMapPosition",
         {{"Send_Frame.xml", sendFramesXml({sendFrame("0x20", k11, "1", "On Timer", "10"),
                                            sendFrame("0x21", k11, "2", "On Timer", "10")})},
          {"Send_Info.xml", sendInfoXml({mapRow({"1"}), mapRow({"2", "x"})})}},
         {"Send_Info.xml, row 2, byte 2: File \"{dir}/Send_Info.xml\", row 2: attribute \"B2\" is not an "
          "integer: \"x\""}},
        // The frame list's reader, the byte map and the compiler all meet it: said once.
        {"FrameListWithoutItsListIsSaidOnce",
         {{"Receive_Frame.xml", "<PROFINET_to_Receive_CAN/><!--SW_VERSION = 1.001-->"}},
         {"Receive_Frame.xml: File \"{dir}/Receive_Frame.xml\" has no \"Receive_Frames\" element"}},
        {"TooManyFramesForTheConverter",
         {{"Receive_Frame.xml", tooManyFrames()}},
         {"The configuration holds 1025 CAN frames (1025 in \"{dir}/Receive_Frame.xml\", 0 in "
          "\"{dir}/Send_Frame.xml\"); the converter holds at most 1024",
          "Receive_Frame.xml: File \"{dir}/Receive_Frame.xml\" holds 1025 frames; the table shows the first "
          "500, and OK saves only those."}},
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
    return cases;
}

std::string withFolder(std::string line, const std::string& folder) {
    for (auto at = line.find("{dir}"); at != std::string::npos; at = line.find("{dir}"))
        line.replace(at, 5, folder);
    return line;
}

std::vector<std::string> checkLines(const DeviceProject& project) {
    TextTable texts;
    texts.Set_Default_Texts();
    std::vector<std::string> lines;
    for (const ProjectProblem& problem : checkProject(project.files(), texts))
        lines.push_back(problemLine(problem));
    return lines;
}

class CheckProject : public ::testing::TestWithParam<CheckCase> {};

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
    DeviceProject project;
    for (const auto& [name, content] : goodProject())
        project.write(name, content);
    project.write("Receive_Info.xml", "<Receive_Frames_Info><row B1=\"0\"");
    project.write("Send_Info.xml", sendInfoXml({mapRow({}), mapRow({"0", "0", "496"})}));
    std::string parseError;
    try {
        pugi::xml_document document;
        loadXmlFile(document, project.workspace.ReceiveInfoFile);
    } catch (const FileError& error) {
        parseError = error.what();
    }
    ASSERT_FALSE(parseError.empty());
    EXPECT_EQ(checkLines(project),
              (std::vector<std::string>{
                  "Receive_Info.xml: " + parseError,
                  "Send_Info.xml, row 2, byte 3: Error Byte 3!! Value have to be between 0 to 495 or none"}));
}

TEST(CheckProjectFiles, AFolderInPlaceOfAFileIsReportedNotThrown) {
    DeviceProject project;
    std::filesystem::create_directories(project.workspace.ParGenFile);
    const std::vector<std::string> lines = checkLines(project);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().starts_with("ParGen.xml: ")) << lines.front();
}

}  // namespace
}  // namespace velmora
