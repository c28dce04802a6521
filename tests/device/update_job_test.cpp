/*
 * Checks the update job document built from an UpdateJob, its file in a program folder, and the
 * search for the updater program. The expected document is a fixed head followed by the chosen
 * operations: firmware first, then the two banks. Each operation is built by operation(), where
 * only seven fields vary. The file tests write into a temporary folder and read the result back.
 * The search test places stub programs in a bin folder and a lib folder under a temporary prefix.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "device/update_job.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// The head every document must begin with, whatever the choice; only the operations after it
// change.
const std::string kHead =
    "<Ethernet_Update><Version>1000</Version><Title>Zandrik - SW80352 Ethernet Update</Title>"
    "<IP_Address_Dev>192.168.2.205</IP_Address_Dev><Application_Port>10000</Application_Port>"
    "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
    "<Address_Protection>0x78000</Address_Protection><Protections><Protection>0x2C5</Protection></"
    "Protections>";

// Builds one expected Operation element. Every field not passed in is the same for all three
// targets.
std::string operation(const std::string& file, const std::string& start, const std::string& bank,
                      const std::string& readBack, const std::string& writeCss, const std::string& addressCss,
                      const std::string& goToApp) {
    return "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory>"
           "<Ope_FileName>" +
           file + "</Ope_FileName><Ope_Start_Address>" + start +
           "</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>" + bank +
           "</Ope_Bank_Type><Ope_Read_Back>" + readBack + "</Ope_Read_Back><Ope_Write_CSS>" + writeCss +
           "</Ope_Write_CSS><Ope_Address_CSS>" + addressCss +
           "</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
           "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x78200</Ope_WID_Address>"
           "<Ope_WID_Command>0x0B</Ope_WID_Command><Ope_WID_Data/><Ope_GoToApp_After>" +
           goToApp + "</Ope_GoToApp_After></Operation>";
}

// Takes its file from the master folder given to jobWith. goToApp is 1 only when firmware is the
// sole operation, as in firmware_only; in all_four it is 0.
std::string firmware(const char* readBack, const char* goToApp) {
    return operation("/velmora/MASTER/Sim80352.sim", "0x8000", "1", readBack, "1", "0x78100", goToApp);
}
// Takes its file from the bin folder of the project folder given to jobWith. The first bank never
// returns to the application.
std::string bank1(const char* readBack) {
    return operation("/velmora/PROJECTS/Plant A/bin/bank1.bin", "0x68000", "2", readBack, "0", "0x50100",
                     "0");
}
// When present, bank2 is always the last operation, so it always carries goToApp 1.
std::string bank2(const char* readBack) {
    return operation("/velmora/PROJECTS/Plant A/bin/bank2.bin", "0x50000", "2", readBack, "0", "0x50100",
                     "1");
}

// Address, master folder and project folder stay fixed, so only the choice differs across cases.
UpdateJob jobWith(UpdateChoice choice) {
    return {"192.168.2.205", "/velmora/MASTER", "/velmora/PROJECTS/Plant A", choice};
}

struct JobCase {
    const char* name;
    UpdateChoice choice;  // firmware, read firmware, configuration, read configuration
    std::string operations;
};

class UpdateJobDocument : public ::testing::TestWithParam<JobCase> {};

TEST_P(UpdateJobDocument, ListsTheChosenOperationsInOrder) {
    // The whole document is compared as one string, so any change in field order or spacing fails.
    EXPECT_EQ(updateJobXml(jobWith(GetParam().choice)), kHead + GetParam().operations + "</Ethernet_Update>");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(CheckBoxes, UpdateJobDocument, ::testing::Values(
    JobCase{"all_four", {true, true, true, true}, "<Operations>" + firmware("1", "0") + bank1("1") + bank2("1") + "</Operations>"},
    JobCase{"firmware_only", {true, false, false, false}, "<Operations>" + firmware("0", "1") + "</Operations>"},
    JobCase{"configuration_only", {false, false, true, false}, "<Operations>" + bank1("0") + bank2("0") + "</Operations>"},
    JobCase{"neither", {false, false, false, false}, "<Operations/>"},
    // A read-back without its operation changes nothing.
    JobCase{"read_backs_without_their_operations", {false, true, false, true}, "<Operations/>"},
    JobCase{"firmware_read_back_only", {true, true, true, false}, "<Operations>" + firmware("1", "0") + bank1("0") + bank2("0") + "</Operations>"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(UpdateJobDocument, TakesTheAddressAsTyped) {
    UpdateJob job = jobWith({false, false, false, false});
    // Blanks and a letter included: the text must reach the document unchanged.
    job.deviceAddress = " 10.0 . 0.1x";
    EXPECT_NE(updateJobXml(job).find("<IP_Address_Dev> 10.0 . 0.1x</IP_Address_Dev>"), std::string::npos);
}

TEST(UpdateJobFile, ReplacesThePreviousJobInTheProgramFolder) {
    TempDir dir;
    // Stale content proves the write replaces an earlier job rather than keeping it.
    writeBytes(dir / "Ethernet_Update.xml", "old job");
    const UpdateJob job = jobWith({true, true, true, true});
    writeUpdateJob(dir.path(), job);
    EXPECT_EQ(readBytes(dir / "Ethernet_Update.xml"), updateJobXml(job));
    // Both helpers name fixed entries in whatever folder they are given.
    EXPECT_EQ(updateJobFile(dir.path()), dir / "Ethernet_Update.xml");
    EXPECT_EQ(updaterProgram(dir.path()), dir / "Ethernet_Update");
}

TEST(UpdateJobFile, UnwritableJobIsAnErrorNamingTheFile) {
    TempDir dir;
    // A folder in the job file's place cannot be replaced by a file.
    std::filesystem::create_directory(dir / "Ethernet_Update.xml");
    try {
        // FAIL below ends the test if writeUpdateJob returns without throwing.
        writeUpdateJob(dir.path(), jobWith({}));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("Ethernet_Update.xml"), std::string::npos) << error.what();
    }
    // The folder blocking the job file must survive the failed write.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Ethernet_Update.xml"));
}

struct UpdaterCase {
    const char* name;
    // besideProgram puts a stub in bin and inLib puts one in lib/velmora; found names the folder
    // whose candidate is expected.
    bool besideProgram;
    bool inLib;
    const char* found;  // "bin" or "lib"
};

class UpdaterSearch : public ::testing::TestWithParam<UpdaterCase> {};

// Beside the executable first, then the package's lib/velmora; when neither holds it
// the one beside the executable is named, so that the error says where it belongs.
TEST_P(UpdaterSearch, BesideTheProgramThenInLib) {
    const UpdaterCase& c = GetParam();
    TempDir prefix;
    const std::filesystem::path bin = prefix / "bin", lib = prefix / "lib" / "velmora";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(lib);
    // The stubs only need to exist; their content is a minimal script.
    if (c.besideProgram)
        writeBytes(updaterProgram(bin), "#!/bin/sh\n");
    if (c.inLib)
        writeBytes(updaterProgram(lib), "#!/bin/sh\n");
    // Candidates are passed in search order. With neither present, the bin candidate is still
    // returned.
    EXPECT_EQ(findUpdaterProgram({bin, lib}), updaterProgram(std::string(c.found) == "bin" ? bin : lib));
}

INSTANTIATE_TEST_SUITE_P(Table, UpdaterSearch,
                         ::testing::Values(UpdaterCase{"beside", true, false, "bin"},
                                           UpdaterCase{"lib", false, true, "lib"},
                                           UpdaterCase{"both", true, true, "bin"},
                                           UpdaterCase{"none", false, false, "bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
