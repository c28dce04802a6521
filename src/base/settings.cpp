/*
 * Maps the Workspace settings to Velmora.xml and back through two tables of member pointers.
 * Defaults, reading and writing all walk the same tables, so one table entry gives a setting all
 * three. Reading always starts from the defaults, so a value the document lacks keeps its default.
 * Loading turns a FileError into a returned message, while saving lets it propagate.
 */
#include "base/settings.h"

#include "base/file_io.h"
#include "base/xml_file.h"

namespace velmora {
namespace {

// The names of Velmora.xml, in the order they are written: a root, one group element
// per text value, and one group of flags stored as "1" or "0".
constexpr const char* kRoot = "Conf_Settings";
constexpr const char* kFlagGroup = "lastinternet";

// A setting stored as <group><name>text</name></group> directly under the root.
struct TextSetting {
    const char* group;
    const char* name;
    std::string Workspace::*value;
};
const TextSetting kTextSettings[] = {{"lastproj", "projectname", &Workspace::ProjectName},
                                     {"lastipadd", "ipaddress", &Workspace::DeviceIpAddress},
                                     {"lastlang", "language", &Workspace::LanguageName}};

// A flag stored as a leaf of the one flag group.
struct FlagSetting {
    const char* name;
    bool Workspace::*value;
};
const FlagSetting kFlagSettings[] = {{"enable_internet", &Workspace::EnableInternet},
                                     {"enable_update", &Workspace::EnableUpdateCheck},
                                     {"enable_jump_field_tables", &Workspace::JumpFieldOnEnter},
                                     {"Double_Click_Auto_Size", &Workspace::AutoSizeOnDoubleClick}};

void addLeaf(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

}  // namespace

void setDefaultSettings(Workspace& workspace) {
    // A workspace's own initial values are the settings' defaults.
    static const Workspace defaults;
    for (const TextSetting& setting : kTextSettings)
        workspace.*setting.value = defaults.*setting.value;
    for (const FlagSetting& flag : kFlagSettings)
        workspace.*flag.value = defaults.*flag.value;
    // ProjectDir is in neither table; clearing it leaves no configuration open, while ProjectName
    // takes its default from the table.
    workspace.ProjectDir.clear();
}

void readSettings(Workspace& workspace, const pugi::xml_document& document) {
    setDefaultSettings(workspace);
    const pugi::xml_node root = rootNode(document);
    for (const TextSetting& setting : kTextSettings) {
        // leafText gives nullopt for a missing group or leaf, or a leaf with more than one child
        // or no text, and the default set above then stays.
        if (std::optional<std::string> text = leafText(childElement(root, setting.group), setting.name))
            workspace.*setting.value = std::move(*text);
    }
    // Only the exact text "1" sets a flag.
    const pugi::xml_node flags = childElement(root, kFlagGroup);
    // A missing group or leaf, or text such as "true" or " 1", sets the flag false, which matches
    // every shown default.
    for (const FlagSetting& flag : kFlagSettings)
        workspace.*flag.value = leafText(flags, flag.name) == std::optional<std::string>("1");
}

std::optional<std::string> loadSettingsFile(Workspace& workspace) {
    setDefaultSettings(workspace);
    const auto file = workspace.DataDir / kSettingsFileName;
    // A missing file is not an error: the defaults set above stand and nothing is reported.
    if (isMissingFile(file))
        return std::nullopt;
    try {
        pugi::xml_document document;
        // A throw here comes before readSettings, so the workspace holds exactly the defaults when
        // the message is returned.
        loadXmlFile(document, file);
        readSettings(workspace, document);
        return std::nullopt;
    } catch (const FileError& error) {
        return std::string(error.what());
    }
}

namespace {

void buildSettingsDocument(pugi::xml_document& document, const Workspace& workspace) {
    pugi::xml_node root = document.append_child(kRoot);
    for (const TextSetting& setting : kTextSettings)
        addLeaf(root.append_child(setting.group), setting.name, workspace.*setting.value);
    pugi::xml_node flags = root.append_child(kFlagGroup);
    for (const FlagSetting& flag : kFlagSettings)
        addLeaf(flags, flag.name, workspace.*flag.value ? "1" : "0");
}

}  // namespace

// Builds the same document as Save_Setting, but a value XML cannot carry throws UnwritableXml
// here, whereas saving wraps it in a FileError.
std::string settingsDocument(const Workspace& workspace) {
    pugi::xml_document document;
    buildSettingsDocument(document, workspace);
    return xmlToString(document);
}

void Save_Setting(const Workspace& workspace) {
    pugi::xml_document document;
    buildSettingsDocument(document, workspace);
    saveXmlFile(document, workspace.DataDir / kSettingsFileName);
}

}  // namespace velmora
