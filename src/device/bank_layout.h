#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// The two bank images byte by byte, read by the images' builders and by the dump
// alike, so that both always agree on where a field lies. Every multi-byte field is
// stored least significant byte first.

// bank1.bin: the converter's parameter record of 720 bytes, its bytes 0..587 at the
// start of the image, a zero fill, its bytes 588..719 from 1912 on, then the byte sum
// of everything before it.
inline constexpr std::size_t kBank1Size = 2048;
inline constexpr std::size_t kParameterRecordSize = 720;
inline constexpr std::size_t kRecordHeadSize = 588;
inline constexpr std::size_t kRecordTailImageOffset = 1912;
inline constexpr std::size_t kChecksumOffset = 2044;

// Offsets of the record's fields the configurator fills; every other byte stays zero.
// All of them lie in the record's head, so they are offsets in the image too.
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
static_assert(parameter_offset::kOutputSize + 4 <= kRecordHeadSize);

// bank2.bin: the converter's frame table, 1024 entries of 32 bytes.
inline constexpr std::size_t kFrameEntryCount = 1024;
inline constexpr std::size_t kFrameEntrySize = 32;
inline constexpr std::size_t kBank2Size = kFrameEntryCount * kFrameEntrySize;

// One frame of the converter's table, field by field.
struct FrameEntry {
    std::uint32_t CobId = 0;      // Cob_Id of the row, with bit 31 set for a 29-bit identifier
    std::uint32_t TimerSend = 0;  // Timer_Send, for send frames on timer only
    std::uint32_t TimeOut = 0;    // receive frames only
    std::uint8_t Reserved12 = 0;
    std::uint8_t Direction = 0;  // 0 receive, 1 send
    std::uint8_t Dimension = 0;  // number of data bytes
    std::uint8_t Reserved15 = 0;
    std::array<std::uint16_t, 8> Positions{};  // B1 .. B8 of the byte map: array positions, or kNotMapped
    bool operator==(const FrameEntry&) const = default;
};

inline constexpr std::uint32_t kExtendedIdFlag = 0x80000000u;  // bit 31: 29-bit identifier
inline constexpr std::uint8_t kReceiveDirection = 0;
inline constexpr std::uint8_t kSendDirection = 1;

// Where each field of a FrameEntry lies in its 32 bytes.
namespace frame_entry_layout {
template <class Value>
struct Field {
    Value FrameEntry::*member;
    std::size_t offset;
};
inline constexpr std::array<Field<std::uint32_t>, 3> kWords{
    {{&FrameEntry::CobId, 0}, {&FrameEntry::TimerSend, 4}, {&FrameEntry::TimeOut, 8}}};
inline constexpr std::array<Field<std::uint8_t>, 4> kBytes{{{&FrameEntry::Reserved12, 12},
                                                            {&FrameEntry::Direction, 13},
                                                            {&FrameEntry::Dimension, 14},
                                                            {&FrameEntry::Reserved15, 15}}};
inline constexpr std::size_t kPositions = 16;  // eight 16-bit positions
}  // namespace frame_entry_layout
static_assert(frame_entry_layout::kPositions + std::size_t{2} * 8 == kFrameEntrySize);

}  // namespace velmora
