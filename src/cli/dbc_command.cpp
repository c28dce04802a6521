/*
 * Adds the `dbc` group with two commands. `dbc import` reads a DBC file and prints its warnings on
 * `err`. It then picks the messages named by `--message`, or every message, and drops those that
 * importRefusal refuses. It appends the rest to the receive or send frame list and prints each new
 * row. `dbc export` builds the configuration's database, prints its notes on `err`, and writes the
 * DBC text to OUT or to `out`. Each options struct is held by a shared_ptr that both CLI11 and the
 * run lambda keep, so the parsed values are in place when the lambda runs. Each run returns 0 or
 * 1.
 */
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/project_folder.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "dbc/dbc_reader.h"
#include "dbc/dbc_writer.h"
#include "frames/dbc_import.h"
#include "language/text_table.h"
#include "map/dbc_export.h"

namespace velmora::cli {
namespace {

// Filled by CLI11 before runImport runs; the side group makes exactly one of `--receive` and
// `--send` needed, which is why runImport dereferences `side` without a check.
struct ImportOptions {
    std::string projectDir;
    std::string dbcFile;
    // Set only by the two flag callbacks in addImportCommand, never by a parsed value.
    std::optional<FrameListSide> side;
    // Each entry is one `--message` word as typed; empty means the whole file, which changes how
    // refusals are treated in importable.
    std::vector<std::string> messages;
    // Already rewritten to decimal by timeoutFactorCheck; without the option runImport uses
    // kDefaultTimeoutFactor.
    std::optional<int> timeoutFactor;
};

struct ExportOptions {
    std::string projectDir;
    std::optional<std::string> outFile;  // none: standard output
};

// Joins a new row's cells after its number: row 4 with cells {"A", "B"} gives "row 4: A, B", and a
// row with no cells gives "row 4:".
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
    // Every chosen message is checked, so all refusals are printed before the result is decided.
    std::vector<const DbcMessage*> messages;
    bool refused = false;
    for (const DbcMessage* message : choice.messages) {
        const std::optional<std::string> reason = importRefusal(*message, *options.side, factor, texts);
        if (!reason) {
            messages.push_back(message);
            continue;
        }
        // Without `--message` a refused message is only reported as skipped and the import goes
        // on; with `--message` it counts as a failure.
        err << (options.messages.empty() ? "skipped " : "cannot import ") << message->name << " ("
            << identifierText(*message) << "): " << *reason << "\n";
        refused = refused || !options.messages.empty();
    }
    // nullopt makes runImport exit 1 having appended nothing; an empty vector instead means
    // nothing could be added, which is still exit 0.
    if (refused)
        return std::nullopt;
    return messages;
}

// Steps run in order: folder check, DBC read, warnings, message choice, refusals, append. A
// std::runtime_error thrown by any of them is printed and gives exit 1.
int runImport(const std::shared_ptr<const ImportOptions>& options, std::ostream& out, std::ostream& err) {
    const ProjectFiles files = ProjectFiles::in(options->projectDir);
    if (!configurationFolderExists(files.folder, err))
        return 1;
    // Only the built-in texts word the warnings and refusals; no language file is read here.
    TextTable texts;
    texts.Set_Default_Texts();
    const int factor = options->timeoutFactor.value_or(kDefaultTimeoutFactor);
    const bool receive = *options->side == FrameListSide::Receive;
    // The same file is named in the messages and is the one appendToFrameList writes.
    const std::filesystem::path listFile = receive ? files.receiveFrames : files.sendFrames;
    try {
        const DbcDatabase database = readDbcFile(options->dbcFile);
        for (const DbcWarning& warning : database.warnings)
            err << dbcWarningText(warning, texts) << "\n";
        const MessageChoice choice = chooseMessages(database, options->messages);
        // A `--message` that matches nothing stops the import before any refusal is checked or
        // anything is written.
        if (choice.unknown) {
            err << "DBC file \"" << displayName(options->dbcFile) << "\" has no message " << *choice.unknown
                << "\n";
            return 1;
        }
        const auto messages = importable(choice, *options, factor, texts, err);
        if (!messages)
            return 1;
        // Reached in whole-file mode when every message was skipped, or when the file has none.
        if (messages->empty()) {
            out << "No frame added to " << displayName(listFile) << "\n";
            return 0;
        }
        const FrameListAppend added = appendToFrameList(*options->side, listFile, *messages, factor, texts);
        // The frame list itself may still refuse the append, with its own wording, after every
        // message passed.
        if (added.refusal) {
            err << *added.refusal << "\n";
            return 1;
        }
        // The rows are numbered consecutively from firstRow: firstRow 7 with two rows prints row 7
        // and row 8.
        for (std::size_t i = 0; i < added.rows.size(); ++i)
            out << rowLine(added.firstRow + i, added.rows[i]) << "\n";
        // The count picks singular or plural: 1 frame, 2 frames.
        out << added.rows.size() << (added.rows.size() == 1 ? " frame" : " frames") << " added to "
            << displayName(listFile) << "\n";
        return 0;
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << "\n";
        return 1;
    }
}

// The configuration's notes go to `err`, so that without OUT standard output holds only the DBC
// text.
int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
    const ProjectFiles files = ProjectFiles::in(options.projectDir);
    if (!configurationFolderExists(files.folder, err))
        return 1;
    TextTable texts;
    texts.Set_Default_Texts();
    try {
        const ProjectDbc dbc = projectDbc(files, texts);
        for (const std::string& note : dbc.notes)
            err << note << "\n";
        const std::string text = writeDbc(dbc.database);
        // With OUT nothing is printed on `out`; a write failure is a runtime_error caught below.
        if (options.outFile)
            writeFileAtomically(*options.outFile, text);
        else
            out << text;
        return 0;
    } catch (const std::runtime_error& error) {  // FileError
        err << error.what() << "\n";
        return 1;
    }
}

