#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The pieces every text log reader takes its lines apart with.

inline bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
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

// 1 to 8 hexadecimal digits, no prefix.
std::optional<std::uint32_t> parseHex(std::string_view text);
// 1 to 9 decimal digits.
std::optional<std::uint32_t> parseDecimal(std::string_view text);
// The value of one hexadecimal digit, or -1.
int hexDigitValue(char c);

// A piece of a line as a message shows it: in quotes, cut after 40 characters.
std::string quotedForMessage(std::string_view text);

}  // namespace velmora
