/*
 * Tests openBusLog, which picks a reader by the file extension (ignoring case) and confirms it
 * against the content. It falls back to the content alone for unknown or missing extensions, and a
 * given format overrides the name. Refusals are FileErrors whose text names the file and the
 * reason. Further tests read a long log through, refuse folders, pipes and missing files, and
 * check how skipBad counts and keeps bad lines.
 */
#include "bus/bus_log_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "base/file_io.h"
#include "support/bus_logs.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::Frame;
using testing::TempDir;

// One-frame samples of each text format, each carrying identifier 0x123 with one data byte, so
// only the format differs.
const std::string kCandump = "(1.000000) can0 123#11\n";
const std::string kAsc =
    "date Wed Jun 25 02:10:21.000 pm 2014\nbase hex  timestamps absolute\n   1.000000 1  123  Rx   d 1 11\n";
const std::string kTrc = ";$FILEVERSION=1.1\n     1)      1000.0  Rx         0123  1  11\n";
// A TRC log without its header line, which must still be recognised from a .trc name.
const std::string kTrc10 = "     1)      1000  0123  1  11\n";
const std::string kCsv = "timestamp,arbitration_id,extended,remote,error,dlc,data\n1.0,0x123,0,0,0,1,EQ==\n";
// Only the start of a BLF file, enough to pass the format check on opening.
const std::string kBlfStart = std::string("LOGG") + std::string("\x48\0\0\0", 4) + std::string(64, '\0');

