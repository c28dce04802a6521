#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "map/array_map.h"
#include "support/device_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Attributes;
using testing::DeviceProject;
using testing::mapRow;
using testing::parGenXml;
using testing::readBytes;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::sendFramesXml;
using testing::sendInfoXml;

Attributes receiveRow(const std::string& cobId, const std::string& dimension,
                      const std::string& mnemonic = "", const std::string& type = "2.0A (11 bits)") {
    return {{"Cob_Id", cobId},
            {"Type", type},
            {"Dimension", dimension},
            {"TimeOut", "100"},
            {"Mnemonic", mnemonic}};
}

Attributes sendRow(const std::string& cobId, const std::string& dimension, const std::string& mnemonic = "",
                   const std::string& type = "2.0A (11 bits)") {
    return {{"Cob_Id", cobId},         {"Type", type},        {"Dimension", dimension},
            {"Send_Type", "On Timer"}, {"Timer_Send", "100"}, {"Mnemonic", mnemonic}};
}

std::string sizes(const std::string& in, const std::string& out) {
    return parGenXml({{"Eth_NumByte_IN", in}, {"Eth_NumByte_OUT", out}});
}

// A configuration folder: each file as given, or absent when its text is empty.
struct Files {
    std::string parGen;
    std::string receiveFrames;
    std::string receiveInfo;
    std::string sendFrames;
    std::string sendInfo;
};

// A line break in an attribute reaches the reader only as a character reference.
std::string withLineBreaks(std::string xml) {
    for (std::size_t at = xml.find("&amp;#10;"); at != std::string::npos; at = xml.find("&amp;#10;", at))
        xml.replace(at, 9, "&#10;");
    return xml;
}

void writeProject(const DeviceProject& project, const Files& files) {
    const std::pair<const char*, const std::string*> all[] = {{"ParGen.xml", &files.parGen},
                                                              {"Receive_Frame.xml", &files.receiveFrames},
                                                              {"Receive_Info.xml", &files.receiveInfo},
                                                              {"Send_Frame.xml", &files.sendFrames},
                                                              {"Send_Info.xml", &files.sendInfo}};
    for (const auto& [name, text] : all)
        if (!text->empty())
            project.write(name, *text);
}

// ---------------------------------------------------------------- states and order, as CSV

struct MapCase {
    const char* name;
    Files files;
    std::string csv;  // after the header line
};

class ArrayMapCsv : public ::testing::TestWithParam<MapCase> {};

TEST_P(ArrayMapCsv, ListsEveryUseWithItsState) {
    DeviceProject project;
    writeProject(project, GetParam().files);
    const ArrayMap map = readArrayMap(project.files());
    EXPECT_EQ(arrayMapCsv(map), std::string(kArrayMapCsvHeader) + "\n" + GetParam().csv);
}

