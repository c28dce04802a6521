/*
 * Tests the ASC log reader and writer by reading text logs into BusFrame values and comparing them
 * with frames built by the testing Frame builder. Times are microseconds and channels are
 * zero-based. Malformed lines must stop reading with a message that names the file and the line.
 * With skipBad, reading must go on past bad lines while counting them and keeping their messages.
 * python-can serves as an independent oracle: logs read here, logs python-can writes, and logs
 * written here through ascHeader, ascLine and ascFooter must all give the same frames both ways.
 */
#include "bus/asc_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/bus_log_oracle.h"
#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::errorFrameOn;
using testing::Frame;
using testing::TempDir;

// Fixes the format and a file name so that each test passes only the text and, where needed,
// options such as skipBad.
std::vector<BusFrame> readAsc(const std::string& text, BusLogOptions options = {}) {
    return testing::framesOfText(text, BusLogFormat::Asc, "bus.asc", options);
}

// Every kind of line a CANoe log holds, on which python-can and we agree.
const char* const kHexLog =
    "date Wed Jun 25 02:10:21.000 pm 2014\n"
    "base hex  timestamps absolute\n"
    "internal events logged\n"
    "// version 9.0.0\n"
    "Begin Triggerblock Wed Jun 25 02:10:21.000 pm 2014\n"
    "   0.000000 Start of measurement\n"
    "   0.001000 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%\n"
    "   0.010000 1  123             Rx   d 8 01 02 03 04 05 06 07 08  Length = 228000 BitCount = 119 ID = "
    "291\n"
    "   0.015000 2  1ABCDEF0x       Tx   d 2 AA BB\n"
    "   0.020000 1  200             Rx   r\n"
    "   0.025000 1  201             Rx   r 4\n"
    "   0.030000 1  ErrorFrame\n"
    "   0.035000 2  ErrorFrame ECC: 10100010\n"
    "   0.045000 CANFD   1 Rx        123                                   1 0 c 12 01 02 03 04 05 06 07 08 "
    "09 0a 0b 0c   102203  130   303000 1fcd7f 46500250 4b140250 20011736 2001d2f2\n"
    "   0.050000 CANFD   2 Tx        1FFx  EngineData                      0 1 8  8 11 22 33 44 55 66 77 88  "
    " 102203  130   5000 0 0 0 0 0\n"
    "   0.055000 CANFD   1 Rx        7FF                                   1 1 f 64 00 01 02 03 04 05 06 07 "
    "08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27 28 29 "
    "2A 2B 2C 2D 2E 2F 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F\n"
    "   0.060000 CANFD   2 Rx ErrorFrame 0 0 0 0\n"
    "End TriggerBlock\n";

