/*
 * Checks that automatic assignment of the input or output array fills each unmapped frame byte
 * with the lowest free array position, or writes nothing. Each test builds a configuration folder
 * with writeProject, then calls automap and reads the map back with readArrayMapSide. A refused
 * plan leaves the map file byte for byte as it was, and automapRefusal explains why. An unreadable
 * file throws FileError before anything is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "map/automap.h"
#include "support/array_map_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Attributes;
using testing::DeviceProject;
using testing::mapRow;
using testing::readBytes;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::receiveRow;
using testing::sendFramesXml;
using testing::sendInfoXml;
using testing::sendRow;
using testing::sizes;
using testing::writeProject;

// ---------------------------------------------------------------- automatic assignment

struct AutomapCase {
    const char* name;
    std::string parGen;
    std::vector<Attributes> frames;  // receive frames
    std::string info;                // Receive_Info.xml, empty: none
    std::vector<Assignment> assigned;
    // Expected count of bytes that found no free position; a nonzero value means the plan must
    // assign nothing and leave the map file untouched.
    std::size_t missing;  // 0: written
};

class Automap : public ::testing::TestWithParam<AutomapCase> {};

TEST_P(Automap, AssignsTheLowestFreePositionsOrWritesNothing) {
    const AutomapCase& c = GetParam();
    DeviceProject project;
    // The five texts go to ParGen.xml, the two frame lists and the two maps in that order; an
    // empty text leaves that file absent.
    writeProject(project, {c.parGen, receiveFramesXml(c.frames), c.info, "", ""});
    const fs::path infoFile = project.files().receiveInfo;
    const std::string before = readBytes(infoFile);
    // Read before automap runs, so the uses already stored can be looked for after the write.
    const ArrayMapSide old = readArrayMapSide(ArraySide::Input, project.files());

    const AutomapPlan plan = automap(ArraySide::Input, project.files());
    EXPECT_EQ(plan.missing(), c.missing);
    if (c.missing > 0) {
        EXPECT_TRUE(plan.assigned.empty());
        EXPECT_EQ(readBytes(infoFile), before) << "the map was written";
        // The refusal must state the shortfall as a number followed by " missing", so the user
        // sees how many positions are lacking.
        EXPECT_NE(automapRefusal(old, plan).find(std::to_string(c.missing) + " missing"), std::string::npos)
            << automapRefusal(old, plan);
        return;
    }
    EXPECT_EQ(plan.assigned, c.assigned);
    // Read back through the map file's reader: every byte mapped, the old uses kept.
    const ArrayMapSide now = readArrayMapSide(ArraySide::Input, project.files());
    // After a successful write, no byte of any frame is left without a position.
    EXPECT_TRUE(now.unmapped.empty());
    for (const ArrayUse& use : old.uses) {
        // A stored use counts as kept when its position still lists the same frame row and data
        // byte, even if other uses share that position.
        const std::vector<ArrayUse> here = now.usesAt(use.position);
        EXPECT_TRUE(std::any_of(
            here.begin(), here.end(),
            [&](const ArrayUse& u) { return u.frameRow == use.frameRow && u.dataByte == use.dataByte; }))
            << "lost position " << use.position;
    }
    // Each newly assigned position holds exactly one use, so no free position was handed out twice
    // or taken from a stored use.
    for (const Assignment& a : c.assigned)
        EXPECT_EQ(now.usesAt(a.position).size(), 1u) << "position " << a.position;
}

// In ExactFit, frame 1's three bytes take positions 0 to 2 and frame 2's byte takes 3. In TooFew,
// 6 bytes less the one stored at position 2 leaves 5 to place, but only positions 0, 1 and 3 are
// free, so 2 are missing. In PartlyMapped, 0 and 2 are taken, so the three 65535 bytes get 1, 3
// and 4.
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

// On the output side the stored B1 of frame 1 holds position 1. Frame 1's second byte therefore
// gets 0 and frame 2's byte gets 2. The file is written with eight B attributes per row, 65535
// beyond each frame's bytes, and a trailing version comment.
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
    // The map is rewritten with a trailing newline, so any rewrite by automap would show as a
    // change in the bytes compared below.
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"3"})}) + "\n");
    const AutomapPlan plan = automap(ArraySide::Input, project.files());
    EXPECT_TRUE(plan.canWrite());
    EXPECT_TRUE(plan.assigned.empty());
    EXPECT_EQ(readBytes(project.files().receiveInfo), receiveInfoXml({mapRow({"3"})}) + "\n");
}

// What the compilation refuses in the map or in the frames' sizes keeps the map as it is:
// rewriting it would drop the stored text or map frames that only look empty.
TEST(AutomapRefusal, StoredValuesThatCannotBeReadBlockTheWrite) {
    // The first case stores a non-integer position and the second gives a frame a non-numeric
    // dimension. Both must block the write and name a Receive_ file in the refusal.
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
    // An unclosed ParGen.xml root makes the folder unreadable, so automap throws FileError and
    // creates no receive map.
    writeProject(project, {"<Par_Gen>", receiveFramesXml({receiveRow("0x181", "2")}), "", "", ""});
    EXPECT_THROW(automap(ArraySide::Input, project.files()), FileError);
    EXPECT_FALSE(fs::exists(project.files().receiveInfo));
}

}  // namespace
}  // namespace velmora
