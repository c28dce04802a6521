/*
 * Checks dotted IPv4 text and splits it into four trimmed parts, keeping each part's text as
 * typed, so that joinAddress can rebuild it without changing any digits.
 */
#include "device/ip_address.h"

#include "base/numbers.h"
#include "base/text_utils.h"

namespace velmora {
namespace {

// A part that is not a number counts as out of range.
bool isAddressByte(std::string_view part) {
    // A part that toInt cannot convert fails here, the same as one outside 0..255.
    const auto value = toInt(part);
    return value && *value >= 0 && *value <= 255;
}

}  // namespace

std::optional<IpParts> Valid_IP(std::string_view ip) {
    IpParts parts;
    std::string_view rest = trimBlanks(ip);
    // Only the first three dots split the text. Any further dots stay in the fourth part, which
    // must then pass the number check like the others.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos)
            return std::nullopt;
        parts[i] = std::string(trimBlanks(rest.substr(0, dot)));
        rest = trimBlanks(rest.substr(dot + 1));
    }
    // `rest` was trimmed after the last cut, so the fourth part has no surrounding blanks.
    parts[3] = std::string(rest);
    for (const std::string& part : parts) {
        if (!isAddressByte(part))
            return std::nullopt;
    }
    return parts;
}

std::string joinAddress(const IpParts& parts) {
    return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

}  // namespace velmora
