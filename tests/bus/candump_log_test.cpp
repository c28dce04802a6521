/*
 * Checks reading and writing candump logs, the text form of can-utils' candump that python-can
 * also reads and writes. Tables of single lines check that each good line becomes the expected
 * BusFrame. They also check that each bad line gives an error naming the file, the line and what
 * was expected, and that candumpLine writes each frame as candump does and reads it back. The last
 * tests hand the lines to outside readers and writers in both directions: can-utils' log2asc and,
 * through the oracle helpers, python-can.
 */
#include "bus/candump_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bus_log_oracle.h"
#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::Frame;
using testing::TempDir;

std::vector<BusFrame> readCandump(const std::string& text) {
    // Reads the text with the candump reader under the file name bus.log and returns every frame.
    return testing::framesOfText(text, BusLogFormat::Candump, "bus.log");
}

// ---- Lines as can-utils and python-can write them ------------------------------

struct LineCase {
    const char* name;
    const char* line;
    // The frame the line must give. It is compared whole with operator==, so the channel counts
    // too.
    BusFrame frame;
};

// Failures print the line itself rather than the case name.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.line;
}

// clang-format off
const LineCase kLines[] = {
    {"Standard", "(1436509052.249713) can0 123#DEADBEEF", Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}).on("can0")},
    {"Extended", "(0000000001.000000) vcan1 1ABCDEF0#11", Frame(1000000, 0x1ABCDEF0).extended().data({0x11}).on("vcan1")},
    {"ExtendedWithSmallValue", "(1.000000) can0 00000123#", Frame(1000000, 0x123).extended().on("can0")},
    {"NoData", "(2.500000) can0 7FF#", Frame(2500000, 0x7FF).on("can0")},
    {"LowerCaseHex", "(1.0) can0 1ab#deadbeef", Frame(1000000, 0x1AB).data({0xDE, 0xAD, 0xBE, 0xEF}).on("can0")},
    {"DotsBetweenBytes", "(1.0) can0 123#11.22.33", Frame(1000000, 0x123).data({0x11, 0x22, 0x33}).on("can0")},
    {"RawDlcAfterEightBytes", "(1.0) can0 123#1122334455667788_9", Frame(1000000, 0x123).data({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}).on("can0")},
    {"Remote", "(1.0) can0 123#R", Frame(1000000, 0x123).remote().on("can0")},
    {"RemoteWithLength", "(1.0) can0 123#R5", Frame(1000000, 0x123).remote(5).on("can0")},
    {"RemoteWithRawDlc", "(1.0) can0 123#R8_A", Frame(1000000, 0x123).remote(8).on("can0")},
    {"Fd", "(1.0) can0 123##1000102030405060708090A0B", Frame(1000000, 0x123).counting(12).fd(kFdBitRateSwitch).on("can0")},
    {"FdBothFlags", "(1.0) can0 1ABCDEF0##3AA", Frame(1000000, 0x1ABCDEF0).extended().data({0xAA}).fd(0x03).on("can0")},
    {"FdFlagsOfNewerKernels", "(1.0) can0 123##5", Frame(1000000, 0x123).fd(0x05).on("can0")},
    {"Fd64Bytes", "(1.0) can0 123##0000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F", Frame(1000000, 0x123).counting(64).fd().on("can0")},
    {"ErrorFrame", "(1.0) can0 20000080#0000000000000000", Frame(1000000, 0x80).error().data({0, 0, 0, 0, 0, 0, 0, 0}).on("can0")},
    {"ErrorFrameWithoutData", "(1.0) can0 20000004#", Frame(1000000, 0x04).error().on("can0")},
    {"PythonCanDirectionRx", "(1.0) can0 123#11 R", Frame(1000000, 0x123).data({0x11}).on("can0")},
    {"PythonCanDirectionTx", "(1.0) can1 123#11 T", Frame(1000000, 0x123).data({0x11}).on("can1")},
    {"BlanksAround", "  \t(1.0)   can0\t123#11  ", Frame(1000000, 0x123).data({0x11}).on("can0")},
    {"MoreThanSixDecimalsRound", "(1.0000005) can0 123#", Frame(1000001, 0x123).on("can0")},
    {"PythonFloatText", "(1e-06) can0 123#", Frame(1, 0x123).on("can0")},
};
// clang-format on

class CandumpLine : public ::testing::TestWithParam<LineCase> {};

