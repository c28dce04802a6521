/*
 * Compiles device projects with receive and send frame lists and checks the frame table in bank2
 * of the image, which holds 1024 entries of 32 bytes. Receive frames fill the entries from 0, and
 * send frames follow them. Each frame's row in Receive_Info.xml or Send_Info.xml fills its byte
 * positions. The frame count goes both into image.FrameCount and into bank1 bytes 112..115. The
 * last test encodes and decodes a single entry directly, which fixes the layout that the expected
 * byte strings of the other tests assume.
 */
#include <gtest/gtest.h>

#include "device/compiler.h"
#include "device/frame_table.h"
#include "support/device_project.h"

namespace velmora {
namespace {

using testing::Attributes;
using testing::DeviceProject;
using testing::hexBytes;
using testing::mapRow;
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::sendFrame;
using testing::sendFramesXml;
using testing::sendInfoXml;

// Type texts for standard and extended identifiers; only the 29-bit one sets bit 31 of the
// identifier field.
constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";

// Entry index starts at byte index*32 of bank2, so index must stay below 1024.
std::vector<std::uint8_t> entryOf(const DeviceImage& image, std::size_t index) {
    const auto begin = image.bank2.begin() + static_cast<std::ptrdiff_t>(index * 32);
    return {begin, begin + 32};
}

// An unused entry is 16 zero bytes followed by eight positions of FF FF.
std::vector<std::uint8_t> emptyEntry() {
    std::vector<std::uint8_t> entry(32, 0);
    std::fill(entry.begin() + 16, entry.end(), 0xFF);
    return entry;
}

// Read little-endian; the top byte is cast to uint32 so the shift by 24 is done unsigned.
std::uint32_t frameCountField(const DeviceImage& image) {
    return image.bank1[112] | (image.bank1[113] << 8) | (image.bank1[114] << 16) |
           (static_cast<std::uint32_t>(image.bank1[115]) << 24);
}

class FrameImage : public ::testing::Test {
protected:
    DeviceImage compile() { return Compile_Project(project.files()); }
    DeviceProject project;
};

TEST_F(FrameImage, WithoutFrameFilesEveryEntryIsEmpty) {
    // Byte maps without their frame list are not read at all, not even to parse them.
    project.write("Receive_Info.xml", "<not well-formed");
    project.write("Send_Info.xml", "<not well-formed");
    const DeviceImage image = compile();
    ASSERT_EQ(image.bank2.size(), 32768u);
    for (std::size_t index = 0; index < 1024; ++index)
        ASSERT_EQ(entryOf(image, index), emptyEntry()) << index;
    EXPECT_EQ(image.FrameCount, 0);
    EXPECT_EQ(frameCountField(image), 0u);
}

TEST_F(FrameImage, ReceiveFrameEntryHasIdentifierTimeOutAndPositions) {
    project.write("Receive_Frame.xml", receiveFramesXml({receiveFrame("0x123", k11, "2", "1000")}));
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "5"})}));
    const DeviceImage image = compile();
    // Identifier 0x123 sits in bytes 0..3, the timer 0 in 4..7 and the time-out 1000 = 0x3E8 in
    // 8..11. Byte 13 is direction 0 for a receive frame and byte 14 the dimension 2. Then come
    // positions 0 and 5 from the map row, with FF FF for the six unused ones.
    EXPECT_EQ(entryOf(image, 0), hexBytes("23 01 00 00 00 00 00 00 E8 03 00 00 00 00 02 00 00 00 05 00"
                                          " FF FF FF FF FF FF FF FF FF FF FF FF"));
    EXPECT_EQ(entryOf(image, 1), emptyEntry());
    EXPECT_EQ(image.FrameCount, 1);
}

// The sending type decides whether the period reaches the device, in any letter case.
struct SendTypeCase {
    // Only text equal to "On Data Change", in any letter case, zeroes the timer; a leading blank,
    // an empty text or "On Timer" keep the 500 ms period, F4 01.
    const char* sendType;
    const char* timerBytes;
};

class SendFrameEntry : public FrameImage, public ::testing::WithParamInterface<SendTypeCase> {};

