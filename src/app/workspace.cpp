/*
 * Derives the program's folders, the current project folder and that project's five XML file
 * paths, each from the one set before it. So setProgramDir comes before restoreProject, and
 * Set_Files follows whatever set ProjectDir.
 */
#include "app/workspace.h"

#include "app/file_io.h"

namespace velmora {

void Workspace::Set_Files() {
    ParGenFile = ProjectDir / "ParGen.xml";
    ReceiveFrameFile = ProjectDir / "Receive_Frame.xml";
    ReceiveInfoFile = ProjectDir / "Receive_Info.xml";
    SendFrameFile = ProjectDir / "Send_Frame.xml";
    SendInfoFile = ProjectDir / "Send_Info.xml";
}

void Workspace::setProgramDir(const std::filesystem::path& programDir) {
    ProgramDir = programDir;
    MasterDir = ProgramDir / "MASTER";
    ProjectsDir = ProgramDir / "PROJECTS";
    LanguageDir = ProgramDir / "LANGUAGE";
}

void Workspace::restoreProject(const std::string& name) {
    ProjectName = name;
    const std::filesystem::path folder = ProjectsDir / name;
    // An empty name or a missing folder leaves ProjectDir empty, and Set_Files then yields bare
    // file names such as "ParGen.xml". ProjectName keeps the name either way.
    ProjectDir = (!name.empty() && isExistingFolder(folder)) ? folder : std::filesystem::path();
}

}  // namespace velmora
