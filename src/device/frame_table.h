#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "can/project_files.h"
#include "device/device_parameters.h"

namespace velmora {

inline constexpr std::uint32_t kExtendedIdFlag = 0x80000000u;  // bit 31: 29-bit identifier

// One frame of the converter's table: 32 bytes in the image.
struct FrameEntry {
    std::uint32_t CobId = 0;      // with bit 31 set for a 29-bit identifier
    std::uint32_t TimerSend = 0;  // send frames on timer only
    std::uint32_t TimeOut = 0;    // receive frames only
    std::uint8_t Reserved12 = 0;
    std::uint8_t Direction = 0;  // 0 receive, 1 send
    std::uint8_t Dimension = 0;  // number of data bytes
    std::uint8_t Reserved15 = 0;
    std::array<std::uint16_t, 8> Positions{};  // array position of data byte 1..8, or kNotMapped
};

inline constexpr std::size_t kFrameEntryCount = 1024;
inline constexpr std::size_t kFrameEntrySize = 32;
inline constexpr std::size_t kFrameImageSize = kFrameEntryCount * kFrameEntrySize;

inline constexpr std::uint8_t kReceiveDirection = 0;
inline constexpr std::uint8_t kSendDirection = 1;

using FrameTable = std::array<FrameEntry, kFrameEntryCount>;

// Every entry empty: zero fields, all eight positions not mapped.
void Clear_Frame_Table(FrameTable& table);

// Fills the table from the project's four frame files, receive frames first, and stores
// the number of filled entries as FrameCount in the parameter record; returns it.
// Throws FileError for an unreadable or malformed file and CompileError for content
// that cannot be compiled (the message names the file, row and attribute).
int Read_Frames(FrameTable& table, DeviceParameters& parameters, const ProjectFiles& files);

// The 32768-byte image of the table, each entry in its 32-byte little-endian layout.
std::vector<std::uint8_t> Build_Frame_Image(const FrameTable& table);

}  // namespace velmora
