// The number conversion must accept exactly the texts it documents and never read
// out of bounds, whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = velmora::toInt(text);
    if (value) {
        // A number never ends with a blank and always holds at least one digit.
        if (text.empty() || text.back() == ' ')
            std::abort();
        if (text.find_first_of("0123456789abcdefABCDEF") == std::string::npos)
            std::abort();
        // A plain decimal rendering reads back to the same value.
        if (velmora::toInt(std::to_string(*value)) != value)
            std::abort();
    }
    return 0;
}