// given empty lets openBusLog choose; opened empty means the case expects refusal with the refusal
// text.
struct OpenCase {
    const char* name;
    const char* fileName;
    std::string content;
    std::optional<BusLogFormat> given;
    std::optional<BusLogFormat> opened;  // nothing: refused with `refusal`
    const char* refusal;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const OpenCase kOpenCases[] = {
    {"CandumpByName", "drive.log", kCandump, std::nullopt, BusLogFormat::Candump, ""},
    {"AscByName", "drive.asc", kAsc, std::nullopt, BusLogFormat::Asc, ""},
    {"TrcByName", "drive.trc", kTrc, std::nullopt, BusLogFormat::Trc, ""},
    {"Trc10WithoutHeaderByName", "drive.trc", kTrc10, std::nullopt, BusLogFormat::Trc, ""},
    {"CsvByName", "drive.csv", kCsv, std::nullopt, BusLogFormat::Csv, ""},
    {"BlfByName", "drive.blf", kBlfStart, std::nullopt, BusLogFormat::Blf, ""},
    {"NameInCapitals", "DRIVE.ASC", kAsc, std::nullopt, BusLogFormat::Asc, ""},
    {"UnknownNameByContent", "drive.txt", kCsv, std::nullopt, BusLogFormat::Csv, ""},
    {"NoExtensionByContent", "drive", kCandump, std::nullopt, BusLogFormat::Candump, ""},
    {"BlankLinesBeforeTheFirst", "drive.log", "\n\r\n  " + kCandump, std::nullopt, BusLogFormat::Candump, ""},
    {"EmptyTextLog", "drive.asc", "", std::nullopt, BusLogFormat::Asc, ""},
    {"GivenFormatOverridesName", "drive.asc", kCandump, BusLogFormat::Candump, BusLogFormat::Candump, ""},
    {"WrongName", "drive.asc", kCandump, std::nullopt, std::nullopt, "it holds a candump log, not the ASC log its name says"},
    {"BlfNamedLog", "drive.log", kBlfStart, std::nullopt, std::nullopt, "it holds a BLF log, not the candump log its name says"},
    {"NoLogByName", "drive.trc", "hello\n", std::nullopt, std::nullopt, "its content is no TRC log (nor any other candump, ASC, TRC, CSV or BLF log)"},
    {"EmptyBlf", "drive.blf", "", std::nullopt, std::nullopt, "its content is no BLF log (nor any other candump, ASC, TRC, CSV or BLF log)"},
    {"NoLogAtAll", "drive.txt", "hello\n", std::nullopt, std::nullopt, "its name ends in none of .log, .asc, .trc, .csv, .blf and its content is no candump, ASC, TRC, CSV or BLF log"},
};
// clang-format on

class OpenBusLog : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenBusLog, ChoosesTheFormatByNameConfirmedByContent) {
    TempDir dir;
    const std::filesystem::path file = dir / GetParam().fileName;
    testing::writeBytes(file, GetParam().content);
    // For a successful case only the chosen reader's format is compared.
    if (GetParam().opened) {
        EXPECT_EQ(openBusLog(file, GetParam().given)->format(), *GetParam().opened);
        return;
    }
    try {
        openBusLog(file, GetParam().given);
        ADD_FAILURE() << "opened";
    } catch (const FileError& error) {
        // The reason is prefixed with the message that names the bus log, which differs from the
        // plain file-read message used for folders and pipes.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read bus log \"" + file.string() + "\": " + GetParam().refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenBusLog, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes looked at to choose the format are read again by the reader.
TEST(OpenBusLog, ReadsTheWholeLogAfterLookingAtItsStart) {
    // 2000 lines run far past the start that was inspected, and every frame must come back once
    // and in order.
    TempDir dir;
    std::string log;
    std::vector<BusFrame> expected;
    for (int i = 0; i < 2000; ++i) {
        log += "(" + std::to_string(i) + ".000000) can0 123#11\n";
        // Seconds become microseconds, matching the timestamps the reader returns.
        expected.push_back(Frame(i * 1000000LL, 0x123).data({0x11}).on("can0"));
    }
    testing::writeBytes(dir / "long.log", log);
    std::vector<BusFrame> frames;
    const std::unique_ptr<BusLogReader> reader = openBusLog(dir / "long.log");
    while (std::optional<BusFrame> frame = reader->next())
        frames.push_back(*frame);
    EXPECT_EQ(frames, expected);
}

TEST(OpenBusLog, RefusesAFolderAndAPipeLikeEveryReader) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.log");
    // mkfifo creates a named pipe; the format is given, so the refusal comes from the file check.
    ASSERT_EQ(::mkfifo((dir / "pipe.log").c_str(), 0644), 0);
    for (const char* name : {"folder.log", "pipe.log"}) {
        const std::filesystem::path file = dir / name;
        try {
            openBusLog(file, BusLogFormat::Candump);
            ADD_FAILURE() << name << " opened";
        } catch (const FileError& error) {
            const std::string reason =
                std::string(name) == "folder.log" ? "it is a folder" : "it is not a regular file";
            EXPECT_EQ(std::string(error.what()), "Cannot read file \"" + file.string() + "\": " + reason);
        }
    }
}

TEST(OpenBusLog, AMissingFileGivesTheSystemsReason) {
    TempDir dir;
    try {
        openBusLog(dir / "none.log");
        ADD_FAILURE() << "opened";
    } catch (const FileError& error) {
        // The reason is the operating system's text for a missing file.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read file \"" + (dir / "none.log").string() + "\": No such file or directory");
    }
}

TEST(SkipBad, KeepsTheFirstFewProblemsAndCountsThemAll) {
    std::string log;
    for (int i = 1; i <= 8; ++i)
        log += "(1.0) can0 12G#\n";
    log += "(2.0) can0 123#\n";
    BusLogOptions options;
    options.skipBad = true;
    const std::unique_ptr<BusLogReader> reader =
        testing::readerOfText(log, BusLogFormat::Candump, "bad.log", options);
    std::vector<BusFrame> frames;
    while (std::optional<BusFrame> frame = reader->next())
        frames.push_back(*frame);
    EXPECT_EQ(frames, (std::vector<BusFrame>{Frame(2000000, 0x123).on("can0")}));
    EXPECT_EQ(reader->skippedCount(), 8u);
    ASSERT_EQ(reader->firstProblems().size(), BusLogReader::kKeptProblems);
    EXPECT_EQ(reader->firstProblems().back(),
              "candump log \"bad.log\", line 5: the identifier \"12G\" is not hexadecimal");
}

TEST(SkipBad, ALineTooLongIsOneProblem) {
    BusLogOptions options;
    options.skipBad = true;
    // A data field of 100000 digits makes one line longer than the limit; it is reported once, and
    // reading resumes at the next line with 0x124.
    const std::string log = "(1.0) can0 123#" + std::string(100000, '1') + "\n(2.0) can0 124#\n";
    const std::unique_ptr<BusLogReader> reader =
        testing::readerOfText(log, BusLogFormat::Candump, "long.log", options);
    const std::optional<BusFrame> frame = reader->next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->identifier, 0x124u);
    EXPECT_EQ(
        reader->firstProblems(),
        (std::vector<std::string>{"candump log \"long.log\", line 1: the line is longer than 65536 bytes"}));
}

}  // namespace
}  // namespace velmora
