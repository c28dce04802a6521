#include "base/settings.h"

#include "base/file_io.h"
#include "base/xml_file.h"

namespace velmora {
namespace {

bool readFlag(pugi::xml_node group, const char* name) {
    return leafText(group, name) == std::optional<std::string>("1");
}

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

void addLeaf(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

}  // namespace

void setDefaultSettings(Workspace& workspace) {
    workspace.ProjectName.clear();
    workspace.ProjectDir.clear();
    workspace.DeviceIpAddress = "192.168.2.205";
    workspace.LanguageName = "English";
    workspace.EnableInternet = false;
    workspace.EnableUpdateCheck = false;
    workspace.JumpFieldOnEnter = false;
    workspace.AutoSizeOnDoubleClick = false;
}

void readSettings(Workspace& workspace, const pugi::xml_document& document) {
    setDefaultSettings(workspace);
    const pugi::xml_node root = rootNode(document);
    workspace.ProjectName = leafText(childElement(root, "lastproj"), "projectname").value_or("");
    workspace.DeviceIpAddress =
        leafText(childElement(root, "lastipadd"), "ipaddress").value_or("192.168.2.205");
    workspace.LanguageName = leafText(childElement(root, "lastlang"), "language").value_or("English");
    const pugi::xml_node flags = childElement(root, "lastinternet");
    workspace.EnableInternet = readFlag(flags, "enable_internet");
    workspace.EnableUpdateCheck = readFlag(flags, "enable_update");
    workspace.JumpFieldOnEnter = readFlag(flags, "enable_jump_field_tables");
    workspace.AutoSizeOnDoubleClick = readFlag(flags, "Double_Click_Auto_Size");
}

std::optional<std::string> loadSettingsFile(Workspace& workspace) {
    setDefaultSettings(workspace);
    const auto file = workspace.DataDir / kSettingsFileName;
    if (isMissingFile(file))
        return std::nullopt;
    try {
        pugi::xml_document document;
        loadXmlFile(document, file);
        readSettings(workspace, document);
        return std::nullopt;
    } catch (const FileError& error) {
        return std::string(error.what());
    }
}

namespace {

void buildSettingsDocument(pugi::xml_document& document, const Workspace& workspace) {
    pugi::xml_node root = document.append_child("Conf_Settings");
    addLeaf(root.append_child("lastproj"), "projectname", workspace.ProjectName);
    addLeaf(root.append_child("lastipadd"), "ipaddress", workspace.DeviceIpAddress);
    addLeaf(root.append_child("lastlang"), "language", workspace.LanguageName);
    pugi::xml_node flags = root.append_child("lastinternet");
    addLeaf(flags, "enable_internet", flagText(workspace.EnableInternet));
    addLeaf(flags, "enable_update", flagText(workspace.EnableUpdateCheck));
    addLeaf(flags, "enable_jump_field_tables", flagText(workspace.JumpFieldOnEnter));
    addLeaf(flags, "Double_Click_Auto_Size", flagText(workspace.AutoSizeOnDoubleClick));
}

}  // namespace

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
