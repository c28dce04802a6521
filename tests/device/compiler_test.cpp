#include <gtest/gtest.h>

#include "base/file_io.h"
#include "device/compiler.h"
#include "support/device_project.h"

namespace velmora {
namespace {

using testing::Attributes;
using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::readBytes;
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::referenceParGenKeys;
using testing::sendFrame;
using testing::sendFramesXml;
using testing::sendInfoXml;

constexpr const char* k11 = "2.0A (11 bits)";

enum class Kind { File, Compile };

struct ErrorCase {
    const char* name;
    const char* fileName;
    std::string content;
    Kind kind;
    std::vector<std::string> messageParts;  // each must appear in the message
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// A complete project whose banks are compiled and written first; each case then breaks
// one file, as an edit outside the dialogs could.
class CompileErrors : public ::testing::TestWithParam<ErrorCase> {
protected:
    void SetUp() override {
        project.write("ParGen.xml", parGenXml(referenceParGenKeys()));
        project.write("Receive_Frame.xml", receiveFramesXml({receiveFrame("0x10", k11, "2", "100"),
                                                             receiveFrame("0x11", k11, "2", "100")}));
        project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "1"}), mapRow({"2", "3"})}));
        project.write("Send_Frame.xml", sendFramesXml({sendFrame("0x20", k11, "2", "On Timer", "50")}));
        project.write("Send_Info.xml", sendInfoXml({mapRow({"0", "1"})}));
        Write_Banks(project.files(), Compile_Project(project.files()));
        earlierBank1 = readBytes(project.bank1());
        earlierBank2 = readBytes(project.bank2());
    }

    DeviceProject project;
    std::string earlierBank1;
    std::string earlierBank2;
};

// What the Update Device button does: compile, and write the banks only when that worked.
void updateDevice(const ProjectFiles& files) {
    Write_Banks(files, Compile_Project(files));
}

TEST_P(CompileErrors, EndTheCompilationWithAMessageAndKeepTheEarlierBanks) {
    const ErrorCase& error = GetParam();
    project.write(error.fileName, error.content);
    std::string message;
    try {
        updateDevice(project.files());
        FAIL() << "the compilation went through";
    } catch (const CompileError& e) {
        EXPECT_EQ(error.kind, Kind::Compile) << e.what();
        message = e.what();
    } catch (const FileError& e) {
        EXPECT_EQ(error.kind, Kind::File) << e.what();
        message = e.what();
    }
    EXPECT_NE(message.find(error.fileName), std::string::npos) << message;
    for (const std::string& part : error.messageParts)
        EXPECT_NE(message.find(part), std::string::npos) << message;
    EXPECT_EQ(readBytes(project.bank1()), earlierBank1);
    EXPECT_EQ(readBytes(project.bank2()), earlierBank2);
}

