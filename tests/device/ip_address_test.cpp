#include <gtest/gtest.h>

#include "device/ip_address.h"

namespace velmora {
namespace {

struct IpCase {
    const char* text;
    std::optional<IpParts> expected;
};

class ValidIp : public ::testing::TestWithParam<IpCase> {};

TEST_P(ValidIp, AcceptsFourPartsOfZeroTo255) {
    EXPECT_EQ(Valid_IP(GetParam().text), GetParam().expected) << "\"" << GetParam().text << "\"";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ValidIp, ::testing::Values(
    IpCase{"10.0.0.1", IpParts{"10", "0", "0", "1"}},
    IpCase{"192.168.2.205", IpParts{"192", "168", "2", "205"}},
    // Blanks around the text and around any part are dropped from the parts.
    IpCase{"  10 . 0 .0.  1 ", IpParts{"10", "0", "0", "1"}},
    IpCase{"\t10.0.0.1\t", IpParts{"10", "0", "0", "1"}},
    IpCase{"0.0.0.0", IpParts{"0", "0", "0", "0"}},
    IpCase{"255.255.255.255", IpParts{"255", "255", "255", "255"}},
    // Any form of the number conversion is a number.
    IpCase{"0x0A.$0.+0.x1", IpParts{"0x0A", "$0", "+0", "x1"}},
    IpCase{"10.0.0", std::nullopt},
    IpCase{"10.0.0.256", std::nullopt},
    IpCase{"10.0.0.1.5", std::nullopt},
    IpCase{"10.0.-1.1", std::nullopt},
    IpCase{"ten.0.0.1", std::nullopt},
    IpCase{"10.0.0.a", std::nullopt},
    IpCase{"10..0.1", std::nullopt},
    IpCase{"10.0.0.", std::nullopt},
    IpCase{"", std::nullopt},
    IpCase{"   ", std::nullopt},
    IpCase{"1 0.0.0.1", std::nullopt},
    IpCase{"4294967306.0.0.1", std::nullopt}));
// clang-format on

TEST(JoinAddress, KeepsThePartsAsTyped) {
    EXPECT_EQ(joinAddress({"192", " 168", "2 ", ""}), "192. 168.2 .");
}

}  // namespace
}  // namespace velmora
