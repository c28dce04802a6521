#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/workspace.h"
#include "language/text_table.h"

namespace velmora {

// The start-up of the workspace: the folders of the mode the environment calls for
// (created when missing; a folder that cannot be created is not reported, every save
// into it is), the settings, the texts of the chosen language, the restored
// configuration and its file paths. Returns the problems the user should be told of
// once (a settings or language file that could not be read); start-up completes in
// every case.
std::vector<std::string> startUpWorkspace(Workspace& workspace, TextTable& texts,
                                          const FolderEnvironment& environment);
// The same in the machine's environment for a program in `programDir`.
std::vector<std::string> startUpWorkspace(Workspace& workspace, TextTable& texts,
                                          const std::filesystem::path& programDir);

}  // namespace velmora
