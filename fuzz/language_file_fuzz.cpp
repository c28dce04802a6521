// A language file of any bytes at all leaves a table of exactly 2500 entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"
#include "language/text_encoding.h"
#include "language/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velmora::TextTable table;
    table.Set_Default_Texts();
    const std::string decoded =
        velmora::decodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!velmora::isValidUtf8(decoded))
        std::abort();
    velmora::applyLanguageText(table, decoded);
    if (table.TextCount() != velmora::TextTable::kTextCount)
        std::abort();
    return 0;
}
