#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "base/version.h"

namespace velmora {

// The program's shared state: its folders, the active configuration with its file
// paths, the fixed identity texts and the user's settings. One object lives for the
// whole run; every window works on it through a reference.
struct Workspace {
    // Folders beside the executable.
    std::filesystem::path ProgramDir;
    std::filesystem::path MasterDir;
    std::filesystem::path ProjectsDir;
    std::filesystem::path LanguageDir;

    // Active configuration: ProjectDir is empty while none is open.
    std::string ProjectName;
    std::filesystem::path ProjectDir;

    // Project files, recomputed by Set_Files whenever ProjectDir changes.
    std::filesystem::path ParGenFile;
    std::filesystem::path ReceiveFrameFile;
    std::filesystem::path ReceiveInfoFile;
    std::filesystem::path SendFrameFile;
    std::filesystem::path SendInfoFile;

    // Identity texts.
    std::string AppTitle = std::string("Zandrik - Velmora ") + kSoftwareCode + " - EtherNet/IP / CAN ";
    std::string SoftwareCode = kSoftwareCode;
    std::string ProductDescription = "EtherNet/IP / CAN - Converter";

    // Settings (Velmora.xml).
    std::string DeviceIpAddress = "192.168.2.205";
    std::string LanguageName = "English";
    bool EnableInternet = false;
    bool EnableUpdateCheck = false;
    bool JumpFieldOnEnter = false;
    bool AutoSizeOnDoubleClick = false;

    // Rows copied from a frame table, one text per column.
    std::vector<std::string> RowClipboard;

    bool isProjectOpen() const { return !ProjectDir.empty(); }
    bool versionCheckEnabled() const { return EnableInternet && EnableUpdateCheck; }

    // The files of the active configuration (of ProjectDir).
    ProjectFiles projectFiles() const { return ProjectFiles::in(ProjectDir); }

    // Recomputes the five project file paths from ProjectDir.
    void Set_Files();

    // Sets ProgramDir and the three folders beside it.
    void setProgramDir(const std::filesystem::path& programDir);

    // Opens the configuration `name` when its folder exists under ProjectsDir,
    // else leaves none open; ProjectName keeps the name either way.
    void restoreProject(const std::string& name);
};

}  // namespace velmora