// The time-out factor as the system reads numbers (the dialogs' way, not CLI11's), handed
// on in decimal.
CLI::Validator timeoutFactorCheck() {
    // An empty returned string means the value passed. Otherwise the string is the usage message,
    // stating the inclusive range kMinTimeoutFactor to kMaxTimeoutFactor.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const std::optional<std::int32_t> factor = toInt(text);
            if (!factor || *factor < kMinTimeoutFactor || *factor > kMaxTimeoutFactor)
                return "the time-out factor is a whole number from " + std::to_string(kMinTimeoutFactor) +
                       " to " + std::to_string(kMaxTimeoutFactor);
            // The text is replaced with its decimal digits, so CLI11's own conversion into
            // timeoutFactor reads what toInt read.
            text = std::to_string(*factor);
            return "";
        },
        "N");
}

// The synopsis and description given here are the manual page's and `--help`'s wording for `dbc
// import`.
void addImportCommand(CommandLine& commandLine, CLI::App& dbc) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App& command = commandLine.add(
        dbc, "import", "PROJECT_DIR FILE.dbc --receive|--send [--message NAME_OR_ID]... [--timeout-factor N]",
        "append messages of a CAN database to a frame list",
        [options](std::ostream& out, std::ostream& err) { return runImport(options, out, err); });
    command.add_option("PROJECT_DIR", options->projectDir, "the configuration folder")->required();
    command.add_option("FILE.dbc", options->dbcFile, "the CAN database (DBC file)")->required();
    // The group makes giving both or neither flag a usage error worded by CommandLine.
    CLI::Option_group& side = exactlyOneOf(command, "side");
    // The option pointer is kept so that `--timeout-factor` can need it below.
    CLI::Option* receive = side.add_flag_callback(
        "--receive", [options] { options->side = FrameListSide::Receive; },
        "to the receive frame list (Receive_Frame.xml)");
    side.add_flag_callback(
        "--send", [options] { options->side = FrameListSide::Send; },
        "to the send frame list (Send_Frame.xml)");
    command
        .add_option("--message", options->messages,
                    "import this message, named or by identifier (decimal or 0x hex);\n"
                    "may be given more than once; without it every message that can be a row")
        ->allow_extra_args(false)  // one message each time: the words after it are arguments
        ->option_text("NAME_OR_ID");
    // `needs(receive)` makes `--timeout-factor` with `--send`, or alone, a usage error, since only
    // receive frames have a time-out.
    command
        .add_option("--timeout-factor", options->timeoutFactor,
                    "a receive frame's time-out is the message's cycle time times N\n(" +
                        std::to_string(kMinTimeoutFactor) + " to " + std::to_string(kMaxTimeoutFactor) +
                        ", default " + std::to_string(kDefaultTimeoutFactor) + ")")
        ->transform(timeoutFactorCheck())
        ->needs(receive)
        ->option_text("N");
}

// OUT.dbc is an optional positional argument; left out, outFile stays empty and runExport prints
// the text.
void addExportCommand(CommandLine& commandLine, CLI::App& dbc) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App& command = commandLine.add(
        dbc, "export", "PROJECT_DIR [OUT.dbc]",
        "write the configuration as a CAN database (standard output without OUT)",
        [options](std::ostream& out, std::ostream& err) { return runExport(*options, out, err); });
    command.add_option("PROJECT_DIR", options->projectDir, "the configuration folder")->required();
    command.add_option("OUT.dbc", options->outFile, "the file to write; standard output without it");
}

}  // namespace

// CAN databases: frames imported from a DBC file into a frame list, and the
// configuration exported as a DBC file.
void addDbcCommands(CommandLine& commandLine) {
    // The group's commands appear in the order added: import, then export.
    CLI::App& dbc = commandLine.addGroup("dbc", "CAN databases (DBC files)");
    addImportCommand(commandLine, dbc);
    addExportCommand(commandLine, dbc);
}

}  // namespace velmora::cli
