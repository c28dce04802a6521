/*
 * Tests the CSV bus log reader in three ways. A hand-written log holding every frame kind must
 * give kFrames, and each malformed line must stop reading with the file name, the line number and
 * what was expected. python-can, as an independent reader and writer, must agree with our reading.
 * framesOfText and errorOfText parse text in memory, while the python-can tests go through files
 * in a TempDir.
 */
#include "bus/csv_log.h"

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

const char* const kHeader = "timestamp,arbitration_id,extended,remote,error,dlc,data\n";

// Lines end in CR LF, and the timestamps vary in their number of digits, one of them in exponent
// form. The remote and error lines carry no data.
const char* const kLog =
    "timestamp,arbitration_id,extended,remote,error,dlc,data\r\n"
    "1436509052.249713,0x123,0,0,0,4,3q2+7w==\r\n"
    "1436509052.3497132,0x12345678,1,0,0,2,qrs=\r\n"
    "1436509052.449713,0x7ff,0,1,0,3,\r\n"
    "1436509052.549713,0x0,0,0,1,0,\r\n"
    "1.5e-05,0x100,0,0,0,12,AAECAwQFBgcICQoL\r\n"
    "0.0,0x1,0,0,0,0,\r\n";

// Times are in microseconds, so "1436509052.3497132" rounds to 1436509052349713 and "1.5e-05"
// gives 15. Each entry must match the log line at the same index.
const std::vector<BusFrame> kFrames = {
    Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}),
    Frame(1436509052349713, 0x12345678).extended().data({0xAA, 0xBB}),
    Frame(1436509052449713, 0x7FF).remote(3),
    errorFrameOn(1436509052549713, -1),
    Frame(15, 0x100).counting(12).fd(),
    Frame(0, 0x1),
};

TEST(CsvLog, ReadsEveryKindOfFrameAndPythonsNumberForms) {
    EXPECT_EQ(testing::framesOfText(kLog, BusLogFormat::Csv, "bus.csv"), kFrames);
}

// name becomes the test's name and line is inserted as the log's second line. problem is the
// message that follows the file and line prefix.
struct BadLineCase {
    const char* name;
    const char* line;
    const char* problem;
};

// Failure output shows the bad line instead of the struct's bytes.
void PrintTo(const BadLineCase& c, std::ostream* out) {
    *out << c.line;
}

// clang-format off
const BadLineCase kBadLines[] = {
    {"SixFields", "1.0,0x123,0,0,0,0", "7 fields separated by commas expected, found 6"},
    {"EightFields", "1.0,0x123,0,0,0,0,,", "7 fields separated by commas expected, found 8"},
    {"TimeNotANumber", "one,0x123,0,0,0,0,", "timestamp in seconds expected, found \"one\""},
    {"IdentifierNotHex", "1.0,0xZ,0,0,0,0,", "arbitration_id in hex (such as 0x123) expected, found \"Z\""},
    {"FlagNotZeroOrOne", "1.0,0x123,2,0,0,0,", "extended 0 or 1 expected, found \"2\""},
    {"DlcTooLarge", "1.0,0x123,0,0,0,65,", "dlc from 0 to 64 expected, found \"65\""},
    {"DataNotBase64", "1.0,0x123,0,0,0,1,A*==", "the data \"A*==\" is not base64 of at most 64 bytes"},
    {"DataNotWholeGroups", "1.0,0x123,0,0,0,1,AA=", "the data \"AA=\" is not base64 of at most 64 bytes"},
    {"RemoteWithData", "1.0,0x123,0,1,0,1,AA==", "a remote frame carries no data"},
    {"RemoteTooLong", "1.0,0x123,0,1,0,9,", "a remote frame asks for at most 8 bytes, not 9"},
    {"DlcAndDataDisagree", "1.0,0x123,0,0,0,4,AA==", "dlc 4 but the data holds 1 bytes"},
    {"StandardTooLarge", "1.0,0x800,0,0,0,0,", "the identifier \"0x800\" is too large for 11 bits"},
};
// clang-format on

class CsvBadLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(CsvBadLine, StopsWithTheFileLineAndWhatWasExpected) {
    // A valid line follows the bad one, so the reported error cannot come from a later line.
    const std::string log = std::string(kHeader) + GetParam().line + "\n1.0,0x1,0,0,0,0,\n";
    EXPECT_EQ(testing::errorOfText(log, BusLogFormat::Csv, "drive.csv"),
              std::string("CSV log \"drive.csv\", line 2: ") + GetParam().problem);
}

// Naming each case after its name field makes a failing line easy to find.
INSTANTIATE_TEST_SUITE_P(Lines, CsvBadLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvLog, AFirstLineOtherThanTheHeaderIsRefused) {
    EXPECT_EQ(
        testing::errorOfText("1.0,0x1,0,0,0,0,\n", BusLogFormat::Csv, "drive.csv"),
        "CSV log \"drive.csv\", line 1: the header timestamp,arbitration_id,extended,remote,error,dlc,data "
        "expected, found \"1.0,0x1,0,0,0,0,\"");
}

// ---- python-can as the independent reader and writer -----------------------------

TEST(CsvLogOracle, ReadsTheLogAsPythonCanDoes) {
    TempDir dir;
    testing::writeBytes(dir / "hand.csv", kLog);
    testing::expectSameAsPython(testing::readAll(dir / "hand.csv"),
                                testing::oracleReads(BusLogFormat::Csv, dir / "hand.csv").frames,
                                BusLogFormat::Csv);
}

// Our reading must equal the frames handed to python-can exactly, and it must also match what
// python-can reads back from its own file.
TEST(CsvLogOracle, ReadsWhatPythonCanWritesAsPythonCanReadsIt) {
    TempDir dir;
    // The format keeps no channel and no CAN FD flags.
    const std::vector<BusFrame> written = {
        Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}),
        Frame(1436509052250001, 0x1ABCDEF0).extended().data({1, 2, 3, 4, 5, 6, 7, 8}),
        Frame(1436509052350000, 0x000),
        Frame(1436509052450000, 0x7FF).remote(3),
        errorFrameOn(1436509052460000, -1),
        Frame(1436509052550000, 0x100).counting(12).fd(),
        Frame(1436509052650000, 0x1FFFFFFF).extended().counting(64).fd(),
    };
    // Without python-can's file the comparisons below have nothing to read, so the test stops
    // here.
    ASSERT_TRUE(testing::oracleWrites(BusLogFormat::Csv, written, dir / "python.csv"));
    const std::vector<BusFrame> ours = testing::readAll(dir / "python.csv");
    EXPECT_EQ(ours, written);
    testing::expectSameAsPython(ours, testing::oracleReads(BusLogFormat::Csv, dir / "python.csv").frames,
                                BusLogFormat::Csv);
}

}  // namespace
}  // namespace velmora
