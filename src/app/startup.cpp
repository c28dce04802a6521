/*
 * Runs the workspace start-up in a fixed order: folders, settings, language texts, then the
 * restored configuration and its file paths. It gathers the problems found along the way for the
 * caller to report.
 */
#include "app/startup.h"

#include "base/file_io.h"
#include "base/settings.h"
#include "language/text_numbers.h"

namespace velmora {

std::vector<std::string> startUpWorkspace(Workspace& workspace, TextTable& texts,
                                          const FolderEnvironment& environment) {
    std::vector<std::string> problems;
    workspace.placeFolders(environment);
    for (const std::filesystem::path& folder : workspace.foldersToCreate()) {
        if (workspace.Mode == FolderMode::Installed)
            createPrivateFoldersQuietly(folder);
        else
            createFolderQuietly(folder);
    }

    // Cleared first, so the project name afterwards is only what the settings file sets.
    workspace.ProjectName.clear();
    const auto settingsProblem = loadSettingsFile(workspace);

    // The language is loaded after the settings, which choose LanguageName, and before the
    // settings problem is worded, so that message comes in the chosen language.
    const auto languageProblem = Load_Language(texts, workspace.languageDirs(), workspace.LanguageName);
    if (settingsProblem)
        problems.push_back(texts[main_window_text::kSettingsUnreadable] + *settingsProblem);
    if (languageProblem)
        problems.push_back(*languageProblem);

    workspace.restoreProject(workspace.ProjectName);
    workspace.Set_Files();
    workspace.RowClipboard.clear();
    return problems;
}

std::vector<std::string> startUpWorkspace(Workspace& workspace, TextTable& texts,
                                          const std::filesystem::path& programDir) {
    return startUpWorkspace(workspace, texts, systemFolderEnvironment(programDir));
}

}  // namespace velmora
