#include "app/startup.h"

#include "base/file_io.h"
#include "base/settings.h"

namespace velmora {

std::vector<std::string> startUpWorkspace(Workspace& workspace, TextTable& texts,
                                          const std::filesystem::path& programDir) {
    std::vector<std::string> problems;
    workspace.setProgramDir(programDir);
    createFolderQuietly(workspace.MasterDir);
    createFolderQuietly(workspace.ProjectsDir);
    createFolderQuietly(workspace.LanguageDir);

    workspace.ProjectName.clear();
    const auto settingsProblem = loadSettingsFile(workspace);

    const auto languageProblem = Load_Language(texts, workspace.LanguageDir, workspace.LanguageName);
    if (settingsProblem)
        problems.push_back(texts[kTextSettingsUnreadable] + *settingsProblem);
    if (languageProblem)
        problems.push_back(*languageProblem);

    workspace.restoreProject(workspace.ProjectName);
    workspace.Set_Files();
    workspace.RowClipboard.clear();
    return problems;
}

}  // namespace velmora
