#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/workspace.h"
#include "language/text_table.h"

namespace velmora {

// A name that a folder on every supported system can hold, so that a configuration
// copied to Windows still opens: no separators or characters Windows refuses, no
// control characters, no trailing blank or dot, no device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, with or without an extension), not "." or "..", and no
// leading dot (such a folder would be hidden and never listed by the open dialog).
bool isPortableConfigurationName(std::string_view name);

// The text in the form used to compare configuration names without regard to case.
std::string comparableName(std::string_view name);

// The configurations under `projectsDir`: the names of its sub-folders, leaving out
// hidden entries (names starting with ".") and everything that is not a folder. A
// missing or unreadable folder gives none. The names come in the order a folder that
// ignores case lists them (see sortConfigurationNames), whatever this file system's
// own order is.
std::vector<std::string> listConfigurations(const std::filesystem::path& projectsDir);

// Orders names as a file system that ignores case lists its folders: by the
// names compared without regard to case; names equal in that comparison (only a
// case-sensitive system holds both) by their plain bytes, so the order is total.
void sortConfigurationNames(std::vector<std::string>& names);

// Position in `names` of the first name equal to `name` without regard to case, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name);

// The open configuration's folder name below ProjectsDir; empty when none is open.
std::string currentConfigurationName(const Workspace& workspace);

// Creates the configuration `name` (taken as typed) with its empty "bin" folder and
// makes it the active one. Returns the message of the first failure instead:
// 107 for an empty name, 106 when a folder of that name exists in any case, 105 for
// a name that is not portable or a folder that cannot be created. Nothing is created
// or changed on failure. A "bin" folder that cannot be created is not reported.
std::optional<std::string> createConfiguration(Workspace& workspace, const TextTable& texts,
                                               const std::string& name);

// Makes the existing configuration `name` the active one. Refuses (false, nothing
// changed) an empty name or one whose folder is not a configuration folder.
bool openConfiguration(Workspace& workspace, const std::string& name);

}  // namespace velmora
