/*
 * Compiles a test device project with different ParGen.xml contents and checks the 2048-byte
 * parameter block in bank1 of the image. Each ParameterCase edits the reference key list through
 * withKey or withoutKey and renders it with parGenXml. It then lists byte runs expected at given
 * offsets and an optional checksum. The fixture writes the file, if there is one, before
 * Compile_Project. A second test runs on the same cases and checks the trailing byte sum and that
 * only the filled fields are non-zero.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <set>

#include "device/compiler.h"
#include "device/device_parameters.h"
#include "support/device_project.h"

namespace velmora {
namespace {

using testing::DeviceProject;
using testing::hexBytes;
using testing::parGenXml;
using testing::referenceParGenKeys;

using Keys = std::vector<std::pair<std::string, std::string>>;

// Replaces the value of every entry with this name and returns the copy; a name not in the list is
// not added.
Keys withKey(Keys keys, const std::string& name, const std::string& value) {
    for (auto& [key, text] : keys) {
        if (key == name)
            text = value;
    }
    return keys;
}

// Drops every entry with this name, so the rendered XML lacks that element altogether.
Keys withoutKey(Keys keys, const std::string& name) {
    std::erase_if(keys, [&](const auto& key) { return key.first == name; });
    return keys;
}

struct ExpectedBytes {
    std::size_t offset;
    const char* hex;
};

struct ParameterCase {
    const char* name;
    std::optional<std::string> parGen;  // nothing: the project has no ParGen.xml
    std::vector<ExpectedBytes> bytes;
    std::optional<std::uint32_t> checksum;
};

void PrintTo(const ParameterCase& c, std::ostream* out) {
    *out << c.name;
}

// The caller keeps offset plus size within the image; the first test asserts the 2048-byte size
// before it slices anything.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& image, std::size_t offset,
                                std::size_t size) {
    return {image.begin() + static_cast<std::ptrdiff_t>(offset),
            image.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

class ParameterImage : public ::testing::TestWithParam<ParameterCase> {
protected:
    DeviceImage compile() {
        // With no ParGen text the file is never written, which is how the NoParGen case compiles a
        // project without it.
        if (GetParam().parGen)
            project.write("ParGen.xml", *GetParam().parGen);
        return Compile_Project(project.files());
    }
    DeviceProject project;
};

TEST_P(ParameterImage, HoldsTheExpectedBytesAndChecksum) {
    const DeviceImage image = compile();
    ASSERT_EQ(image.bank1.size(), 2048u);
    for (const ExpectedBytes& expected : GetParam().bytes) {
        const std::vector<std::uint8_t> bytes = hexBytes(expected.hex);
        EXPECT_EQ(slice(image.bank1, expected.offset, bytes.size()), bytes)
            << "at offset " << expected.offset;
    }
    // Cases whose edit changes the sum in a way not pinned here leave the checksum out and check
    // only their bytes.
    if (GetParam().checksum) {
        EXPECT_EQ(image.checksum, *GetParam().checksum);
    }
}

// Whatever the input, the block is 2048 bytes, ends with the byte sum of the rest, and
// only the fields the configurator fills are non-zero.
TEST_P(ParameterImage, EndsWithItsByteSumAndLeavesUnusedFieldsZero) {
    const DeviceImage image = compile();
    // Bytes 0 to 2043 are summed as unsigned, and bytes 2044 to 2047 hold that sum little-endian:
    // the reference sum 2902 is 0x0B56, stored as 56 0B 00 00.
    const std::uint32_t sum =
        std::accumulate(image.bank1.begin(), image.bank1.begin() + 2044, std::uint32_t{0});
    EXPECT_EQ(image.checksum, sum);
    // The top byte is cast before the shift by 24, because a byte promoted to int would shift into
    // the sign bit.
    const std::uint32_t stored = image.bank1[2044] | (image.bank1[2045] << 8) | (image.bank1[2046] << 16) |
                                 (static_cast<std::uint32_t>(image.bank1[2047]) << 24);
    EXPECT_EQ(stored, sum);

    // The configurator fills offsets 0..3, 40..57, 96, 99 and 112..123; every other byte below the
    // sum must be zero.
    std::set<std::size_t> filled;
    for (std::size_t offset : {0u, 1u, 2u, 3u, 96u, 99u})
        filled.insert(offset);
    for (std::size_t offset = 40; offset < 58; ++offset)
        filled.insert(offset);
    for (std::size_t offset = 112; offset < 124; ++offset)
        filled.insert(offset);
    for (std::size_t offset = 0; offset < 2044; ++offset) {
        if (!filled.contains(offset)) {
            EXPECT_EQ(image.bank1[offset], 0) << "at offset " << offset;
        }
    }
}

// Built once; each case edits its own copy. Example: when the gateway is off, bytes 48..51 become
// FF FF FF FF instead of C0 A8 00 01, which raises the sum by 1020 - 361 = 659, from 2902 to 3561.
// Eth_IP1 "300" keeps 300 & 0xFF = 0x2C. A text that is not a number keeps the default, and "$0A"
// reads as 10.
const Keys kReference = referenceParGenKeys();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ParameterImage, ::testing::Values(
    ParameterCase{"Reference", parGenXml(kReference), {{0, "90 D0 03 00"}, {40, "C0 A8 00 05 FF FF FF 00 C0 A8 00 01"}, {52, "10 27 12 AF 12 AF"}, {96, "80 00 00 01"}, {112, "00 00 00 00 F4 01 00 00 F0 01 00 00"}, {2044, "56 0B 00 00"}}, 2902},
    ParameterCase{"GatewayOff", parGenXml(withKey(kReference, "Eth_EN_GAT", "0")), {{48, "FF FF FF FF"}}, 3561},
    ParameterCase{"GatewayTextTrue", parGenXml(withKey(kReference, "Eth_EN_GAT", "true")), {{48, "FF FF FF FF"}}, 3561},
    ParameterCase{"GatewayTextBlankOne", parGenXml(withKey(kReference, "Eth_EN_GAT", " 1")), {{48, "FF FF FF FF"}}, 3561},
    ParameterCase{"GatewayElementMissing", parGenXml(withoutKey(kReference, "Eth_EN_GAT")), {{48, "FF FF FF FF"}}, 3561},
    ParameterCase{"NoParGen", std::nullopt, {{0, "00 00 00 00"}, {40, "00 00 00 00 00 00 00 00 00 00 00 00"}, {116, "00 00 00 00 00 00 00 00"}}, 570},
    ParameterCase{"Baud3", parGenXml(withKey(kReference, "Can_Baud", "3")), {{0, "24 F4 00 00"}}, std::nullopt},
    ParameterCase{"Baud10", parGenXml(withKey(kReference, "Can_Baud", "10")), {{0, "90 D0 03 00"}}, 2902},
    ParameterCase{"BaudMinus1", parGenXml(withKey(kReference, "Can_Baud", "-1")), {{0, "90 D0 03 00"}}, 2902},
    ParameterCase{"BaudNotANumber", parGenXml(withKey(kReference, "Can_Baud", "abc")), {{0, "90 D0 03 00"}}, 2902},
    ParameterCase{"BaudMissing", parGenXml(withoutKey(kReference, "Can_Baud")), {{0, "90 D0 03 00"}}, 2902},
    ParameterCase{"Ip300KeepsLow8Bits", parGenXml(withKey(kReference, "Eth_IP1", "300")), {{40, "2C A8 00 05"}}, std::nullopt},
    ParameterCase{"IpNotANumber", parGenXml(withKey(kReference, "Eth_IP1", "abc")), {{40, "C0 A8 00 05"}}, 2902},
    ParameterCase{"IpHexadecimal", parGenXml(withKey(kReference, "Eth_IP4", "$0A")), {{40, "C0 A8 00 0A"}}, std::nullopt},
    ParameterCase{"IpTrailingBlankIsNoNumber", parGenXml(withKey(kReference, "Eth_IP4", "7 ")), {{40, "C0 A8 00 05"}}, 2902},
    ParameterCase{"PortIsNotRead", parGenXml(withKey(kReference, "Eth_PORT", "1234")), {{52, "10 27 12 AF 12 AF"}}, 2902},
    ParameterCase{"ArraySizesMissing", parGenXml(withoutKey(withoutKey(kReference, "Eth_NumByte_IN"), "Eth_NumByte_OUT")), {{116, "F4 01 00 00 F0 01 00 00"}}, 2902},
    ParameterCase{"ArraySizeNegative", parGenXml(withKey(kReference, "Eth_NumByte_IN", "-1")), {{116, "FF FF FF FF"}}, std::nullopt},
    ParameterCase{"CommentBeforeRootGivesDefaults", "<!--note-->" + parGenXml(withKey(kReference, "Eth_IP1", "10")), {{0, "90 D0 03 00"}, {40, "C0 A8 00 05 FF FF FF 00 FF FF FF FF"}, {116, "F4 01 00 00 F0 01 00 00"}}, 3561},
    ParameterCase{"AnyRootName", "<Other><Can_Baud>9</Can_Baud></Other>", {{0, "40 42 0F 00"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(BitRateTable, TurnsEachListIndexIntoBitsPerSecond) {
    // Index 3 gives 62500 = 0xF424, the "24 F4 00 00" that the Baud3 case expects at offset 0.
    const std::uint32_t expected[] = {10000,  20000,  50000,  62500,  100000,
                                      125000, 250000, 500000, 800000, 1000000};
    for (std::int32_t index = 0; index < 10; ++index)
        EXPECT_EQ(bitRateOfIndex(index), expected[index]) << index;
    // Any index outside 0..9 falls back to 250000, so Baud10, BaudMinus1 and the reference all
    // store "90 D0 03 00".
    for (std::int32_t other : {-1, 10, 1000, INT32_MIN})
        EXPECT_EQ(bitRateOfIndex(other), 250000u) << other;
}

}  // namespace
}  // namespace velmora
