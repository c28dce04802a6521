/*
 * Fills and serializes the converter's parameter record. Set_Default_Parameters zeroes the 720
 * bytes and sets the fixed ports and bytes, then Read_ParGen overlays the addresses, array sizes
 * and bit rate taken from the ParGen texts. Build_Parameter_Image splits the record into the
 * 2048-byte bank1 image and appends its byte sum. Every write goes through the bounds-checked
 * field helper, so an offset past the record throws std::out_of_range instead of writing beyond
 * it.
 */
#include "device/device_parameters.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/little_endian.h"
#include "base/numbers.h"

namespace velmora {
namespace {

// The four bytes of an address, mask or gateway: where they go and their defaults.
struct OctetField {
    std::array<std::optional<std::string>, 4> ParGenTexts::*texts;
    std::size_t offset;
    std::array<std::int32_t, 4> fallbacks;
};

// Each row holds one default per octet, used when that octet's text is absent or not an integer:
// mask texts "255", "255", "x", "0" give 255.255.255.0.
constexpr OctetField kOctetFields[] = {
    {&ParGenTexts::ip, parameter_offset::kIpAddress, {192, 168, 0, 5}},
    {&ParGenTexts::mask, parameter_offset::kSubnetMask, {255, 255, 255, 0}},
    {&ParGenTexts::gateway, parameter_offset::kGateway, {192, 168, 0, 1}},
};

constexpr std::int32_t kDefaultInputSize = 500;
constexpr std::int32_t kDefaultOutputSize = 496;
// Index 6 selects 250000 in bitRateOfIndex's table.
constexpr std::int32_t kDefaultBaudIndex = 6;

// A value without text, or one that is not an integer, takes the key's default.
std::int32_t keyValue(const std::optional<std::string>& text, std::int32_t fallback) {
    return text ? toIntOr(*text, fallback) : fallback;
}

}  // namespace

std::uint8_t* DeviceParameters::field(std::size_t offset, std::size_t width) {
    // A 4-byte field at offset 716 is the last one that fits the 720 bytes.
    if (offset + width > kSize)
        throw std::out_of_range("parameter field beyond the record");
    return bytes.data() + offset;
}

const std::uint8_t* DeviceParameters::field(std::size_t offset, std::size_t width) const {
    // The non-const version only computes a pointer and writes nothing, so one bound check serves
    // both overloads.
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
    // Zeroing first makes every field the configurator does not set stay zero. The second
    // EtherNet/IP port slot gets the same port as the first.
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
    // Any index outside 0..9, negative ones included, gives 250000, the same rate as the default
    // index 6.
    return (index >= 0 && index < kRateCount) ? kRates[index] : 250000;
}

void Read_ParGen(DeviceParameters& parameters, const std::filesystem::path& parGenFile) {
    // Without texts from the file, the record keeps what Set_Default_Parameters wrote.
    if (const std::optional<ParGenTexts> texts = loadParGenTexts(parGenFile))
        Read_ParGen(parameters, *texts);
}

void Read_ParGen(DeviceParameters& parameters, const ParGenTexts& texts) {
    for (const OctetField& field : kOctetFields) {
        for (std::size_t i = 0; i < 4; ++i) {
            const std::int32_t value = keyValue((texts.*field.texts)[i], field.fallbacks[i]);
            // Only the low 8 bits are kept, so an octet text of 300 stores 44 (300 & 0xFF) and -1
            // stores 255.
            parameters.setByte(field.offset + i, static_cast<std::uint8_t>(value & 0xFF));
        }
    }
    // Only the exact text "1" enables the gateway; otherwise the device gets 255.255.255.255.
    if (!texts.isGatewayEnabled()) {
        // This runs after the octet loop, so the all-255 gateway replaces whatever the gateway
        // texts gave.
        for (std::size_t offset = 0; offset < 4; ++offset)
            parameters.setByte(parameter_offset::kGateway + offset, 255);
    }
    parameters.setWord32(parameter_offset::kInputSize,
                         static_cast<std::uint32_t>(keyValue(texts.bytesIn, kDefaultInputSize)));
    parameters.setWord32(parameter_offset::kOutputSize,
                         static_cast<std::uint32_t>(keyValue(texts.bytesOut, kDefaultOutputSize)));
    parameters.setWord32(parameter_offset::kBitRate,
                         bitRateOfIndex(keyValue(texts.canBaud, kDefaultBaudIndex)));
}

std::uint32_t parameterImageChecksum(const std::uint8_t* image) {
    std::uint32_t sum = 0;
    // The zero fill between head and tail is summed too and adds nothing. 2044 bytes of at most
    // 255 each stay far below the 32-bit limit.
    for (std::size_t offset = 0; offset < kChecksumOffset; ++offset)
        sum += image[offset];
    return sum;
}

std::vector<std::uint8_t> Build_Parameter_Image(const DeviceParameters& parameters) {
    std::vector<std::uint8_t> image(kBank1Size, 0);
    // Record bytes 0..587 go to the image start and bytes 588..719 go to 1912..2043, ending just
    // before the checksum at 2044.
    const auto head = parameters.bytes.begin() + kRecordHeadSize;
    std::copy(parameters.bytes.begin(), head, image.begin());
    std::copy(head, parameters.bytes.end(), image.begin() + kRecordTailImageOffset);
    // The sum is taken over the finished image, after both copies, and is stored least significant
    // byte first in bytes 2044..2047.
    putLe32(image.data() + kChecksumOffset, parameterImageChecksum(image.data()));
    return image;
}

}  // namespace velmora
