#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The pieces every text log reader takes its lines apart with.

namespace detail {
// The blanks between fields, ' ', '\t', '\v' and '\f', as a table: the test runs on
// every character of a text log.
struct FieldSpaceTable {
    bool space[256] = {};
    constexpr FieldSpaceTable() {
        for (const unsigned char c : {' ', '\t', '\v', '\f'})
            space[c] = true;
    }
};
inline constexpr FieldSpaceTable kFieldSpaces;

// The value of each hexadecimal digit, -1 for every other character.
struct HexDigitTable {
    signed char value[256] = {};
    constexpr HexDigitTable() {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                       : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                                              : -1;
    }
};
inline constexpr HexDigitTable kHexDigits;
}  // namespace detail

inline bool isFieldSpace(char c) {
    return detail::kFieldSpaces.space[static_cast<unsigned char>(c)];
}

std::string_view trimmed(std::string_view text);

// The first line of `head` that holds more than blanks, trimmed; empty if none.
std::string_view firstNonBlankLine(std::string_view head);

inline bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The fields of a line, separated by blanks, one after another.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}

    // The next field; empty at the end.
    std::string_view next();
    // What is left, from the next field on.
    std::string_view rest();
    bool atEnd() { return rest().empty(); }

private:
    std::string_view rest_;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// A decimal number times 10^scale as an integer, rounded half away from zero: "1.2345675"
// at scale 6 is 1234568. Takes what Python's float() takes of plain numbers: an optional
// sign, digits with an optional point (".5" and "5." too) and an optional exponent.
// Nothing when the text is no such number or the result does not fit.
std::optional<std::int64_t> parseScaledDecimal(std::string_view text, int scale);

// The value of one hexadecimal digit, or -1. Inline, as the two below: every number
// of a text log comes this way.
inline int hexDigitValue(char c) {
    return detail::kHexDigits.value[static_cast<unsigned char>(c)];
}

// 1 to 8 hexadecimal digits, no prefix.
inline std::optional<std::uint32_t> parseHex(std::string_view text) {
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// 1 to 9 decimal digits.
inline std::optional<std::uint32_t> parseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// A piece of a line as a message shows it: in quotes, cut after 40 characters.
std::string quotedForMessage(std::string_view text);

// A time in µs as seconds with six decimals, as the logs and the program's outputs
// write it: "1436509052.249713", "-0.000500".
std::string secondsText(std::int64_t micros);

}  // namespace velmora