// The log's seconds become microseconds (0.010000 becomes 10000), and its one-based channels
// become zero-based (channel 1 becomes on(0)). Start of measurement and Statistic lines give no
// frame, so the log's ten frame lines give these ten frames in file order. On a CANFD line, the
// two flags after the identifier choose kFdBitRateSwitch and kFdErrorStateIndicator. The DLC is
// hex and the data length decimal: c and 12 give twelve bytes.
const std::vector<BusFrame> kHexFrames = {
    Frame(10000, 0x123).data({1, 2, 3, 4, 5, 6, 7, 8}).on(0),
    Frame(15000, 0x1ABCDEF0).extended().data({0xAA, 0xBB}).on(1),
    Frame(20000, 0x200).remote().on(0),
    Frame(25000, 0x201).remote(4).on(0),
    errorFrameOn(30000, 0),
    errorFrameOn(35000, 1),
    Frame(45000, 0x123).data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).fd(kFdBitRateSwitch).on(0),
    Frame(50000, 0x1FF)
        .extended()
        .data({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
        .fd(kFdErrorStateIndicator)
        .on(1),
    Frame(55000, 0x7FF).counting(64).fd(kFdBitRateSwitch | kFdErrorStateIndicator).on(0),
    errorFrameOn(60000, 1),
};

// Header, comment, trigger block, measurement and statistic lines must all be passed over, and
// nothing else may be dropped or reordered.
TEST(AscLog, ReadsEveryKindOfLineOfACanoeLog) {
    EXPECT_EQ(readAsc(kHexLog), kHexFrames);
}

TEST(AscLog, KeepsTheHeadersDateAsTheStartWithoutAddingIt) {
    // The reader is drained before startText is asked for, so the start is checked as it stands
    // once the whole log is read.
    const std::unique_ptr<BusLogReader> reader = testing::readerOfText(kHexLog, BusLogFormat::Asc, "bus.asc");
    while (reader->next()) {
    }
    // The text after "date" is kept as written. The frames in kHexFrames still count from zero, so
    // this date is not added to their times.
    EXPECT_EQ(reader->startText(), "Wed Jun 25 02:10:21.000 pm 2014");
}

// The CANFD line's flags stay hex: 3000 holds the 1000 bit, so its frame is FD, while its DLC 10
// and length 16 are read in decimal.
TEST(AscLog, DecimalBaseReadsIdentifiersDlcsAndDataInDecimal) {
    const std::string log =
        "date Wed Jun 25 02:10:21.000 pm 2014\n"
        "base dec  timestamps absolute\n"
        "no internal events logged\n"
        "   0.010000 1  291             Rx   d 8 1 2 3 4 5 6 7 255\n"
        "   0.020000 3  305419896x      Rx   d 2 170 187\n"
        "   0.030000 1  2047            Rx   r 8\n"
        "   0.040000 CANFD   1 Rx        291                                   1 0 10 16 0 1 2 3 4 5 6 7 8 9 "
        "10 11 12 13 14 15   0 0 3000 0 0 0 0 0\n";
    // 291 is the same identifier as 0x123 in kHexLog, and channel 3 becomes on(2).
    const std::vector<BusFrame> expected = {
        Frame(10000, 291).data({1, 2, 3, 4, 5, 6, 7, 255}).on(0),
        Frame(20000, 305419896).extended().data({170, 187}).on(2),
        Frame(30000, 2047).remote(8).on(0),
        Frame(40000, 291).counting(16).fd(kFdBitRateSwitch).on(0),
    };
    EXPECT_EQ(readAsc(log), expected);
}

// Each time counts from the event before it, whatever that event is.
TEST(AscLog, RelativeTimesAreAddedUpFromEachTriggerBlocksStart) {
    // Worked sum of the relative times: 0.010 gives 10000 µs, then +5000 gives 15000. The
    // Statistic line adds 2500 without giving a frame, making 17500. The next +1000 gives 18500.
    // The second Begin Triggerblock starts again from zero, so its frame sits at 4000, not 22500.
    const std::string log =
        "base hex  timestamps relative\n"
        "internal events logged\n"
        "Begin Triggerblock Wed Jun 25 02:10:21.000 pm 2014\n"
        "   0.000000 Start of measurement\n"
        "   0.010000 1  123             Rx   d 1 01\n"
        "   0.005000 1  124             Rx   d 1 02\n"
        "   0.002500 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%\n"
        "   0.001000 1  125             Rx   d 1 03\n"
        "End TriggerBlock\n"
        "Begin Triggerblock Wed Jun 25 02:11:21.000 pm 2014\n"
        "   0.004000 1  126             Rx   d 1 04\n"
        "End TriggerBlock\n";
    const std::vector<BusFrame> expected = {
        Frame(10000, 0x123).data({1}).on(0),
        Frame(15000, 0x124).data({2}).on(0),
        Frame(18500, 0x125).data({3}).on(0),
        Frame(4000, 0x126).data({4}).on(0),
    };
    EXPECT_EQ(readAsc(log), expected);
}

// Where python-can reads otherwise, on purpose: a CANFD line's flags say whether its
// frame is CAN FD at all; TxRq is the request to send, not a frame on the bus; a frame
// right after the header is a frame.
TEST(AscLog, ReadsWhatTheLinesSayWherePythonCanGuesses) {
    // The first line follows the base line directly and must still give a frame. The TxRq line
    // must give none.
    const std::string log =
        "base hex  timestamps absolute\n"
        "   0.005000 1  100             Rx   d 1 01\n"
        "   0.010000 1  300             TxRq d 1 00\n"
        "   0.020000 CANFD   1 Rx        321                                   0 0 4  0   0 0   10 0 0 0 0 "
        "0\n"
        "   0.030000 CANFD   1 Rx        322                                   0 0 2  2 AA BB   0 0   0 0 0 "
        "0 0 0\n"
        "   0.040000 CANFD   1 Rx        323                                   0 0 0  0   0 0   1000 0 0 0 0 "
        "0\n";
    // 0x321's flags 10 lack the 1000 bit, so its DLC 4 with no bytes reads as a classic remote
    // frame of DLC 4. 0x322's flags 0 give a classic data frame. 0x323's 1000 flag gives an FD
    // frame with no data.
    const std::vector<BusFrame> expected = {
        Frame(5000, 0x100).data({1}).on(0),
        Frame(20000, 0x321).remote(4).on(0),
        Frame(30000, 0x322).data({0xAA, 0xBB}).on(0),
        Frame(40000, 0x323).fd().on(0),
    };
    EXPECT_EQ(readAsc(log), expected);
}

// ---- Lines that cannot be read ----------------------------------------------------

struct BadLineCase {
    // Suffix of the generated test name; it must be unique and a valid identifier.
    const char* name;
    // The bad line, placed as the log's second line.
    const char* line;
    // Expected message after the file and line prefix.
    const char* problem;
};

// Lets googletest show the bad line when a case fails, instead of the struct's raw bytes.
void PrintTo(const BadLineCase& c, std::ostream* out) {
    *out << c.line;
}

// clang-format off
const BadLineCase kBadLines[] = {
    {"NeitherDataNorRemote", "   0.010000 1  123  Rx   x 8 01", "d (data) or r (remote) expected after the direction, found \"x\""},
    {"FewerBytesThanDlc", "   0.010000 1  123  Rx   d 8 01 02", "8 data bytes expected, found 2"},
    {"IdentifierNotHex", "   0.010000 1  12G  Rx   d 1 01", "an identifier (hex) expected, found \"12G\""},
    {"StandardIdentifierTooLarge", "   0.010000 1  800  Rx   d 1 01", "the identifier \"800\" is too large for 11 bits (a 29-bit one ends in x)"},
    {"ExtendedIdentifierTooLarge", "   0.010000 1  20000000x  Rx   d 1 01", "the identifier \"20000000\" is too large for 29 bits"},
    {"DlcNotHex", "   0.010000 1  123  Rx   d G 01", "a DLC (hex) expected, found \"G\""},
    {"DlcTooLarge", "   0.010000 1  123  Rx   d 10 01", "the DLC \"10\" is larger than 15"},
    {"ByteTooLarge", "   0.010000 1  123  Rx   d 1 1FF", "a data byte \"1FF\" is larger than one byte"},
    {"ByteNotHex", "   0.010000 1  123  Rx   d 1 QQ", "a data byte (hex) expected, found \"QQ\""},
    {"UnknownBase", "base oct  timestamps absolute", "base hex or base dec expected, found \"oct\""},
    {"UnknownTimestamps", "base hex  timestamps sideways", "timestamps absolute or timestamps relative expected after the base"},
    {"TimeTooLarge", "   99999999999999.000000 1  123  Rx   d 0", "the time \"99999999999999.000000\" is too large"},
    {"TimeOfTwentyDigits", "   44444444444444444444.0 1  123  Rx   d 0", "the time \"44444444444444444444.0\" is too large"},
    {"FdChannelMissing", "   0.010000 CANFD x Rx 123 1 0 1 1 00", "a channel number expected after CANFD, found \"x\""},
    {"FdNoDirection", "   0.010000 CANFD 1 Up 123 1 0 1 1 00", "Rx or Tx expected after the channel, found \"Up\""},
    {"FdBadSwitchFlags", "   0.010000 CANFD 1 Rx 123 2 0 1 1 00", "the bit rate switch and error state indicator (0 or 1 each) expected after the identifier"},
    {"FdLengthTooLarge", "   0.010000 CANFD 1 Rx 123 1 0 1 65 00", "the data length (decimal, at most 64) expected after the DLC, found \"65\""},
    {"FdFewerBytes", "   0.010000 CANFD 1 Rx 123 1 0 8 8 00 11", "8 data bytes expected, found 2"},
    {"FdClassicTooLong", "   0.010000 CANFD 1 Rx 123 0 0 9 9 00 01 02 03 04 05 06 07 08 0 0 0", "a classic frame (flags without 1000) of 9 bytes"},
    {"FdFlagsNotHex", "   0.010000 CANFD 1 Rx 123 1 0 1 1 00 0 0 XYZ", "the flags (hex) expected after the message's duration and length, found \"XYZ\""},
};
// clang-format on

class AscBadLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(AscBadLine, StopsWithTheFileLineAndWhatWasExpected) {
    const std::string log =
        std::string("base hex  timestamps absolute\n") + GetParam().line + "\n   1.0 1 1 Rx d 0\n";
    EXPECT_EQ(testing::errorOfText(log, BusLogFormat::Asc, "drive.asc"),
              std::string("ASC log \"drive.asc\", line 2: ") + GetParam().problem);
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Lines, AscBadLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AscLog, SkipBadReadsOnCountingTheLinesPassed) {
    BusLogOptions options;
    options.skipBad = true;
    const std::unique_ptr<BusLogReader> reader =
        testing::readerOfText("   0.1 1 123 Rx d 2 01\n   0.2 1 124 Rx d 1 02\n   0.3 1 12G Rx d 0\n",
                              BusLogFormat::Asc, "bad.asc", options);
    std::vector<BusFrame> frames;
    while (std::optional<BusFrame> frame = reader->next())
        frames.push_back(*frame);
    EXPECT_EQ(frames, (std::vector<BusFrame>{Frame(200000, 0x124).data({2}).on(0)}));
    EXPECT_EQ(reader->skippedCount(), 2u);
    EXPECT_EQ(reader->firstProblems(),
              (std::vector<std::string>{
                  "ASC log \"bad.asc\", line 1: 2 data bytes expected, found 1",
                  "ASC log \"bad.asc\", line 3: an identifier (hex) expected, found \"12G\""}));
}

// ---- python-can as the independent reader and writer -----------------------------

TEST(AscLogOracle, ReadsTheCanoeLogAsPythonCanDoes) {
    // kHexLog is written to a file so that both readers read the same bytes.
    TempDir dir;
    testing::writeBytes(dir / "canoe.asc", kHexLog);
    testing::expectSameAsPython(testing::readAll(dir / "canoe.asc"),
                                testing::oracleReads(BusLogFormat::Asc, dir / "canoe.asc").frames,
                                BusLogFormat::Asc);
}

// The decimal log adds a Tx frame and an ErrorFrame line, so python-can checks those too.
TEST(AscLogOracle, ReadsADecimalLogAsPythonCanDoes) {
    TempDir dir;
    testing::writeBytes(dir / "dec.asc",
                        "date Wed Jun 25 02:10:21.000 pm 2014\n"
                        "base dec  timestamps absolute\n"
                        "no internal events logged\n"
                        "   0.010000 1  291             Rx   d 8 1 2 3 4 5 6 7 255\n"
                        "   0.020000 3  305419896x      Tx   d 2 170 187\n"
                        "   0.030000 2  ErrorFrame\n");
    testing::expectSameAsPython(testing::readAll(dir / "dec.asc"),
                                testing::oracleReads(BusLogFormat::Asc, dir / "dec.asc").frames,
                                BusLogFormat::Asc);
}

TEST(AscLogOracle, ReadsWhatPythonCanWritesAsPythonCanReadsIt) {
    TempDir dir;
    // These times lie far from zero, so the shift python-can makes shows up in every frame but the
    // first.
    const std::vector<BusFrame> written = {
        Frame(1436509052249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}).on(0),
        Frame(1436509052250001, 0x1ABCDEF0).extended().data({1, 2, 3, 4, 5, 6, 7, 8}).on(1),
        Frame(1436509052350000, 0x000).on(0),
        Frame(1436509052450000, 0x7FF).remote(3).on(2),
        errorFrameOn(1436509052460000, 0),
        Frame(1436509052550000, 0x100).counting(12).fd(kFdBitRateSwitch).on(0),
        Frame(1436509052650000, 0x1FFFFFFF)
            .extended()
            .counting(64)
            .fd(kFdBitRateSwitch | kFdErrorStateIndicator)
            .on(1),
        Frame(1436509052750000, 0x200).data({0xFF}).fd(kFdErrorStateIndicator).on(0),
    };
    ASSERT_TRUE(testing::oracleWrites(BusLogFormat::Asc, written, dir / "python.asc"));
    const std::vector<BusFrame> ours = testing::readAll(dir / "python.asc");
    // The size is asserted rather than expected, so that the loop below never indexes past the
    // frames read.
    ASSERT_EQ(ours.size(), written.size());
    // python-can counts the times from the first frame.
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i].timeMicros, written[i].timeMicros - written[0].timeMicros) << "frame " << i;
    testing::expectSameAsPython(ours, testing::oracleReads(BusLogFormat::Asc, dir / "python.asc").frames,
                                BusLogFormat::Asc);
}

