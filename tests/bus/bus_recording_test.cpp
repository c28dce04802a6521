/*
 * Tests a bus recorder that holds added frames in memory and writes them to a candump or ASC file
 * when flushed or closed. Frames from someFrames are added, flushed at chosen points and read back
 * through the test reader and a python-can oracle. DiskOfSize replaces the write step so that the
 * disk fills after a set number of bytes. That lets the tests check that the file still ends on a
 * whole line and that the error names the file and the system's reason. After a failed write the
 * recording is closed, and the tests expect later add, flush, close and destruction neither to
 * throw nor to touch the file.
 */
#include "bus/bus_recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "support/bus_log_oracle.h"
#include "support/bus_logs.h"
#include "support/failing_save_steps.h"

namespace velmora {
namespace {

using testing::Frame;
using testing::TempDir;

// Recording start in microseconds. ASC output counts time from it, so frames read back from ASC
// have it subtracted.
constexpr std::int64_t kStart = 1700000000000000;

// Frame i lies at kStart + i ms, with identifier 0x100 + i % 3 and data {i, 0xA5, ~i} on can0. For
// example, i = 4 gives kStart + 4000, 0x101 and {0x04, 0xA5, 0xFB}. The byte is i cut to 8 bits,
// so counts above 256 repeat data.
std::vector<BusFrame> someFrames(std::size_t count) {
    std::vector<BusFrame> frames;
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        frames.push_back(Frame(kStart + static_cast<std::int64_t>(i) * 1000, 0x100 + i % 3)
                             .data({byte, 0xA5, static_cast<std::uint8_t>(~byte)})
                             .on("can0"));
    }
    return frames;
}

// Writes go through until `room` bytes are in the file, then the disk is full: the last
// write stops part-way, as a real one does.
class DiskOfSize : public SaveSteps {
public:
    explicit DiskOfSize(std::size_t room) : room_(room) {}
    // Once used_ has reached room_ it fails with ENOSPC. Otherwise it cuts the request to the room
    // left. With room 700, used 650 and a 100-byte write, 50 bytes are stored and 50 is returned;
    // the next call fails.
    ssize_t write(int fd, const void* data, std::size_t size) const override {
        if (used_ >= room_) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t count = std::min(size, room_ - used_);
        const ssize_t written = SaveSteps::write(fd, data, count);
        // Only bytes really written count, so a failing underlying write does not move the limit.
        // used_ is mutable because write is const.
        if (written > 0)
            used_ += static_cast<std::size_t>(written);
        return written;
    }

private:
    std::size_t room_;
    mutable std::size_t used_ = 0;
};

// An .asc extension in any letter case selects ASC; any other name, even one with no extension,
// gives candump.
TEST(BusRecording, TheFormatFollowsTheFileName) {
    EXPECT_EQ(recordingFormatOf("bus.asc"), RecordingFormat::Asc);
    EXPECT_EQ(recordingFormatOf("BUS.ASC"), RecordingFormat::Asc);
    EXPECT_EQ(recordingFormatOf("bus.log"), RecordingFormat::Candump);
    EXPECT_EQ(recordingFormatOf("bus"), RecordingFormat::Candump);
}

// Both formats read back, by our reader and by python-can's, to the frames recorded.
TEST(BusRecording, ReadsBackAsTheFramesRecorded) {
    TempDir dir;
    std::vector<BusFrame> frames = someFrames(40);
    // An extended remote frame of length 2 checks the path for frames that carry no data.
    frames.push_back(Frame(kStart + 50000, 0x1ABCDEF0).extended().remote(2).on("can0"));
    for (const RecordingFormat format : {RecordingFormat::Candump, RecordingFormat::Asc}) {
        const bool asc = format == RecordingFormat::Asc;
        const std::filesystem::path file = dir / (asc ? "bus.asc" : "bus.log");
        BusRecording recording(file, format, kStart, 1700000000);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            recording.add(frames[i]);
            // A flush after frame 10 splits the file into two writes: eleven frames here and the
            // other thirty at close.
            if (i == 10)
                recording.flush();  // as the window does every second
        }
        recording.close();
        EXPECT_FALSE(recording.isOpen());
        // close must write what was still pending, so all 41 frames are counted.
        EXPECT_EQ(recording.framesWritten(), frames.size());

        const std::vector<BusFrame> read = testing::readAll(file);
        ASSERT_EQ(read.size(), frames.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            BusFrame expected = frames[i];
            if (asc) {
                // ASC counts from the start and numbers its channels.
                expected.timeMicros -= kStart;
                // Read back from ASC, the channel has an empty name and number 0.
                expected.channel = BusChannel{"", 0};
            }
            EXPECT_EQ(read[i], expected) << (asc ? "ASC" : "candump") << " frame " << i;
        }
        const BusLogFormat logFormat = asc ? BusLogFormat::Asc : BusLogFormat::Candump;
        testing::expectSameAsPython(read, testing::oracleReads(logFormat, file).frames, logFormat);
    }
}

