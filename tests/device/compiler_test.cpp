/*
 * Tests that compiling a device project stops with a message naming the faulty file and leaves the
 * earlier bank files untouched, and that writing the banks replaces both bin files as one unit.
 * The CompileErrors fixture writes a valid project and its banks first; each case then overwrites
 * one file and runs the same compile-then-write path as the Update Device button. The Write_Banks
 * tests cause failures in two ways: they change the bin folder (a folder in place of a bank, an
 * immutable flag, a bind mount), or they inject errno values at named save steps through
 * FailingSaveSteps. They then check that the folder listing and the bank bytes still match the
 * earlier pair. Cases that need root are skipped with the reason, and a guard object undoes mounts
 * and flags before the project folder goes away.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/file_io.h"
#include "device/compiler.h"
#include "support/device_project.h"
#include "support/failing_save_steps.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Attributes;
using testing::DeviceProject;
using testing::FailingSaveSteps;
using testing::mapRow;
using testing::parGenXml;
using testing::readBytes;
using testing::receiveFrame;
using testing::receiveFramesXml;
using testing::receiveInfoXml;
using testing::referenceParGenKeys;
using testing::sendFrame;
using testing::sendFramesXml;
using testing::sendInfoXml;
using testing::writeBytes;
using Step = FailingSaveSteps::Step;

// Frame format passed to every receive and send frame helper in these tests.
constexpr const char* k11 = "2.0A (11 bits)";

// Which exception a case expects: FileError for a file that is not well-formed XML, CompileError
// for a well-formed file whose content is rejected.
enum class Kind { File, Compile };

struct ErrorCase {
    const char* name;
    // Besides being the file overwritten, this name must also appear in the message, whatever the
    // kind.
    const char* fileName;
    std::string content;
    Kind kind;
    std::vector<std::string> messageParts;  // each must appear in the message
};

// Lets gtest print a case by its name instead of dumping its XML content.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// A complete project whose banks are compiled and written first; each case then breaks
// one file, as an edit outside the dialogs could.
class CompileErrors : public ::testing::TestWithParam<ErrorCase> {
protected:
    // Writes all five files with valid content: two receive frames, one send frame and one map row
    // per frame.
    void SetUp() override {
        project.write("ParGen.xml", parGenXml(referenceParGenKeys()));
        project.write("Receive_Frame.xml", receiveFramesXml({receiveFrame("0x10", k11, "2", "100"),
                                                             receiveFrame("0x11", k11, "2", "100")}));
        project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "1"}), mapRow({"2", "3"})}));
        project.write("Send_Frame.xml", sendFramesXml({sendFrame("0x20", k11, "2", "On Timer", "50")}));
        project.write("Send_Info.xml", sendInfoXml({mapRow({"0", "1"})}));
        // This must compile cleanly, or every case fails here before breaking its file.
        Write_Banks(project.files(), Compile_Project(project.files()));
        // Kept so each case can show that a failed update changed neither bank byte.
        earlierBank1 = readBytes(project.bank1());
        earlierBank2 = readBytes(project.bank2());
    }

    DeviceProject project;
    std::string earlierBank1;
    std::string earlierBank2;
};

// What the Update Device button does: compile, and write the banks only when that worked.
void updateDevice(const ProjectFiles& files) {
    // If Compile_Project throws, Write_Banks is never entered, so the banks on disk stay those
    // written in SetUp.
    Write_Banks(files, Compile_Project(files));
}

TEST_P(CompileErrors, EndTheCompilationWithAMessageAndKeepTheEarlierBanks) {
    const ErrorCase& error = GetParam();
    project.write(error.fileName, error.content);
    std::string message;
    try {
        updateDevice(project.files());
        // Reached only when neither exception was thrown.
        FAIL() << "the compilation went through";
    } catch (const CompileError& e) {
        // A wrong exception kind fails here, but the message is still kept for the checks below.
        EXPECT_EQ(error.kind, Kind::Compile) << e.what();
        message = e.what();
    } catch (const FileError& e) {
        EXPECT_EQ(error.kind, Kind::File) << e.what();
        message = e.what();
    }
    EXPECT_NE(message.find(error.fileName), std::string::npos) << message;
    for (const std::string& part : error.messageParts)
        EXPECT_NE(message.find(part), std::string::npos) << message;
    // Both banks must be byte for byte what SetUp wrote.
    EXPECT_EQ(readBytes(project.bank1()), earlierBank1);
    EXPECT_EQ(readBytes(project.bank2()), earlierBank2);
}

// In MoreThan1024Frames, 1024 receive frames plus the one send frame from SetUp make 1025, one
// over the 1024 that the message names.
std::vector<Attributes> manyFrames(std::size_t count) {
    return std::vector<Attributes>(count, receiveFrame("1", k11, "1", "0"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CompileErrors, ::testing::Values(
    ErrorCase{"ParGenNotWellFormed", "ParGen.xml", "<Par_Gen><Eth_IP1>1</Par_Gen>", Kind::File, {"well-formed"}},
    ErrorCase{"ReceiveFramesNotWellFormed", "Receive_Frame.xml", "<a><b></a>", Kind::File, {"line 1"}},
    ErrorCase{"ReceiveInfoNotWellFormed", "Receive_Info.xml", "<a", Kind::File, {}},
    ErrorCase{"SendFramesNotWellFormed", "Send_Frame.xml", "", Kind::File, {}},
    ErrorCase{"SendInfoNotWellFormed", "Send_Info.xml", "<r><row B1=\"1></r>", Kind::File, {}},
    ErrorCase{"ReceiveListMissing", "Receive_Frame.xml", "<PROFINET_to_Receive_CAN><Send_Frames/></PROFINET_to_Receive_CAN>", Kind::Compile, {"\"Receive_Frames\""}},
    ErrorCase{"SendListBehindAComment", "Send_Frame.xml", "<!--x-->" + sendFramesXml({}), Kind::Compile, {"\"Send_Frames\""}},
    ErrorCase{"CobIdMissing", "Receive_Frame.xml", receiveFramesXml({receiveFrame("1", k11, "1", "0"), {{"Dimension", "1"}, {"TimeOut", "0"}}}), Kind::Compile, {"row 2", "\"Cob_Id\"", "missing"}},
    ErrorCase{"CobIdNotAnInteger", "Receive_Frame.xml", receiveFramesXml({receiveFrame("12a", k11, "1", "0")}), Kind::Compile, {"row 1", "\"Cob_Id\"", "not an integer", "12a"}},
    ErrorCase{"DimensionEmpty", "Send_Frame.xml", sendFramesXml({sendFrame("1", k11, "", "On Timer", "0")}), Kind::Compile, {"row 1", "\"Dimension\""}},
    ErrorCase{"TimeOutLetters", "Receive_Frame.xml", receiveFramesXml({receiveFrame("1", k11, "1", "0"), receiveFrame("2", k11, "1", "abc")}), Kind::Compile, {"row 2", "\"TimeOut\"", "abc"}},
    ErrorCase{"TimerSendMissingOnDataChange", "Send_Frame.xml", sendFramesXml({{{"Cob_Id", "1"}, {"Dimension", "1"}, {"Send_Type", "On Data Change"}}}), Kind::Compile, {"row 1", "\"Timer_Send\"", "missing"}},
    ErrorCase{"NeededPositionMissing", "Receive_Info.xml", receiveInfoXml({mapRow({"0", "1"}), {{"B1", "2"}}}), Kind::Compile, {"row 2", "\"B2\"", "missing"}},
    ErrorCase{"NeededPositionNotAnInteger", "Send_Info.xml", sendInfoXml({mapRow({"none"})}), Kind::Compile, {"row 1", "\"B1\"", "none"}},
    ErrorCase{"MoreThan1024Frames", "Receive_Frame.xml", receiveFramesXml(manyFrames(1024)), Kind::Compile, {"1025", "1024"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// With several faulty files the first met in reading order is reported: the receive
// frames, their map, then the send frames and their map.
TEST(CompileErrorsMessage, TheFirstFaultInReadingOrderIsReported) {
    struct Fault {
        const char* fileName;
        std::string content;
    };
    const Fault badReceiveRow{"Receive_Frame.xml", receiveFramesXml({receiveFrame("1", k11, "1", "abc")})};
    const Fault badReceiveMap{"Receive_Info.xml", "<a"};
    const Fault badSendList{"Send_Frame.xml", "<PROFINET_to_Send_CAN/>"};
    const Fault badSendMap{"Send_Info.xml", "<a"};
    // In each pair the first fault is the one expected in the message; for example, with
    // badReceiveMap and badSendList, Receive_Info.xml is read before Send_Frame.xml, so it is
    // reported.
    const std::vector<std::vector<Fault>> cases = {
        {badReceiveRow, badSendList}, {badReceiveMap, badSendList}, {badReceiveMap, badSendMap}};
    for (const std::vector<Fault>& faults : cases) {
        DeviceProject project;
        // Valid frame files first, so that only the faults written next can break the compilation.
        project.write("Receive_Frame.xml", receiveFramesXml({receiveFrame("1", k11, "1", "0")}));
        project.write("Send_Frame.xml", sendFramesXml({sendFrame("2", k11, "1", "On Timer", "0")}));
        for (const Fault& fault : faults)
            project.write(fault.fileName, fault.content);
        try {
            Compile_Project(project.files());
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining pairs.
            ADD_FAILURE() << faults.front().fileName << ": the compilation went through";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(faults.front().fileName), std::string::npos)
                << error.what();
        }
    }
}

TEST(CompileErrorsMessage, TooManyFramesNamesTheCountOfEachSide) {
    DeviceProject project;
    // 600 receive plus 500 send frames: each side alone is under 1024, but together they make
    // 1100.
    project.write("Receive_Frame.xml", receiveFramesXml(manyFrames(600)));
    project.write("Send_Frame.xml",
                  sendFramesXml(std::vector<Attributes>(500, sendFrame("1", k11, "1", "On Timer", "0"))));
    try {
        Compile_Project(project.files());
        FAIL() << "1100 frames compiled";
    } catch (const CompileError& error) {
        // The whole message is compared, including both file paths and both counts.
        const std::string expected = "The configuration holds 1100 CAN frames (600 in \"" +
                                     project.workspace.ReceiveFrameFile.string() + "\", 500 in \"" +
                                     project.workspace.SendFrameFile.string() +
                                     "\"); the converter holds at most 1024";
        EXPECT_EQ(error.what(), expected);
    }
}

// Write_Banks: both bank files replaced as one unit.

std::string asString(const std::vector<std::uint8_t>& bytes) {
    // Turns the bytes into a string so they compare directly with readBytes.
    return {bytes.begin(), bytes.end()};
}

// Every byte gets the same value, so an earlier pair filled with 1 is easy to tell from a new one
// filled with 2.
DeviceImage imageFilledWith(std::uint8_t value) {
    DeviceImage image;
    image.bank1.assign(kBank1Size, value);
    image.bank2.assign(kBank2Size, value);
    return image;
}

// Sorted so the comparison does not depend on directory order; hidden files are listed too, so
// leftover temporaries would show.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteBanks, CreatesTheBinFolderAndWritesBothImagesWhole) {
    DeviceProject project;
    const DeviceImage image = Compile_Project(project.files());
    Write_Banks(project.files(), image);
    EXPECT_EQ(readBytes(project.bank1()), asString(image.bank1));
    EXPECT_EQ(readBytes(project.bank2()), asString(image.bank2));
    // Only the two banks: no staging or temporary file may remain.
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"),
              (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

TEST(WriteBanks, ReplacesLongerEarlierFiles) {
    DeviceProject project;
    fs::create_directory(project.workspace.ProjectDir / "bin");
    // After the write, the whole file must be kBank1Size bytes of 7, so none of the 5000 'x' bytes
    // may remain.
    writeBytes(project.bank1(), std::string(5000, 'x'));
    Write_Banks(project.files(), imageFilledWith(7));
    EXPECT_EQ(readBytes(project.bank1()), std::string(kBank1Size, '\7'));
}

// Failures on the way: the earlier pair of banks stays as it was, and no half-written or
// hidden file is left behind.
struct FailureCase {
    const char* name;
    // Changes the folder after the earlier pair is written; "" when it could, else why not.
    std::string (*breakFolder)(const DeviceProject&);
    // Must appear in the error message.
    const char* namedFile;
    // Save steps to fail, each with its errno; empty when the broken folder alone causes the
    // failure.
    std::vector<FailingSaveSteps::Rule> failures = {};
    // Undoes what breakFolder did; null when the folder needs no undoing.
    void (*repair)(const DeviceProject&) = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// For cases whose failure comes only from injected save steps.
std::string leaveAsItIs(const DeviceProject&) {
    return "";
}

// Immutable files and mounts need root (and a file system that knows the flag).
std::string makeSecondBankImmutable(const DeviceProject& p) {
    // Checked before running chattr, which would fail without root.
    if (::geteuid() != 0)
        return "making a file immutable needs root";
    const std::string command = "chattr +i " + p.bank2().string() + " 2>/dev/null";
    // A nonzero status from std::system means chattr failed; its stderr is discarded.
    return std::system(command.c_str()) == 0 ? "" : "this file system has no immutable flag";
}

void makeSecondBankMutable(const DeviceProject& p) {
    const std::string command = "chattr -i " + p.bank2().string() + " 2>/dev/null";
    // Best-effort cleanup: the status is ignored.
    [[maybe_unused]] const int status = std::system(command.c_str());
}

std::string mountOverSecondBank(const DeviceProject& p) {
    if (::geteuid() != 0)
        return "mounting needs root";
    const fs::path elsewhere = p.workspace.ProjectDir / "elsewhere.bin";
    // Same size and filled with 1 like the earlier bank, so the content check still passes through
    // the mount.
    writeBytes(elsewhere, std::string(kBank2Size, '\1'));
    // A bind mount makes the second bank a mount point, so it cannot be replaced like a plain
    // file.
    if (::mount(elsewhere.c_str(), p.bank2().c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("cannot bind-mount here: ") + std::strerror(errno);
    return "";
}

// MNT_DETACH detaches the mount even if it is still busy.
void unmountSecondBank(const DeviceProject& p) {
    ::umount2(p.bank2().c_str(), MNT_DETACH);
}

class WriteBanksFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteBanksFailure, KeepsTheEarlierBanks) {
    DeviceProject project;
    // The earlier pair, every byte 1, which the checks at the end expect to find again.
    Write_Banks(project.files(), imageFilledWith(1));
    if (const std::string why = GetParam().breakFolder(project); !why.empty())
        GTEST_SKIP() << why;
    // Undoes what the temporary folder's removal cannot (a mount, an immutable file).
    struct Repair {
        const FailureCase& failure;
        const DeviceProject& project;
        // Also runs when FAIL returns early. It is built only after a skip could have happened, so
        // skipped cases run no repair.
        ~Repair() {
            if (failure.repair)
                failure.repair(project);
        }
    } repair{GetParam(), project};
    // Taken after breakFolder, so a folder in place of a bank counts as part of the expected
    // state.
    const std::vector<std::string> before = folderEntries(project.workspace.ProjectDir / "bin");
    // Rules match a step and a file name (a prefix such as ".bank2.bin.tmp-"); the matching step
    // fails with the given errno.
    const FailingSaveSteps steps(GetParam().failures);
    try {
        Write_Banks(project.files(), imageFilledWith(2), steps);
        FAIL() << "the write went through";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().namedFile), std::string::npos) << error.what();
        // The message must not contain ".new".
        EXPECT_EQ(std::string(error.what()).find(".new"), std::string::npos) << error.what();
    }
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"), before);
    // Guarded because in BankIsAFolder the second bank is a directory, which readBytes cannot
    // compare.
    if (fs::is_regular_file(project.bank1())) {
        EXPECT_EQ(readBytes(project.bank1()), std::string(kBank1Size, '\1'));
    }
    if (fs::is_regular_file(project.bank2())) {
        EXPECT_EQ(readBytes(project.bank2()), std::string(kBank2Size, '\1'));
    }
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WriteBanksFailure,
                         ::testing::Values(
                             // The second file cannot be staged: the first one, already staged, is dropped.
                             FailureCase{"SecondStagingFails", leaveAsItIs, "bank2.bin", {{Step::CreateTemporary, "bank2.bin", ENOSPC}}},
                             FailureCase{"FirstStagingFails", leaveAsItIs, "bank1.bin", {{Step::CreateTemporary, "bank1.bin", ENOSPC}}},
                             // A folder in place of a bank would stop the second rename after the first.
                             FailureCase{"BankIsAFolder",
                                         [](const DeviceProject& p) {
                                             // Replaces the bank file with an empty folder; the
                                             // empty string means no skip.
                                             fs::remove(p.bank2());
                                             fs::create_directory(p.bank2());
                                             return std::string();
                                         },
                                         "bank2.bin"},
                             // The second bank cannot be replaced: found before the first is touched.
                             FailureCase{"SecondBankIsImmutable", makeSecondBankImmutable, "bank2.bin", {}, makeSecondBankMutable},
                             FailureCase{"SecondBankIsAMountPoint", mountOverSecondBank, "bank2.bin", {}, unmountSecondBank},
                             // Whatever no check foresees: the second rename fails after the first.
                             FailureCase{"SecondRenameFails", leaveAsItIs, "bank2.bin", {{Step::Rename, ".bank2.bin.tmp-", EXDEV}}},
                             FailureCase{"SecondRenameFailsWithoutHardLinks", leaveAsItIs, "bank2.bin", {{Step::Link, "", EPERM}, {Step::Rename, ".bank2.bin.tmp-", EXDEV}}}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Where there was no earlier pair, a failure leaves no bank behind.
TEST(WriteBanks, FailureWithoutAnEarlierPairLeavesNoBank) {
    DeviceProject project;
    // The first rename succeeds and the second fails, so the new first bank must be taken back.
    const FailingSaveSteps steps({{Step::Rename, ".bank2.bin.tmp-", EXDEV}});
    EXPECT_THROW(Write_Banks(project.files(), imageFilledWith(2), steps), FileError);
    // The bin folder itself stays, but it must be empty.
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"), std::vector<std::string>{});
}

TEST(WriteBanks, BinThatIsAFileIsAnError) {
    DeviceProject project;
    // A plain file named bin stands where the folder should be.
    writeBytes(project.workspace.ProjectDir / "bin", "not a folder");
    EXPECT_THROW(Write_Banks(project.files(), imageFilledWith(0)), FileError);
    // The file in the way must not be overwritten or removed.
    EXPECT_EQ(readBytes(project.workspace.ProjectDir / "bin"), "not a folder");
}

TEST(WriteBanks, WithoutAnOpenConfigurationIsAnError) {
    // A default ProjectFiles means no configuration is open.
    EXPECT_THROW(Write_Banks(ProjectFiles{}, imageFilledWith(0)), FileError);
}

}  // namespace
}  // namespace velmora
