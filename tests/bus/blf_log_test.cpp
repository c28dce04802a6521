/*
 * Tests the BLF log reader on binary logs assembled field by field here. Each log is a file
 * header, then objects with version 1 or 2 headers, and log containers that hold objects either
 * plain or zlib-compressed, where one object may begin in one container and end in the next.
 * Expected frame times are the header's start plus each object's ticks, in the unit its flags
 * choose. Files python-can writes, under several compression and container-size settings, must
 * read the same as python-can reads them. Damaged files must stop with the byte and the reason,
 * and skipBad must step past bad objects while counting them.
 */
#include "bus/blf_log.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/bus_log_oracle.h"
#include "support/bus_logs.h"

namespace velmora {
namespace {

using testing::errorFrameOn;
using testing::Frame;
using testing::TempDir;

// ---- BLF bytes built field by field ---------------------------------------------

std::string le(std::uint64_t value, int bytes) {
    // Little-endian: the lowest byte comes first and only the low `bytes` bytes are kept. For
    // example, le(0x123, 2) gives 0x23 then 0x01.
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

std::string padded(std::string bytes, std::size_t size) {
    // resize pads with zero bytes, or cuts when the bytes are already longer than size.
    bytes.resize(size, '\0');
    return bytes;
}

// The file header: signature, its size, application and version fields, sizes and
// counts, then the start and stop as SYSTEMTIME.
std::string fileHeader(std::vector<int> start = {2015, 7, 5, 10, 6, 17, 32, 249}, std::uint32_t size = 144) {
    // The fields before the start come to 4+4+8+8+8+4+4 = 40 bytes. The eight 2-byte start fields
    // and the 16 bytes of stop bring this to the 72 bytes of fields that the bad-file messages
    // name. The whole header is then padded to the declared size, 144 by default.
    std::string header =
        "LOGG" + le(size, 4) + std::string(8, '\0') + le(0, 8) + le(0, 8) + le(0, 4) + le(0, 4);
    for (const int field : start)
        header += le(static_cast<std::uint64_t>(field), 2);
    header += std::string(16, '\0');
    return padded(header, size);
}

// An object with a version 1 header (flags, client index, object version, time).
std::string object(std::uint32_t type, std::string body, std::uint64_t ticks, std::uint32_t flags = 2) {
    // The size counts the 32-byte header and the body but not the trailing padding. The header is
    // LOBJ, header size, version, size, type, flags, two 2-byte fields and the 8-byte ticks.
    const std::uint32_t size = 32 + static_cast<std::uint32_t>(body.size());
    std::string bytes = "LOBJ" + le(32, 2) + le(1, 2) + le(size, 4) + le(type, 4) + le(flags, 4) + le(0, 2) +
                        le(0, 2) + le(ticks, 8) + body;
    // The padding brings the object to a multiple of four: 35 bytes get 1, and 36 get (4 - 0) % 4
    // = 0.
    return bytes + std::string((4 - bytes.size() % 4) % 4, '\0');
}

// The same with a version 2 header (flags, time status, object version, time, original time).
std::string objectV2(std::uint32_t type, std::string body, std::uint64_t ticks, std::uint32_t flags = 2) {
    // The version 2 header is 40 bytes: the version 1 fields, with the two 2-byte fields taken as
    // 1+1+2, plus an 8-byte original time.
    const std::uint32_t size = 40 + static_cast<std::uint32_t>(body.size());
    std::string bytes = "LOBJ" + le(40, 2) + le(2, 2) + le(size, 4) + le(type, 4) + le(flags, 4) + le(0, 1) +
                        le(0, 1) + le(0, 2) + le(ticks, 8) + le(0, 8) + body;
    return bytes + std::string((4 - bytes.size() % 4) % 4, '\0');
}

std::string canMessage(int channel, int flags, int dlc, std::uint32_t id, std::string data) {
    // The channel is one-based. In the tests, flags 0x80 reads as a remote frame and identifier
    // bit 0x80000000 as an extended identifier, as kEveryKind shows.
    return le(channel, 2) + le(flags, 1) + le(dlc, 1) + le(id, 4) + padded(data, 8);
}

std::string canFdMessage(int channel, int flags, int dlc, std::uint32_t id, int fdFlags, std::string data) {
    // The byte after the four zero bytes and one zero byte holds the FD flags, then comes the
    // valid data length, and the data is padded to 64. With FD flags 0 the frame reads as classic:
    // see ClassicFrameTooLong and 0x456 in kEveryKind.
    return le(channel, 2) + le(flags, 1) + le(dlc, 1) + le(id, 4) + le(0, 4) + le(0, 1) + le(fdFlags, 1) +
           le(data.size(), 1) + std::string(5, '\0') + padded(data, 64);
}

std::string canFdMessage64(int channel, int dlc, std::uint32_t id, std::uint32_t flags, std::string data) {
    // The fields before the data take 40 bytes, and the data follows without padding. This is why
    // Fd64DataBeyondObject gives a size of 72 + 4 = 32 + 40 + 4, four bytes short of its eight
    // data bytes.
    return le(channel, 1) + le(dlc, 1) + le(data.size(), 1) + le(0, 1) + le(id, 4) + le(0, 4) + le(flags, 4) +
           std::string(16, '\0') + le(0, 2) + le(0, 1) + le(0, 1) + le(0, 4) + data;
}

std::string canErrorExt(int channel) {
    // Only the channel is set, and the 30 zero bytes fill the rest of the body.
    return le(channel, 2) + std::string(30, '\0');
}

// Bytes 0, 1, 2 and so on, matching Frame(...).counting(count) in the expected frames.
std::string bytesCounting(std::size_t count) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i)
        data += static_cast<char>(i);
    return data;
}

std::string zlibCompressed(const std::string& data) {
    // compressBound gives room for the worst case. compress then writes the real length back into
    // size, which the resize keeps.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             data.size());
    out.resize(size);
    return out;
}

// A log container: its object header, compression method, uncompressed size, data and
// the padding python-can reads after it.
std::string container(const std::string& data, bool compressed, std::uint16_t method = 0xFFFF,
                      std::uint32_t declaredSize = 0) {
    // method 0xFFFF means none was given, so 2 is used for zlib and 0 for plain. A method that is
    // given, such as 5, is written as it is. A nonzero declaredSize replaces the computed object
    // size.
    const std::string stored = compressed ? zlibCompressed(data) : data;
    const std::uint16_t m = method != 0xFFFF ? method : compressed ? 2 : 0;
    const std::uint32_t size = 32 + static_cast<std::uint32_t>(stored.size());
    // The container header is 16 bytes, then method, six zero bytes, the uncompressed size and
    // four zero bytes, which makes 32 before the stored data.
    return "LOBJ" + le(16, 2) + le(1, 2) + le(declaredSize ? declaredSize : size, 4) + le(10, 4) + le(m, 2) +
           std::string(6, '\0') + le(data.size(), 4) + std::string(4, '\0') + stored +
           std::string(size % 4, '\0');
}

// Times in UTC, so that the header's local start time is the same here and in python-can.
class BlfLog : public ::testing::Test {
protected:
    // tzset makes the C library take up the new TZ in this process, so the header's start converts
    // in UTC.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    std::vector<BusFrame> read(const std::string& bytes, BusLogOptions options = {}) {
        return testing::framesOfText(bytes, BusLogFormat::Blf, "bus.blf", options);
    }
    // A fresh directory for each test, for the files that python-can writes or reads.
    TempDir dir;
};

