/*
 * Maps between CAN FD DLC codes and data lengths through one shared table.
 */
#include "bus/bus_frame.h"

namespace velmora {

namespace {

constexpr std::array<std::uint8_t, 16> kLengthOfDlc = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};

}  // namespace

std::uint8_t lengthOfDlc(std::uint8_t dlc) {
    // Masking to the low four bits keeps any input inside the table: DLC 9 gives 12, and so does
    // 0x19.
    return kLengthOfDlc[dlc & 0x0F];
}

std::optional<std::uint8_t> dlcOfLength(std::size_t length) {
    // A linear search of the table: 12 gives DLC 9, while 10 gives nothing.
    for (std::size_t dlc = 0; dlc < kLengthOfDlc.size(); ++dlc)
        if (kLengthOfDlc[dlc] == length)
            return static_cast<std::uint8_t>(dlc);
    return std::nullopt;
}

}  // namespace velmora
