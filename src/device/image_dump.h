#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/frame_table.h"

namespace velmora {

// The fields of a bank1.bin that the configurator fills, read back from the image.
struct ParameterBlockSummary {
    std::uint32_t bitRate = 0;
    std::array<std::uint8_t, 4> ipAddress{};
    std::array<std::uint8_t, 4> subnetMask{};
    std::array<std::uint8_t, 4> gateway{};
    std::uint16_t applicationPort = 0;
    std::uint16_t etherNetIpPort = 0;
    std::uint16_t etherNetIpPort2 = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t inputSize = 0;
    std::uint32_t outputSize = 0;
    std::uint32_t storedChecksum = 0;
    std::uint32_t computedChecksum = 0;
};

// `image` holds kBank1Size bytes.
ParameterBlockSummary decodeParameterImage(const std::uint8_t* image);

// A bank file decoded for people (lines of text) or programs (one JSON document).
struct BankDump {
    std::string output;   // the decoded content (in text form empty when the size is neither bank's)
    std::string problem;  // why the file is not a sound bank, or empty
};

// Decodes the bytes of a bank file, recognised by their size (kBank1Size: bank1.bin,
// kBank2Size: bank2.bin). `name` is shown as the file's name.
BankDump dumpBankFile(const std::string& name, std::string_view bytes, bool json);

}  // namespace velmora