// The default fileHeader start read in UTC, down to its 249 milliseconds; objects with zero ticks
// land exactly on it.
constexpr std::int64_t kStart = 1436509052249000;  // 2015-07-10 06:17:32.249 UTC

// Every frame object, both object header versions and time units, another object
// read past, an object that starts in one container and ends in the next (plain after
// compressed), and an outer object between containers.
std::string everyKindOfObject() {
    // The type 96 object carries no frame and is read past, though its ticks are large. The type
    // 73 error object on channel 2 gives an error frame on 1. Type 100 with FD flags 0x01 | 0x02
    // and type 101 with 0x1000 | 0x4000 give FD frames with one flag each, as kEveryKind shows.
    const std::string inner =
        object(1, canMessage(1, 0, 3, 0x123, "\x01\x02\x03"), 1500) +
        objectV2(86, canMessage(2, 0x80, 4, 0x80000000u | 0x1ABCDEF0, ""), 100, 1) +
        object(96, std::string(30, 'm'), 2000000) +
        object(100, canFdMessage(1, 0, 9, 0x321, 0x01 | 0x02, bytesCounting(12)), 3000000) +
        object(101, canFdMessage64(2, 15, 0x80000000u | 0x1FFFFFFF, 0x1000 | 0x4000, bytesCounting(64)),
               4000000) +
        object(73, canErrorExt(2), 5000000) + object(100, canFdMessage(1, 0x80, 4, 0x456, 0, ""), 6000000) +
        object(101, canFdMessage64(1, 2, 0x457, 0, "\xAA\xBB"), 7000000);
    // The last object is 32 + 40 + 2 = 74 bytes, padded to 76, so a cut 40 bytes from the end lies
    // inside it. It begins in the compressed container and ends in the plain one, with the outer
    // type 65 object between them.
    const std::size_t split = inner.size() - 40;  // inside the last object
    return fileHeader() + container(inner.substr(0, split), true) + object(65, "outer text", 0) +
           container(inner.substr(split), false);
}

