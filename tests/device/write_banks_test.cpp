#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_io.h"
#include "device/compiler.h"
#include "support/device_project.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::DeviceProject;
using testing::readBytes;
using testing::writeBytes;

std::string asString(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

DeviceImage imageFilledWith(std::uint8_t value) {
    DeviceImage image;
    image.bank1.assign(kBank1Size, value);
    image.bank2.assign(kBank2Size, value);
    return image;
}

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteBanks, CreatesTheBinFolderAndWritesBothImagesWhole) {
    DeviceProject project;
    const DeviceImage image = Compile_Project(project.workspace);
    Write_Banks(project.workspace, image);
    EXPECT_EQ(readBytes(project.bank1()), asString(image.bank1));
    EXPECT_EQ(readBytes(project.bank2()), asString(image.bank2));
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"),
              (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

TEST(WriteBanks, ReplacesLongerEarlierFiles) {
    DeviceProject project;
    fs::create_directory(project.workspace.ProjectDir / "bin");
    writeBytes(project.bank1(), std::string(5000, 'x'));
    Write_Banks(project.workspace, imageFilledWith(7));
    EXPECT_EQ(readBytes(project.bank1()), std::string(kBank1Size, '\7'));
}

// Failures on the way: the earlier pair of banks stays as it was, and no half-written or
// hidden file is left behind.
struct FailureCase {
    const char* name;
    void (*breakFolder)(const DeviceProject&);
    const char* namedFile;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteBanksFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteBanksFailure, KeepsTheEarlierBanks) {
    DeviceProject project;
    Write_Banks(project.workspace, imageFilledWith(1));
    GetParam().breakFolder(project);
    const std::vector<std::string> before = folderEntries(project.workspace.ProjectDir / "bin");
    try {
        Write_Banks(project.workspace, imageFilledWith(2));
        FAIL() << "the write went through";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().namedFile), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find(".new"), std::string::npos) << error.what();
    }
    EXPECT_EQ(folderEntries(project.workspace.ProjectDir / "bin"), before);
    if (fs::is_regular_file(project.bank1())) {
        EXPECT_EQ(readBytes(project.bank1()), std::string(kBank1Size, '\1'));
    }
    if (fs::is_regular_file(project.bank2())) {
        EXPECT_EQ(readBytes(project.bank2()), std::string(kBank2Size, '\1'));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteBanksFailure,
                         ::testing::Values(
                             // The second file cannot be staged: the first one, already staged, is dropped.
                             FailureCase{"SecondStagingFails",
                                         [](const DeviceProject& p) {
                                             fs::create_directories(p.workspace.ProjectDir / "bin" /
                                                                    ".bank2.bin.new" / "busy");
                                         },
                                         "bank2.bin"},
                             FailureCase{"FirstStagingFails",
                                         [](const DeviceProject& p) {
                                             fs::create_directories(p.workspace.ProjectDir / "bin" /
                                                                    ".bank1.bin.new" / "busy");
                                         },
                                         "bank1.bin"},
                             // A folder in place of a bank would stop the second rename after the first.
                             FailureCase{"BankIsAFolder",
                                         [](const DeviceProject& p) {
                                             fs::remove(p.bank2());
                                             fs::create_directory(p.bank2());
                                         },
                                         "bank2.bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteBanks, BinThatIsAFileIsAnError) {
    DeviceProject project;
    writeBytes(project.workspace.ProjectDir / "bin", "not a folder");
    EXPECT_THROW(Write_Banks(project.workspace, imageFilledWith(0)), FileError);
    EXPECT_EQ(readBytes(project.workspace.ProjectDir / "bin"), "not a folder");
}

TEST(WriteBanks, WithoutAnOpenConfigurationIsAnError) {
    Workspace workspace;
    EXPECT_THROW(Write_Banks(workspace, imageFilledWith(0)), FileError);
}

}  // namespace
}  // namespace velmora
