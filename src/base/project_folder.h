#pragma once
#include <filesystem>

namespace velmora {

// The fixed names inside a configuration folder.
inline constexpr const char* kParGenFileName = "ParGen.xml";
inline constexpr const char* kReceiveFrameFileName = "Receive_Frame.xml";
inline constexpr const char* kReceiveInfoFileName = "Receive_Info.xml";
inline constexpr const char* kSendFrameFileName = "Send_Frame.xml";
inline constexpr const char* kSendInfoFileName = "Send_Info.xml";
inline constexpr const char* kBinFolderName = "bin";
inline constexpr const char* kBank1FileName = "bank1.bin";
inline constexpr const char* kBank2FileName = "bank2.bin";

// The files of one configuration: its folder, the five project files and the two
// banks. Everything that works on a configuration (the compiler, the check, the
// array map, the command line) takes this value, never the whole workspace.
struct ProjectFiles {
    std::filesystem::path folder;
    std::filesystem::path parGen;
    std::filesystem::path receiveFrames;
    std::filesystem::path receiveInfo;
    std::filesystem::path sendFrames;
    std::filesystem::path sendInfo;
    std::filesystem::path binFolder;
    std::filesystem::path bank1;
    std::filesystem::path bank2;

    // The files of the configuration folder `folder`.
    static ProjectFiles in(const std::filesystem::path& folder) {
        const std::filesystem::path bin = folder / kBinFolderName;
        return {folder,
                folder / kParGenFileName,
                folder / kReceiveFrameFileName,
                folder / kReceiveInfoFileName,
                folder / kSendFrameFileName,
                folder / kSendInfoFileName,
                bin,
                bin / kBank1FileName,
                bin / kBank2FileName};
    }
};

}  // namespace velmora
