#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The one text-to-integer conversion of the whole system: dialogs, checks, file
// readers and the compiler all use it, so that a value accepted by a dialog is read
// the same way everywhere else.
//
// Accepted: leading blanks, an optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "0x", "0X", "x" or "X". Anything else (trailing
// blanks included) is not a number. Decimal values must fit in a signed 32-bit
// integer; hexadecimal ones are 32-bit patterns ("$FFFFFFFF" is -1).
std::optional<std::int32_t> toInt(std::string_view text);

// The same for a text ending at its first NUL, as the XML reader hands out values.
// Plain decimal digits, the most common case by far, are read right here; up to nine
// always fit.
inline std::optional<std::int32_t> toInt(const char* text) {
    std::int32_t value = 0;
    int digits = 0;
    for (const char* at = text;; ++at) {
        if (*at == '\0') {
            if (digits > 0)
                return value;
            break;
        }
        const auto digit = static_cast<unsigned char>(*at - '0');
        if (digit > 9 || ++digits > 9)
            break;
        value = value * 10 + digit;
    }
    return toInt(std::string_view(text));
}

// The conversion with the caller's default for texts that are not numbers.
inline std::int32_t toIntOr(std::string_view text, std::int32_t fallback) {
    return toInt(text).value_or(fallback);
}

}  // namespace velmora
