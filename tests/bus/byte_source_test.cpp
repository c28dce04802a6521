/*
 * Checks the byte sources and the LineReader that turns their bytes into numbered lines.
 * PieceSource hands out its bytes a few at a time, so every case also runs with line ends and the
 * byte order mark split across reads. linesOf drains a LineReader over such a source and collects
 * each line's text, its too-long mark and whether the last line lacked an end. Further tests cover
 * withHead, which puts bytes in front of a source, and openFileSource.
 */
#include "bus/byte_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

// A source that gives at most `piece` bytes a read, as a pipe or a slow disk may: every
// line end and byte order mark may be split between two reads.
class PieceSource : public ByteSource {
public:
    PieceSource(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
    std::size_t read(char* into, std::size_t room) override {
        // n is the smallest of the room given, the piece size and the bytes left, so it drops to 0
        // once at_ reaches the end, which tells the reader the input is over.
        const std::size_t n = std::min({room, piece_, bytes_.size() - at_});
        bytes_.copy(into, n, at_);
        at_ += n;
        return n;
    }
    const std::string& name() const override { return name_; }

private:
    std::string bytes_;
    std::size_t piece_;
    // Index of the next byte to hand out.
    std::size_t at_ = 0;
    std::string name_ = "pieces";
};

struct LinesRead {
    std::vector<std::string> texts;
    std::vector<bool> tooLong;
    bool lastUnterminated = false;
};

LinesRead linesOf(const std::string& bytes, std::size_t piece) {
    PieceSource source(bytes, piece);
    LineReader reader(source);
    LinesRead read;
    LineReader::Line line;
    std::uint64_t expectedNumber = 1;
    while (reader.next(line)) {
        // Line numbers must run 1, 2, 3 without gaps, for empty and cut lines too.
        EXPECT_EQ(line.number, expectedNumber++);
        read.texts.emplace_back(line.text);
        read.tooLong.push_back(line.tooLong);
        // Overwritten on each line, so only the last line's mark is kept.
        read.lastUnterminated = line.unterminated;
    }
    return read;
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool lastUnterminated;
};

void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.name;
}

// In Mixed, "\r\n" counts as one line end, and the lone "\r" after it and the second "\n" of
// "\n\n" each close an empty line. A byte order mark is dropped only at the very start. NUL bytes
// stay in the text.
const LinesCase kLines[] = {
    {"LineFeeds", "a\nbb\n", {"a", "bb"}, false},
    {"CarriageReturnLineFeeds", "a\r\nbb\r\n", {"a", "bb"}, false},
    {"LoneCarriageReturns", "a\rbb\r", {"a", "bb"}, false},
    {"Mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}, true},
    {"NoEndOnTheLastLine", "a\nbb", {"a", "bb"}, true},
    {"Empty", "", {}, false},
    {"OnlyALineEnd", "\r\n", {""}, false},
    {"ByteOrderMarkDropped",
     "\xEF\xBB\xBF"
     "a\nb\n",
     {"a", "b"},
     false},
    {"ByteOrderMarkOnlyAtTheStart",
     "a\n\xEF\xBB\xBF"
     "b\n",
     {"a",
      "\xEF\xBB\xBF"
      "b"},
     false},
    {"NulBytesAreText", std::string("a\0b\n", 4), {std::string("a\0b", 3)}, false},
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, AreTheSameHoweverTheBytesArrive) {
    // A piece size of 1 splits every "\r\n" and the three bytes of the byte order mark across
    // reads, while 4096 gives each case in one read.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
        const LinesRead read = linesOf(GetParam().bytes, piece);
        EXPECT_EQ(read.texts, GetParam().lines) << "pieces of " << piece;
        EXPECT_EQ(read.lastUnterminated, GetParam().lastUnterminated) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Lines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LongLine, IsCutAndMarkedAndTheNextLineReadWhole) {
    const std::string longLine(LineReader::kMaxLineBytes + 10, 'x');
    for (const std::size_t piece : {std::size_t{7}, std::size_t{100000}}) {
        const LinesRead read = linesOf("first\r\n" + longLine + "\r\nnext\n", piece);
        ASSERT_EQ(read.texts.size(), 3u);
        EXPECT_EQ(read.texts[1], std::string(LineReader::kMaxLineBytes, 'x'));
        // The long line is cut to kMaxLineBytes and its last 10 x's are dropped. The reader still
        // finds the "\r\n" after them, so "next" comes through whole.
        EXPECT_EQ(read.tooLong, (std::vector<bool>{false, true, false}));
        EXPECT_EQ(read.texts[2], "next");
    }
}

TEST(LongLine, OfExactlyTheLargestSizeIsWhole) {
    const std::string line(LineReader::kMaxLineBytes, 'y');
    const LinesRead read = linesOf(line + "\n", 5000);
    EXPECT_EQ(read.texts, (std::vector<std::string>{line}));
    // A line of exactly kMaxLineBytes followed by its end is not marked too long.
    EXPECT_EQ(read.tooLong, (std::vector<bool>{false}));
}

TEST(WithHead, GivesTheHeadBeforeTheRest) {
    std::string head = "ab";
    const std::unique_ptr<ByteSource> source = withHead(head, memorySource("cdef", "bytes"));
    std::string all(10, '\0');
    // readFully returns how many bytes it read, and that sets the string's real length.
    all.resize(source->readFully(all.data(), all.size()));
    EXPECT_EQ(all, "abcdef");
    // The name comes from the wrapped source, not from the head.
    EXPECT_EQ(source->name(), "bytes");
}

TEST(FileSource, ReadsTheFileAndRefusesAFolderNamingIt) {
    testing::TempDir dir;
    testing::writeBytes(dir / "bus.log", "(1.0) can0 123#\n");
    const std::unique_ptr<ByteSource> source = openFileSource(dir / "bus.log");
    std::string all(64, '\0');
    all.resize(source->readFully(all.data(), all.size()));
    EXPECT_EQ(all, "(1.0) can0 123#\n");
    try {
        openFileSource(dir.path());
        ADD_FAILURE() << "a folder was opened";
    } catch (const FileError& error) {
        // The message quotes the folder's path and gives the reason.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read file \"" + dir.path().string() + "\": it is a folder");
    }
}

}  // namespace
}  // namespace velmora
