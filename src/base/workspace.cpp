#include "base/workspace.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/file_io.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFolderName = "velmora";

fs::path absoluteOrEmpty(const char* text) {
    if (!text)
        return {};
    const fs::path path(text);
    return path.is_absolute() ? path : fs::path();
}

// $HOME when it is an absolute path, else the home of the user database, else the root
// (which a normal user cannot write into: every save then says so).
fs::path homeFolder() {
    if (fs::path home = absoluteOrEmpty(std::getenv("HOME")); !home.empty())
        return home;
    if (const passwd* user = ::getpwuid(::geteuid()))
        if (fs::path home = absoluteOrEmpty(user->pw_dir); !home.empty())
            return home;
    return "/";
}

// Beside the executable first, so that an updater put there by hand wins; then where a
// package installs its helper programs.
std::vector<fs::path> updaterDirsFor(const fs::path& programDir) {
    return {programDir, (programDir / ".." / "lib" / kProgramFolderName).lexically_normal()};
}

}  // namespace

FolderEnvironment systemFolderEnvironment(const fs::path& programDir) {
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    return {programDir, xdgDataHome ? xdgDataHome : "", homeFolder(), canCreateFilesIn};
}

bool canCreateFilesIn(const fs::path& folder) {
    std::string probe = (folder / ".velmora-write-test-XXXXXX").string();
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

fs::path installedShareDir(const fs::path& programDir) {
    return (programDir / ".." / "share" / kProgramFolderName).lexically_normal();
}

FolderMode chooseFolderMode(const FolderEnvironment& environment) {
    if (isExistingFolder(installedShareDir(environment.programDir)))
        return FolderMode::Installed;
    const bool writable = environment.canWrite && environment.canWrite(environment.programDir);
    return writable ? FolderMode::Portable : FolderMode::Installed;
}

fs::path userDataDir(const FolderEnvironment& environment) {
    const fs::path xdgDataHome(environment.xdgDataHome);
    if (xdgDataHome.is_absolute())
        return xdgDataHome / kProgramFolderName;
    return environment.homeDir / ".local" / "share" / kProgramFolderName;
}

void Workspace::Set_Files() {
    const ProjectFiles files = projectFiles();
    ParGenFile = files.parGen;
    ReceiveFrameFile = files.receiveFrames;
    ReceiveInfoFile = files.receiveInfo;
    SendFrameFile = files.sendFrames;
    SendInfoFile = files.sendInfo;
}

void Workspace::setProgramDir(const fs::path& programDir) {
    Mode = FolderMode::Portable;
    ProgramDir = programDir;
    DataDir = ProgramDir;
    MasterDir = ProgramDir / "MASTER";
    ProjectsDir = ProgramDir / "PROJECTS";
    LanguageDir = ProgramDir / "LANGUAGE";
    ShippedLanguageDir = LanguageDir;
    UpdaterDirs = updaterDirsFor(ProgramDir);
}

void Workspace::placeFolders(const FolderEnvironment& environment) {
    if (chooseFolderMode(environment) == FolderMode::Portable) {
        setProgramDir(environment.programDir);
        return;
    }
    Mode = FolderMode::Installed;
    ProgramDir = environment.programDir;
    DataDir = userDataDir(environment);
    ProjectsDir = DataDir / "PROJECTS";
    LanguageDir = DataDir / "LANGUAGE";
    // A program in a read-only folder without an installed layout (a read-only copy of
    // a portable folder) finds its shipped files beside itself.
    const fs::path share = installedShareDir(ProgramDir);
    const fs::path shipped = isExistingFolder(share) ? share : ProgramDir;
    MasterDir = shipped / "MASTER";
    ShippedLanguageDir = shipped / "LANGUAGE";
    UpdaterDirs = updaterDirsFor(ProgramDir);
}

std::vector<fs::path> Workspace::languageDirs() const {
    if (ShippedLanguageDir.empty() || ShippedLanguageDir == LanguageDir)
        return {LanguageDir};
    return {LanguageDir, ShippedLanguageDir};
}

std::vector<fs::path> Workspace::foldersToCreate() const {
    if (Mode == FolderMode::Portable)
        return {MasterDir, ProjectsDir, LanguageDir};
    return {DataDir, ProjectsDir, LanguageDir};
}

namespace {

// A configuration is a folder directly below PROJECTS: a stored name with a separator
// or "." / ".." (a hand-edited settings file) must not open a folder elsewhere.
bool namesDirectSubFolder(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

void Workspace::restoreProject(const std::string& name) {
    ProjectName = name;
    const fs::path folder = ProjectsDir / name;
    ProjectDir = (namesDirectSubFolder(name) && isExistingFolder(folder)) ? folder : fs::path();
}

}  // namespace velmora