// Ticks are nanoseconds under flags 2 and 10 µs units under flags 1. 3000000 ns becomes 3000 µs,
// and 1500 ns rounds to 2 µs.
const std::vector<BusFrame> kEveryKind = {
    Frame(kStart + 2, 0x123).data({1, 2, 3}).on(0),               // 1500 ns
    Frame(kStart + 1000, 0x1ABCDEF0).extended().remote(4).on(1),  // 100 × 10 µs
    Frame(kStart + 3000, 0x321).counting(12).fd(kFdBitRateSwitch).on(0),
    Frame(kStart + 4000, 0x1FFFFFFF).extended().counting(64).fd(kFdErrorStateIndicator).on(1),
    errorFrameOn(kStart + 5000, 1),
    Frame(kStart + 6000, 0x456).remote(4).on(0),
    Frame(kStart + 7000, 0x457).data({0xAA, 0xBB}).on(0),
};

TEST_F(BlfLog, ReadsEveryFrameObjectAcrossContainers) {
    EXPECT_EQ(read(everyKindOfObject()), kEveryKind);
}

TEST_F(BlfLog, AStartNoCalendarHasCountsAsZero) {
    // All-zero start fields are no date, so times count from zero: 10 ticks of 10 µs give 100 µs.
    const std::string bytes = fileHeader({0, 0, 0, 0, 0, 0, 0, 0}) +
                              container(object(1, canMessage(1, 0, 1, 0x1, "\x01"), 10, 1), false);
    EXPECT_EQ(read(bytes), (std::vector<BusFrame>{Frame(100, 0x1).data({1}).on(0)}));
}

TEST_F(BlfLog, ReadsEveryKindOfObjectAsPythonCanDoes) {
    // The same built bytes go to python-can, so any disagreement is in reading, not in the bytes.
    testing::writeBytes(dir / "built.blf", everyKindOfObject());
    testing::expectSameAsPython(testing::readAll(dir / "built.blf"),
                                testing::oracleReads(BusLogFormat::Blf, dir / "built.blf").frames,
                                BusLogFormat::Blf);
}

// ---- python-can as the writer ---------------------------------------------------

const std::vector<BusFrame> kWritten = {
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
    Frame(1436509053750000, 0x200).data({0xFF}).fd(kFdErrorStateIndicator).on(0),
};

struct WriterCase {
    // Suffix of the generated test name.
    const char* name;
    // Options handed to python-can's writer, space-separated.
    const char* options;
};

class BlfWrittenByPython : public BlfLog, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(BlfWrittenByPython, ReadsWhatPythonCanWritesAsPythonCanReadsIt) {
    ASSERT_TRUE(testing::oracleWrites(BusLogFormat::Blf, kWritten, dir / "python.blf", GetParam().options));
    const std::vector<BusFrame> ours = testing::readAll(dir / "python.blf");
    ASSERT_EQ(ours.size(), kWritten.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // python-can writes the start to the millisecond, the offsets from the exact first time.
        BusFrame expected = kWritten[i];
        // The time is copied over so that the equality checks every other field, and the bound
        // below then limits the time error to half a millisecond.
        expected.timeMicros = ours[i].timeMicros;
        EXPECT_EQ(ours[i], expected) << "frame " << i;
        EXPECT_LE(std::llabs(ours[i].timeMicros - kWritten[i].timeMicros), 500) << "frame " << i;
    }
    testing::expectSameAsPython(ours, testing::oracleReads(BusLogFormat::Blf, dir / "python.blf").frames,
                                BusLogFormat::Blf);
}

// Compressed and plain output, each also with containers small enough that objects run from one
// into the next.
const WriterCase kWriters[] = {
    {"Compressed", ""},
    {"Uncompressed", "blf_compression=0"},
    // Containers smaller than two objects, so that objects cross them; not smaller than
    // one (116 bytes), for python-can's writer then leaves the last ones out.
    {"ObjectsAcrossSmallCompressedContainers", "blf_container=120"},
    {"ObjectsAcrossSmallPlainContainers", "blf_compression=0 blf_container=128"},
};

