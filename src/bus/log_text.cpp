#include "bus/log_text.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace velmora {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isFieldSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isFieldSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view firstNonBlankLine(std::string_view head) {
    while (!head.empty()) {
        const std::size_t end = std::min(head.find_first_of("\r\n"), head.size());
        const std::string_view line = trimmed(head.substr(0, end));
        if (!line.empty())
            return line;
        head.remove_prefix(std::min(end + 1, head.size()));
    }
    return {};
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Fields::rest() {
    while (!rest_.empty() && isFieldSpace(rest_.front()))
        rest_.remove_prefix(1);
    return rest_;
}

std::string_view Fields::next() {
    const std::string_view text = rest();
    std::size_t end = 0;
    while (end < text.size() && !isFieldSpace(text[end]))
        ++end;
    rest_ = text.substr(end);
    return text.substr(0, end);
}

namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isDigit(char c) {
    return isDecimalDigit(c);
}

// The digits of a decimal number, leading zeros dropped, and the power of ten of the
// last one: the number is digits × 10^exponent.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

constexpr long kLargestExponent = 1000;  // far past any int64, small enough to add safely

std::optional<long> parseExponent(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = std::min(value * 10 + (c - '0'), kLargestExponent);
    }
    return negative ? -value : value;
}

std::optional<DecimalDigits> splitDecimal(std::string_view text) {
    DecimalDigits number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool anyDigit = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (!isDigit(c))
            break;
        anyDigit = true;
        if (!(number.digits.empty() && c == '0'))
            number.digits += c;
        if (afterPoint)
            --number.exponent;
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (lower(text[i]) != 'e')
            return std::nullopt;
        const std::optional<long> exponent = parseExponent(text.substr(i + 1));
        if (!exponent)
            return std::nullopt;
        number.exponent += *exponent;
    }
    return number;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::int64_t> parseScaledDecimal(std::string_view text, int scale) {
    const std::optional<DecimalDigits> number = splitDecimal(text);
    if (!number)
        return std::nullopt;
    // Digits that stand for a unit of the result or more; the first one past them rounds.
    const long shift = number->exponent + scale;
    const long kept = static_cast<long>(number->digits.size()) + shift;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (long i = 0; i < kept; ++i) {
        const int digit = i < static_cast<long>(number->digits.size()) ? number->digits[i] - '0' : 0;
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    const long rounding = std::max(kept, 0L);
    if (kept >= 0 && rounding < static_cast<long>(number->digits.size()) && number->digits[rounding] >= '5') {
        if (value == kMax)
            return std::nullopt;
        ++value;
    }
    return number->negative ? -value : value;
}

int hexDigitValue(char c) {
    if (isDigit(c))
        return c - '0';
    const char l = lower(c);
    if (l >= 'a' && l <= 'f')
        return l - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> parseHex(std::string_view text) {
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

std::optional<std::uint32_t> parseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

std::string quotedForMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown)
        return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kShown)) + "...\"";
}

}  // namespace velmora
