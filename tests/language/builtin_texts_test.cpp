#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "language/builtin_texts.h"
#include "language/text_table.h"

namespace velmora {
namespace {

constexpr int kTextCount = TextTable::kTextCount;
constexpr std::string_view kFiller = " ";

// The built-in text of a number, or the filler blank when the table does not list it.
std::string_view textOf(int number) {
    const auto texts = builtinTexts();
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [number](const BuiltinText& entry) { return entry.number == number; });
    return found == texts.end() ? kFiller : found->text;
}

TEST(BuiltinTexts, NumbersAreStrictlyIncreasingAndInsideTheTable) {
    const auto texts = builtinTexts();
    ASSERT_FALSE(texts.empty());
    int previous = -1;
    for (const BuiltinText& entry : texts) {
        EXPECT_GT(entry.number, previous) << "number " << entry.number << " out of order";
        EXPECT_GE(entry.number, 0);
        EXPECT_LT(entry.number, kTextCount);
        previous = entry.number;
    }
}

TEST(BuiltinTexts, ListsNoEmptyTextAndNoFillerBlank) {
    for (const BuiltinText& entry : builtinTexts()) {
        EXPECT_FALSE(entry.text.empty()) << "number " << entry.number;
        EXPECT_NE(entry.text, kFiller) << "number " << entry.number << " only holds the filler";
    }
}

TEST(BuiltinTexts, SiblingProductBlocksStayBlank) {
    for (const BuiltinText& entry : builtinTexts()) {
        const bool siblingEditor =
            (entry.number >= 600 && entry.number < 1700) || (entry.number >= 2300 && entry.number < 2500);
        EXPECT_FALSE(siblingEditor) << "number " << entry.number << " belongs to a sibling editor";
    }
}

struct BlockCase {
    const char* owner;
    int first;     // first number of the block, the window's caption
    int last;      // last number the block may use
    int lastUsed;  // highest number with a text
    int count;     // numbers with a text
};

class BuiltinTextBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BuiltinTextBlock, HoldsItsTextsUpToTheLastUsedEntry) {
    const BlockCase& block = GetParam();
    int lowest = -1;
    int highest = -1;
    int count = 0;
    for (const BuiltinText& entry : builtinTexts()) {
        if (entry.number < block.first || entry.number > block.last)
            continue;
        if (lowest < 0)
            lowest = entry.number;
        highest = entry.number;
        ++count;
    }
    EXPECT_EQ(lowest, block.first) << block.owner;
    EXPECT_EQ(highest, block.lastUsed) << block.owner;
    EXPECT_EQ(count, block.count) << block.owner;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ProductWindows, BuiltinTextBlock, ::testing::Values(
    // The main window leaves room for the hidden sibling buttons (21-29, 34-47, 56-59).
    BlockCase{"main window", 0, 99, 62, 36},
    BlockCase{"new configuration", 100, 199, 110, 11},
    BlockCase{"open configuration", 200, 299, 207, 8},
    // 319 and 320 belong to the page this product never shows.
    BlockCase{"options", 300, 399, 323, 22},
    // Two blocks; this product uses only its own groups and messages of them.
    BlockCase{"communication", 400, 599, 533, 31},
    BlockCase{"update", 1700, 1799, 1717, 18},
    BlockCase{"row operations", 1800, 1899, 1802, 3},
    BlockCase{"receive frame list", 1900, 1999, 1919, 20},
    BlockCase{"receive byte map", 2000, 2099, 2029, 30},
    BlockCase{"send frame list", 2100, 2199, 2120, 21},
    BlockCase{"send byte map", 2200, 2299, 2224, 25},
    // Windows of this program beyond the converter's own table.
    BlockCase{"array map", 2500, 2599, 2558, 59},
    BlockCase{"DBC import and export", 2600, 2699, 2649, 50}));
// clang-format on

// The byte maps number their per-byte captions and range errors by data byte.
class ByteMapTexts : public ::testing::TestWithParam<int> {};

TEST_P(ByteMapTexts, NamesEachDataByteInOrder) {
    const int base = GetParam();
    for (int k = 1; k <= 8; ++k) {
        const std::string digit = std::to_string(k);
        EXPECT_EQ(textOf(base + 5 + k), "Byte " + digit + " of frame CAN go to byte") << "byte " << k;
        EXPECT_EQ(textOf(base + 15 + k), "Error Byte " + digit + "!! Value have to be between 0 to ")
            << "byte " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(ReceiveAndSend, ByteMapTexts, ::testing::Values(2000, 2200));

struct TextCase {
    int number;
    std::string_view text;
};

class BuiltinTextSpotCheck : public ::testing::TestWithParam<TextCase> {};

TEST_P(BuiltinTextSpotCheck, KeepsTheExactText) {
    EXPECT_EQ(textOf(GetParam().number), GetParam().text) << "number " << GetParam().number;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BuiltinTextSpotCheck, ::testing::Values(
    // Blanks at either end are part of the text
    TextCase{9, "None Configuration Opened "},
    TextCase{11, "Opened Configuration of the Converter : "},
    TextCase{304, "Selected Language : "},
    TextCase{306, " / "},
    TextCase{317, " to "},
    TextCase{404, " EtherNet/IP "},
    TextCase{458, "Error EtherNet/IP!! Number Byte Input must be between 0 and "},
    TextCase{532, " CAN "},
    TextCase{1701, "Insert the IP Address of "},
    TextCase{1918, "Are you sure to delete the Row number "},
    TextCase{2024, " or none"},
    TextCase{2026, " is used in COB ID "},
    TextCase{2119, "Are you sure to delete the Row number "},
    // Spelling and capitals as the program has always shown them
    TextCase{0, "Begin"},
    TextCase{10, "Use Step1 to open or create new configuration"},
    TextCase{60, "Step 9"},
    TextCase{105, "Error! Name project is not valid"},
    TextCase{107, "Error! Name Project is not valid"},
    TextCase{202, "List of Avaliable Configurations"},
    TextCase{1700, "Update Firmware from Etherner (UDP)"},
    TextCase{1716, "Error! Update program not found or not startable : "},
    TextCase{1717, "Error!!! The system does not allow this program to send ICMP echo requests (Ping). Allow them for the user's group with net.ipv4.ping_group_range, or give the program the capability CAP_NET_RAW"},
    TextCase{1913, "!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)"},
    // The two frame lists differ in the smallest number of data bytes
    TextCase{1916, "!! CAN Dimension must be between 1 and 8"},
    TextCase{2117, "!! CAN Dimension must be between 0 and 8"},
    // Numbers without a text of this product hold the filler
    TextCase{34, " "},
    TextCase{319, " "},
    TextCase{411, " "},
    TextCase{534, " "},
    TextCase{1718, " "}));
// clang-format on

}  // namespace
}  // namespace velmora