std::vector<Attributes> manyFrames(std::size_t count) {
    return std::vector<Attributes>(count, receiveFrame("1", k11, "1", "0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileErrors,
    ::testing::Values(
        ErrorCase{"ParGenNotWellFormed",
                  "ParGen.xml",
                  "<Par_Gen><Eth_IP1>1</Par_Gen>",
                  Kind::File,
                  {"well-formed"}},
        ErrorCase{"ReceiveFramesNotWellFormed", "Receive_Frame.xml", "<a><b></a>", Kind::File, {"line 1"}},
        ErrorCase{"ReceiveInfoNotWellFormed", "Receive_Info.xml", "<a", Kind::File, {}},
        ErrorCase{"SendFramesNotWellFormed", "Send_Frame.xml", "", Kind::File, {}},
        ErrorCase{"SendInfoNotWellFormed", "Send_Info.xml", "<r><row B1=\"1></r>", Kind::File, {}},
        ErrorCase{"ReceiveListMissing",
                  "Receive_Frame.xml",
                  "<PROFINET_to_Receive_CAN><Send_Frames/></PROFINET_to_Receive_CAN>",
                  Kind::Compile,
                  {"\"Receive_Frames\""}},
        ErrorCase{"SendListBehindAComment",
                  "Send_Frame.xml",
                  "<!--x-->" + sendFramesXml({}),
                  Kind::Compile,
                  {"\"Send_Frames\""}},
        ErrorCase{
            "CobIdMissing",
            "Receive_Frame.xml",
            receiveFramesXml({receiveFrame("1", k11, "1", "0"), {{"Dimension", "1"}, {"TimeOut", "0"}}}),
            Kind::Compile,
            {"row 2", "\"Cob_Id\"", "missing"}},
        ErrorCase{"CobIdNotAnInteger",
                  "Receive_Frame.xml",
                  receiveFramesXml({receiveFrame("12a", k11, "1", "0")}),
                  Kind::Compile,
                  {"row 1", "\"Cob_Id\"", "not an integer", "12a"}},
        ErrorCase{"DimensionEmpty",
                  "Send_Frame.xml",
                  sendFramesXml({sendFrame("1", k11, "", "On Timer", "0")}),
                  Kind::Compile,
                  {"row 1", "\"Dimension\""}},
        ErrorCase{"TimeOutLetters",
                  "Receive_Frame.xml",
                  receiveFramesXml({receiveFrame("1", k11, "1", "0"), receiveFrame("2", k11, "1", "abc")}),
                  Kind::Compile,
                  {"row 2", "\"TimeOut\"", "abc"}},
        ErrorCase{"TimerSendMissingOnDataChange",
                  "Send_Frame.xml",
                  sendFramesXml({{{"Cob_Id", "1"}, {"Dimension", "1"}, {"Send_Type", "On Data Change"}}}),
                  Kind::Compile,
                  {"row 1", "\"Timer_Send\"", "missing"}},
        ErrorCase{"NeededPositionMissing",
                  "Receive_Info.xml",
                  receiveInfoXml({mapRow({"0", "1"}), {{"B1", "2"}}}),
                  Kind::Compile,
                  {"row 2", "\"B2\"", "missing"}},
        ErrorCase{"NeededPositionNotAnInteger",
                  "Send_Info.xml",
                  sendInfoXml({mapRow({"none"})}),
                  Kind::Compile,
                  {"row 1", "\"B1\"", "none"}},
        ErrorCase{"MoreThan1024Frames",
                  "Receive_Frame.xml",
                  receiveFramesXml(manyFrames(1024)),
                  Kind::Compile,
                  {"1025", "1024"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With several faulty files the first met in reading order is reported: the receive
// frames, their map, then the send frames and their map.
TEST(CompileErrorsMessage, TheFirstFaultInReadingOrderIsReported) {
    struct Fault {
        const char* fileName;
        std::string content;
    };
    const Fault badReceiveRow{"Receive_Frame.xml", receiveFramesXml({receiveFrame("1", k11, "1", "abc")})};
    const Fault badReceiveMap{"Receive_Info.xml", "<a"};
    const Fault badSendList{"Send_Frame.xml", "<PROFINET_to_Send_CAN/>"};
    const Fault badSendMap{"Send_Info.xml", "<a"};
    const std::vector<std::vector<Fault>> cases = {
        {badReceiveRow, badSendList}, {badReceiveMap, badSendList}, {badReceiveMap, badSendMap}};
    for (const std::vector<Fault>& faults : cases) {
        DeviceProject project;
        project.write("Receive_Frame.xml", receiveFramesXml({receiveFrame("1", k11, "1", "0")}));
        project.write("Send_Frame.xml", sendFramesXml({sendFrame("2", k11, "1", "On Timer", "0")}));
        for (const Fault& fault : faults)
            project.write(fault.fileName, fault.content);
        try {
            Compile_Project(project.files());
            ADD_FAILURE() << faults.front().fileName << ": the compilation went through";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(faults.front().fileName), std::string::npos)
                << error.what();
        }
    }
}

TEST(CompileErrorsMessage, TooManyFramesNamesTheCountOfEachSide) {
    DeviceProject project;
    project.write("Receive_Frame.xml", receiveFramesXml(manyFrames(600)));
    project.write("Send_Frame.xml",
                  sendFramesXml(std::vector<Attributes>(500, sendFrame("1", k11, "1", "On Timer", "0"))));
    try {
        Compile_Project(project.files());
        FAIL() << "1100 frames compiled";
    } catch (const CompileError& error) {
        const std::string expected = "The configuration holds 1100 CAN frames (600 in \"" +
                                     project.workspace.ReceiveFrameFile.string() + "\", 500 in \"" +
                                     project.workspace.SendFrameFile.string() +
                                     "\"); the converter holds at most 1024";
        EXPECT_EQ(error.what(), expected);
    }
}

}  // namespace
}  // namespace velmora
