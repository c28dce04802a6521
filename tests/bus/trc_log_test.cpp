/*
 * Tests the TRC log reader on the line layout of each file version from 1.0 to 2.1. It also tests
 * the reader's messages for malformed lines and header directives, and compares it with python-can
 * as an independent reader and writer. The version comes from a ;$FILEVERSION header line and is
 * 1.0 when there is none; versions 2.x take their column order from ;$COLUMNS. framesOfText and
 * errorOfText parse text in memory, while the python-can tests go through files in a TempDir.
 */
#include "bus/trc_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bus_log_oracle.h"
#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::errorFrameOn;
using testing::Frame;
using testing::TempDir;

// Parses a whole log held in text as a TRC log named "bus.trc".
std::vector<BusFrame> readTrc(const std::string& text) {
    return testing::framesOfText(text, BusLogFormat::Trc, "bus.trc");
}

// ---- Each version's layout --------------------------------------------------------

struct VersionCase {
    // name becomes the test's name, and frames are what reading log must return, in order.
    const char* name;
    const char* log;
    std::vector<BusFrame> frames;
};

// Failure output names the case instead of printing its bytes.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.name;
}

// Offsets in milliseconds become microseconds, so 1841 gives 1841000 and 1841.001 gives 1841001.
// An eight-digit identifier makes a frame extended, and "RTR" makes a remote frame of the given
// length. The FFFFFFFF status lines and the Warng, ST, EC and EV lines give no frame, while Error
// and ER lines give error frames. Where a bus column exists, bus n becomes channel n − 1; without
// one, every frame is on channel 0.
const VersionCase kVersions[] = {
    {"V1_0",
     ";##########################################################################\r\n"
     ";   C:\\trace.trc\r\n"
     ";    Start time: 24.10.2018 10:37:16.125\r\n"
     ";    Message Number\r\n"
     ";    |         Time Offset (ms)\r\n"
     ";    |         |       ID (hex)\r\n"
     ";----+--   ---+---  ----+---  +  -+ -- -- -- -- -- -- --\r\n"
     "     1)      1841  0001       8  00 11 22 33 44 55 66 77\r\n"
     "     2)      1842  FFFFFFFF   4  00 00 00 08  BUSHEAVY\r\n"
     "     3)      1843  12345678   2  AA BB\r\n"
     "     4)      1844  0100       2  RTR\r\n",
     {Frame(1841000, 0x001).data({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).on(0),
      Frame(1843000, 0x12345678).extended().data({0xAA, 0xBB}).on(0), Frame(1844000, 0x100).remote(2).on(0)}},
    {"V1_1",
     ";$FILEVERSION=1.1\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     ";   Start time: 24.10.2018 10:43:22.137.0\r\n"
     "     1)      1841.0  Rx         0001  8  00 11 22 33 44 55 66 77\r\n"
     "     2)      1841.7  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY\r\n"
     "     3)      1842.3  Tx     12345678  2  AA BB\r\n"
     "     4)      1843.5  Rx         0100  2  RTR\r\n"
     "     5)      1844.0  Error      0000  0\r\n",
     {Frame(1841000, 0x001).data({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).on(0),
      Frame(1842300, 0x12345678).extended().data({0xAA, 0xBB}).on(0), Frame(1843500, 0x100).remote(2).on(0),
      errorFrameOn(1844000, 0)}},
    {"V1_2",
     ";$FILEVERSION=1.2\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     "     1)      1841.001 1  Rx         0001  8  00 11 22 33 44 55 66 77\r\n"
     "     2)      1842.300 2  Tx     12345678  2  AA BB\r\n",
     {Frame(1841001, 0x001).data({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).on(0),
      Frame(1842300, 0x12345678).extended().data({0xAA, 0xBB}).on(1)}},
    {"V1_3",
     ";$FILEVERSION=1.3\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     "     1)      1841.001 1  Rx         0001 -  8    00 11 22 33 44 55 66 77\r\n"
     "     2)      1842.300 2  Tx     12345678 -  2    AA BB\r\n"
     "     3)      1843.500 1  Rx         0100 -  2    RTR\r\n",
     {Frame(1841001, 0x001).data({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).on(0),
      Frame(1842300, 0x12345678).extended().data({0xAA, 0xBB}).on(1), Frame(1843500, 0x100).remote(2).on(0)}},
    {"V2_0",
     ";$FILEVERSION=2.0\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     ";$COLUMNS=N,O,T,I,d,l,D\r\n"
     "      1      1841.001 DT     0001 Rx 8  00 11 22 33 44 55 66 77\r\n"
     "      2      1842.300 FD     0002 Rx 12 00 01 02 03 04 05 06 07 08 09 0A 0B\r\n"
     "      3      1843.000 FB 12345678 Tx 3  AA BB CC\r\n"
     "      4      1844.000 RR     0100 Rx 2\r\n"
     "      5      1845.000 ST        - Rx 4  00 00 00 08\r\n"
     "      6      1846.000 ER        - Rx 5  04 00 02 00 00\r\n"
     "      7      1847.000 EV  user defined event\r\n",
     {Frame(1841001, 0x001).data({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).on(0),
      Frame(1842300, 0x002).counting(12).fd().on(0),
      Frame(1843000, 0x12345678).extended().data({0xAA, 0xBB, 0xCC}).fd(kFdBitRateSwitch).on(0),
      Frame(1844000, 0x100).remote(2).on(0), errorFrameOn(1846000, 0)}},
    {"V2_1",
     ";$FILEVERSION=2.1\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     ";$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
     ";   Message   Time    Type    ID     Rx/Tx\r\n"
     "      1      1841.001 DT 1      0001 Rx -  8    00 11 22 33 44 55 66 77\r\n"
     "      2      1842.300 FD 2      0002 Tx -  9    00 01 02 03 04 05 06 07 08 09 0A 0B\r\n"
     "      3      1843.000 FE 1  12345678 Rx -  1    AA\r\n"
     "      4      1844.000 BI 1      0003 Rx -  2    AA BB\r\n"
     "      5      1845.000 RR 1      0100 Rx -  2\r\n"
     "      6      1846.000 ER 2         - Rx -  5    04 00 02 00 00\r\n"
     "      7      1847.000 ST 1         - Rx -  4    00 00 00 08\r\n"
     "      8      1848.000 EC 1         - Rx -  2    00 7F\r\n",
     {Frame(1841001, 0x001).data({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}).on(0),
      Frame(1842300, 0x002).counting(12).fd().on(1),
      Frame(1843000, 0x12345678).extended().data({0xAA}).fd(kFdErrorStateIndicator).on(0),
      Frame(1844000, 0x003).data({0xAA, 0xBB}).fd(kFdBitRateSwitch | kFdErrorStateIndicator).on(0),
      Frame(1845000, 0x100).remote(2).on(0), errorFrameOn(1846000, 1)}},
    {"V2_1ColumnsInAnotherOrderWithDataLength",
     ";$FILEVERSION=2.1\r\n"
     ";$COLUMNS=O,T,I,B,d,l,D\r\n"
     "      1841.001 FD 0001 3 Rx 16 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n",
     {Frame(1841001, 0x001).counting(16).fd().on(2)}},
};

// In 2.x, FB marks the bit rate switch, FE the error state indicator and BI both. A column L holds
// the DLC, so an FD frame with DLC 9 carries 12 bytes. A column l holds the byte count itself, 12
// or 16 here.
class TrcVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(TrcVersion, ReadsTheFramesOfItsLayout) {
    // The whole frame list must come back in order, so a line that is wrongly taken or wrongly
    // dropped fails the case.
    EXPECT_EQ(readTrc(GetParam().log), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Versions, TrcVersion, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

// The ;$STARTTIME value stays as text in startText. Frame times remain bare offsets, as the
// expected 1841000 of V1_1 shows.
TEST(TrcLog, KeepsTheHeadersStartTimeWithoutAddingIt) {
    const std::unique_ptr<BusLogReader> reader =
        testing::readerOfText(kVersions[1].log, BusLogFormat::Trc, "bus.trc");
    // One frame is read first, so the header lines have already been taken.
    ASSERT_TRUE(reader->next());
    EXPECT_EQ(reader->startText(), "43397.4467840046");
}

// ---- Lines that cannot be read ----------------------------------------------------

struct BadLineCase {
    // name becomes the test's name, and problem is the message that follows the file and line
    // prefix.
    const char* name;
    const char* header;  // the first line
    const char* line;    // the second
    const char* problem;
};

// Failure output shows the bad line.
void PrintTo(const BadLineCase& c, std::ostream* out) {
    *out << c.line;
}

// clang-format off
const BadLineCase kBadLines[] = {
    {"NoMessageNumber", ";", "     1  1841 0001 1 00", "a message number such as \"12)\" expected, found \"1\""},
    {"TimeNotANumber", ";", "     1) abc 0001 1 00", "a time offset in milliseconds expected, found \"abc\""},
    {"LengthTooLarge", ";", "     1) 1841 0001 9 00", "a length from 0 to 8 expected, found \"9\""},
    {"FewerBytes", ";", "     1) 1841 0001 2 00", "2 data bytes expected, found 1"},
    {"StandardTooLarge", ";", "     1) 1841 0800 1 00", "the identifier \"0800\" is too large for 11 bits (a 29-bit one has 8 digits)"},
    {"ByteNotHex", ";", "     1) 1841 0001 1 0G", "a data byte of two hex digits expected, found \"0G\""},
    {"UnknownType1_1", ";$FILEVERSION=1.1", "     1) 1841.0 Up 0001 1 00", "a message type Rx, Tx, Warng or Error expected, found \"Up\""},
    {"NoReserved1_3", ";$FILEVERSION=1.3", "     1) 1841.0 1 Rx 0001 x 1 00", "the reserved column \"-\" expected after the identifier"},
    {"BusZero1_2", ";$FILEVERSION=1.2", "     1) 1841.0 0 Rx 0001 1 00", "a bus number from 1 to 16 expected, found \"0\""},
    {"UnknownType2_1", ";$FILEVERSION=2.1", "  1 1841.0 XX 1 0001 Rx - 1 00", "a message type DT, FD, FB, FE, BI, RR, ER, ST, EC or EV expected, found \"XX\""},
    {"ShortLine2_1", ";$FILEVERSION=2.1", "  1 1841.0 DT 1", "the line ends before its column I"},
    {"DlcTooLarge2_1", ";$FILEVERSION=2.1", "  1 1841.0 FD 1 0001 Rx - 16 00", "a DLC from 0 to 15 expected, found \"16\""},
    {"NoDirection2_1", ";$FILEVERSION=2.1", "  1 1841.0 DT 1 0001 Up - 1 00", "Rx or Tx expected, found \"Up\""},
    {"FdLength2_0", ";$FILEVERSION=2.0", "  1 1841.0 FD 0001 Rx 13 00", "a CAN FD frame cannot have 13 data bytes"},
    {"UnknownVersion", ";", ";$FILEVERSION=3.0", "a file version from 1.0 to 2.1 expected, found \"3.0\""},
    {"UnknownColumn", ";", ";$COLUMNS=N,O,T,X,D", "columns from N,O,T,B,I,d,R,l,L,D (each once) expected, found \"X\""},
    {"ColumnTwice", ";", ";$COLUMNS=N,O,T,I,I,L,D", "columns from N,O,T,B,I,d,R,l,L,D (each once) expected, found \"I\""},
    {"ColumnsWithoutData", ";", ";$COLUMNS=N,O,T,I,d,L", "the columns must end with the data D"},
    {"ColumnsWithoutType", ";", ";$COLUMNS=N,O,I,d,L,D", "the columns lack T"},
    {"ColumnsWithoutLength", ";", ";$COLUMNS=N,O,T,I,d,D", "the columns lack the length (l or L)"},
};
// clang-format on

class TrcBadLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(TrcBadLine, StopsWithTheFileLineAndWhatWasExpected) {
    // Both lines end in CR LF, as in the logs above.
    const std::string log = std::string(GetParam().header) + "\r\n" + GetParam().line + "\r\n";
    EXPECT_EQ(testing::errorOfText(log, BusLogFormat::Trc, "drive.trc"),
              std::string("TRC log \"drive.trc\", line 2: ") + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Lines, TrcBadLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- python-can as the independent reader and writer -----------------------------

// The layouts python-can 4.1 reads (1.0, 1.1, and the DT lines of 2.1), without the
// remote frames it cannot read.
struct OracleLogCase {
    // name becomes the test's name, and log is written to a file that both readers read.
    const char* name;
    const char* log;
};

// The FFFFFFFF status line and the ST and EC lines stay in, so both readers must also agree on
// lines that carry no data frame.
const OracleLogCase kOracleLogs[] = {
    {"V1_0",
     ";   C:\\trace.trc\r\n"
     "     1)      1841  0001       8  00 11 22 33 44 55 66 77\r\n"
     "     2)      1842  FFFFFFFF   4  00 00 00 08  BUSHEAVY\r\n"
     "     3)      1843  12345678   2  AA BB\r\n"},
    {"V1_1",
     ";$FILEVERSION=1.1\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     "     1)      1841.0  Rx         0001  8  00 11 22 33 44 55 66 77\r\n"
     "     2)      1841.7  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY\r\n"
     "     3)      1842.3  Tx     12345678  2  AA BB\r\n"},
    {"V2_1",
     ";$FILEVERSION=2.1\r\n"
     ";$STARTTIME=43397.4467840046\r\n"
     ";$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
     "      1      1841.001 DT 1      0001 Rx -  8    00 11 22 33 44 55 66 77\r\n"
     "      2      1842.300 DT 2  12345678 Tx -  2    AA BB\r\n"
     "      3      1847.000 ST 1         - Rx -  4    00 00 00 08\r\n"
     "      4      1848.000 EC 1         - Rx -  2    00 7F\r\n"},
};

class TrcOracleLog : public ::testing::TestWithParam<OracleLogCase> {};

TEST_P(TrcOracleLog, ReadsTheLogAsPythonCanDoes) {
    TempDir dir;
    testing::writeBytes(dir / "peak.trc", GetParam().log);
    const testing::OracleReading python = testing::oracleReads(BusLogFormat::Trc, dir / "peak.trc");
    // A refusal by python-can would leave nothing to compare, so it stops the test and shows
    // python-can's error.
    ASSERT_FALSE(python.refused) << python.error;
    testing::expectSameAsPython(testing::readAll(dir / "peak.trc"), python.frames, BusLogFormat::Trc);
}

INSTANTIATE_TEST_SUITE_P(Versions, TrcOracleLog, ::testing::ValuesIn(kOracleLogs),
                         [](const auto& info) { return std::string(info.param.name); });

// python-can 4.1 fails on "RTR": we read the remote frame it cannot.
TEST(TrcLogOracle, PythonCanRefusesTheRemoteFramesOfVersion1) {
    TempDir dir;
    // kVersions[1] is the V1_1 case, which holds an RTR line.
    testing::writeBytes(dir / "remote.trc", kVersions[1].log);
    EXPECT_TRUE(testing::oracleReads(BusLogFormat::Trc, dir / "remote.trc").refused);
    EXPECT_EQ(testing::readAll(dir / "remote.trc"), kVersions[1].frames);
}

// The versions python-can writes: its 1.0 layout (whole milliseconds) and 2.1.
class TrcWrittenByPython : public ::testing::TestWithParam<const char*> {};

TEST_P(TrcWrittenByPython, ReadsWhatPythonCanWritesAsPythonCanReadsIt) {
    TempDir dir;
    // The frames use channels 0 to 2 and times in microseconds. The 1.0 layout keeps only whole
    // milliseconds, so only the count is asserted against written, and the frames are compared
    // with python-can's own reading of the file.
    const std::vector<BusFrame> written = {
        Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}).on(0),
        Frame(1436509052250001, 0x1ABCDEF0).extended().data({1, 2, 3, 4, 5, 6, 7, 8}).on(1),
        Frame(1436509052350000, 0x000).on(0),
        Frame(1436509052450000, 0x7FF).data({0xFF}).on(2),
        Frame(1436509053450000, 0x100).extended().data({0x01, 0x02}).on(0),
    };
    // The version reaches python-can's writer as a trc_version option, and a failed write stops
    // the test.
    ASSERT_TRUE(testing::oracleWrites(BusLogFormat::Trc, written, dir / "python.trc",
                                      std::string("trc_version=") + GetParam()));
    const std::vector<BusFrame> ours = testing::readAll(dir / "python.trc");
    // The size check guards the frame-by-frame comparison below.
    ASSERT_EQ(ours.size(), written.size());
    testing::expectSameAsPython(ours, testing::oracleReads(BusLogFormat::Trc, dir / "python.trc").frames,
                                BusLogFormat::Trc);
}

// The test names use V1_0 and V2_1, since test names cannot hold dots.
INSTANTIATE_TEST_SUITE_P(Versions, TrcWrittenByPython, ::testing::Values("1.0", "2.1"),
                         [](const auto& info) { return std::string(info.param) == "1.0" ? "V1_0" : "V2_1"; });

}  // namespace
}  // namespace velmora
