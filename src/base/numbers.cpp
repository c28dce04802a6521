/*
 * Converts text to a signed 32-bit integer. toIntFullWay skips leading spaces and one sign, then
 * lets takeHexPrefix choose the base; parseHex or parseDecimal reads the rest and gives nothing
 * for any stray character or overflow. The bool form wraps the optional for callers that fill a
 * variable.
 */
#include "base/numbers.h"

namespace velmora {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strips one hexadecimal prefix; returns false when the text has none.
bool takeHexPrefix(std::string_view& digits) {
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        return true;
    }
    if (digits.starts_with('$') || digits.starts_with('x') || digits.starts_with('X')) {
        digits.remove_prefix(1);
        return true;
    }
    return false;
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    // Accumulating in 64 bits lets the step past 32 bits be seen: "$100000000" reaches 0x100000000
    // and is refused.
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::int32_t> parseDecimal(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    // A negative value may be one larger, since -2147483648 fits in 32 bits and 2147483648 does
    // not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    // Negating in 64 bits before narrowing keeps 2147483648 from overflowing; "-2147483648" gives
    // the minimum.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> detail::toIntFullWay(std::string_view text) {
    // Only the space character counts here, not tabs.
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    text.remove_prefix(start);

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (takeHexPrefix(text)) {
        const auto pattern = parseHex(text);
        if (!pattern)
            return std::nullopt;
        // Unsigned negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is -1.
        const std::uint32_t value = negative ? 0u - *pattern : *pattern;
        return static_cast<std::int32_t>(value);
    }
    return parseDecimal(text, negative);
}

bool detail::toIntFullWay(std::string_view text, std::int32_t& value) {
    const std::optional<std::int32_t> number = toIntFullWay(text);
    // On failure `value` keeps whatever it held before.
    if (number)
        value = *number;
    return number.has_value();
}

}  // namespace velmora
