// ParGen.xml of any bytes: the reader keeps a rate the list holds, the check never
// fails on its own, and values that pass the check are saved and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "language/text_table.h"
#include "support/english_texts.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document document;
    try {
        velmora::loadXmlText(document, std::string(reinterpret_cast<const char*>(data), size), "ParGen.xml");
    } catch (const velmora::FileError&) {
        return 0;
    }
    const velmora::ParGenValues values = velmora::readParGen(document);
    if (values.canBaudIndex < 0 || values.canBaudIndex >= static_cast<int>(velmora::kCanBaudItems.size()))
        std::abort();

    const auto failures = velmora::parGenFailures(values, velmora::testing::englishTexts());
    const auto first = velmora::Controllo_Dati(values, velmora::testing::englishTexts());
    if (first.has_value() == failures.empty() || (first && *first != failures.front()))
        std::abort();
    if (!failures.empty())
        return 0;

    std::string text;
    try {
        text = velmora::parGenDocument(values);
    } catch (const velmora::UnwritableXml&) {
        return 0;  // a text XML cannot carry (in the unchecked gateway) is refused, not saved
    }
    pugi::xml_document saved;
    velmora::loadXmlText(saved, text, "ParGen.xml");
    if (velmora::readParGen(saved) != values)
        std::abort();
    return 0;
}
