#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/project_folder.h"
#include "cli/commands.h"
#include "dbc/dbc_reader.h"
#include "dbc/dbc_writer.h"
#include "frames/dbc_import.h"
#include "language/text_table.h"
#include "map/dbc_export.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage =
    "usage: velmora-cli dbc import PROJECT_DIR FILE.dbc --receive|--send [--message NAME_OR_ID]... "
    "[--timeout-factor N]\n"
    "       velmora-cli dbc export PROJECT_DIR [OUT.dbc]\n";

struct ImportOptions {
    std::string projectDir;
    std::string dbcFile;
    std::optional<FrameListSide> side;
    std::vector<std::string> messages;
    std::optional<int> timeoutFactor;
};

// The options of `dbc import`, or nothing for wrong usage (told on `err`).
std::optional<ImportOptions> importOptions(const Arguments& arguments, std::ostream& err) {
    ImportOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--receive" || argument == "--send") {
            const FrameListSide side = argument == "--receive" ? FrameListSide::Receive : FrameListSide::Send;
            if (options.side && *options.side != side) {
                err << "velmora-cli dbc import: --receive and --send exclude each other\n";
                return std::nullopt;
            }
            options.side = side;
        } else if (argument == "--message" && hasValue) {
            options.messages.push_back(arguments[++i]);
        } else if (argument == "--timeout-factor" && hasValue) {
            const std::optional<std::int32_t> factor = toInt(arguments[++i]);
            if (!factor || *factor < kMinTimeoutFactor || *factor > kMaxTimeoutFactor) {
                err << "velmora-cli dbc import: the time-out factor is a whole number from "
                    << kMinTimeoutFactor << " to " << kMaxTimeoutFactor << "\n";
                return std::nullopt;
            }
            options.timeoutFactor = *factor;
        } else if (argument.starts_with("--")) {
            err << "velmora-cli dbc import: unknown option or missing value: " << argument << "\n";
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2 || !options.side) {
        err << kUsage;
        return std::nullopt;
    }
    if (options.timeoutFactor && *options.side == FrameListSide::Send) {
        err << "velmora-cli dbc import: --timeout-factor belongs to --receive\n";
        return std::nullopt;
    }
    options.projectDir = positional[0];
    options.dbcFile = positional[1];
    return options;
}

bool folderExists(const std::filesystem::path& folder, std::ostream& err) {
    if (isExistingFolder(folder))
        return true;
    err << "Configuration folder \"" << displayName(folder) << "\" does not exist\n";
    return false;
}

std::string rowLine(std::size_t row, const std::vector<std::string>& cells) {
    std::string line = "row " + std::to_string(row) + ":";
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? " " : ", ") + cells[i];
    return line;
}

// Chosen messages that cannot become a row: a named one stops the import, the others
// of a whole file are passed over and told.
std::optional<std::vector<const DbcMessage*>> importable(const MessageChoice& choice,
                                                         const ImportOptions& options, int factor,
                                                         const TextTable& texts, std::ostream& err) {
    std::vector<const DbcMessage*> messages;
    bool refused = false;
    for (const DbcMessage* message : choice.messages) {
        const std::optional<std::string> reason = importRefusal(*message, *options.side, factor, texts);
        if (!reason) {
            messages.push_back(message);
            continue;
        }
        err << (options.messages.empty() ? "skipped " : "cannot import ") << message->name << " ("
            << identifierText(*message) << "): " << *reason << "\n";
        refused = refused || !options.messages.empty();
    }
    if (refused)
        return std::nullopt;
    return messages;
}

int runImport(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const std::optional<ImportOptions> options = importOptions(arguments, err);
    if (!options)
        return 2;
    const ProjectFiles files = ProjectFiles::in(options->projectDir);
    if (!folderExists(files.folder, err))
        return 1;
    TextTable texts;
    texts.Set_Default_Texts();
    const int factor = options->timeoutFactor.value_or(kDefaultTimeoutFactor);
    const bool receive = *options->side == FrameListSide::Receive;
    const std::filesystem::path listFile = receive ? files.receiveFrames : files.sendFrames;
    try {
        const DbcDatabase database = readDbcFile(options->dbcFile);
        for (const DbcWarning& warning : database.warnings)
            err << dbcWarningText(warning, texts) << "\n";
        const MessageChoice choice = chooseMessages(database, options->messages);
        if (choice.unknown) {
            err << "DBC file \"" << displayName(options->dbcFile) << "\" has no message " << *choice.unknown
                << "\n";
            return 1;
        }
        const auto messages = importable(choice, *options, factor, texts, err);
        if (!messages)
            return 1;
        if (messages->empty()) {
            out << "No frame added to " << displayName(listFile) << "\n";
            return 0;
        }
        const FrameListAppend added = appendToFrameList(*options->side, listFile, *messages, factor, texts);
        if (added.refusal) {
            err << *added.refusal << "\n";
            return 1;
        }
        for (std::size_t i = 0; i < added.rows.size(); ++i)
            out << rowLine(added.firstRow + i, added.rows[i]) << "\n";
        out << added.rows.size() << (added.rows.size() == 1 ? " frame" : " frames") << " added to "
            << displayName(listFile) << "\n";
        return 0;
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << "\n";
        return 1;
    }
}

int runExport(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() < 2 || arguments.size() > 3) {
        err << kUsage;
        return 2;
    }
    const ProjectFiles files = ProjectFiles::in(arguments[1]);
    if (!folderExists(files.folder, err))
        return 1;
    TextTable texts;
    texts.Set_Default_Texts();
    try {
        const ProjectDbc dbc = projectDbc(files, texts);
        for (const std::string& note : dbc.notes)
            err << note << "\n";
        const std::string text = writeDbc(dbc.database);
        if (arguments.size() == 3)
            writeFileAtomically(arguments[2], text);
        else
            out << text;
        return 0;
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << "\n";
        return 1;
    }
}

}  // namespace

// CAN databases: frames imported from a DBC file into a frame list, and the
// configuration exported as a DBC file.
int runDbc(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (!arguments.empty() && arguments.front() == "import")
        return runImport(arguments, out, err);
    if (!arguments.empty() && arguments.front() == "export")
        return runExport(arguments, out, err);
    err << kUsage;
    return 2;
}

}  // namespace velmora::cli
