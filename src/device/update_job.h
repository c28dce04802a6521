#pragma once
#include <filesystem>
#include <string>

namespace velmora {

// What the user chose on the update dialog's second page.
struct UpdateChoice {
    bool firmware = true;
    bool readFirmware = true;
    bool configuration = true;
    bool readConfiguration = true;
};

// Everything the job file for the updater is made of.
struct UpdateJob {
    std::string deviceAddress;  // the four address boxes joined by ".", as typed
    std::filesystem::path masterDir;
    std::filesystem::path projectDir;
    UpdateChoice choice;
};

inline constexpr const char* kUpdateJobFileName = "Ethernet_Update.xml";

// The job file and the updater, both in the program folder.
std::filesystem::path updateJobFile(const std::filesystem::path& programDir);
std::filesystem::path updaterProgram(const std::filesystem::path& programDir);

// The job document: the device's address, the fixed boot and protection settings and
// one operation per file to load (firmware, then bank 1 and bank 2 of the
// configuration). The last operation sends the device back to its application.
std::string updateJobXml(const UpdateJob& job);

// Replaces the job file in the program folder, atomically. Throws FileError naming
// the file when it cannot be written.
void writeUpdateJob(const std::filesystem::path& programDir, const UpdateJob& job);

}  // namespace velmora
