#pragma once
#include "language/text_table.h"

namespace velmora::testing {

// The text table with the built-in English texts, filled once: the words the checks
// and windows use where a test or fuzz target does not change any text.
inline const TextTable& englishTexts() {
    static const TextTable table = [] {
        TextTable texts;
        texts.Set_Default_Texts();
        return texts;
    }();
    return table;
}

}  // namespace velmora::testing