// ---------------------------------------------------------------------------------
// Writing

// Frames of every kind a recording writes, times from a start at 1436509052.000000.
constexpr std::int64_t kRecordingStart = 1436509052000000;
// One frame of each kind a writer must handle: classic, extended, empty, remote, error, and FD
// with both flags, one flag or the other.
const std::vector<BusFrame> kRecorded = {
    Frame(kRecordingStart + 249713, 0x123).data({0xDE, 0xAD, 0xBE, 0xEF}).on(0),
    Frame(kRecordingStart + 250001, 0x1ABCDEF0).extended().data({1, 2, 3, 4, 5, 6, 7, 8}).on(1),
    Frame(kRecordingStart + 350000, 0x000).on(0),
    Frame(kRecordingStart + 450000, 0x7FF).remote(3).on(0),
    errorFrameOn(kRecordingStart + 460000, 0),
    Frame(kRecordingStart + 550000, 0x100).counting(12).fd(kFdBitRateSwitch).on(0),
    Frame(kRecordingStart + 650000, 0x1FFFFFFF)
        .extended()
        .counting(64)
        .fd(kFdBitRateSwitch | kFdErrorStateIndicator)
        .on(1),
    Frame(kRecordingStart + 750000, 0x200).data({0xFF}).fd(kFdErrorStateIndicator).on(0),
};

