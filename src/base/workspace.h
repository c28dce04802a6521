#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "base/version.h"

namespace velmora {

// Where the program keeps what it writes and finds what it ships.
enum class FolderMode {
    // Everything beside the executable: settings, configurations, job file, languages,
    // firmware. The program's own folder is writable and holds no installed layout.
    Portable,
    // Installed (a package under /usr, `cmake --install`, an unpacked package) or in a
    // folder the program cannot write: what it writes lives in the user's data folder,
    // what ships is read from <prefix>/share/velmora.
    Installed,
};

// What the choice of folders depends on. The start-up takes the machine's
// (systemFolderEnvironment); tests build their own.
struct FolderEnvironment {
    std::filesystem::path programDir;  // the executable's folder
    std::string xdgDataHome;           // $XDG_DATA_HOME as set; empty when unset
    std::filesystem::path homeDir;     // the user's home folder
    // Whether the program can create files in a folder.
    std::function<bool(const std::filesystem::path&)> canWrite;
};

// The environment of a program started from `programDir`: $XDG_DATA_HOME, the home
// folder ($HOME when absolute, else the user database, else "/") and a write probe.
FolderEnvironment systemFolderEnvironment(const std::filesystem::path& programDir);

// Whether files can be created in `folder`: a uniquely named file is created there and
// removed again. This is the real answer for permission bits, access control lists and
// read-only mounts alike.
bool canCreateFilesIn(const std::filesystem::path& folder);

// <programDir>/../share/velmora: the shipped files of an installed program.
std::filesystem::path installedShareDir(const std::filesystem::path& programDir);

// Installed when the shipped folder <programDir>/../share/velmora exists (also for the
// super-user, who could write into /usr/bin) or when the program's folder is not
// writable; portable otherwise.
FolderMode chooseFolderMode(const FolderEnvironment& environment);

// The user's data folder of the program: $XDG_DATA_HOME/velmora when XDG_DATA_HOME is
// an absolute path, else <home>/.local/share/velmora (a relative or empty value is
// ignored, as the XDG base directory rules say).
std::filesystem::path userDataDir(const FolderEnvironment& environment);

// The program's shared state: its folders, the active configuration with its file
// paths, the fixed identity texts and the user's settings. One object lives for the
// whole run; every window works on it through a reference.
struct Workspace {
    // Folders. ProgramDir is the executable's folder. DataDir holds what the program
    // writes (Velmora.xml, Ethernet_Update.xml, PROJECTS, the user's LANGUAGE); MasterDir
    // and ShippedLanguageDir hold what ships. In portable mode all of them lie beside
    // the executable and LanguageDir is ShippedLanguageDir.
    FolderMode Mode = FolderMode::Portable;
    std::filesystem::path ProgramDir;
    std::filesystem::path DataDir;
    std::filesystem::path MasterDir;
    std::filesystem::path ProjectsDir;
    std::filesystem::path LanguageDir;
    std::filesystem::path ShippedLanguageDir;
    // Where the updater is looked for, in this order.
    std::vector<std::filesystem::path> UpdaterDirs;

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

    // Portable mode: ProgramDir and every folder beside it.
    void setProgramDir(const std::filesystem::path& programDir);

    // Chooses the mode for `environment` and sets every folder accordingly.
    void placeFolders(const FolderEnvironment& environment);

    // The folders holding language files, the user's first: a language file there wins
    // over a shipped one of the same name. One folder in portable mode.
    std::vector<std::filesystem::path> languageDirs() const;

    // The folders the start-up creates when missing, parents first. In installed mode
    // nothing is created beside the executable or among the shipped files.
    std::vector<std::filesystem::path> foldersToCreate() const;

    // Opens the configuration `name` when its folder exists under ProjectsDir,
    // else leaves none open; ProjectName keeps the name either way.
    void restoreProject(const std::string& name);
};

}  // namespace velmora