TEST_P(SendFrameEntry, HasExtendedIdentifierTimerAndPositions) {
    project.write("Send_Frame.xml",
                  sendFramesXml({sendFrame("0x1FFFFFFF", k29, "8", GetParam().sendType, "500")}));
    project.write("Send_Info.xml", sendInfoXml({mapRow({"10", "11", "12", "13", "14", "15", "16", "17"})}));
    const DeviceImage image = compile();
    // Identifier 0x1FFFFFFF with bit 31 set reads FF FF FF 9F. Byte 13 is 01 for a send frame and
    // byte 14 is the dimension 8, followed by positions 10..17 as 16-bit words.
    EXPECT_EQ(entryOf(image, 0),
              hexBytes(std::string("FF FF FF 9F ") + GetParam().timerBytes +
                       " 00 00 00 00 00 01 08 00 0A 00 0B 00 0C 00 0D 00 0E 00 0F 00 10 00 11 00"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SendTypes, SendFrameEntry, ::testing::Values(
    SendTypeCase{"On Timer", "F4 01 00 00"},
    SendTypeCase{"", "F4 01 00 00"},
    SendTypeCase{" On Data Change", "F4 01 00 00"},
    SendTypeCase{"On Data Change", "00 00 00 00"},
    SendTypeCase{"ON DATA CHANGE", "00 00 00 00"},
    SendTypeCase{"on data change", "00 00 00 00"}));
// clang-format on

TEST_F(FrameImage, SendFramesFollowTheReceiveFramesAndTheirMapRowsFollowThem) {
    project.write("Receive_Frame.xml",
                  receiveFramesXml({receiveFrame("1", k11, "1", "0"), receiveFrame("2", k11, "1", "0")}));
    project.write("Send_Frame.xml", sendFramesXml({sendFrame("3", k11, "1", "On Timer", "10"),
                                                   sendFrame("4", k11, "1", "On Timer", "10"),
                                                   sendFrame("5", k11, "2", "On Timer", "10")}));
    // The three rows go to the three send frames in order, so the row 300, 301 becomes 2C 01 and
    // 2D 01 in entry 4.
    project.write("Send_Info.xml", sendInfoXml({mapRow({"7"}), mapRow({"8"}), mapRow({"300", "301"})}));
    const DeviceImage image = compile();
    EXPECT_EQ(image.FrameCount, 5);
    EXPECT_EQ(frameCountField(image), 5u);
    for (std::size_t index = 0; index < 5; ++index) {
        // Identifiers 1..5 show the order: two receive frames with direction 0, then three send
        // frames with direction 1.
        EXPECT_EQ(image.bank2[index * 32], index + 1) << "identifier of entry " << index;
        EXPECT_EQ(image.bank2[index * 32 + 13], index < 2 ? 0 : 1) << "direction of entry " << index;
    }
    EXPECT_EQ(entryOf(image, 4), hexBytes("05 00 00 00 0A 00 00 00 00 00 00 00 00 01 02 00 2C 01 2D 01 FF FF "
                                          "FF FF FF FF FF FF FF FF FF FF"));
    EXPECT_EQ(entryOf(image, 5), emptyEntry());
}

// Byte-map rows are read by position and only as far as the frame's dimension goes.
struct MapCase {
    const char* name;
    std::vector<Attributes> frames;
    std::optional<std::string> info;         // nothing: no Receive_Info.xml
    std::vector<const char*> positionBytes;  // bytes 16..31 of each entry
};

void PrintTo(const MapCase& c, std::ostream* out) {
    *out << c.name;
}

class ByteMap : public FrameImage, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ByteMap, FillsOnlyThePositionsOfMappedBytes) {
    project.write("Receive_Frame.xml", receiveFramesXml(GetParam().frames));
    if (GetParam().info)
        project.write("Receive_Info.xml", *GetParam().info);
    const DeviceImage image = compile();
    for (std::size_t index = 0; index < GetParam().positionBytes.size(); ++index) {
        const std::vector<std::uint8_t> entry = entryOf(image, index);
        EXPECT_EQ(std::vector<std::uint8_t>(entry.begin() + 16, entry.end()),
                  hexBytes(GetParam().positionBytes[index]))
            << "entry " << index;
    }
}

// Rows are matched to frames by index, so a frame without a row stays unmapped and extra rows are
// dropped. With dimension 2 only B1 and B2 are read, and "$10" gives 0x10, while B3 "abc" and B8
// are never parsed. 65537 keeps its low 16 bits, giving 1. A comment before the root element
// leaves no rows.
const char* kUnmapped = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ByteMap, ::testing::Values(
    MapCase{"NoInfoFile", {receiveFrame("1", k11, "8", "0")}, std::nullopt, {kUnmapped}},
    MapCase{"FewerRowsThanFrames", {receiveFrame("1", k11, "1", "0"), receiveFrame("2", k11, "1", "0")}, receiveInfoXml({mapRow({"4"})}), {"04 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF", kUnmapped}},
    MapCase{"RowsBeyondTheFramesIgnored", {receiveFrame("1", k11, "1", "0")}, receiveInfoXml({mapRow({"4"}), mapRow({"5"})}), {"04 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF", kUnmapped}},
    MapCase{"PositionsAboveTheDimensionNotRead", {receiveFrame("1", k11, "2", "0")}, receiveInfoXml({{{"B1", "1"}, {"B2", "$10"}, {"B3", "abc"}, {"B8", "9"}}}), {"01 00 10 00 FF FF FF FF FF FF FF FF FF FF FF FF"}},
    MapCase{"DimensionZeroReadsNothing", {receiveFrame("1", k11, "0", "0")}, receiveInfoXml({{{"B1", "x"}}}), {kUnmapped}},
    MapCase{"PositionKeepsLow16Bits", {receiveFrame("1", k11, "1", "0")}, receiveInfoXml({mapRow({"65537"})}), {"01 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF"}},
    MapCase{"CommentBeforeRootHasNoRows", {receiveFrame("1", k11, "1", "0")}, "<!--x-->" + receiveInfoXml({mapRow({"4"})}), {kUnmapped}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Bit 31 marks a 29-bit identifier; the type is compared trimmed and without regard to
// case, as the frame check does, so a type the check accepts never loses its bit.
TEST_F(FrameImage, TypeTextDecidesTheIdentifierFormat) {
    // Byte 3 is the top byte of the little-endian identifier, so 0x80 there is bit 31. Blanks and
    // control characters such as \x01 and \x1F are trimmed at both ends and letter case is
    // ignored. "2.0B(29 bits)" without its space, "29" and empty text leave the bit clear.
    const std::vector<std::pair<std::string, std::uint8_t>> cases = {{k29, 0x80},
                                                                     {" 2.0b (29 BITS) ", 0x80},
                                                                     {"\x1F 2.0B (29 bits)\x01", 0x80},
                                                                     {"\x01 2.0B (29 bits)\x1F", 0x80},
                                                                     {k11, 0x00},
                                                                     {"", 0x00},
                                                                     {"29", 0x00},
                                                                     {"2.0B(29 bits)", 0x00}};
    std::vector<Attributes> frames;
    for (const auto& [type, bit] : cases)
        frames.push_back(receiveFrame("0x100", type, "1", "0"));
    // A frame without any Type attribute also gets a standard identifier.
    frames.push_back({{"Cob_Id", "0x100"}, {"Dimension", "1"}, {"TimeOut", "0"}});  // no Type at all
    project.write("Receive_Frame.xml", receiveFramesXml(frames));
    const DeviceImage image = compile();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(image.bank2[index * 32 + 3], cases[index].second)
            << "type \"" << cases[index].first << "\"";
    }
    EXPECT_EQ(image.bank2[cases.size() * 32 + 3], 0x00) << "missing type";
}

TEST_F(FrameImage, IdentifierFormsOfTheNumberConversionGiveTheSameEntry) {
    // Decimal, $-hex, 0x-hex and a leading plus all name 385 = 0x181, so all four entries are
    // equal and byte 0 is 0x81.
    project.write(
        "Receive_Frame.xml",
        receiveFramesXml({receiveFrame("385", k11, "1", "0"), receiveFrame("$181", k11, "1", "0"),
                          receiveFrame("0x181", k11, "1", "0"), receiveFrame("+385", k11, "1", "0")}));
    const DeviceImage image = compile();
    for (std::size_t index = 1; index < 4; ++index)
        EXPECT_EQ(entryOf(image, index), entryOf(image, 0)) << index;
    EXPECT_EQ(entryOf(image, 0)[0], 0x81);
}

TEST_F(FrameImage, FullTableOf1024FramesFillsEveryEntry) {
    // 524 receive frames plus 500 send frames fill exactly the 1024 entries, and the last one is a
    // send frame with identifier 2.
    std::vector<Attributes> receive(524, receiveFrame("1", k11, "8", "0"));
    std::vector<Attributes> send(500, sendFrame("2", k11, "8", "On Timer", "0"));
    project.write("Receive_Frame.xml", receiveFramesXml(receive));
    project.write("Send_Frame.xml", sendFramesXml(send));
    const DeviceImage image = compile();
    EXPECT_EQ(image.FrameCount, 1024);
    EXPECT_EQ(image.bank2[1023 * 32], 2);
    EXPECT_EQ(image.bank2.size(), 32768u);
}

// The dump reads an entry back with the layout the image builder wrote it with.
TEST(FrameEntryLayout, AnEntryReadsBackAsWrittenAndOnlyAClearedOneIsEmpty) {
    FrameEntry entry;
    entry.CobId = 0x1FFFFFFF | kExtendedIdFlag;
    entry.TimerSend = 500;
    entry.TimeOut = 0x01020304;
    entry.Reserved12 = 12;
    entry.Direction = kSendDirection;
    entry.Dimension = 8;
    entry.Reserved15 = 15;
    entry.Positions = {0, 1, 2, 3, 500, 65534, kNotMapped, 7};
    // The buffer starts as AA bytes, so the expected string shows that all 32 bytes are written;
    // kNotMapped encodes as FF FF and 65534 as FE FF.
    std::vector<std::uint8_t> bytes(kFrameEntrySize, 0xAA);
    encodeFrameEntry(entry, bytes.data());
    EXPECT_EQ(bytes, hexBytes("FF FF FF 9F F4 01 00 00 04 03 02 01 0C 01 08 0F"
                              " 00 00 01 00 02 00 03 00 F4 01 FE FF FF FF 07 00"));
    // Decoding gives back an equal entry, including reserved bytes 12 and 15.
    EXPECT_EQ(decodeFrameEntry(bytes.data()), entry);
    EXPECT_FALSE(isEmptyFrameEntry(entry));

    FrameTable table;
    // The entry of a cleared table counts as empty, and the image built from that table decodes
    // back to the same entry.
    Clear_Frame_Table(table);
    EXPECT_TRUE(isEmptyFrameEntry(table.front()));
    EXPECT_EQ(decodeFrameEntry(Build_Frame_Image(table).data()), table.front());
}

}  // namespace
}  // namespace velmora
