#pragma once
#include <string>
#include <utility>

#include "support/device_project.h"

// Configurations for the array map's tests: the five files of a folder, each as given.
namespace velmora::testing {

inline Attributes receiveRow(const std::string& cobId, const std::string& dimension,
                             const std::string& mnemonic = "", const std::string& type = "2.0A (11 bits)") {
    return {{"Cob_Id", cobId},
            {"Type", type},
            {"Dimension", dimension},
            {"TimeOut", "100"},
            {"Mnemonic", mnemonic}};
}

inline Attributes sendRow(const std::string& cobId, const std::string& dimension,
                          const std::string& mnemonic = "", const std::string& type = "2.0A (11 bits)") {
    return {{"Cob_Id", cobId},         {"Type", type},        {"Dimension", dimension},
            {"Send_Type", "On Timer"}, {"Timer_Send", "100"}, {"Mnemonic", mnemonic}};
}

inline std::string sizes(const std::string& in, const std::string& out) {
    return parGenXml({{"Eth_NumByte_IN", in}, {"Eth_NumByte_OUT", out}});
}

// A configuration folder: each file as given, or absent when its text is empty.
struct ArrayMapFiles {
    std::string parGen;
    std::string receiveFrames;
    std::string receiveInfo;
    std::string sendFrames;
    std::string sendInfo;
};

// A line break in an attribute reaches the reader only as a character reference.
inline std::string withLineBreaks(std::string xml) {
    for (std::size_t at = xml.find("&amp;#10;"); at != std::string::npos; at = xml.find("&amp;#10;", at))
        xml.replace(at, 9, "&#10;");
    return xml;
}

inline void writeProject(const DeviceProject& project, const ArrayMapFiles& files) {
    const std::pair<const char*, const std::string*> all[] = {{"ParGen.xml", &files.parGen},
                                                              {"Receive_Frame.xml", &files.receiveFrames},
                                                              {"Receive_Info.xml", &files.receiveInfo},
                                                              {"Send_Frame.xml", &files.sendFrames},
                                                              {"Send_Info.xml", &files.sendInfo}};
    for (const auto& [name, text] : all)
        if (!text->empty())
            project.write(name, *text);
}

}  // namespace velmora::testing
