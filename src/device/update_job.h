#pragma once
#include <filesystem>
#include <string>
#include <vector>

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

// The job file in the folder the program writes into (the workspace's DataDir), and
// the updater in a folder.
std::filesystem::path updateJobFile(const std::filesystem::path& dataDir);
std::filesystem::path updaterProgram(const std::filesystem::path& folder);
// The updater of the first folder that holds one (the workspace's UpdaterDirs, beside
// the executable first); the first folder's when none does, so that the error names
// where it was looked for first.
std::filesystem::path findUpdaterProgram(const std::vector<std::filesystem::path>& folders);

// The job document: the device's address, the fixed boot and protection settings and
// one operation per file to load (firmware, then bank 1 and bank 2 of the
// configuration). The last operation sends the device back to its application.
std::string updateJobXml(const UpdateJob& job);

// Replaces the job file in `dataDir`, atomically. Throws FileError naming
// the file when it cannot be written.
void writeUpdateJob(const std::filesystem::path& dataDir, const UpdateJob& job);

}  // namespace velmora
