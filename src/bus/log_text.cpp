/*
 * Text helpers shared by the log readers: trimming, splitting into lines and blank-separated
 * fields, ASCII case-insensitive comparison, reading a decimal as a scaled integer, and formatting
 * text for messages and times. trimmed, firstNonBlankLine and Fields return views into the
 * caller's text, so those views live only as long as that text. parseScaledDecimal first tries
 * plainScaledDecimal for the usual time form. If that gives nothing, it falls back to
 * splitDecimal, which separates sign, significant digits and power of ten, and then scales, bounds
 * and rounds the result itself.
 */
#include "bus/log_text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace velmora {

// Only the four field blanks are removed; '\r' and '\n' stay.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isFieldSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isFieldSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits at either '\r' or '\n', so a CRLF ending gives an empty piece between the two, which is
// skipped like any blank line.
std::string_view firstNonBlankLine(std::string_view head) {
    while (!head.empty()) {
        const std::size_t end = std::min(head.find_first_of("\r\n"), head.size());
        const std::string_view line = trimmed(head.substr(0, end));
        if (!line.empty())
            return line;
        // When the last line has no terminator, end equals the size, and the min keeps end + 1
        // from running past the text.
        head.remove_prefix(std::min(end + 1, head.size()));
    }
    return {};
}

// Plain pointers: these loops run over every character of a text log.
std::string_view Fields::rest() {
    const char* at = rest_.data();
    const char* const end = at + rest_.size();
    while (at != end && isFieldSpace(*at))
        ++at;
    rest_ = std::string_view(at, static_cast<std::size_t>(end - at));
    return rest_;
}

// The remainder starts at the blank after the field. Once only blanks are left, every further call
// returns an empty field.
std::string_view Fields::next() {
    const char* start = rest_.data();
    const char* const end = start + rest_.size();
    while (start != end && isFieldSpace(*start))
        ++start;
    const char* stop = start;
    while (stop != end && !isFieldSpace(*stop))
        ++stop;
    rest_ = std::string_view(stop, static_cast<std::size_t>(end - stop));
    return std::string_view(start, static_cast<std::size_t>(stop - start));
}

namespace {

// ASCII only, as the logs' keywords and digits are: no locale, and cheap on every byte.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

// Clamping to this keeps the running value and the sum in parseScaledDecimal within a long for any
// length of exponent digits.
constexpr long kLargestExponent = 1000;  // far past any int64, small enough to add safely

// At least one digit must follow the optional sign, so "e" or "e+" alone fail.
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
        // Only the first point is taken; a second one ends the digits and then fails as a
        // non-exponent at the check below.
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
    // A sign or point with no digit, such as "-" or ".", is no number.
    if (!anyDigit)
        return std::nullopt;
    // Whatever follows the digits must be an exponent: "1.5e3" is taken, "1.5s" is not.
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

// Folds only ASCII letters, so bytes outside A–Z and a–z must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

namespace {

// The common form of a time, "1436509052.249713": digits, a point, digits, no sign and
// no exponent, few enough digits that no step can overflow. Nothing for other forms,
// which the general reading below takes.
std::optional<std::int64_t> plainScaledDecimal(std::string_view text, int scale) {
    // Integer digits plus scale digits at most 18 keep the value below 10^18, so even the +1 of
    // rounding stays far inside int64.
    constexpr std::size_t kSafeDigits = 18;
    std::size_t integerDigits = 0;
    while (integerDigits < text.size() && isDigit(text[integerDigits]))
        ++integerDigits;
    // The scale is counted whole because missing fraction digits are made up with zeros below.
    if (integerDigits + static_cast<std::size_t>(scale) > kSafeDigits)
        return std::nullopt;
    std::size_t i = 0;
    std::int64_t value = 0;
    for (; i < integerDigits; ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size()) {
        if (text[i] != '.')
            return std::nullopt;
        ++i;
    }
    if (integerDigits == 0 && i == text.size())
        return std::nullopt;  // "" or "."
    const std::size_t fractionStart = i;
    int taken = 0;
    // At most scale fraction digits go into the value; the first one past them decides the
    // rounding alone, so "0.0000015" at scale 6 gives 2.
    for (; i < text.size() && isDigit(text[i]) && taken < scale; ++i, ++taken)
        value = value * 10 + (text[i] - '0');
    const bool roundUp = i < text.size() && isDigit(text[i]) && text[i] >= '5';
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // Any leftover character sends the text to the general reading, such as "1.5e3" or "-2.0"; a
    // lone "." fails here too.
    if (i != text.size() || (integerDigits == 0 && i == fractionStart))
        return std::nullopt;
    // Pads missing fraction digits: "12.5" at scale 6 becomes 125 and then 12500000.
    for (; taken < scale; ++taken)
        value *= 10;
    return value + (roundUp ? 1 : 0);
}

}  // namespace

std::optional<std::int64_t> parseScaledDecimal(std::string_view text, int scale) {
    // A negative scale skips the fast path, which handles only whole-number scales of 0 or more.
    if (scale >= 0)
        if (const std::optional<std::int64_t> plain = plainScaledDecimal(text, scale))
            return plain;
    const std::optional<DecimalDigits> number = splitDecimal(text);
    if (!number)
        return std::nullopt;
    // Digits that stand for a unit of the result or more; the first one past them rounds.
    const long shift = number->exponent + scale;
    // For "1.2345675" at scale 6 the digits are "12345675" with exponent -7, so shift is -1 and
    // kept is 7: the value is 1234567 and the next digit '5' rounds it to 1234568.
    const long kept = static_cast<long>(number->digits.size()) + shift;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    // When kept exceeds the digits, zeros fill in: "1.5e3" at scale 6 has digits "15", exponent 2
    // and kept 10, giving 1500000000.
    for (long i = 0; i < kept; ++i) {
        const int digit = i < static_cast<long>(number->digits.size()) ? number->digits[i] - '0' : 0;
        // Checked before the multiply-add, so the step can never overflow.
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // When kept is below zero, every digit lies more than one place below the unit and nothing
    // rounds: "0.00000005" at scale 6 gives 0, while "0.0000005" (kept 0) rounds to 1.
    const long rounding = std::max(kept, 0L);
    if (kept >= 0 && rounding < static_cast<long>(number->digits.size()) && number->digits[rounding] >= '5') {
        if (value == kMax)
            return std::nullopt;
        ++value;
    }
    // Rounding is done on the magnitude before the sign is applied, so halves round away from
    // zero: "-0.0000005" gives -1.
    return number->negative ? -value : value;
}

// Quotes inside the text are not escaped; only the length is bounded, at 40 characters plus "...".
std::string quotedForMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown)
        return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kShown)) + "...\"";
}

std::string secondsText(std::int64_t micros) {
    const bool negative = micros < 0;
    // Negating in unsigned arithmetic also handles the most negative int64, whose magnitude no
    // int64 can hold.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    char text[40];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, negative ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

}  // namespace velmora
