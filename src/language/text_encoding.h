#pragma once
#include <string>
#include <string_view>

namespace velmora {

// Decodes a text file's bytes to UTF-8: a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one, valid UTF-8 is taken as it is and anything else is read
// as Windows-1252. Malformed UTF-16 (a lone surrogate, an odd last byte) becomes
// U+FFFD instead of failing.
std::string decodeTextFile(std::string_view bytes);

}  // namespace velmora
