#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The pieces every text log reader takes its lines apart with.

inline bool isFieldSpace(char c) {
    // One comparison for the characters of a field, which are all above the blank.
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\v' || c == '\f');
}

std::string_view trimmed(std::string_view text);

// The first line of `head` that holds more than blanks, trimmed; empty if none.
std::string_view firstNonBlankLine(std::string_view head);

bool isDecimalDigit(char c);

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
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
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

}  // namespace velmora
