/*
 * Builds the XML files of a device configuration inside a temporary folder. Free functions compose
 * the text: xmlEscaped escapes values, rowXml turns an ordered attribute list into a self-closing
 * row element, and projectDocument wraps content in a root element followed by the version
 * comment. The frame and info helpers place rows under the root names that each file uses.
 * DeviceProject owns a TempDir and a Workspace whose ProjectDir is a "Test" folder inside it;
 * write puts a file there, and writeDialogProject fills such a folder with a complete reference
 * configuration.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/workspace.h"
#include "support/temp_dir.h"

namespace velmora::testing {

// Attributes of one row, in the order they are written.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Only &, < and " are escaped, which is enough for element text and for double-quoted attribute
// values; > and ' pass unchanged. For example, "a<b" becomes "a&lt;b".
inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Names are written unescaped and in vector order, so {{"Cob_Id", "0x1"}} gives <row
// Cob_Id="0x1"/>.
inline std::string rowXml(const Attributes& attributes) {
    std::string row = "<row";
    for (const auto& [name, value] : attributes)
        row += " " + name + "=\"" + xmlEscaped(value) + "\"";
    return row + "/>";
}

inline std::string rowsXml(const std::vector<Attributes>& rows) {
    std::string text;
    for (const Attributes& row : rows)
        text += rowXml(row);
    return text;
}

// The project files as the dialogs write them: root element, then the version comment.
inline std::string projectDocument(const std::string& root, const std::string& content) {
    // The version comment follows the closing root tag, outside the root element.
    return "<" + root + ">" + content + "</" + root + "><!--SW_VERSION = 1.001-->";
}

// Each key becomes a child element of Par_Gen, in the order given.
inline std::string parGenXml(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string content;
    for (const auto& [name, value] : keys)
        content += "<" + name + ">" + xmlEscaped(value) + "</" + name + ">";
    return projectDocument("Par_Gen", content);
}

// The communication parameters of the reference project: 192.168.0.5/255.255.255.0,
// gateway 192.168.0.1 enabled, 500 input and 496 output bytes, 250K.
inline std::vector<std::pair<std::string, std::string>> referenceParGenKeys() {
    return {{"Eth_IP1", "192"},  {"Eth_IP2", "168"},    {"Eth_IP3", "0"},          {"Eth_IP4", "5"},
            {"Eth_SM1", "255"},  {"Eth_SM2", "255"},    {"Eth_SM3", "255"},        {"Eth_SM4", "0"},
            {"Eth_GAT1", "192"}, {"Eth_GAT2", "168"},   {"Eth_GAT3", "0"},         {"Eth_GAT4", "1"},
            {"Eth_EN_GAT", "1"}, {"Eth_PORT", "44818"}, {"Eth_NumByte_IN", "500"}, {"Eth_NumByte_OUT", "496"},
            {"Can_Baud", "6"}};
}

inline Attributes receiveFrame(const std::string& cobId, const std::string& type,
                               const std::string& dimension, const std::string& timeOut) {
    // Mnemonic is always written, always empty, and always last.
    return {
        {"Cob_Id", cobId}, {"Type", type}, {"Dimension", dimension}, {"TimeOut", timeOut}, {"Mnemonic", ""}};
}

inline Attributes sendFrame(const std::string& cobId, const std::string& type, const std::string& dimension,
                            const std::string& sendType, const std::string& timer) {
    return {{"Cob_Id", cobId},       {"Type", type},        {"Dimension", dimension},
            {"Send_Type", sendType}, {"Timer_Send", timer}, {"Mnemonic", ""}};
}

// A byte-map row: the positions given, "65535" for the rest, always all eight.
inline Attributes mapRow(const std::vector<std::string>& positions) {
    Attributes row;
    // Positions past the eighth are ignored. For example, mapRow({"0", "5"}) gives B1=0, B2=5 and
    // B3 through B8 set to 65535.
    for (std::size_t k = 0; k < 8; ++k) {
        row.emplace_back("B" + std::to_string(k + 1), k < positions.size() ? positions[k] : "65535");
    }
    return row;
}

inline std::string receiveFramesXml(const std::vector<Attributes>& rows) {
    return projectDocument("PROFINET_to_Receive_CAN",
                           "<Receive_Frames>" + rowsXml(rows) + "</Receive_Frames>");
}
inline std::string sendFramesXml(const std::vector<Attributes>& rows) {
    return projectDocument("PROFINET_to_Send_CAN", "<Send_Frames>" + rowsXml(rows) + "</Send_Frames>");
}
inline std::string receiveInfoXml(const std::vector<Attributes>& rows) {
    return projectDocument("Receive_Frames_Info", rowsXml(rows));
}
inline std::string sendInfoXml(const std::vector<Attributes>& rows) {
    return projectDocument("Send_Frames_Info", rowsXml(rows));
}

// A configuration folder of its own with a workspace pointing at it.
class DeviceProject {
public:
    // ProjectName and ProjectDir are set, and the folder is created, before Set_Files is called;
    // dir_ is already constructed here because members are initialized before the constructor body
    // runs.
    DeviceProject() {
        workspace.ProjectName = "Test";
        workspace.ProjectDir = dir_.path() / "Test";
        std::filesystem::create_directories(workspace.ProjectDir);
        workspace.Set_Files();
    }

    void write(const std::string& fileName, const std::string& text) const {
        writeBytes(workspace.ProjectDir / fileName, text);
    }
    // Asks the workspace again on each call, so changes a test makes to the public workspace are
    // seen by bank1() and bank2().
    ProjectFiles files() const { return workspace.projectFiles(); }
    std::filesystem::path bank1() const { return files().bank1; }
    std::filesystem::path bank2() const { return files().bank2; }

    Workspace workspace;

private:
    TempDir dir_;
};

// A configuration as the dialogs write it: the reference parameters, one receive frame
// and two send frames, one of them on data change.
inline void writeDialogProject(const DeviceProject& project) {
    // The info files hold one map row per frame, in the same order as the frame file and with as
    // many positions as that frame's Dimension: two for the 0x123 receive frame, and eight and one
    // for the two send frames.
    project.write("ParGen.xml", parGenXml(referenceParGenKeys()));
    project.write("Receive_Frame.xml",
                  receiveFramesXml({receiveFrame("0x123", "2.0A (11 bits)", "2", "1000")}));
    project.write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "5"})}));
    project.write("Send_Frame.xml",
                  sendFramesXml({sendFrame("0x1FFFFFFF", "2.0B (29 bits)", "8", "On Timer", "500"),
                                 sendFrame("0x7FF", "2.0A (11 bits)", "1", "On Data Change", "500")}));
    project.write("Send_Info.xml",
                  sendInfoXml({mapRow({"10", "11", "12", "13", "14", "15", "16", "17"}), mapRow({"3"})}));
}

// Bytes written as hex pairs separated by blanks ("90 D0 03 00").
inline std::vector<std::uint8_t> hexBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // Reads two characters at a time, so blanks are optional: "90D0" also yields {0x90, 0xD0}.
        // A lone final digit is read as one byte, and stoul throws on characters that are not hex.
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

}  // namespace velmora::testing
