#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "comm/par_gen.h"
#include "device/bank_layout.h"

namespace velmora {

// The converter's parameter record, held as the device stores it: 720 bytes, every
// multi-byte field least significant byte first.
struct DeviceParameters {
    static constexpr std::size_t kSize = kParameterRecordSize;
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

// The port of the converter's own application protocol, fixed in every record and
// in the update job.
inline constexpr std::uint16_t kApplicationPort = 10000;

// Zeroes the record and sets the fixed values (ports, bytes 96 and 99).
void Set_Default_Parameters(DeviceParameters& parameters);

// Reads ParGen.xml into the record; a missing file leaves its fields zero, a missing or
// non-integer key takes that key's default. Throws FileError for a malformed file.
void Read_ParGen(DeviceParameters& parameters, const std::filesystem::path& parGenFile);
// The same for what the file's reader found in it.
void Read_ParGen(DeviceParameters& parameters, const ParGenTexts& texts);

// The bit rate that a CAN rate list index (ParGenTexts::canBaud) stands for; 250000 for any other number.
std::uint32_t bitRateOfIndex(std::int32_t index);

// The kBank1Size-byte image of the record, with the byte sum of the bytes before
// kChecksumOffset last.
std::vector<std::uint8_t> Build_Parameter_Image(const DeviceParameters& parameters);

// Sum of the bytes before kChecksumOffset of a parameter image, each as an unsigned 8-bit value.
std::uint32_t parameterImageChecksum(const std::uint8_t* image);

}  // namespace velmora