// Eight hex digits make an identifier extended even when its value fits 11 bits. "_" and a raw DLC
// after eight bytes leave the frame equal to the eight bytes alone. "##" starts CAN FD, and its
// one digit is the flags, 5 being kept as 5. An 8-digit identifier starting with 2 is an error
// frame whose rest, such as 0x80, becomes the identifier. python-can's R or T direction is read
// and dropped.
TEST_P(CandumpLine, ReadsTheFrame) {
    // The added "\n" makes each case a complete line rather than a file cut inside it.
    const std::vector<BusFrame> frames = readCandump(std::string(GetParam().line) + "\n");
    ASSERT_EQ(frames.size(), 1u);
    // Times with more than six decimals round to the nearest microsecond, so 1.0000005 s gives
    // 1000001 µs. python-can's exponent form 1e-06 s gives 1 µs.
    EXPECT_EQ(frames[0], GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(Lines, CandumpLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CandumpLog, ReadsLinesInOrderPastBlankLinesAndAnyLineEnd) {
    const std::vector<BusFrame> frames =
        readCandump("\n(1.000000) can0 001#01\r\n\r\n(2.000000) can1 002#02\r(3.000000) can0 003#03");
    const std::vector<BusFrame> expected = {Frame(1000000, 1).data({1}).on("can0"),
                                            Frame(2000000, 2).data({2}).on("can1"),
                                            Frame(3000000, 3).data({3}).on("can0")};
    EXPECT_EQ(frames, expected);
}

// ---- Lines that cannot be read ----------------------------------------------------

struct BadLineCase {
    const char* name;
    const char* line;
    const char* problem;
};

void PrintTo(const BadLineCase& c, std::ostream* out) {
    *out << c.line;
}

// clang-format off
const BadLineCase kBadLines[] = {
    {"NoParentheses", "1.0 can0 123#11", "a time in parentheses such as (1436509052.249713) expected, found \"1.0\""},
    {"TimeNotANumber", "(abc) can0 123#11", "a time in parentheses such as (1436509052.249713) expected, found \"(abc)\""},
    {"NoInterface", "(1.0)", "an interface name expected after the time"},
    {"NoFrame", "(1.0) can0", "a frame such as 123#DEADBEEF expected after the interface name"},
    {"NoHash", "(1.0) can0 12311", "a frame such as 123#DEADBEEF expected, found \"12311\""},
    {"FourDigitIdentifier", "(1.0) can0 0123#11", "an identifier of 3 hex digits (11 bits) or 8 (29 bits) expected, found \"0123\""},
    {"IdentifierNotHex", "(1.0) can0 12G#11", "the identifier \"12G\" is not hexadecimal"},
    {"StandardTooLarge", "(1.0) can0 800#11", "the 11-bit identifier 800 is larger than 7FF"},
    {"ExtendedTooLarge", "(1.0) can0 40000000#11", "the 29-bit identifier 40000000 is larger than 1FFFFFFF"},
    {"OddDigits", "(1.0) can0 123#112", "data bytes of two hex digits expected, found \"2\""},
    {"NotHexData", "(1.0) can0 123#11ZZ", "data bytes of two hex digits expected, found \"ZZ\""},
    {"NineClassicBytes", "(1.0) can0 123#112233445566778899", "more than 8 data bytes"},
    {"RawDlcWithoutEightBytes", "(1.0) can0 123#11_9", "\"_\" may only follow 8 data bytes with a raw DLC from 9 to F, found \"_9\""},
    {"RemoteLengthTooLarge", "(1.0) can0 123#R9", "the length of a remote frame (one digit from 0 to 8) expected after R, found \"9\""},
    {"RemoteWithData", "(1.0) can0 123#R5AA", "nothing expected after the remote frame's length, found \"AA\""},
    {"FdWithoutFlags", "(1.0) can0 123##", "the CAN FD flags (one hex digit) expected after \"##\", found \"\""},
    {"FdTooLong", "(1.0) can0 123##0000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F40", "more than 64 data bytes"},
    {"ErrorFrameRemote", "(1.0) can0 20000080#R", "an error frame cannot be a remote frame"},
    {"ErrorFrameFd", "(1.0) can0 20000080##0", "an error frame cannot be a CAN FD frame"},
    {"UnknownDirection", "(1.0) can0 123#11 X", "the direction R or T or the line's end expected after the frame, found \"X\""},
    {"TrailingText", "(1.0) can0 123#11 R extra", "the line's end expected after the frame, found \"extra\""},
};
// clang-format on

class CandumpBadLine : public ::testing::TestWithParam<BadLineCase> {};

// Identifiers must have 3 or 8 hex digits and fit 11 or 29 bits. Classic frames take at most 8
// bytes and CAN FD frames 64. An error frame can be neither remote nor CAN FD. After the frame
// only R, T or the line's end may follow.
TEST_P(CandumpBadLine, StopsWithTheFileLineAndWhatWasExpected) {
    const std::string log = std::string("(0.5) can0 001#\n") + GetParam().line + "\n(2.0) can0 002#\n";
    // The message is the format, the quoted file name, the line number and then the case's problem
    // text.
    EXPECT_EQ(testing::errorOfText(log, BusLogFormat::Candump, "drive.log"),
              std::string("candump log \"drive.log\", line 2: ") + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Lines, CandumpBadLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CandumpLog, ALastLineCutShortSaysTheFileEndsInIt) {
    // With no final line end, the problem gains the note that the file ends inside the line, so a
    // cut-off file reads differently from a bad line.
    EXPECT_EQ(testing::errorOfText("(0.5) can0 001#\n(1.0) can0 123#11223", BusLogFormat::Candump, "cut.log"),
              "candump log \"cut.log\", line 2: data bytes of two hex digits expected, found \"3\" "
              "(the file ends inside this line)");
}

// ---- The line written for a frame ------------------------------------------------

struct WrittenCase {
    const char* name;
    BusFrame frame;
    const char* line;
};

void PrintTo(const WrittenCase& c, std::ostream* out) {
    *out << c.line;
}

// clang-format off
const WrittenCase kWritten[] = {
    {"Standard", Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}).on("can0"), "(1436509052.249713) can0 123#DEADBEEF"},
    {"SecondsInTenDigits", Frame(1500000, 0x7).on("vcan0"), "(0000000001.500000) vcan0 007#"},
    {"Extended", Frame(0, 0x123).extended().data({0x01}).on("can1"), "(0000000000.000000) can1 00000123#01"},
    {"RemoteWithoutLength", Frame(0, 0x123).remote().on("can0"), "(0000000000.000000) can0 123#R"},
    {"RemoteWithLength", Frame(0, 0x123).remote(8).on("can0"), "(0000000000.000000) can0 123#R8"},
    {"Fd", Frame(0, 0x123).counting(12).fd(kFdBitRateSwitch).on("can0"), "(0000000000.000000) can0 123##1000102030405060708090A0B"},
    {"FdNoFlags", Frame(0, 0x1FFFFFFF).extended().data({0xAB}).fd().on("can0"), "(0000000000.000000) can0 1FFFFFFF##0AB"},
    {"CandumpErrorFrameKeepsItsClass", Frame(0, 0x04).error().data({0, 4, 0, 0, 0, 0, 0, 0}).on("can0"), "(0000000000.000000) can0 20000004#0004000000000000"},
    {"ErrorFrameWithoutClassIsABusError", testing::errorFrameOn(2000000, 1), "(0000000002.000000) can1 20000080#0000000000000000"},
    {"NumberedChannel", Frame(0, 0x1).on(3), "(0000000000.000000) can3 001#"},
    {"NoChannel", Frame(0, 0x1), "(0000000000.000000) can0 001#"},
    {"BeforeTheEpoch", Frame(-1500000, 0x1).on("can0"), "(-0000000001.500000) can0 001#"},
};
// clang-format on

class CandumpWriter : public ::testing::TestWithParam<WrittenCase> {};

// Seconds are padded to ten digits with six decimals. Standard identifiers take three hex digits
// and extended ones eight. A remote length is written only when one was given, and CAN FD gets
// "##" and one flag digit. A channel with no name becomes "can" plus its number, or can0 when
// there is none. A time before the epoch takes a leading minus.
TEST_P(CandumpWriter, WritesTheLineAsCandumpDoes) {
    // candumpLine returns the line without its end, which is why readers of it append "\n".
    EXPECT_EQ(candumpLine(GetParam().frame), GetParam().line);
}

TEST_P(CandumpWriter, WrittenLineReadsBackAsTheFrame) {
    // Reading gives back what the writer put down, so expected first takes on the changes the
    // writer makes.
    BusFrame expected = GetParam().frame;
    if (expected.channel.name.empty())
        expected.channel = {"can" + std::to_string(std::max(expected.channel.number, 0)), -1};
    if (expected.error) {
        // Written with a class and SocketCAN's 8 bytes of error data.
        expected.identifier = expected.identifier ? expected.identifier : 0x80;
        expected.length = 8;
    }
    const std::vector<BusFrame> frames = readCandump(candumpLine(GetParam().frame) + "\n");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, CandumpWriter, ::testing::ValuesIn(kWritten),
                         [](const auto& info) { return std::string(info.param.name); });

// can-utils' own converter takes the lines written, and gives back the frames.
TEST(CandumpWriter, CanUtilsLog2AscReadsTheLinesWritten) {
    TempDir dir;
    const std::vector<BusFrame> frames = {
        Frame(1000000, 0x123).data({1, 2, 3}).on("can0"),
        Frame(1250000, 0x1ABCDEF0).extended().data({0xAA}).on("can1"),
        Frame(1500000, 0x321).remote(4).on("can0"),
        Frame(1750000, 0x456).counting(16).fd(kFdBitRateSwitch).on("can1"),
    };
    std::string log;
    for (const BusFrame& frame : frames)
        log += candumpLine(frame) + "\n";
    testing::writeBytes(dir / "written.log", log);
    // log2asc converts the frames of the two interfaces named at the end into an ASC file, which
    // readAll reads back.
    const testing::ProgramRun run =
        testing::runProgram("log2asc -I " + testing::shellQuoted((dir / "written.log").string()) + " -O " +
                            testing::shellQuoted((dir / "converted.asc").string()) + " can0 can1");
    // A nonzero exit status fails the test and shows the program's output.
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<BusFrame> converted = testing::readAll(dir / "converted.asc");
    ASSERT_EQ(converted.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        BusFrame expected = frames[i];
        // Frames read from the ASC file carry channel numbers, 0 for can0 and 1 for can1, instead
        // of names.
        expected.channel = {"", expected.channel.name == "can0" ? 0 : 1};
        expected.timeMicros =
            frames[i].timeMicros - frames[0].timeMicros;  // log2asc counts from the first frame
        EXPECT_EQ(converted[i], expected) << "frame " << i;
    }
}

// ---- python-can as the independent reader and writer -----------------------------

const std::vector<BusFrame> kMixedFrames = {
    Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}).on("can0"),
    Frame(1436509052250001, 0x1ABCDEF0).extended().data({1, 2, 3, 4, 5, 6, 7, 8}).on("vcan1"),
    Frame(1436509052350000, 0x000).on("can0"),
    Frame(1436509052450000, 0x7FF).remote().on("can0"),
    Frame(1436509052550000, 0x100).counting(12).fd(kFdBitRateSwitch).on("can0"),
    Frame(1436509052650000, 0x1FFFFFFF)
        .extended()
        .counting(64)
        .fd(kFdBitRateSwitch | kFdErrorStateIndicator)
        .on("can1"),
    Frame(1436509052750000, 0x200).data({0xFF}).fd(kFdErrorStateIndicator).on("can0"),
};