INSTANTIATE_TEST_SUITE_P(
    States, ArrayMapCsv,
    ::testing::Values(
        MapCase{"NothingAtAll", {}, ""},
        // Ordered by array, position, frame row, data byte; not by file order.
        MapCase{"OrderedByPositionThenFrameThenByte",
                {sizes("32", "32"), receiveFramesXml({receiveRow("0x181", "3"), receiveRow("0x182", "2")}),
                 receiveInfoXml({mapRow({"7", "2", "0"}), mapRow({"1", "65535"})}),
                 sendFramesXml({sendRow("0x201", "2")}), sendInfoXml({mapRow({"4", "3"})})},
                "input;0;1;0x181;11;3;;ok\n"
                "input;1;2;0x182;11;1;;ok\n"
                "input;2;1;0x181;11;2;;ok\n"
                "input;7;1;0x181;11;1;;ok\n"
                "output;3;1;0x201;11;2;;ok\n"
                "output;4;1;0x201;11;1;;ok\n"},
        // Every user of a position taken twice is a double use, the first one too.
        MapCase{
            "DoubleUseBetweenFrames",
            {sizes("100", "100"),
             receiveFramesXml({receiveRow("0x181", "2"), receiveRow("0x182", "1"), receiveRow("0x183", "1")}),
             receiveInfoXml({mapRow({"0", "5"}), mapRow({"6"}), mapRow({"5"})}), "", ""},
            "input;0;1;0x181;11;1;;ok\n"
            "input;5;1;0x181;11;2;;double_use\n"
            "input;5;3;0x183;11;1;;double_use\n"
            "input;6;2;0x182;11;1;;ok\n"},
        MapCase{"DoubleUseWithinOneFrame",
                {sizes("100", "100"), receiveFramesXml({receiveRow("0x181", "3")}),
                 receiveInfoXml({mapRow({"9", "8", "9"})}), "", ""},
                "input;8;1;0x181;11;2;;ok\n"
                "input;9;1;0x181;11;1;;double_use\n"
                "input;9;1;0x181;11;3;;double_use\n"},
        // Not only the positions of the largest input array: every position a file holds.
        MapCase{"DoubleUseBeyondFiveHundred",
                {sizes("1000", "100"), receiveFramesXml({receiveRow("0x181", "1"), receiveRow("0x182", "1")}),
                 receiveInfoXml({mapRow({"700"}), mapRow({"700"})}), "", ""},
                "input;700;1;0x181;11;1;;double_use\n"
                "input;700;2;0x182;11;1;;double_use\n"},
        // The output side allows it: fan-out.
        MapCase{"FanOutOnTheOutputArray",
                {sizes("100", "100"), "", "", sendFramesXml({sendRow("0x201", "2"), sendRow("0x202", "1")}),
                 sendInfoXml({mapRow({"3", "3"}), mapRow({"3"})})},
                "output;3;1;0x201;11;1;;fan_out\n"
                "output;3;1;0x201;11;2;;fan_out\n"
                "output;3;2;0x202;11;1;;fan_out\n"},
        // The size itself is beyond; a position beyond is out of range even when shared.
        MapCase{"OutOfRangeFromTheSizeOn",
                {sizes("10", "10"), receiveFramesXml({receiveRow("0x181", "4")}),
                 receiveInfoXml({mapRow({"9", "10", "600", "600"})}), sendFramesXml({sendRow("0x201", "2")}),
                 sendInfoXml({mapRow({"10", "10"})})},
                "input;9;1;0x181;11;1;;ok\n"
                "input;10;1;0x181;11;2;;out_of_range\n"
                "input;600;1;0x181;11;3;;out_of_range\n"
                "input;600;1;0x181;11;4;;out_of_range\n"
                "output;10;1;0x201;11;1;;out_of_range\n"
                "output;10;1;0x201;11;2;;out_of_range\n"},
        // Without ParGen.xml the byte maps' defaults: 496 input, 500 output bytes.
        MapCase{"DefaultSizesOfTheByteMaps",
                {"", receiveFramesXml({receiveRow("0x181", "2")}), receiveInfoXml({mapRow({"495", "496"})}),
                 sendFramesXml({sendRow("0x201", "2")}), sendInfoXml({mapRow({"499", "500"})})},
                "input;495;1;0x181;11;1;;ok\n"
                "input;496;1;0x181;11;2;;out_of_range\n"
                "output;499;1;0x201;11;1;;ok\n"
                "output;500;1;0x201;11;2;;out_of_range\n"},
        // Only bytes up to the frame's dimension; rows beyond the frames are not read.
        MapCase{"BytesAboveTheDimensionAndExtraRowsAreNoUses",
                {sizes("100", "100"), receiveFramesXml({receiveRow("0x181", "2")}),
                 receiveInfoXml({mapRow({"1", "2", "3", "4", "5", "6", "7", "8"}), mapRow({"20"})}),
                 sendFramesXml({sendRow("0x201", "0")}), sendInfoXml({mapRow({"1", "2"})})},
                "input;1;1;0x181;11;1;;ok\n"
                "input;2;1;0x181;11;2;;ok\n"},
        // The identifier in hexadecimal without leading zeros, or as stored; the format
        // by the frame check's comparison (trimmed, any case), else 11 bits.
        MapCase{"IdentifierAndFormat",
                {sizes("100", "100"),
                 receiveFramesXml({receiveRow("385", "1"), receiveRow("$1a5", "1", "", " 2.0b (29 BITS) "),
                                   receiveRow("0x0000001F", "1"), receiveRow("0", "1"), receiveRow("-1", "1"),
                                   receiveRow("abc", "1", "", "2.0C")}),
                 receiveInfoXml({mapRow({"0"}), mapRow({"1"}), mapRow({"2"}), mapRow({"3"}), mapRow({"4"}),
                                 mapRow({"5"})}),
                 "", ""},
                "input;0;1;0x181;11;1;;ok\n"
                "input;1;2;0x1A5;29;1;;ok\n"
                "input;2;3;0x1F;11;1;;ok\n"
                "input;3;4;0x0;11;1;;ok\n"
                "input;4;5;-1;11;1;;ok\n"
                "input;5;6;abc;11;1;;ok\n"},
        // Fields with ";", a quote or a line break are quoted, inner quotes doubled.
        MapCase{"Quoting",
                {sizes("100", "100"),
                 withLineBreaks(receiveFramesXml(
                     {receiveRow("0x181", "1", "Motor; left"), receiveRow("0x182", "1", "6\" pipe"),
                      receiveRow("0x183", "1", "two&#10;lines"), receiveRow("a;b", "1", "plain")})),
                 receiveInfoXml({mapRow({"0"}), mapRow({"1"}), mapRow({"2"}), mapRow({"3"})}), "", ""},
                "input;0;1;0x181;11;1;\"Motor; left\";ok\n"
                "input;1;2;0x182;11;1;\"6\"\" pipe\";ok\n"
                "input;2;3;0x183;11;1;\"two\nlines\";ok\n"
                "input;3;4;\"a;b\";11;1;plain;ok\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- unmapped bytes and problems

TEST(ArrayMapUnmapped, EveryDataByteWithoutPositionUpToTheDimension) {
    DeviceProject project;
    writeProject(
        project,
        {sizes("100", "100"),
         receiveFramesXml({receiveRow("0x181", "3"), receiveRow("0x182", "2"), receiveRow("0x183", "1")}),
         // The third frame has no row: all its bytes are unmapped.
         receiveInfoXml({mapRow({"0", "65535"}), mapRow({"65535", "4"})}),
         sendFramesXml({sendRow("0x201", "0"), sendRow("0x202", "1")}), ""});
    const ArrayMap map = readArrayMap(project.files());
    EXPECT_EQ(map.input.unmapped, (std::vector<UnmappedByte>{{1, 2}, {1, 3}, {2, 1}, {3, 1}}));
    // A frame of 0 bytes has nothing to map; without Send_Info.xml the other is unmapped.
    EXPECT_EQ(map.output.unmapped, (std::vector<UnmappedByte>{{2, 1}}));
    EXPECT_EQ(map.output.frames[0].dimension, 0);
}

// What the compilation refuses is shown with its problem, never taken for a position
// or for "not mapped".
TEST(ArrayMapProblems, RowsTheCompilationRefusesCarryTheirProblem) {
    DeviceProject project;
    writeProject(project, {sizes("100", "100"),
                           receiveFramesXml({receiveRow("0x181", "3"), receiveRow("0x182", "two")}),
                           receiveInfoXml({{{"B1", "abc"}, {"B2", "4"}}, mapRow({"5"})}), "", ""});
    const ArrayMapSide side = readArrayMap(project.files()).input;
    // Byte 1: not a number; byte 3: missing. Neither is a use nor unmapped.
    EXPECT_EQ(side.uses, (std::vector<ArrayUse>{{4, 1, 2, UseState::Ok}}));
    EXPECT_TRUE(side.unmapped.empty());
    ASSERT_EQ(side.problems.size(), 3u);
    EXPECT_EQ(side.problems[0].row, 2u);
    EXPECT_EQ(side.problems[0].attribute, "Dimension");
    EXPECT_EQ(side.problems[1].byteNumber, 1);
    EXPECT_NE(side.problems[1].message.find("\"abc\""), std::string::npos) << side.problems[1].message;
    EXPECT_EQ(side.problems[2].byteNumber, 3);
    EXPECT_TRUE(side.frames[0].hasProblem);
    // A frame whose number of bytes cannot be read has no bytes rather than a guess.
    EXPECT_TRUE(side.frames[1].hasProblem);
    EXPECT_EQ(side.frames[1].dimension, 0);
}

TEST(ArrayMapProblems, AFrameListWithoutItsListElementIsAProblemOfTheFile) {
    DeviceProject project;
    writeProject(project, {"", "<PROFINET_to_Receive_CAN/>", "", "", ""});
    const ArrayMapSide side = readArrayMap(project.files()).input;
    EXPECT_TRUE(side.frames.empty());
    ASSERT_EQ(side.problems.size(), 1u);
    EXPECT_EQ(side.problems[0].row, 0u);
}

TEST(ArrayMapFiles, AFileThatCannotBeReadIsAnErrorNamingIt) {
    const Files good{sizes("100", "100"), receiveFramesXml({receiveRow("0x181", "1")}),
                     receiveInfoXml({mapRow({"0"})}), sendFramesXml({sendRow("0x201", "1")}),
                     sendInfoXml({mapRow({"0"})})};
    for (const char* name :
         {"ParGen.xml", "Receive_Frame.xml", "Receive_Info.xml", "Send_Frame.xml", "Send_Info.xml"}) {
        for (const bool folder : {false, true}) {
            DeviceProject project;
            writeProject(project, good);
            const fs::path file = project.workspace.ProjectDir / name;
            if (folder) {
                fs::remove(file);
                fs::create_directory(file);
            } else {
                project.write(name, "<Broken>");
            }
            try {
                readArrayMap(project.files());
                ADD_FAILURE() << name << " was read";
            } catch (const FileError& error) {
                EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
            }
        }
    }
}

// ---------------------------------------------------------------- JSON and text

TEST(ArrayMapJson, OneDocumentWithSizesUsesUnmappedAndProblems) {
    DeviceProject project;
    writeProject(project, {sizes("16", "8"), receiveFramesXml({receiveRow("0x181", "2", "Tank \"A\"\\1")}),
                           receiveInfoXml({mapRow({"3"})}), sendFramesXml({sendRow("0x201", "1")}),
                           sendInfoXml({{{"B1", "x"}}})});
    EXPECT_EQ(arrayMapJson(readArrayMap(project.files())),
              "{\"input\": {\"size\": 16, \"uses\": [\n"
              "    {\"array\": \"input\", \"position\": 3, \"frame_row\": 1, \"cob_id\": \"0x181\", "
              "\"type\": 11, \"data_byte\": 1, \"mnemonic\": \"Tank \\\"A\\\"\\\\1\", \"state\": \"ok\"}\n"
              "  ], \"unmapped\": [\n"
              "    {\"frame_row\": 1, \"cob_id\": \"0x181\", \"data_byte\": 2}\n"
              "  ], \"problems\": []},\n"
              " \"output\": {\"size\": 8, \"uses\": [], \"unmapped\": [], \"problems\": [\n"
              "    {\"file\": \"Send_Info.xml\", \"frame_row\": 1, \"data_byte\": 1, \"message\": "
              "\"File \\\"" +
                  (project.workspace.ProjectDir / "Send_Info.xml").string() +
                  "\\\", row 1: attribute \\\"B1\\\" is not an integer: \\\"x\\\"\"}\n"
                  "  ]}}\n");
}

TEST(ArrayMapText, AGridOfSixteenAndTheProblems) {
    DeviceProject project;
    writeProject(project, {sizes("20", "4"),
                           receiveFramesXml({receiveRow("0x181", "3", "Motor"), receiveRow("0x182", "2")}),
                           receiveInfoXml({mapRow({"0", "17", "30"}), mapRow({"17"})}),
                           sendFramesXml({sendRow("0x201", "2")}), sendInfoXml({mapRow({"1", "1"})})});
    const std::string text = arrayMapText(readArrayMap(project.files()));
    const std::string expectedParts[] = {
        "Input array: 20 bytes, 2 used, 18 free\n",
        "         +0     +1     +2     +3     +4     +5     +6     +7     +8     +9    +10    +11    +12    "
        "+13    +14    +15\n",
        "     0    1.1      .      .      .      .      .      .      .      .      .      .      .      .   "
        "   "
        ".      .      .\n",
        "    16      .   1.2!      .      .\n",
        "    1  0x181  11 bits  3 bytes  Motor\n",
        "  position 17: used 2 times: frame 1 (0x181) byte 2, frame 2 (0x182) byte 1\n",
        "  position 30: beyond the array of 20 bytes: frame 1 (0x181) byte 3\n",
        "  not mapped: frame 2 (0x182) byte 2\n",
        "Output array: 4 bytes, 1 used, 3 free\n",
        "     0      .   1.1+      .      .\n",
        "  position 1: feeds 2 data bytes (fan-out, allowed): frame 1 (0x201) byte 1, frame 1 (0x201) byte "
        "2\n"};
    for (const std::string& part : expectedParts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing:\n" << part << "in:\n" << text;
}

// ---------------------------------------------------------------- automatic assignment

struct AutomapCase {
    const char* name;
    std::string parGen;
    std::vector<Attributes> frames;  // receive frames
    std::string info;                // Receive_Info.xml, empty: none
    std::vector<Assignment> assigned;
    std::size_t missing;  // 0: written
};

class Automap : public ::testing::TestWithParam<AutomapCase> {};

TEST_P(Automap, AssignsTheLowestFreePositionsOrWritesNothing) {
    const AutomapCase& c = GetParam();
    DeviceProject project;
    writeProject(project, {c.parGen, receiveFramesXml(c.frames), c.info, "", ""});
    const fs::path infoFile = project.files().receiveInfo;
    const std::string before = readBytes(infoFile);
    const ArrayMapSide old = readArrayMapSide(ArraySide::Input, project.files());

    const AutomapPlan plan = automap(ArraySide::Input, project.files());
    EXPECT_EQ(plan.missing(), c.missing);
    if (c.missing > 0) {
        EXPECT_TRUE(plan.assigned.empty());
        EXPECT_EQ(readBytes(infoFile), before) << "the map was written";
        EXPECT_NE(automapRefusal(old, plan).find(std::to_string(c.missing) + " missing"), std::string::npos)
            << automapRefusal(old, plan);
        return;
    }
    EXPECT_EQ(plan.assigned, c.assigned);
    // Read back through the map file's reader: every byte mapped, the old uses kept.
    const ArrayMapSide now = readArrayMapSide(ArraySide::Input, project.files());
    EXPECT_TRUE(now.unmapped.empty());
    for (const ArrayUse& use : old.uses) {
        const std::vector<ArrayUse> here = now.usesAt(use.position);
        EXPECT_TRUE(std::any_of(
            here.begin(), here.end(),
            [&](const ArrayUse& u) { return u.frameRow == use.frameRow && u.dataByte == use.dataByte; }))
            << "lost position " << use.position;
    }
    for (const Assignment& a : c.assigned)
        EXPECT_EQ(now.usesAt(a.position).size(), 1u) << "position " << a.position;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Automap,
    ::testing::Values(AutomapCase{"ExactFit",
                                  sizes("4", "4"),
                                  {receiveRow("0x181", "3"), receiveRow("0x182", "1")},
                                  "",
                                  {{1, 1, 0}, {1, 2, 1}, {1, 3, 2}, {2, 1, 3}},
                                  0},
                      AutomapCase{"TooFewSaysHowManyAreMissing",
                                  sizes("4", "4"),
                                  {receiveRow("0x181", "3"), receiveRow("0x182", "3")},
                                  receiveInfoXml({mapRow({"65535", "2"}), mapRow({})}),
                                  {},
                                  2},
                      // Used positions are skipped, frames in file order, bytes ascending.
                      AutomapCase{"PartlyMapped",
                                  sizes("8", "8"),
                                  {receiveRow("0x181", "3"), receiveRow("0x182", "2")},
                                  receiveInfoXml({mapRow({"65535", "0", "65535"}), mapRow({"2", "65535"})}),
                                  {{1, 1, 1}, {1, 3, 3}, {2, 2, 4}},
                                  0},
                      // A frame of no bytes (a file's Dimension 0) has nothing to assign.
                      AutomapCase{"ZeroByteFrames",
                                  sizes("3", "3"),
                                  {receiveRow("0x181", "0"), receiveRow("0x182", "2")},
                                  "",
                                  {{2, 1, 0}, {2, 2, 1}},
                                  0},
                      // A position beyond the array stays as it is and takes nothing from the array.
                      AutomapCase{"PositionsBeyondTheSize",
                                  sizes("2", "2"),
                                  {receiveRow("0x181", "3")},
                                  receiveInfoXml({mapRow({"65535", "40", "65535"})}),
                                  {{1, 1, 0}, {1, 3, 1}},
                                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutomapOutput, FillsTheSendMapAndLeavesTheReceiveMapAlone) {
    DeviceProject project;
    writeProject(project, {sizes("4", "4"), receiveFramesXml({receiveRow("0x181", "1")}), "",
                           sendFramesXml({sendRow("0x201", "2"), sendRow("0x202", "1")}),
                           sendInfoXml({mapRow({"1", "65535"})})});
    const AutomapPlan plan = automap(ArraySide::Output, project.files());
    EXPECT_EQ(plan.assigned, (std::vector<Assignment>{{1, 2, 0}, {2, 1, 2}}));
    EXPECT_EQ(readBytes(project.files().sendInfo),
              "<Send_Frames_Info><row B1=\"1\" B2=\"0\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
              "B7=\"65535\" B8=\"65535\"/><row B1=\"2\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" "
              "B6=\"65535\" B7=\"65535\" B8=\"65535\"/></Send_Frames_Info><!--SW_VERSION = 1.001-->");
    EXPECT_FALSE(fs::exists(project.files().receiveInfo));
}

TEST(AutomapOutput, NothingToAssignWritesNothing) {
    DeviceProject project;
    writeProject(project, {sizes("4", "4"), receiveFramesXml({receiveRow("0x181", "1")}),
                           receiveInfoXml({mapRow({"3"})}), "", ""});
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"3"})}) + "\n");
    const AutomapPlan plan = automap(ArraySide::Input, project.files());
    EXPECT_TRUE(plan.canWrite());
    EXPECT_TRUE(plan.assigned.empty());
    EXPECT_EQ(readBytes(project.files().receiveInfo), receiveInfoXml({mapRow({"3"})}) + "\n");
}

// What the compilation refuses in the map or in the frames' sizes keeps the map as it is:
// rewriting it would drop the stored text or map frames that only look empty.
TEST(AutomapRefusal, StoredValuesThatCannotBeReadBlockTheWrite) {
    const std::pair<std::vector<Attributes>, std::string> cases[] = {
        {{receiveRow("0x181", "2")}, receiveInfoXml({{{"B1", "abc"}, {"B2", "65535"}}})},
        {{receiveRow("0x181", "2"), receiveRow("0x182", "x")}, receiveInfoXml({mapRow({"0"})})},
    };
    for (const auto& [frames, info] : cases) {
        DeviceProject project;
        writeProject(project, {sizes("8", "8"), receiveFramesXml(frames), info, "", ""});
        const ArrayMapSide side = readArrayMapSide(ArraySide::Input, project.files());
        const AutomapPlan plan = automap(ArraySide::Input, project.files());
        EXPECT_FALSE(plan.canWrite());
        EXPECT_TRUE(plan.blockedBy.has_value());
        EXPECT_EQ(readBytes(project.files().receiveInfo), info);
        EXPECT_NE(automapRefusal(side, plan).find("Receive_"), std::string::npos)
            << automapRefusal(side, plan);
    }
}

TEST(AutomapRefusal, AnUnreadableFileIsAnErrorAndNothingIsWritten) {
    DeviceProject project;
    writeProject(project, {"<Par_Gen>", receiveFramesXml({receiveRow("0x181", "2")}), "", "", ""});
    EXPECT_THROW(automap(ArraySide::Input, project.files()), FileError);
    EXPECT_FALSE(fs::exists(project.files().receiveInfo));
}

}  // namespace
}  // namespace velmora
