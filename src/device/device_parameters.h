#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "comm/par_gen.h"

namespace velmora {

// The converter's parameter record, held as the device stores it: 720 bytes, every
// multi-byte field least significant byte first.
struct DeviceParameters {
    static constexpr std::size_t kSize = 720;
    std::array<std::uint8_t, kSize> bytes{};

    void setByte(std::size_t offset, std::uint8_t value) { bytes.at(offset) = value; }
    void setWord16(std::size_t offset, std::uint16_t value);
    void setWord32(std::size_t offset, std::uint32_t value);
    std::uint32_t word32(std::size_t offset) const;

private:
    // The bytes of a field of `width` bytes at `offset`; throws std::out_of_range past the end.
    std::uint8_t* field(std::size_t offset, std::size_t width);
    const std::uint8_t* field(std::size_t offset, std::size_t width) const;
};

// Offsets of the fields the configurator fills; every other byte stays zero.
namespace parameter_offset {
inline constexpr std::size_t kBitRate = 0;           // 32-bit, bit/s
inline constexpr std::size_t kIpAddress = 40;        // four bytes
inline constexpr std::size_t kSubnetMask = 44;       // four bytes
inline constexpr std::size_t kGateway = 48;          // four bytes
inline constexpr std::size_t kApplicationPort = 52;  // 16-bit
inline constexpr std::size_t kEtherNetIpPort = 54;   // 16-bit
inline constexpr std::size_t kEtherNetIpPort2 = 56;  // 16-bit
inline constexpr std::size_t kFixedByte96 = 96;      // always 0x80
inline constexpr std::size_t kFixedByte99 = 99;      // always 1
inline constexpr std::size_t kFrameCount = 112;      // 32-bit
inline constexpr std::size_t kInputSize = 116;       // 32-bit, EtherNet/IP input array bytes
inline constexpr std::size_t kOutputSize = 120;      // 32-bit, EtherNet/IP output array bytes
}  // namespace parameter_offset

// Layout of bank1.bin: record bytes 0..587, a zero fill, record bytes 588..719, checksum.
inline constexpr std::size_t kParameterImageSize = 2048;
inline constexpr std::size_t kRecordHeadSize = 588;
inline constexpr std::size_t kRecordTailImageOffset = 1912;
inline constexpr std::size_t kChecksumOffset = 2044;
inline constexpr std::uint16_t kApplicationPort = 10000;
inline constexpr std::uint16_t kEtherNetIpPort = 44818;

// Zeroes the record and sets the fixed values (ports, bytes 96 and 99).
void Set_Default_Parameters(DeviceParameters& parameters);

// Reads ParGen.xml into the record; a missing file leaves its fields zero, a missing or
// non-integer key takes that key's default. Throws FileError for a malformed file.
void Read_ParGen(DeviceParameters& parameters, const std::filesystem::path& parGenFile);
// The same for what the file's reader found in it.
void Read_ParGen(DeviceParameters& parameters, const ParGenTexts& texts);

// The bit rate that a `Can_Baud` list index stands for; 250000 for any other number.
std::uint32_t bitRateOfIndex(std::int32_t index);

// The 2048-byte image of the record, with the byte sum of its first 2044 bytes last.
std::vector<std::uint8_t> Build_Parameter_Image(const DeviceParameters& parameters);

// Sum of the bytes at 0..2043 of a parameter image, each as an unsigned 8-bit value.
std::uint32_t parameterImageChecksum(const std::uint8_t* image);

}  // namespace velmora
