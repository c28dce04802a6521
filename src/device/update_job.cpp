/*
 * Builds the XML job that the external updater program reads to write firmware and configuration
 * banks to the device. buildUpdateJobDocument writes the job header, and addOperations appends one
 * Operation per file: the firmware first when chosen, then bank1 and bank2 when the configuration
 * is chosen. Only the last operation sets GoToApp_After, so the device leaves its boot loader
 * after the final write. updateJobXml returns the document as text, and writeUpdateJob saves the
 * same document to updateJobFile(dataDir).
 */
#include "device/update_job.h"

#include <pugixml.hpp>

#include "base/file_io.h"
#include "base/project_folder.h"
#include "base/xml_file.h"
#include "device/device_parameters.h"

namespace velmora {
namespace {

// The boot loader's ports, in the job and in each of its operations.
constexpr const char* kBootPort = "2008";
constexpr const char* kBootPortSecondary = "2007";

// One file for the updater to load, with the values that differ between the three
// kinds of operation.
struct Operation {
    // The path of the file to load, written into Ope_FileName.
    std::string fileName;
    const char* startAddress;
    const char* bankType;
    bool readBack;
    const char* writeCss;
    const char* addressCss;
    bool goToAppAfter;
};

// Children appear in the order they are added, which fixes the element order of the job file.
void addLeaf(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node element = parent.append_child(name);
    // An empty value is an element without any text.
    if (!text.empty())
        element.text().set(text.c_str());
}

const char* flag(bool value) {
    return value ? "1" : "0";
}

// Every operation gets the same fixed values apart from the fields taken from `op`. Its IP address
// stays empty, because the device address is given once in the job header.
void addOperation(pugi::xml_node operations, const Operation& op) {
    pugi::xml_node node = operations.append_child("Operation");
    addLeaf(node, "Ope_Protection_Enabled", "");
    addLeaf(node, "Ope_GoToBoot_Before", "0");
    addLeaf(node, "Ope_GoToApp_Before", "0");
    addLeaf(node, "Ope_IP_Address", "");
    addLeaf(node, "Ope_Port", kBootPort);
    addLeaf(node, "Ope_Port_Sec", kBootPortSecondary);
    addLeaf(node, "Ope_Erase_Memory", "0");
    addLeaf(node, "Ope_FileName", op.fileName);
    addLeaf(node, "Ope_Start_Address", op.startAddress);
    addLeaf(node, "Ope_Memory_Type", "0");
    addLeaf(node, "Ope_Bank_Type", op.bankType);
    addLeaf(node, "Ope_Read_Back", flag(op.readBack));
    addLeaf(node, "Ope_Write_CSS", op.writeCss);
    addLeaf(node, "Ope_Address_CSS", op.addressCss);
    addLeaf(node, "Ope_Command_CSS", "0x0B");
    addLeaf(node, "Ope_Write_Internal_Data", "0");
    addLeaf(node, "Ope_WID_Address", "0x78200");
    addLeaf(node, "Ope_WID_Command", "0x0B");
    addLeaf(node, "Ope_WID_Data", "");
    addLeaf(node, "Ope_GoToApp_After", flag(op.goToAppAfter));
}

void addOperations(pugi::xml_node operations, const UpdateJob& job) {
    const UpdateChoice& choice = job.choice;
    // Firmware always comes before the configuration banks in the operation list.
    if (choice.firmware) {
        // The device stays in its boot loader when the configuration follows.
        addOperation(operations, {(job.masterDir / "Sim80352.sim").string(), "0x8000", "1",
                                  choice.readFirmware, "1", "0x78100", !choice.configuration});
    }
    if (choice.configuration) {
        // The bank paths are those of the project folder, not of masterDir.
        const ProjectFiles files = ProjectFiles::in(job.projectDir);
        // bank1 and then bank2; both are read back according to readConfiguration, and only bank2,
        // the last one, returns to the application.
        addOperation(operations,
                     {files.bank1.string(), "0x68000", "2", choice.readConfiguration, "0", "0x50100", false});
        addOperation(operations,
                     {files.bank2.string(), "0x50000", "2", choice.readConfiguration, "0", "0x50100", true});
    }
}

}  // namespace

std::filesystem::path updateJobFile(const std::filesystem::path& dataDir) {
    return dataDir / kUpdateJobFileName;
}

std::filesystem::path updaterProgram(const std::filesystem::path& folder) {
#ifdef _WIN32
    return folder / "Ethernet_Update.exe";
#else
    return folder / "Ethernet_Update";
#endif
}

// Returns the first folder's program that exists. If none exists, it still returns the path in the
// first folder, or the bare name for an empty list, so the caller must check that the file exists.
std::filesystem::path findUpdaterProgram(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        if (isExistingFile(updaterProgram(folder)))
            return updaterProgram(folder);
    }
    return folders.empty() ? updaterProgram({}) : updaterProgram(folders.front());
}

namespace {

// The header carries the device address and the application and boot ports, and is followed by a
// single Protections entry and the operation list.
void buildUpdateJobDocument(pugi::xml_document& document, const UpdateJob& job) {
    pugi::xml_node root = document.append_child("Ethernet_Update");
    addLeaf(root, "Version", "1000");
    addLeaf(root, "Title", std::string("Zandrik - ") + kSoftwareCode + " Ethernet Update");
    addLeaf(root, "IP_Address_Dev", job.deviceAddress);
    addLeaf(root, "Application_Port", std::to_string(kApplicationPort));
    addLeaf(root, "Boot_Port", kBootPort);
    addLeaf(root, "Boot_Port_Sec", kBootPortSecondary);
    addLeaf(root, "Address_Protection", "0x78000");
    addLeaf(root.append_child("Protections"), "Protection", "0x2C5");
    addOperations(root.append_child("Operations"), job);
}

}  // namespace

std::string updateJobXml(const UpdateJob& job) {
    pugi::xml_document document;
    buildUpdateJobDocument(document, job);
    return xmlToString(document);
}

void writeUpdateJob(const std::filesystem::path& dataDir, const UpdateJob& job) {
    pugi::xml_document document;
    buildUpdateJobDocument(document, job);
    saveXmlFile(document, updateJobFile(dataDir));
}

}  // namespace velmora