INSTANTIATE_TEST_SUITE_P(Writers, BlfWrittenByPython, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// python-can's writer with containers smaller than its objects leaves the last
// objects out, cut inside one; its reader then stops there without a word.
TEST_F(BlfLog, SaysWhereAFileEndsInsideAnObjectWherePythonCanStopsSilently) {
    // 30-byte containers are smaller than any object, so python-can's writer leaves objects out.
    ASSERT_TRUE(testing::oracleWrites(BusLogFormat::Blf, kWritten, dir / "cut.blf",
                                      "blf_compression=0 blf_container=30"));
    const testing::OracleReading python = testing::oracleReads(BusLogFormat::Blf, dir / "cut.blf");
    // python-can reports no refusal and returns fewer frames, while our reader must report where
    // the object is cut.
    EXPECT_FALSE(python.refused);
    EXPECT_LT(python.frames.size(), kWritten.size());
    EXPECT_NE(testing::errorOfText(testing::readBytes(dir / "cut.blf"), BusLogFormat::Blf, "cut.blf")
                  .find("the file ends inside"),
              std::string::npos);
}

// ---- Files that cannot be read -------------------------------------------------

const std::string kGoodObject = object(1, canMessage(1, 0, 1, 0x1, "\x01"), 0);

struct BadFileCase {
    const char* name;
    // Raw file bytes, often binary, so the case prints by name.
    std::string bytes;
    const char* problem;
};

// Prints the name, since the bytes are binary and would not be readable.
void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

// Overwrites 4 bytes at `at` with a little-endian size. At 8 this is an object's size field, after
// LOBJ, the header size and the version.
std::string withSize(std::string bytes, std::size_t at, std::uint32_t size) {
    return bytes.replace(at, 4, le(size, 4));
}

const std::vector<BadFileCase>& badFiles() {
    // Built once on first call and shared by the instantiation and by RefusesWhatPythonCanRefuses.
    // Outer offsets count from the start of the file. Inner offsets count within the container's
    // uncompressed data, where objects start at 0, 48 and so on.
    static const std::vector<BadFileCase> cases = {
        {"Empty", "", "byte 0: the file header \"LOGG\" of a BLF log expected"},
        {"NotBlf", "LOGX" + std::string(140, '\0'), "byte 0: the file header \"LOGG\" of a BLF log expected"},
        {"HeaderCut", "LOGG" + std::string(10, '\0'),
         "byte 14: the file ends inside the file header (72 bytes)"},
        {"HeaderSizeTooSmall", fileHeader().replace(4, 4, le(50, 4)),
         "byte 4: the file header's size 50 is smaller than its 72 bytes of fields"},
        {"HeaderLongerThanFile", fileHeader().replace(4, 4, le(200, 4)),
         "byte 144: the file ends inside the file header (200 bytes)"},
        {"NoObjectSignature", fileHeader() + "XXXX" + std::string(28, '\0'),
         "byte 144: an object (\"LOBJ\") expected"},
        {"ObjectHeaderCut", fileHeader() + "LOBJ\x10", "byte 144: the file ends inside an object header"},
        {"OuterObjectCut", fileHeader() + object(65, std::string(40, 't'), 0).substr(0, 50),
         "byte 144: the file ends inside the object (type 65)"},
        {"UnknownCompression", fileHeader() + container(kGoodObject, false, 5),
         "byte 144: the log container's compression method 5 is not known (0: none, 2: zlib)"},
        {"ContainerCut", fileHeader() + container(kGoodObject, false).substr(0, 50),
         "byte 144: the file ends inside the log container"},
        {"CompressedContainerCut", fileHeader() + container(kGoodObject, true).substr(0, 40),
         "byte 144: the file ends inside the log container"},
        {"CompressedDataDamaged", fileHeader() + container(kGoodObject, true).replace(32, 2, "\xFF\xFF"),
         "byte 144: the log container's compressed data is damaged (incorrect header check)"},
        {"CompressedDataEndsEarly",
         [] {
             // The cut stream is 6 bytes short, but the object size is made to match it, so the
             // container is whole and only decompression runs short.
             const std::string whole = zlibCompressed(kGoodObject);
             const std::string cut = whole.substr(0, whole.size() - 6);
             return fileHeader() + "LOBJ" + le(16, 2) + le(1, 2) + le(32 + cut.size(), 4) + le(10, 4) +
                    le(2, 2) + std::string(6, '\0') + le(kGoodObject.size(), 4) + std::string(4, '\0') + cut +
                    std::string((32 + cut.size()) % 4, '\0');
         }(),
         "byte 144: the log container's compressed data ends early"},
        {"InnerObjectTooSmall",
         fileHeader() + container(kGoodObject + withSize(object(1, std::string(4, '\0'), 0), 8, 36), false),
         "log container at byte 144, byte 48 of its data: the object (type 1) of 36 bytes is too small for "
         "its 48"},
        {"InnerGarbage", fileHeader() + container(std::string(16, 'x') + kGoodObject, false),
         "log container at byte 144, byte 0 of its data: an object (\"LOBJ\") expected"},
        {"InnerObjectSizeBelowHeader", fileHeader() + container(withSize(kGoodObject, 8, 8), false),
         "log container at byte 144, byte 0 of its data: the object's size 8 is smaller than its header"},
        {"InnerObjectCut", fileHeader() + container(kGoodObject + kGoodObject.substr(0, 30), false),
         "log container at byte 144, byte 48 of its data: the file ends inside the object (type 1)"},
        {"ClassicFrameTooLong",
         fileHeader() + container(object(100, canFdMessage(1, 0, 9, 0x1, 0, bytesCounting(9)), 0), false),
         "log container at byte 144, byte 0 of its data: a classic CAN frame of 9 data bytes"},
        {"StandardIdentifierTooLarge",
         fileHeader() + container(object(1, canMessage(1, 0, 0, 0xFFF, ""), 0), false),
         "log container at byte 144, byte 0 of its data: the 11-bit identifier 4095 is larger than 2047"},
        {"Fd64DataBeyondObject",
         fileHeader() +
             container(
                 withSize(object(101, canFdMessage64(1, 8, 0x1, 0x1000, bytesCounting(8)), 0), 8, 72 + 4),
                 false),
         "log container at byte 144, byte 0 of its data: the object ends before its 8 data bytes"},
    };
    return cases;
}

class BlfBadFile : public BlfLog, public ::testing::WithParamInterface<BadFileCase> {};

// The message is the file name prefix followed by each case's problem.
TEST_P(BlfBadFile, StopsWithTheFileTheByteAndWhatWasExpected) {
    EXPECT_EQ(testing::errorOfText(GetParam().bytes, BusLogFormat::Blf, "drive.blf"),
              std::string("BLF log \"drive.blf\", ") + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Files, BlfBadFile, ::testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlfLog, SkipBadReadsPastABadObjectToTheNextOne) {
    BusLogOptions options;
    options.skipBad = true;
    // In the compressed container, the good object takes bytes 0 to 47 and the 16 garbage bytes 48
    // to 63. The bad identifier object starts at 64 and is skipped, and the last good object is
    // read after it. The two messages therefore name bytes 48 and 64.
    const std::string bytes =
        fileHeader() + container(kGoodObject + std::string(16, 'x') +
                                     object(1, canMessage(1, 0, 0, 0xFFF, ""), 0) + kGoodObject,
                                 true);
    const std::unique_ptr<BusLogReader> reader =
        testing::readerOfText(bytes, BusLogFormat::Blf, "bad.blf", options);
    std::vector<BusFrame> frames;
    while (std::optional<BusFrame> frame = reader->next())
        frames.push_back(*frame);
    // Zero ticks put the frame exactly at kStart, and channel 1 gives on(0).
    const BusFrame good = Frame(kStart, 0x1).data({1}).on(0);
    EXPECT_EQ(frames, (std::vector<BusFrame>{good, good}));
    EXPECT_EQ(reader->skippedCount(), 2u);
    EXPECT_EQ(reader->firstProblems(),
              (std::vector<std::string>{"BLF log \"bad.blf\", log container at byte 144, byte 48 of its "
                                        "data: an object (\"LOBJ\") expected",
                                        "BLF log \"bad.blf\", log container at byte 144, byte 64 of its "
                                        "data: the 11-bit identifier 4095 is larger than 2047"}));
}

// What python-can cannot read either is refused here with the place and the reason.
TEST_F(BlfLog, RefusesWhatPythonCanRefuses) {
    // Only these three cases are ones python-can is expected to refuse too. Both readers must
    // refuse each of them.
    for (const char* name : {"NotBlf", "NoObjectSignature", "CompressedDataDamaged"}) {
        const auto found = std::find_if(badFiles().begin(), badFiles().end(),
                                        [&](const BadFileCase& c) { return std::string(c.name) == name; });
        testing::writeBytes(dir / "bad.blf", found->bytes);
        EXPECT_TRUE(testing::oracleReads(BusLogFormat::Blf, dir / "bad.blf").refused) << name;
        EXPECT_FALSE(testing::errorOfText(found->bytes, BusLogFormat::Blf).empty()) << name;
    }
}

}  // namespace
}  // namespace velmora