std::string recordedLog() {
    // The header's second argument is milliseconds (42 becomes .042 in the header test). ascLine
    // writes each time counted from kRecordingStart.
    std::string log = ascHeader(1436509052, 0);
    for (const BusFrame& frame : kRecorded)
        log += ascLine(frame, kRecordingStart) + "\n";
    return log + ascFooter();
}

TEST(AscWriter, WritesTheLinesOfEachKindOfFrame) {
    struct Case {
        BusFrame frame;
        const char* line;
    };
    // 1500000 µs is written as 1.500000. on(2) is written as channel 3. A frame with no on() is
    // written on channel 1. 61 s widens the time field and keeps two leading spaces. The 12-byte
    // FD frame is written with DLC 9, length 12 and flags 3000.
    const Case cases[] = {
        {Frame(1500000, 0x123).data({1, 0xAB}).on(0), "   1.500000 1  123             Rx   d 2 01 AB"},
        {Frame(20, 0x1ABCDEF0).extended().on(2), "   0.000020 3  1ABCDEF0x       Rx   d 0"},
        {Frame(0, 0x7FF).remote(3), "   0.000000 1  7FF             Rx   r 3"},
        {errorFrameOn(61000000, 1), "  61.000000 2  ErrorFrame"},
        {Frame(1000, 0x100).counting(12).fd(kFdBitRateSwitch).on(0),
         "   0.001000 CANFD   1 Rx        100 1 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B        0    0     "
         "3000"},
        // A frame older than the start is written at the start, never before it.
        {Frame(-5, 0x001).data({7}), "   0.000000 1  1               Rx   d 1 07"},
    };
    // Start 0 makes each line's time equal the frame's own time.
    for (const Case& c : cases)
        EXPECT_EQ(ascLine(c.frame, 0), c.line);
}

