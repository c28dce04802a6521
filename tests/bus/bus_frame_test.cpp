/*
 * Tests the two-way CAN FD mapping between DLC and data length: DLC 0–8 equal their lengths, and
 * DLC 9–15 step through 12 to 64.
 */
#include "bus/bus_frame.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FdLengths, EveryDlcHasItsLengthAndBack) {
    const std::uint8_t lengths[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    for (std::uint8_t dlc = 0; dlc < 16; ++dlc) {
        EXPECT_EQ(lengthOfDlc(dlc), lengths[dlc]) << "DLC " << int(dlc);
        EXPECT_EQ(dlcOfLength(lengths[dlc]), dlc) << "length " << int(lengths[dlc]);
    }
}

TEST(FdLengths, LengthsBetweenTheStepsHaveNoDlc) {
    // 9, 11 and 13 fall between steps, 33 and 63 lie inside larger steps, and 65 and 255 lie
    // beyond 64.
    for (const std::size_t length : {9u, 11u, 13u, 33u, 63u, 65u, 255u})
        EXPECT_FALSE(dlcOfLength(length)) << length;
}

}  // namespace
}  // namespace velmora
