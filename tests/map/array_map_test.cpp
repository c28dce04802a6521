/*
 * Tests the array map model behind the exports: which data bytes count as unmapped, how rows the
 * compilation refuses become problems, and that an unreadable file raises a FileError naming it.
 * It also tests how PositionIndex finds the users of each grid position. The file-based tests
 * write a project through the support helpers and call readArrayMap. The index tests build a side
 * directly with sideOf and makeArrayMapSide, bypassing the files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "map/array_map.h"
#include "support/array_map_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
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
using testing::writeProject;

// ---------------------------------------------------------------- unmapped bytes and problems

TEST(ArrayMapUnmapped, EveryDataByteWithoutPositionUpToTheDimension) {
    // Frame 1 (3 bytes) maps byte 1 to 0 and byte 2 to 65535, and its row has no third entry, so
    // bytes 2 and 3 are unmapped. Frame 2 has 65535 for byte 1, so only that byte is unmapped, and
    // frame 3 adds its byte 1. Each pair is frame row, data byte.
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
    // The 0-byte frame is still listed among the frames with dimension 0; it simply contributes no
    // unmapped bytes.
    EXPECT_EQ(map.output.frames[0].dimension, 0);
}

// What the compilation refuses is shown with its problem, never taken for a position
// or for "not mapped".
TEST(ArrayMapProblems, RowsTheCompilationRefusesCarryTheirProblem) {
    // Row 2's dimension "two" cannot be read, so that frame gets dimension 0 and its info row's
    // mapping to 5 yields nothing. In row 1, B2 = 4 is the only use, at position 4 for frame 1
    // byte 2.
    DeviceProject project;
    writeProject(project, {sizes("100", "100"),
                           receiveFramesXml({receiveRow("0x181", "3"), receiveRow("0x182", "two")}),
                           receiveInfoXml({{{"B1", "abc"}, {"B2", "4"}}, mapRow({"5"})}), "", ""});
    const ArrayMapSide side = readArrayMap(project.files()).input;
    // Byte 1: not a number; byte 3: missing. Neither is a use nor unmapped.
    EXPECT_EQ(side.uses, (std::vector<ArrayUse>{{4, 1, 2, UseState::Ok}}));
    EXPECT_TRUE(side.unmapped.empty());
    // Three problems, expected in this order: the Dimension problem of row 2, then byte 1 with its
    // non-integer value quoted in the message, then byte 3.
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

// A Receive_Frame.xml holding only the root element yields no frames and one problem with row 0,
// which marks a problem of the whole file.
TEST(ArrayMapProblems, AFrameListWithoutItsListElementIsAProblemOfTheFile) {
    DeviceProject project;
    writeProject(project, {"", "<PROFINET_to_Receive_CAN/>", "", "", ""});
    const ArrayMapSide side = readArrayMap(project.files()).input;
    EXPECT_TRUE(side.frames.empty());
    ASSERT_EQ(side.problems.size(), 1u);
    EXPECT_EQ(side.problems[0].row, 0u);
}

TEST(ArrayMapFiles, AFileThatCannotBeReadIsAnErrorNamingIt) {
    const ArrayMapFiles good{sizes("100", "100"), receiveFramesXml({receiveRow("0x181", "1")}),
                             receiveInfoXml({mapRow({"0"})}), sendFramesXml({sendRow("0x201", "1")}),
                             sendInfoXml({mapRow({"0"})})};
    // Each of the five files is broken in turn in two ways: as unparsable content and as a
    // directory in its place. Either way readArrayMap must throw a FileError whose message
    // contains the file name. This holds for ParGen.xml too, although a missing ParGen.xml falls
    // back to default sizes.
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

// ---------------------------------------------------------------- the grid's index

// A side made straight from what its files would hold: frames of the given positions.
ArrayMapSide sideOf(std::int32_t size, const std::vector<std::vector<std::uint16_t>>& framePositions) {
    ArraySideContent content;
    content.size = size;
    for (std::size_t i = 0; i < framePositions.size(); ++i) {
        TRecInfo record;
        record.Dim = static_cast<std::uint8_t>(framePositions[i].size());
        for (std::size_t k = 0; k < framePositions[i].size(); ++k)
            record.PosB[k] = framePositions[i][k];
        content.records.push_back(record);
        MapFrame frame;
        frame.row = i + 1;
        content.frames.push_back(frame);
    }
    return makeArrayMapSide(ArraySide::Input, std::move(content));
}

TEST(PositionIndex, FindsTheUsersOfEachPositionOfTheGrid) {
    // Position 3 twice, 5 once, 25 beyond the array of 20 bytes.
    const ArrayMapSide side = sideOf(20, {{3, 25}, {5, 3}});
    const PositionIndex index(side);
    EXPECT_EQ(index.shownPositions(), 20);
    ASSERT_NE(index.firstUse(3), nullptr);
    EXPECT_EQ(index.firstUse(3)->frameRow, 1u);
    EXPECT_EQ(index.userCount(3), 2u);
    const std::span<const ArrayUse> users = index.users(3);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].frameRow, 2u);
    EXPECT_EQ(users[1].dataByte, 2);
    EXPECT_EQ(index.userCount(5), 1u);
    // Free, beyond the grid or before it: nobody.
    for (const int position : {0, 4, 19, 20, 25, -1}) {
        EXPECT_EQ(index.firstUse(position), nullptr) << position;
        EXPECT_EQ(index.userCount(position), 0u) << position;
        EXPECT_TRUE(index.users(position).empty()) << position;
    }
    // A default-constructed index shows no positions and finds no user.
    EXPECT_EQ(PositionIndex().shownPositions(), 0);
    EXPECT_EQ(PositionIndex().firstUse(0), nullptr);
}

TEST(PositionIndex, ShowsNoMorePositionsThanAFileCanHold) {
    // Shown positions are capped at 65535 even for a larger size, and a negative size shows none.
    // Position 65534, the last shown one, is still indexed.
    EXPECT_EQ(PositionIndex(sideOf(70000, {{65534}})).shownPositions(), 65535);
    EXPECT_EQ(PositionIndex(sideOf(-4, {{0}})).shownPositions(), 0);
    EXPECT_EQ(PositionIndex(sideOf(70000, {{65534}})).userCount(65534), 1u);
}

}  // namespace
}  // namespace velmora