TEST(AscWriter, TheHeaderDatesTheStartInEnglishWhateverTheLocale) {
    // 2015-07-10 06:04:12 UTC, shown in the machine's zone: only its form is fixed.
    const std::string header = ascHeader(1436508252, 42);
    // Only the form is pinned: English day and month names, the milliseconds from the second
    // argument, uppercase AM or PM, a four-digit year, and the fixed lines that follow.
    const std::regex form(
        "date (Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "\\d\\d \\d\\d:\\d\\d:\\d\\d\\.042 (AM|PM) \\d{4}\n"
        "base hex  timestamps absolute\n"
        "internal events logged\n"
        "Begin Triggerblock .*\n"
        "   0\\.000000 Start of measurement\n");
    EXPECT_TRUE(std::regex_match(header, form)) << header;
}

TEST(AscWriter, WhatIsWrittenReadsBackAsTheFramesFromTheStart) {
    // The log round-trips through the reader, which checks ascHeader, ascLine and ascFooter
    // together.
    const std::vector<BusFrame> frames = readAsc(recordedLog());
    ASSERT_EQ(frames.size(), kRecorded.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Written times count from kRecordingStart, so the expected frame is moved back by that
        // start.
        BusFrame expected = kRecorded[i];
        expected.timeMicros -= kRecordingStart;
        EXPECT_EQ(frames[i], expected) << "frame " << i;
    }
}

TEST(AscLogOracle, PythonCanReadsWhatIsWrittenAsTheFrames) {
    TempDir dir;
    testing::writeBytes(dir / "ours.asc", recordedLog());
    // Our own reading is passed in too, so both readers must agree on the same written file.
    const std::vector<BusFrame> ours = testing::readAll(dir / "ours.asc");
    testing::expectSameAsPython(ours, testing::oracleReads(BusLogFormat::Asc, dir / "ours.asc").frames,
                                BusLogFormat::Asc);
}

}  // namespace
}  // namespace velmora
