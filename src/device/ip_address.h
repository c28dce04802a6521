#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The four parts of a dotted IPv4 address, each without surrounding blanks.
using IpParts = std::array<std::string, 4>;

// Checks an address text the way the update dialog does: the text is cut at its
// first three full stops, each part is trimmed and must be a number of 0 to 255
// (in any form the system's number conversion accepts). Gives the four parts when
// the address is valid.
std::optional<IpParts> Valid_IP(std::string_view ip);

// The four texts joined by ".", exactly as typed.
std::string joinAddress(const IpParts& parts);

}  // namespace velmora
