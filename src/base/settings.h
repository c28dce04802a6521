#pragma once
#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "base/workspace.h"

namespace velmora {

inline constexpr const char* kSettingsFileName = "Velmora.xml";

// Puts every setting to its default (no configuration stored).
void setDefaultSettings(Workspace& workspace);

// Reads the settings value by value from a loaded document: the root is the first
// node, whatever it is; a value that is missing or not a single run of text takes
// its default without affecting the others. Only the text "1" sets a flag.
void readSettings(Workspace& workspace, const pugi::xml_document& document);

// Loads DataDir/Velmora.xml into the workspace. A missing file gives the
// defaults. A file that cannot be read or is not well-formed gives the defaults too,
// and its problem is returned so that the user can be told.
std::optional<std::string> loadSettingsFile(Workspace& workspace);

// The settings file's exact text.
std::string settingsDocument(const Workspace& workspace);

// Writes DataDir/Velmora.xml atomically; throws FileError on failure.
void Save_Setting(const Workspace& workspace);

}  // namespace velmora
