#include "device/device_parameters.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/file_io.h"
#include "base/little_endian.h"
#include "base/numbers.h"
#include "base/xml_file.h"

namespace velmora {
namespace {

struct ByteKey {
    const char* name;
    std::size_t offset;
    std::int32_t fallback;
};

// The byte keys of ParGen.xml in the order they are read.
constexpr ByteKey kByteKeys[] = {
    {"Eth_IP1", 40, 192},  {"Eth_IP2", 41, 168},  {"Eth_IP3", 42, 0},   {"Eth_IP4", 43, 5},
    {"Eth_SM1", 44, 255},  {"Eth_SM2", 45, 255},  {"Eth_SM3", 46, 255}, {"Eth_SM4", 47, 0},
    {"Eth_GAT1", 48, 192}, {"Eth_GAT2", 49, 168}, {"Eth_GAT3", 50, 0},  {"Eth_GAT4", 51, 1},
};

constexpr std::int32_t kDefaultInputSize = 500;
constexpr std::int32_t kDefaultOutputSize = 496;
constexpr std::int32_t kDefaultBaudIndex = 6;

std::int32_t keyValue(pugi::xml_node root, const char* key, std::int32_t fallback) {
    const std::optional<std::string> text = leafText(root, key);
    return text ? toIntOr(*text, fallback) : fallback;
}

// Only the exact text "1" enables the gateway; otherwise the device gets 255.255.255.255.
bool gatewayEnabled(pugi::xml_node root) {
    return leafText(root, "Eth_EN_GAT") == std::optional<std::string>("1");
}

}  // namespace

std::uint8_t* DeviceParameters::field(std::size_t offset, std::size_t width) {
    if (offset + width > kSize)
        throw std::out_of_range("parameter field beyond the record");
    return bytes.data() + offset;
}

const std::uint8_t* DeviceParameters::field(std::size_t offset, std::size_t width) const {
    return const_cast<DeviceParameters*>(this)->field(offset, width);
}

void DeviceParameters::setWord16(std::size_t offset, std::uint16_t value) {
    putLe16(field(offset, 2), value);
}

void DeviceParameters::setWord32(std::size_t offset, std::uint32_t value) {
    putLe32(field(offset, 4), value);
}

std::uint32_t DeviceParameters::word32(std::size_t offset) const {
    return getLe32(field(offset, 4));
}

void Set_Default_Parameters(DeviceParameters& parameters) {
    parameters.bytes.fill(0);
    parameters.setWord16(parameter_offset::kApplicationPort, kApplicationPort);
    parameters.setWord16(parameter_offset::kEtherNetIpPort, kEtherNetIpPort);
    parameters.setWord16(parameter_offset::kEtherNetIpPort2, kEtherNetIpPort);
    parameters.setByte(parameter_offset::kFixedByte96, 0x80);
    parameters.setByte(parameter_offset::kFixedByte99, 1);
}

std::uint32_t bitRateOfIndex(std::int32_t index) {
    static constexpr std::uint32_t kRates[] = {10000,  20000,  50000,  62500,  100000,
                                               125000, 250000, 500000, 800000, 1000000};
    constexpr std::int32_t kRateCount = static_cast<std::int32_t>(std::size(kRates));
    return (index >= 0 && index < kRateCount) ? kRates[index] : 250000;
}

void Read_ParGen(DeviceParameters& parameters, const std::filesystem::path& parGenFile) {
    if (isMissingFile(parGenFile))
        return;
    pugi::xml_document document;
    loadXmlFile(document, parGenFile);
    const pugi::xml_node root = rootNode(document);

    for (const ByteKey& key : kByteKeys) {
        parameters.setByte(key.offset,
                           static_cast<std::uint8_t>(keyValue(root, key.name, key.fallback) & 0xFF));
    }
    if (!gatewayEnabled(root)) {
        for (std::size_t offset = 0; offset < 4; ++offset)
            parameters.setByte(parameter_offset::kGateway + offset, 255);
    }
    parameters.setWord32(parameter_offset::kInputSize,
                         static_cast<std::uint32_t>(keyValue(root, "Eth_NumByte_IN", kDefaultInputSize)));
    parameters.setWord32(parameter_offset::kOutputSize,
                         static_cast<std::uint32_t>(keyValue(root, "Eth_NumByte_OUT", kDefaultOutputSize)));
    parameters.setWord32(parameter_offset::kBitRate,
                         bitRateOfIndex(keyValue(root, "Can_Baud", kDefaultBaudIndex)));
}

std::uint32_t parameterImageChecksum(const std::uint8_t* image) {
    std::uint32_t sum = 0;
    for (std::size_t offset = 0; offset < kChecksumOffset; ++offset)
        sum += image[offset];
    return sum;
}

std::vector<std::uint8_t> Build_Parameter_Image(const DeviceParameters& parameters) {
    std::vector<std::uint8_t> image(kParameterImageSize, 0);
    const auto head = parameters.bytes.begin() + kRecordHeadSize;
    std::copy(parameters.bytes.begin(), head, image.begin());
    std::copy(head, parameters.bytes.end(), image.begin() + kRecordTailImageOffset);
    putLe32(image.data() + kChecksumOffset, parameterImageChecksum(image.data()));
    return image;
}

}  // namespace velmora