TEST(BusRecording, FramesReachTheFileAtEachFlushInWholeLines) {
    TempDir dir;
    BusRecording recording(dir / "bus.log", RecordingFormat::Candump, kStart, 0);
    const std::vector<BusFrame> frames = someFrames(5);
    for (const BusFrame& frame : frames)
        recording.add(frame);
    // add alone writes nothing; the frames wait until flush.
    EXPECT_EQ(testing::readBytes(dir / "bus.log"), "");
    EXPECT_EQ(recording.framesPending(), 5u);
    recording.flush();
    EXPECT_EQ(recording.framesPending(), 0u);
    EXPECT_EQ(recording.framesWritten(), 5u);
    EXPECT_EQ(testing::readAll(dir / "bus.log").size(), 5u);
    EXPECT_EQ(testing::readBytes(dir / "bus.log").back(), '\n');
}

// A full disk ends the recording with the file whole up to its last line: what the
// last write left of a line is cut away, and the failure names the file and the reason.
TEST(BusRecording, AFullDiskLeavesTheFileWholeUpToItsLastLine) {
    const std::vector<BusFrame> frames = someFrames(50);
    for (const RecordingFormat format : {RecordingFormat::Candump, RecordingFormat::Asc}) {
        // Rooms of 700 and 1301 let some flushes through before one is stopped; a room of 0 fails
        // from the first write on.
        for (const std::size_t room : {std::size_t{700}, std::size_t{1301}, std::size_t{0}}) {
            TempDir dir;
            const std::filesystem::path file = dir / (format == RecordingFormat::Asc ? "bus.asc" : "bus.log");
            const DiskOfSize disk(room);
            std::string failure;
            std::uint64_t written = 0;
            try {
                BusRecording recording(file, format, kStart, 1700000000, disk);
                for (std::size_t i = 0; i < frames.size(); ++i) {
                    recording.add(frames[i]);
                    // Flushes after every seventh frame (i = 6, 13, 20 …). written keeps the count
                    // from the last flush that got through, because a throwing flush skips the
                    // assignment.
                    if (i % 7 == 6) {
                        recording.flush();
                        written = recording.framesWritten();
                    }
                }
                recording.close();
            } catch (const FileError& error) {
                failure = error.what();
            }
            const std::string bytes = testing::readBytes(file);
            EXPECT_LE(bytes.size(), room);
            EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << "a line cut short is left";
            // With 50 frames against these rooms, the test expects every run to fail, with the
            // file name and the ENOSPC text in the message.
            EXPECT_NE(failure.find("bus."), std::string::npos) << failure;
            EXPECT_NE(failure.find("No space left on device"), std::string::npos) << failure;
            // Every frame line kept is a frame recorded, in order.
            const std::vector<BusFrame> read = testing::readAll(file);
            // At least the frames counted before the failure survive. More may survive, because
            // the cut flush can keep whole lines that came before the cut.
            EXPECT_GE(read.size(), written);
            for (std::size_t i = 0; i < read.size(); ++i)
                EXPECT_EQ(read[i].data, frames[i].data) << "frame " << i;
        }
    }
}

TEST(BusRecording, AFailureAfterTheFailedWriteDoesNotWriteOn) {
    TempDir dir;
    // With a 120-byte room the test expects the first flush of ten frames to throw and the
    // recording to close.
    const DiskOfSize disk(120);
    std::optional<BusRecording> recording;
    recording.emplace(dir / "bus.log", RecordingFormat::Candump, kStart, 0, disk);
    for (const BusFrame& frame : someFrames(10))
        recording->add(frame);
    EXPECT_THROW(recording->flush(), FileError);
    EXPECT_FALSE(recording->isOpen());
    recording->add(someFrames(1).front());
    EXPECT_NO_THROW(recording->flush());
    EXPECT_NO_THROW(recording->close());
    const std::string before = testing::readBytes(dir / "bus.log");
    // reset runs the destructor, which must not add bytes to the file either.
    recording.reset();
    EXPECT_EQ(testing::readBytes(dir / "bus.log"), before);
}

TEST(BusRecording, AnAscRecordingEndsItsTriggerBlockWhenClosed) {
    TempDir dir;
    {
        BusRecording recording(dir / "bus.asc", RecordingFormat::Asc, kStart, 1700000000);
        recording.add(someFrames(1).front());
    }  // closed by going out of scope, as at exit
    const std::string bytes = testing::readBytes(dir / "bus.asc");
    // "End TriggerBlock\n" is 17 bytes, so it must be the very end of the file, written by the
    // destructor.
    EXPECT_EQ(bytes.rfind("End TriggerBlock\n"), bytes.size() - 17);
    EXPECT_EQ(testing::readAll(dir / "bus.asc").size(), 1u);
}

TEST(BusRecording, RefusesWhatIsNoRegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.log");
    // A named pipe serves as a second path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo((dir / "pipe.log").c_str(), 0600), 0);
    for (const char* name : {"folder.log", "pipe.log"}) {
        try {
            BusRecording recording(dir / name, RecordingFormat::Candump, kStart, 0);
            ADD_FAILURE() << name << " was taken";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos)
                << error.what();
        }
    }
    // A path whose parent directory does not exist fails too.
    EXPECT_THROW(BusRecording(dir / "missing" / "bus.log", RecordingFormat::Candump, kStart, 0), FileError);
}

}  // namespace
}  // namespace velmora