TEST(CandumpLogOracle, ReadsWhatPythonCanWritesAsPythonCanReadsIt) {
    TempDir dir;
    // kMixedFrames covers standard and extended identifiers, identifier 0, a remote frame, CAN FD
    // with and without the switch and error state flags, and a 64-byte CAN FD frame. The error
    // frame is added only here because it comes back changed.
    std::vector<BusFrame> written = kMixedFrames;
    written.push_back(testing::errorFrameOn(1436509052850000, 0));
    ASSERT_TRUE(testing::oracleWrites(BusLogFormat::Candump, written, dir / "python.log"));
    const std::vector<BusFrame> ours = testing::readAll(dir / "python.log");
    // python-can writes its error frames as bus errors without data, on its default vcan0.
    std::vector<BusFrame> expected = kMixedFrames;
    // errorFrameOn on channel number 0 is expected back as a class 0x80 error frame with no data,
    // on can0.
    expected.push_back(Frame(1436509052850000, 0x80).error().on("can0"));
    // This reader's frames must match exactly. expectSameAsPython then compares them with what
    // python-can's own reader makes of the same file.
    EXPECT_EQ(ours, expected);
    testing::expectSameAsPython(ours, testing::oracleReads(BusLogFormat::Candump, dir / "python.log").frames,
                                BusLogFormat::Candump);
}

TEST(CandumpLogOracle, PythonCanReadsTheLinesWrittenAsTheFrames) {
    TempDir dir;
    // The reverse direction: the file holds only lines that candumpLine wrote, and python-can must
    // read them as kMixedFrames.
    std::string log;
    for (const BusFrame& frame : kMixedFrames)
        log += candumpLine(frame) + "\n";
    testing::writeBytes(dir / "ours.log", log);
    testing::expectSameAsPython(kMixedFrames,
                                testing::oracleReads(BusLogFormat::Candump, dir / "ours.log").frames,
                                BusLogFormat::Candump);
}

}  // namespace
}  // namespace velmora
