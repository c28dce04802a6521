#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Limits of CAN frames.
inline constexpr std::uint32_t kMaxStandardIdentifier = 0x7FF;
inline constexpr std::uint32_t kMaxExtendedIdentifier = 0x1FFFFFFF;
inline constexpr std::size_t kMaxClassicLength = 8;
inline constexpr std::size_t kMaxFdLength = 64;

// The flags of a CAN FD frame as SocketCAN keeps them and candump writes them after
// "##" (newer kernels also set 0x04 for every FD frame; the nibble is kept whole).
inline constexpr std::uint8_t kFdBitRateSwitch = 0x01;
inline constexpr std::uint8_t kFdErrorStateIndicator = 0x02;

// The bus a frame was seen on. candump names the interface ("can0"); the other logs
// number their channels, kept here from 0 (a log's channel 1 is number 0). A log that
// tells neither leaves both empty.
struct BusChannel {
    std::string name;
    int number = -1;  // -1: no number

    bool operator==(const BusChannel&) const = default;
    bool operator<(const BusChannel& other) const {
        return name != other.name ? name < other.name : number < other.number;
    }
};

// One frame of a bus log, whatever the log's format.
//
// `length` is the number of data bytes of a data frame, the length a remote frame asks
// for (its data stays zero), and for an error frame the bytes of SocketCAN's error data
// (candump only). An error frame's `identifier` is SocketCAN's error class (candump,
// the bits below the error flag 0x20000000); the other logs give no class and leave it
// 0, so their error frames only say when and on which channel a bus error was seen.
struct BusFrame {
    std::int64_t timeMicros = 0;  // as the log gives it (see each reader)
    std::uint32_t identifier = 0;
    bool extended = false;  // 29-bit identifier
    bool remote = false;
    bool error = false;
    bool fd = false;
    std::uint8_t fdFlags = 0;  // kFdBitRateSwitch, kFdErrorStateIndicator
    std::uint8_t length = 0;
    std::array<std::uint8_t, kMaxFdLength> data{};
    BusChannel channel;

    bool operator==(const BusFrame&) const = default;
};

// The data lengths a CAN FD frame can have, by its 4-bit DLC.
std::uint8_t lengthOfDlc(std::uint8_t dlc);
// The DLC of a CAN FD data length; nothing for a length no frame can have.
std::optional<std::uint8_t> dlcOfLength(std::size_t length);

}  // namespace velmora
