/*
 * Checks the frame tables that compileFrames builds in memory from a project's files against those
 * readBankFrames reads back from a written bank pair. It also checks that compiledFramesOfImages
 * refuses bank images whose checksum or size is wrong and names the fault. Each test starts from
 * the project that testing::writeDialogProject writes.
 */
#include "bus/compiled_frames.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file_io.h"
#include "device/compiler.h"
#include "support/device_project.h"

namespace velmora {
namespace {

using testing::DeviceProject;

// The dialog project gives one receive row and two send rows, numbered from 1. identifier() and
// extended() report the 29-bit 0x1FFFFFFF send frame as extended and 0x123 as not.
TEST(CompiledFrames, TheReceiveAndSendEntriesWithTheirRowsAndTheArraySizes) {
    DeviceProject project;
    testing::writeDialogProject(project);
    const CompiledFrames frames = compileFrames(project.files());
    ASSERT_EQ(frames.receive.size(), 1u);
    ASSERT_EQ(frames.send.size(), 2u);
    EXPECT_EQ(frames.inputSize, 500u);
    EXPECT_EQ(frames.outputSize, 496u);
    EXPECT_EQ(frames.receive[0].row, 1u);
    EXPECT_EQ(frames.receive[0].identifier(), 0x123u);
    EXPECT_FALSE(frames.receive[0].extended());
    EXPECT_EQ(frames.receive[0].entry.TimeOut, 1000u);
    EXPECT_EQ(frames.receive[0].entry.Positions[1], 5);
    EXPECT_EQ(frames.send[0].row, 1u);
    EXPECT_EQ(frames.send[0].identifier(), 0x1FFFFFFFu);
    EXPECT_TRUE(frames.send[0].extended());
    EXPECT_EQ(frames.send[0].entry.TimerSend, 500u);
    EXPECT_EQ(frames.send[1].row, 2u);
    EXPECT_EQ(frames.send[1].entry.TimerSend, 0u)
        << "On Data Change has no period, whatever Timer_Send holds";
    // bank1 must be absent, which shows that compileFrames leaves the disk untouched.
    EXPECT_FALSE(std::filesystem::exists(project.bank1())) << "compiled in memory, nothing written";
}

TEST(CompiledFrames, TheBankPairReadBackIsWhatTheCompilationGives) {
    DeviceProject project;
    testing::writeDialogProject(project);
    // Write_Banks must put the pair in the bin folder before readBankFrames can read it.
    Write_Banks(project.files(), Compile_Project(project.files()));
    const CompiledFrames compiled = compileFrames(project.files());
    const CompiledFrames read = readBankFrames(project.files().binFolder);
    ASSERT_EQ(read.receive.size(), compiled.receive.size());
    ASSERT_EQ(read.send.size(), compiled.send.size());
    for (std::size_t i = 0; i < read.send.size(); ++i) {
        EXPECT_EQ(read.send[i].entry, compiled.send[i].entry);
        EXPECT_EQ(read.send[i].row, compiled.send[i].row);
    }
    EXPECT_EQ(read.receive[0].entry, compiled.receive[0].entry);
    EXPECT_EQ(read.inputSize, compiled.inputSize);
}

TEST(CompiledFrames, BankImagesThatAreNoSoundPairAreRefused) {
    DeviceProject project;
    testing::writeDialogProject(project);
    const DeviceImage image = Compile_Project(project.files());
    // Each image is wrong in one way. Flipping the lowest bit of bank1's first byte breaks its
    // checksum, and dropping bank2's last byte leaves 32767 of its 32768 bytes.
    std::vector<std::uint8_t> badSum = image.bank1;
    badSum[0] ^= 1;
    std::vector<std::uint8_t> tooShort = image.bank2;
    tooShort.pop_back();
    for (const auto& [bank1, bank2, problem] :
         {std::tuple{badSum, image.bank2, "the checksum of bank1.bin does not match its bytes"},
          std::tuple{image.bank1, tooShort,
                     "bank1.bin must hold 2048 bytes and bank2.bin 32768, they hold 2048 and 32767"}}) {
        try {
            compiledFramesOfImages(bank1, bank2, "bin");
            // Reaching this line means the image pair was taken instead of refused.
            ADD_FAILURE() << "taken: " << problem;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Bank images of \"bin\": ") + problem);
        }
    }
}

TEST(CompiledFrames, IdentifiersAsTheListsWriteThem) {
    // Hex digits are upper case with no padding, so zero is "0x0".
    EXPECT_EQ(hexCobId(0x1A5), "0x1A5");
    EXPECT_EQ(hexCobId(0), "0x0");
    EXPECT_EQ(hexCobId(0x1FFFFFFF), "0x1FFFFFFF");
}

}  // namespace
}  // namespace velmora
