#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

namespace detail {
// The whole conversion, for a text that is not a few plain decimal digits.
std::optional<std::int32_t> toIntFullWay(std::string_view text);
bool toIntFullWay(std::string_view text, std::int32_t& value);
}  // namespace detail

// The one text-to-integer conversion of the whole system: dialogs, checks, file
// readers and the compiler all use it, so that a value accepted by a dialog is read
// the same way everywhere else.
//
// Accepted: leading blanks, an optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "0x", "0X", "x" or "X". Anything else (trailing
// blanks included) is not a number. Decimal values must fit in a signed 32-bit
// integer; hexadecimal ones are 32-bit patterns ("$FFFFFFFF" is -1).
//
// This form gives the number through `value` and tells whether the text is one; it is
// the form for loops over many values, where an optional returned through a chain of
// inline calls ends up in memory in a way the processor cannot forward. Most texts the
// files hold are a few plain decimal digits: those are read right here (up to nine
// always fit); anything else takes the whole way.
inline bool toInt(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.size() > 9)
        return detail::toIntFullWay(text, value);
    std::int32_t number = 0;
    for (char c : text) {
        const auto digit = static_cast<unsigned char>(c - '0');
        if (digit > 9)
            return detail::toIntFullWay(text, value);
        number = number * 10 + digit;
    }
    value = number;
    return true;
}

// The same conversion: the number, or nothing for a text that is not one.
inline std::optional<std::int32_t> toInt(std::string_view text) {
    std::int32_t value = 0;
    if (toInt(text, value))
        return value;
    return std::nullopt;
}

// The conversion with the caller's default for texts that are not numbers.
inline std::int32_t toIntOr(std::string_view text, std::int32_t fallback) {
    return toInt(text).value_or(fallback);
}

}  // namespace velmora
