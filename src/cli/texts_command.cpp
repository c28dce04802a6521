#include <ostream>

#include "base/file_io.h"
#include "cli/commands.h"
#include "language/text_table.h"

namespace velmora::cli {

// Prints the text table as a language file: the built-in texts, or those of the
// given language file applied over them. A translator starts from this template.
int runTexts(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() > 1) {
        err << "usage: velmora-cli texts [LANGUAGE_FILE]\n";
        return 2;
    }
    TextTable table;
    table.Set_Default_Texts();
    if (!arguments.empty()) {
        try {
            Load_Lng_File(table, arguments.front());
        } catch (const FileError& error) {
            err << error.what() << '\n';
            return 1;
        }
    }
    for (int number = 0; number < table.TextCount(); ++number) {
        if (table[number] == " ")
            continue;
        out << languageFileLine(number, table[number]) << '\n';
    }
    return 0;
}

}  // namespace velmora::cli
