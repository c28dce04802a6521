#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/file_io.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "language/text_table.h"

namespace velmora::cli {
namespace {

struct TextsOptions {
    std::optional<std::string> languageFile;  // none: the built-in texts alone
};

// Prints the text table as a language file: the built-in texts, or those of the
// given language file applied over them. A translator starts from this template.
int runTexts(const TextsOptions& options, std::ostream& out, std::ostream& err) {
    TextTable table;
    table.Set_Default_Texts();
    if (options.languageFile) {
        try {
            Load_Lng_File(table, *options.languageFile);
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

}  // namespace

void addTextsCommand(CommandLine& commandLine) {
    auto options = std::make_shared<TextsOptions>();
    CLI::App& command = commandLine.add(
        "texts", "[LANGUAGE_FILE]", "print the text table as a language file",
        [options](std::ostream& out, std::ostream& err) { return runTexts(*options, out, err); });
    command.add_option("LANGUAGE_FILE", options->languageFile,
                       "a language file whose texts replace the built-in ones");
}

}  // namespace velmora::cli
