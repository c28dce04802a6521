#include "base/workspace.h"

#include "base/file_io.h"

namespace velmora {

void Workspace::Set_Files() {
    const ProjectFiles files = projectFiles();
    ParGenFile = files.parGen;
    ReceiveFrameFile = files.receiveFrames;
    ReceiveInfoFile = files.receiveInfo;
    SendFrameFile = files.sendFrames;
    SendInfoFile = files.sendInfo;
}

void Workspace::setProgramDir(const std::filesystem::path& programDir) {
    ProgramDir = programDir;
    MasterDir = ProgramDir / "MASTER";
    ProjectsDir = ProgramDir / "PROJECTS";
    LanguageDir = ProgramDir / "LANGUAGE";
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
    const std::filesystem::path folder = ProjectsDir / name;
    ProjectDir = (namesDirectSubFolder(name) && isExistingFolder(folder)) ? folder : std::filesystem::path();
}

}  // namespace velmora
