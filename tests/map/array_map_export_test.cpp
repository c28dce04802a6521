/*
 * Checks the three exports of an array map: CSV, JSON and text. Each test writes a device
 * project's five files through the support helpers (sizes, the receive and send frame lists and
 * their info rows), reads them with readArrayMap and compares what the exporter renders. The CSV
 * cases are table-driven and compare the whole output after the header, so they fix row order,
 * quoting and state names. The JSON test compares one full document, while the text test only
 * looks for expected pieces.
 */
#include <gtest/gtest.h>

#include <string>

#include "map/array_map_export.h"
#include "support/array_map_project.h"

namespace velmora {
namespace {

using testing::ArrayMapFiles;
using testing::DeviceProject;
using testing::mapRow;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::receiveRow;
using testing::sendFramesXml;
using testing::sendInfoXml;
using testing::sendRow;
using testing::sizes;
using testing::withLineBreaks;
using testing::writeProject;

// ---------------------------------------------------------------- states and order, as CSV

struct MapCase {
    // Becomes the suffix of the test's name through the lambda at the end of the instantiation, so
    // each case needs a distinct name that is valid as a test name.
    const char* name;
    // The five file contents in the order sizes, receive frames, receive info, send frames, send
    // info. An empty string leaves that file out, as the default-size case does with ParGen.xml.
    ArrayMapFiles files;
    std::string csv;  // after the header line
};

// Parameterized over MapCase so every case runs the same write, read and export steps.
class ArrayMapCsv : public ::testing::TestWithParam<MapCase> {};

// Each row ends in one of the states ok, double_use, fan_out or out_of_range. The expected text
// already ends every row in a newline.
TEST_P(ArrayMapCsv, ListsEveryUseWithItsState) {
    DeviceProject project;
    // Writes the case's files into this test's own project directory before anything is read.
    writeProject(project, GetParam().files);
    const ArrayMap map = readArrayMap(project.files());
    // With no rows, as in NothingAtAll, the export is the header followed by a single newline.
    EXPECT_EQ(arrayMapCsv(map), std::string(kArrayMapCsvHeader) + "\n" + GetParam().csv);
}

// In OrderedByPositionThenFrameThenByte, frame 1 maps bytes 1 to 3 onto 7, 2 and 0, and frame 2
// maps byte 1 onto 1. Sorting by position therefore gives 0 (frame 1 byte 3), 1, 2 and 7. Frame
// 2's byte 2 carries 65535 and yields no row, and all input rows come before the output rows. In
// IdentifierAndFormat, the decimal "385" and "$1a5" are both rendered as 0x-hex, while "-1" and
// "abc" stay as stored.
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

// ---------------------------------------------------------------- JSON and text

TEST(ArrayMapJson, OneDocumentWithSizesUsesUnmappedAndProblems) {
    // Input has one frame of two bytes: byte 1 sits at 3 and byte 2 has no position, so byte 2
    // lands in unmapped. Output has one Send_Info row holding "x" for B1, so that byte is neither
    // a use nor unmapped. It becomes a problem naming Send_Info.xml, row 1 and the attribute.
    DeviceProject project;
    writeProject(project, {sizes("16", "8"), receiveFramesXml({receiveRow("0x181", "2", "Tank \"A\"\\1")}),
                           receiveInfoXml({mapRow({"3"})}), sendFramesXml({sendRow("0x201", "1")}),
                           sendInfoXml({{{"B1", "x"}}})});
    // Strings are JSON-escaped: the mnemonic Tank "A"\1 comes out with both quotes and the
    // backslash escaped. The problem message embeds the full file path, which is why the
    // expectation is built from the project directory.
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
    // Input size 20: frame 1 (Motor, 3 bytes) maps to 0, 17 and 30, and frame 2 maps its byte 1 to
    // 17 and leaves byte 2 unmapped. Only 0 and 17 lie inside the array, hence 2 used and 18 free.
    // Position 17 is marked 1.2! as a double use, 30 is reported as beyond, and the second grid
    // row stops at position 19.
    writeProject(project, {sizes("20", "4"),
                           receiveFramesXml({receiveRow("0x181", "3", "Motor"), receiveRow("0x182", "2")}),
                           receiveInfoXml({mapRow({"0", "17", "30"}), mapRow({"17"})}),
                           sendFramesXml({sendRow("0x201", "2")}), sendInfoXml({mapRow({"1", "1"})})});
    // A used cell shows frame row and data byte, as 1.1 for frame 1 byte 1, and a free cell shows
    // a dot, sixteen cells per grid row.
    const std::string text = arrayMapText(readArrayMap(project.files()));
    // Output size 4: frame 1 maps both of its bytes onto position 1, shown as 1.1+ for fan-out,
    // which leaves 1 used and 3 free.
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
    // Each part is searched as a substring, so the test fixes these lines but neither their order
    // nor the rest of the text.
    for (const std::string& part : expectedParts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing:\n" << part << "in:\n" << text;
}

}  // namespace
}  // namespace velmora
