/*
 * Tests byte maps, which place each byte of a CAN frame at a position in an Ethernet byte array.
 * The array size comes from ParGen.xml, the frames and their dimensions from Frames.xml, and the
 * positions B1..B8 from Info.xml. Each test writes only the files it needs into a temporary
 * Project and passes a ByteMapKind, receive or send, which picks the element names to loadByteMap.
 * The tests then cover typed edits under the range rule, unreadable stored texts held until OK
 * confirms them, positions used twice, and writing the map back so that it reads the same.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "frames/byte_maps.h"
#include "support/english_texts.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::englishTexts;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Passing kNoFile means the file is not written at all, which is not the same as "": an empty file
// is written and read as broken XML, so it is reported, while an absent one is not.
constexpr const char* kNoFile = nullptr;

// A project folder holding the three files a byte map reads (nullptr: no file).
struct Project {
    TempDir dir;
    // Declared after dir so that dir exists when these paths are built from it; the fixed file
    // names are what problemPlaces and the message checks expect to see.
    ByteMapFiles files{dir / "ParGen.xml", dir / "Frames.xml", dir / "Info.xml"};

    // Only non-null contents are written, so one Project can leave any of the three files absent
    // and let loadByteMap fall back to its defaults.
    Project(const char* parGen, const char* frames, const char* info) {
        if (parGen)
            writeBytes(files.parGen, parGen);
        if (frames)
            writeBytes(files.frames, frames);
        if (info)
            writeBytes(files.info, info);
    }
};

// For example, ("Eth_NumByte_IN", "100") gives
// "<ParGen><Eth_NumByte_IN>100</Eth_NumByte_IN></ParGen>".
std::string parGenWith(const std::string& element, const std::string& value) {
    return "<ParGen><" + element + ">" + value + "</" + element + "></ParGen>";
}

// A receive frame list with the given dimension texts, Cob-IDs "0x101", "0x102", ...
std::string receiveFrames(const std::vector<std::string>& dimensions, const char* list = "Receive_Frames") {
    std::string rows;
    // Cob-IDs are "0x10" followed by the 1-based index, which ByteMapReading rebuilds the same
    // way, so lists here stay short enough for 0x101..0x109.
    for (std::size_t i = 0; i < dimensions.size(); ++i)
        rows += "<row Cob_Id=\"0x10" + std::to_string(i + 1) + "\" Type=\"2.0A (11 bits)\" Dimension=\"" +
                dimensions[i] + "\" TimeOut=\"100\" Mnemonic=\"\"/>";
    // The list element is wrapped in the receive root whatever `list` says, and the trailing
    // comment matches what saveByteMap writes.
    return std::string("<PROFINET_to_Receive_CAN><") + list + ">" + rows + "</" + list +
           "></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->";
}

using Positions = std::array<std::uint16_t, 8>;
// A short name for the not-mapped marker in the position tables; the writing test shows it stored
// in files as 65535.
constexpr std::uint16_t N = kNotMapped;

// ---------------------------------------------------------------- array size and position rule

struct PositionCase {
    const char* name;
    const ByteMapKind* kind;
    const char* parGen;  // nullptr: no ParGen.xml
    // 1-based, as in the messages; the record is indexed at byteNumber - 1.
    int byteNumber;
    std::string typed;
    std::optional<std::uint16_t> stored;  // nothing: refused
    std::string message;                  // the refusal's text
};

class PositionRule : public ::testing::TestWithParam<PositionCase> {};

// The map is loaded only for its Num_Byte_Max; the edit works on a free-standing record.
TEST_P(PositionRule, StoresTheTypedPositionOrRefusesWithTheRangeMessage) {
    const PositionCase& c = GetParam();
    Project project(c.parGen, kNoFile, kNoFile);
    const ByteMap map = loadByteMap(*c.kind, project.files);

    TRecInfo record;
    // A dimension of 8 puts every byte number 1..8 inside the frame, so only the typed text and
    // the array size decide each case.
    record.Dim = 8;
    record.PosB[c.byteNumber - 1] = 7;  // the value a refusal must leave in place
    // Returns nullopt when the text is taken and a message otherwise; the limit is passed in
    // rather than read from the map.
    const std::optional<std::string> message =
        editPosition(record, c.byteNumber, c.typed, map.Num_Byte_Max, *c.kind, englishTexts());

    if (c.stored) {
        EXPECT_EQ(message, std::nullopt);
        EXPECT_EQ(record.PosB[c.byteNumber - 1], *c.stored);
    } else {
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(record.PosB[c.byteNumber - 1], 7);
    }
}

// A size of 100 allows positions 0..99, so "99" is stored and "100" is refused with "between 0 to
// 99 or none".
const std::string kIn100 = parGenWith("Eth_NumByte_IN", "100");
// A size of 0 gives an upper bound of -1, so no number is accepted, but "none" still is.
const std::string kIn0 = parGenWith("Eth_NumByte_IN", "0");
// A size that is not a number falls back to the receive default of 496 without a problem, so the
// bound becomes 495.
const std::string kInText = parGenWith("Eth_NumByte_IN", "many");
// Only the send map reads Eth_NumByte_OUT; the receive map ignores it and the send map ignores
// Eth_NumByte_IN.
const std::string kOut496 = parGenWith("Eth_NumByte_OUT", "496");
// Larger than 16-bit positions can hold, so the bound is clamped to 65534, one below the
// not-mapped value.
const std::string kHuge = parGenWith("Eth_NumByte_IN", "100000");
// The lowest 32-bit value; the expected bound -2147483649 shows that size minus one is computed
// without 32-bit wrap.
const std::string kLowest = parGenWith("Eth_NumByte_IN", "-2147483648");
// Both kinds share the same message text; only the bound and the " or none" tail differ per case.
const std::string kReceiveRange1 = "Error Byte 1!! Value have to be between 0 to ";
const std::string kSendRange1 = "Error Byte 1!! Value have to be between 0 to ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(ByteMaps, PositionRule, ::testing::Values(
    PositionCase{"largest_of_100", &kReceiveByteMap, kIn100.c_str(), 1, "99", 99, ""},
    PositionCase{"size_itself_refused", &kReceiveByteMap, kIn100.c_str(), 1, "100", {}, kReceiveRange1 + "99 or none"},
    PositionCase{"byte_8_names_itself", &kReceiveByteMap, kIn100.c_str(), 8, "250", {}, "Error Byte 8!! Value have to be between 0 to 99 or none"},
    PositionCase{"none_lower", &kReceiveByteMap, kIn100.c_str(), 1, "none", N, ""},
    PositionCase{"none_upper", &kReceiveByteMap, kIn100.c_str(), 2, "NONE", N, ""},
    PositionCase{"none_mixed_blanks", &kReceiveByteMap, kIn100.c_str(), 3, "  None ", N, ""},
    PositionCase{"empty", &kReceiveByteMap, kIn100.c_str(), 4, "", N, ""},
    PositionCase{"blanks_only", &kReceiveByteMap, kIn100.c_str(), 4, "   ", N, ""},
    PositionCase{"hexadecimal", &kReceiveByteMap, kIn100.c_str(), 5, "0x10", 16, ""},
    PositionCase{"blanks_around_number", &kReceiveByteMap, kIn100.c_str(), 5, " 42 ", 42, ""},
    PositionCase{"zero_is_a_position", &kReceiveByteMap, kIn100.c_str(), 6, "0", 0, ""},
    PositionCase{"negative", &kReceiveByteMap, kIn100.c_str(), 1, "-1", {}, kReceiveRange1 + "99 or none"},
    PositionCase{"not_a_number", &kReceiveByteMap, kIn100.c_str(), 1, "nine", {}, kReceiveRange1 + "99 or none"},
    PositionCase{"nonee", &kReceiveByteMap, kIn100.c_str(), 1, "nonee", {}, kReceiveRange1 + "99 or none"},
    PositionCase{"size_0_refuses_0", &kReceiveByteMap, kIn0.c_str(), 1, "0", {}, kReceiveRange1 + "-1 or none"},
    PositionCase{"size_0_still_takes_none", &kReceiveByteMap, kIn0.c_str(), 1, "none", N, ""},
    PositionCase{"receive_default_495", &kReceiveByteMap, kNoFile, 1, "495", 495, ""},
    PositionCase{"receive_default_refuses_496", &kReceiveByteMap, kNoFile, 1, "496", {}, kReceiveRange1 + "495 or none"},
    PositionCase{"receive_size_not_a_number", &kReceiveByteMap, kInText.c_str(), 1, "496", {}, kReceiveRange1 + "495 or none"},
    PositionCase{"send_default_499", &kSendByteMap, kNoFile, 1, "499", 499, ""},
    PositionCase{"send_default_refuses_500", &kSendByteMap, kNoFile, 1, "500", {}, kSendRange1 + "499 or none"},
    PositionCase{"send_reads_its_own_element", &kSendByteMap, kIn100.c_str(), 1, "150", 150, ""},
    PositionCase{"send_496_takes_495", &kSendByteMap, kOut496.c_str(), 1, "495", 495, ""},
    PositionCase{"send_496_refuses_496", &kSendByteMap, kOut496.c_str(), 1, "496", {}, kSendRange1 + "495 or none"},
    // Sizes beyond the 16-bit positions: 65535 would read back as "not mapped" and
    // larger values would wrap, so the largest typed position stays 65534.
    PositionCase{"huge_size_takes_65534", &kReceiveByteMap, kHuge.c_str(), 1, "65534", 65534, ""},
    PositionCase{"huge_size_refuses_65535", &kReceiveByteMap, kHuge.c_str(), 1, "65535", {}, kReceiveRange1 + "65534 or none"},
    PositionCase{"lowest_size_does_not_overflow", &kReceiveByteMap, kLowest.c_str(), 1, "1", {}, kReceiveRange1 + "-2147483649 or none"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ByteMapArraySize, ReadsItsOwnElementWithTheNumberConversion) {
    // clang-format off
    struct Case {
        const ByteMapKind* kind;
        std::string parGen;
        std::int32_t expected;
    } cases[] = {
        {&kReceiveByteMap, "<ParGen><Eth_NumByte_IN>$64</Eth_NumByte_IN><Eth_NumByte_OUT>7</Eth_NumByte_OUT></ParGen>", 100},
        {&kSendByteMap, "<ParGen><Eth_NumByte_IN>$64</Eth_NumByte_IN><Eth_NumByte_OUT>7</Eth_NumByte_OUT></ParGen>", 7},
        {&kReceiveByteMap, "<ParGen><Eth_NumByte_IN/></ParGen>", 496},
        {&kSendByteMap, "<ParGen><Eth_NumByte_IN>12</Eth_NumByte_IN></ParGen>", 500},
        {&kReceiveByteMap, "<ParGen><Eth_NumByte_IN>12 </Eth_NumByte_IN></ParGen>", 496},
        // The root is the first top-level node: a comment in front hides the values.
        {&kReceiveByteMap, "<!--x--><ParGen><Eth_NumByte_IN>12</Eth_NumByte_IN></ParGen>", 496},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case gets its own folder, so no file from one case is seen by the next.
        Project project(c.parGen.c_str(), kNoFile, kNoFile);
        const ByteMap map = loadByteMap(*c.kind, project.files);
        // "$64" is read as hexadecimal, 0x64 = 100, while "12 " with a trailing blank and an empty
        // element both fall back to 496 for receive; send with no Eth_NumByte_OUT falls back to
        // 500.
        EXPECT_EQ(map.Num_Byte_Max, c.expected) << c.parGen;
        // Fallbacks of the size are silent: none of these cases adds a problem.
        EXPECT_TRUE(map.problems.empty()) << c.parGen;
    }
}

// ---------------------------------------------------------------- reading the files

struct ReadingCase {
    const char* name;
    const char* frames;
    const char* info;
    // Expected Dim per frame, after the dimension text has been read into 8 bits.
    std::vector<std::uint8_t> dims;
    // Expected B1..B8 per frame, N where nothing is mapped.
    std::vector<Positions> positions;
    // What the compilation would refuse, as "file:row:attribute".
    std::vector<std::string> problems = {};
};

// Formats each problem as "file:row:attribute" with only the file name, so the temporary folder's
// path never enters the comparison; rows count from 1.
std::vector<std::string> problemPlaces(const std::vector<FileProblem>& problems) {
    std::vector<std::string> places;
    for (const FileProblem& problem : problems)
        places.push_back(problem.file.filename().string() + ":" + std::to_string(problem.row) + ":" +
                         problem.attribute);
    return places;
}

class ByteMapReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ByteMapReading, FollowsTheFramesByPosition) {
    const ReadingCase& c = GetParam();
    Project project(kNoFile, c.frames, c.info);
    // Always the receive kind; the frames use Receive_Frames and the rows are matched by position,
    // not by element name.
    const ByteMap map = loadByteMap(kReceiveByteMap, project.files);
    // ASSERT stops the case on a size mismatch, so the loop never indexes past either vector.
    ASSERT_EQ(map.Data_arr.size(), c.dims.size());
    ASSERT_EQ(map.cobIds.size(), c.dims.size());
    for (std::size_t i = 0; i < c.dims.size(); ++i) {
        EXPECT_EQ(map.Data_arr[i].Dim, c.dims[i]) << "frame " << i;
        EXPECT_EQ(map.Data_arr[i].PosB, c.positions[i]) << "frame " << i;
        // Cob-IDs come from the frame list in its order, one per record.
        EXPECT_EQ(map.cobIds[i], "0x10" + std::to_string(i + 1));
    }
    EXPECT_EQ(problemPlaces(map.problems), c.problems);
}

// Three frames against four rows: the frames take rows 1..3, and each reads only as many positions
// as its dimension, so frame 2 with Dim 3 keeps 10, 11, 12.
const std::string kThreeFrames = receiveFrames({"8", "3", "2"});
// Five frames against four rows: frame 4 with Dim 1 takes 30 from row 4, and frame 5 has no row,
// so all its positions stay unmapped.
const std::string kFiveFrames = receiveFrames({"8", "3", "2", "1", "1"});
// "9" gives 9; "" and "x" give 0 and are reported; "257" gives 1 and "-1" gives 255, both kept in
// 8 bits without a report.
const std::string kOddFrames = receiveFrames({"9", "", "x", "257", "-1"});
const char* kFourRows =
    "<Receive_Frames_Info>"
    "<row B1=\"0\" B2=\"1\" B3=\"2\" B4=\"3\" B5=\"4\" B6=\"5\" B7=\"6\" B8=\"7\"/>"
    "<row B1=\"10\" B2=\"11\" B3=\"12\" B4=\"13\" B5=\"14\" B6=\"15\" B7=\"16\" B8=\"17\"/>"
    "<row B1=\"20\" B2=\"21\" B3=\"22\" B4=\"23\" B5=\"24\" B6=\"25\" B7=\"26\" B8=\"27\"/>"
    "<row B1=\"30\" B2=\"31\" B3=\"32\" B4=\"33\" B5=\"34\" B6=\"35\" B7=\"36\" B8=\"37\"/>"
    "</Receive_Frames_Info><!--SW_VERSION = 1.001-->";
// Row 1: "0x10" gives 16; 70000 gives 4464 (70000 - 65536); -1 and 65535 give not mapped; 65536
// gives 0; " 5" gives 5; "abc" and the absent B5 are reported. The <other> element is row 2, and
// frames 2 and 3, with no readable dimension, read nothing of rows 2 and 3.
const char* kOddValues =
    "<anything>"
    "<row B1=\"0x10\" B2=\"70000\" B3=\"-1\" B4=\"abc\" B6=\"65535\" B7=\"65536\" B8=\" 5\"/>"
    "<other B1=\"1\"/>"
    "<row B1=\"2\"/>"
    "<row B1=\"3\"/>"
    "<row B1=\"4\" B2=\"9\" B3=\"9\" B4=\"9\" B5=\"9\" B6=\"9\" B7=\"9\" B8=\"9\"/>"
    "</anything>";

// clang-format off
INSTANTIATE_TEST_SUITE_P(ByteMaps, ByteMapReading, ::testing::Values(
    ReadingCase{"list_shortened_uses_first_rows", kThreeFrames.c_str(), kFourRows, {8, 3, 2}, {Positions{0, 1, 2, 3, 4, 5, 6, 7}, Positions{10, 11, 12, N, N, N, N, N}, Positions{20, 21, N, N, N, N, N, N}}},
    ReadingCase{"list_grown_leaves_new_frames_unmapped", kFiveFrames.c_str(), kFourRows, {8, 3, 2, 1, 1}, {Positions{0, 1, 2, 3, 4, 5, 6, 7}, Positions{10, 11, 12, N, N, N, N, N}, Positions{20, 21, N, N, N, N, N, N}, Positions{30, N, N, N, N, N, N, N}, Positions{N, N, N, N, N, N, N, N}}},
    ReadingCase{"no_map_file", kThreeFrames.c_str(), kNoFile, {8, 3, 2}, {Positions{N, N, N, N, N, N, N, N}, Positions{N, N, N, N, N, N, N, N}, Positions{N, N, N, N, N, N, N, N}}},
    // Values kept in 16 bits; rows counted whatever their element name. What the
    // compilation refuses (a non-number or missing position, a dimension that is
    // not a number) is no position and is reported; a frame without a readable
    // dimension reads nothing of its row.
    ReadingCase{"odd_values_and_dimensions", kOddFrames.c_str(), kOddValues, {9, 0, 0, 1, 255}, {Positions{16, 4464, N, N, N, N, 0, 5}, Positions{N, N, N, N, N, N, N, N}, Positions{N, N, N, N, N, N, N, N}, Positions{3, N, N, N, N, N, N, N}, Positions{4, 9, 9, 9, 9, 9, 9, 9}}, {"Frames.xml:2:Dimension", "Frames.xml:3:Dimension", "Info.xml:1:B4", "Info.xml:1:B5"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ByteMapReading, BadOrMissingFilesGiveDefaultsAndAreReported) {
    // clang-format off
    struct Case {
        const char* name;
        const char* parGen;
        const char* frames;
        const char* info;
        std::size_t frameCount;
        std::size_t problemCount;
        // Set when the frame list itself could not be read, as opposed to a problem inside the map
        // file.
        bool frameListProblem;
    } cases[] = {
        {"all_missing", kNoFile, kNoFile, kNoFile, 0, 0, false},
        {"all_empty", "", "", "", 0, 2, true},  // no frames: the map file is not read
        {"parGen_broken", "<ParGen><Eth_NumByte_IN>", kThreeFrames.c_str(), kNoFile, 3, 1, false},
        {"frames_broken", kNoFile, "<PROFINET_to_Receive_CAN>", kFourRows, 0, 1, true},
        {"frames_without_list", kNoFile, "<PROFINET_to_Receive_CAN/>", kFourRows, 0, 1, true},
        {"frames_with_empty_list", kNoFile, "<a><Receive_Frames/></a>", kFourRows, 0, 0, false},
        {"map_broken", kNoFile, kThreeFrames.c_str(), "<row", 3, 1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // In every case the positions end up unmapped and the size falls back to 496. Absent files
        // are not reported, an empty or broken file is, and a frame list under any root name is
        // found, even an empty one.
        Project project(c.parGen, c.frames, c.info);
        const ByteMap map = loadByteMap(kReceiveByteMap, project.files);
        EXPECT_EQ(map.Num_Byte_Max, 496) << c.name;
        EXPECT_EQ(map.Data_arr.size(), c.frameCount) << c.name;
        EXPECT_EQ(map.problems.size(), c.problemCount) << c.name;
        EXPECT_EQ(map.frameListProblem.has_value(), c.frameListProblem) << c.name;
        for (const TRecInfo& record : map.Data_arr)
            EXPECT_EQ(record.PosB, Positions({N, N, N, N, N, N, N, N}));
    }
}

// A broken frames file: the problem's message must carry the file's name.
TEST(ByteMapReading, ProblemsNameTheFile) {
    Project project(kNoFile, "<PROFINET_to_Receive_CAN>", kNoFile);
    const ByteMap map = loadByteMap(kReceiveByteMap, project.files);
    ASSERT_EQ(map.problems.size(), 1u);
    EXPECT_NE(map.problems[0].message.find("Frames.xml"), std::string::npos) << map.problems[0].message;
}

// The send kind reads Send_Frames and Send_Frames_Info. Cob-IDs are kept as the stored text "7"
// and "8", and the frame of Dimension 0 reads nothing of its row.
TEST(ByteMapReading, SendMapReadsTheSendList) {
    Project project(kNoFile,
                    "<PROFINET_to_Send_CAN><Send_Frames><row Cob_Id=\"7\" Dimension=\"0\"/>"
                    "<row Cob_Id=\"8\" Dimension=\"2\"/></Send_Frames></PROFINET_to_Send_CAN>",
                    "<Send_Frames_Info><row B1=\"1\" B2=\"1\"/><row B1=\"1\" B2=\"1\"/></Send_Frames_Info>");
    const ByteMap map = loadByteMap(kSendByteMap, project.files);
    ASSERT_EQ(map.cobIds, (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(map.Data_arr[0].PosB, Positions({N, N, N, N, N, N, N, N}));
    // Both frames hold position 1 here, which loading accepts; double use is found only by
    // findDoubleUse.
    EXPECT_EQ(map.Data_arr[1].PosB, Positions({1, 1, N, N, N, N, N, N}));
    // No ParGen.xml, so the send default of 500 applies.
    EXPECT_EQ(map.Num_Byte_Max, 500);
}

// ---------------------------------------------------------------- stored texts that cannot be read

// One frame of 8 bytes whose row holds `b1` .. `b3` (nullptr: attribute missing), the
// rest not mapped, in an input array of 100 bytes.
ByteMap mapWithStoredTexts(const char* b1, const char* b2, const char* b3) {
    // B1..B3 are added only when given, so a nullptr case leaves the attribute out of the row.
    std::string row = "<row";
    const char* stored[3] = {b1, b2, b3};
    for (int k = 0; k < 3; ++k)
        if (stored[k])
            row += " B" + std::to_string(k + 1) + "=\"" + stored[k] + "\"";
    // 65535 reads as not mapped, so B4..B8 add no problems of their own.
    row += " B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/>";
    // The array size is 100, so stored texts are judged against 0..99; the Project and its folder
    // end with this function, after the map has been loaded.
    Project project(kIn100.c_str(), receiveFrames({"8"}).c_str(), ("<I>" + row + "</I>").c_str());
    return loadByteMap(kReceiveByteMap, project.files);
}

// Unreadable positions stay unmapped in PosB, but shownPosition gives back the stored text, "" for
// an absent attribute, and "none" for a byte that is not mapped.
TEST(ByteMapStoredTexts, AreShownAsStoredAndToldWithTheCompilationsWords) {
    const ByteMap map = mapWithStoredTexts("abc", "7 ", nullptr);
    EXPECT_EQ(map.Data_arr[0].PosB, Positions({N, N, N, N, N, N, N, N}));
    EXPECT_EQ(shownPosition(map, 0, 1), "abc");
    EXPECT_EQ(shownPosition(map, 0, 2), "7 ");
    EXPECT_EQ(shownPosition(map, 0, 3), "");
    EXPECT_EQ(shownPosition(map, 0, 4), "none");
    std::vector<std::string> told;
    for (const FileProblem& problem : map.problems) {
        EXPECT_EQ(problem.row, 1u);
        EXPECT_EQ(problem.attribute, "B" + std::to_string(problem.byteNumber));
        // The search lands on the quote that ends the file part, and + 3 skips the quote, comma
        // and blank, so only the text from "row 1: " on is compared.
        told.push_back(problem.message.substr(problem.message.find("\", row 1: ") + 3));
    }
    EXPECT_EQ(told, (std::vector<std::string>{"row 1: attribute \"B1\" is not an integer: \"abc\"",
                                              "row 1: attribute \"B2\" is not an integer: \"7 \"",
                                              "row 1: attribute \"B3\" is missing"}));
    // Unreadable positions are reported per attribute; they never make the frame list itself a
    // problem.
    EXPECT_FALSE(map.frameListProblem);
}

// OK takes every stored text by the rule of a typed position, all or none.
TEST(ByteMapStoredTexts, OkTakesThemByThePositionRuleOrRefusesTheFirst) {
    // clang-format off
    struct Case {
        const char* name;
        const char* b1;
        const char* b2;
        const char* b3;
        // Which frame and byte OK refuses first, and the message it shows.
        std::optional<PositionRefusal> refusal;
        // Expected positions of frame 0 after OK has taken every text.
        Positions confirmed;  // when taken
    } cases[] = {
        {"blank_after_number_and_missing", "5", "7 ", nullptr, std::nullopt, {5, 7, N, N, N, N, N, N}},
        {"none_in_any_case", " None", "", "0x0A ", std::nullopt, {N, N, 10, N, N, N, N, N}},
        {"not_a_number", "5", "7 ", "abc", PositionRefusal{0, 3, "Error Byte 3!! Value have to be between 0 to 99 or none"}, {}},
        {"beyond_the_array", "100 ", "x", nullptr, PositionRefusal{0, 1, "Error Byte 1!! Value have to be between 0 to 99 or none"}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ByteMap map = mapWithStoredTexts(c.b1, c.b2, c.b3);
        // The copy lets a refusal be checked to have left both the positions and the unconfirmed
        // texts untouched.
        const ByteMap before = map;
        const std::optional<PositionRefusal> refusal =
            confirmStoredTexts(map, kReceiveByteMap, englishTexts());
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value()) << c.name;
        if (refusal) {
            EXPECT_EQ(refusal->frame, c.refusal->frame) << c.name;
            EXPECT_EQ(refusal->byteNumber, c.refusal->byteNumber) << c.name;
            EXPECT_EQ(refusal->message, c.refusal->message) << c.name;
            EXPECT_EQ(map.Data_arr, before.Data_arr) << c.name;
            EXPECT_EQ(map.unconfirmed, before.unconfirmed) << c.name;
        } else {
            EXPECT_EQ(map.Data_arr[0].PosB, c.confirmed) << c.name;
            // Once taken, a byte is shown with the text of its stored value rather than its old
            // stored text.
            EXPECT_EQ(shownPosition(map, 0, 2), positionText(c.confirmed[1])) << c.name;
        }
    }
}

// A refused edit keeps the stored text on show, and an accepted one replaces it and sets PosB; the
// stored texts that remain are still taken by confirmStoredTexts.
TEST(ByteMapStoredTexts, AnEditTheUserLeavesReplacesTheStoredText) {
    ByteMap map = mapWithStoredTexts("abc", "7 ", nullptr);
    EXPECT_EQ(editPosition(map, 0, 1, "abd", kReceiveByteMap, englishTexts()),
              "Error Byte 1!! Value have to be between 0 to 99 or none");
    EXPECT_EQ(shownPosition(map, 0, 1), "abc");
    EXPECT_EQ(editPosition(map, 0, 1, "12", kReceiveByteMap, englishTexts()), std::nullopt);
    EXPECT_EQ(shownPosition(map, 0, 1), "12");
    EXPECT_EQ(map.Data_arr[0].PosB[0], 12);
    // What remains is still taken at OK.
    EXPECT_EQ(confirmStoredTexts(map, kReceiveByteMap, englishTexts()), std::nullopt);
    EXPECT_EQ(map.Data_arr[0].PosB, Positions({12, 7, N, N, N, N, N, N}));
}

// ---------------------------------------------------------------- double use

ByteMap mapOf(std::vector<std::pair<std::string, Positions>> frames) {
    // Builds a map directly, without files, with an array of 496 and every frame of dimension 8.
    ByteMap map;
    map.Num_Byte_Max = 496;
    for (auto& [cobId, positions] : frames) {
        TRecInfo record;
        record.Dim = 8;
        record.PosB = positions;
        map.cobIds.push_back(cobId);
        map.Data_arr.push_back(record);
    }
    return map;
}

// The message names the later use first and the earlier one second, scanning frames in order and,
// within each, bytes 1..8. For example, position 5 is seen at 0x181 byte 2 and then again at 0x183
// byte 1. Only the first repeat found is reported; position 0 counts as a use; N never does; and
// positions beyond the array are still compared.
TEST(ByteMapDoubleUse, NamesTheVisitedAndTheOwningFrameAndByte) {
    // clang-format off
    struct Case {
        const char* name;
        ByteMap map;
        // nullopt when no position is used twice.
        std::optional<std::string> message;
    } cases[] = {
        {"two_frames", mapOf({{"0x181", {N, 5, N, N, N, N, N, N}}, {"0x182", {6, N, N, N, N, N, N, N}}, {"0x183", {5, N, N, N, N, N, N, N}}}), "Error!! The Byte 5 is used in COB ID 0x183 in Byte 1 and in COB ID 0x181 in Byte 2"},
        {"same_frame", mapOf({{"0x181", {N, 3, N, N, 3, N, N, N}}}), "Error!! The Byte 3 is used in COB ID 0x181 in Byte 5 and in COB ID 0x181 in Byte 2"},
        {"position_0_twice", mapOf({{"1", {0, N, N, N, N, N, N, N}}, {"2", {0, N, N, N, N, N, N, N}}}), "Error!! The Byte 0 is used in COB ID 2 in Byte 1 and in COB ID 1 in Byte 1"},
        {"only_the_first_is_reported", mapOf({{"1", {9, 8, N, N, N, N, N, N}}, {"2", {8, 9, N, N, N, N, N, N}}}), "Error!! The Byte 8 is used in COB ID 2 in Byte 1 and in COB ID 1 in Byte 2"},
        // Positions a file can hold beyond the largest array are checked too.
        {"beyond_500", mapOf({{"1", {600, N, N, N, N, N, N, N}}, {"2", {N, N, 600, N, N, N, N, N}}}), "Error!! The Byte 600 is used in COB ID 2 in Byte 3 and in COB ID 1 in Byte 1"},
        {"largest_position", mapOf({{"1", {65534, 65534, N, N, N, N, N, N}}}), "Error!! The Byte 65534 is used in COB ID 1 in Byte 2 and in COB ID 1 in Byte 1"},
        {"not_mapped_is_no_use", mapOf({{"1", {N, N, N, N, N, N, N, N}}, {"2", {N, 0, 1, N, N, N, N, 500}}}), std::nullopt},
        {"no_frames", mapOf({}), std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(findDoubleUse(c.map, englishTexts()), c.message) << c.name;
}

// Texts 2025..2029 are the pieces between the values. The result "A1BxC2DxE1" traces their order:
// the position 1, the later Cob-ID x and byte 2, then the earlier Cob-ID x and byte 1.
TEST(ByteMapDoubleUse, UsesTheTextsOfTheTable) {
    TextTable texts = englishTexts();
    texts.set(2025, "A");
    texts.set(2026, "B");
    texts.set(2027, "C");
    texts.set(2028, "D");
    texts.set(2029, "E");
    EXPECT_EQ(findDoubleUse(mapOf({{"x", {1, 1, N, N, N, N, N, N}}}), texts), "A1BxC2DxE1");
}

// ---------------------------------------------------------------- writing

TEST(ByteMapWriting, WritesEveryAttributeOfEveryRowAndTheComment) {
    TRecInfo full;
    full.Dim = 8;
    // B8 holds 495, the largest position in an array of 496, which is written unchanged.
    full.PosB = {0, 1, 2, 3, 4, 5, 6, 495};
    TRecInfo three;
    three.Dim = 3;
    // Dim 3 and a position of 600 beyond any array: writing still emits all eight attributes and
    // keeps 600 as it is.
    three.PosB = {10, N, 600, N, N, N, N, N};
    // A default-built record writes eight not-mapped values, as the expected bytes show.
    TRecInfo empty;  // a send frame of 0 bytes
    // clang-format off
    struct Case {
        const ByteMapKind* kind;
        std::vector<TRecInfo> records;
        std::string bytes;
    } cases[] = {
        {&kReceiveByteMap, {full, three}, "<Receive_Frames_Info><row B1=\"0\" B2=\"1\" B3=\"2\" B4=\"3\" B5=\"4\" B6=\"5\" B7=\"6\" B8=\"495\"/><row B1=\"10\" B2=\"65535\" B3=\"600\" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/></Receive_Frames_Info><!--SW_VERSION = 1.001-->"},
        {&kSendByteMap, {empty}, "<Send_Frames_Info><row B1=\"65535\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/></Send_Frames_Info><!--SW_VERSION = 1.001-->"},
        {&kReceiveByteMap, {}, "<Receive_Frames_Info/><!--SW_VERSION = 1.001-->"},
    };
    // clang-format on
    for (const Case& c : cases) {
        TempDir dir;
        // Longer old content checks that saving replaces the whole file rather than writing over
        // its start.
        writeBytes(dir / "Info.xml", "old content that is much longer than the new one ...........");
        saveByteMap(*c.kind, c.records, dir / "Info.xml");
        // Compared byte for byte: no declaration or whitespace, not-mapped written as 65535, an
        // empty list as a self-closing element, then the version comment.
        EXPECT_EQ(readBytes(dir / "Info.xml"), c.bytes);
    }
}

TEST(ByteMapWriting, WhatIsWrittenReadsBackTheSame) {
    Project project(kNoFile, kThreeFrames.c_str(), kFourRows);
    ByteMap map = loadByteMap(kReceiveByteMap, project.files);
    // Frame 1 has Dim 3, so its byte 2 may change; "0x20" is stored as 32.
    ASSERT_EQ(editPosition(map.Data_arr[1], 2, "0x20", map.Num_Byte_Max, kReceiveByteMap, englishTexts()),
              std::nullopt);
    saveByteMap(kReceiveByteMap, map.Data_arr, project.files.info);
    // Loading again reads the saved positions and Dims back equal to the edited ones.
    EXPECT_EQ(loadByteMap(kReceiveByteMap, project.files).Data_arr, map.Data_arr);
}

TEST(ByteMapWriting, AFailedSaveNamesTheFile) {
    TempDir dir;
    // The parent folder does not exist, so the save cannot create the file.
    const auto file = dir / "missing-folder" / "Receive_Info.xml";
    try {
        saveByteMap(kReceiveByteMap, {}, file);
        // Reached only if saveByteMap returned instead of throwing FileError.
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("Receive_Info.xml"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace velmora
