#pragma once
#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

namespace velmora::cli {

// What a command does once its arguments are parsed: it prints on `out` and `err` and
// returns the process's exit status (0 success, 1 failed or problems found; 2 for what
// a command itself finds wrong in its arguments, as `check` for a folder that does not
// exist).
using CommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

// The program's commands over CLI11, and the one place that words their help and their
// usage errors. A usage error is told on standard error as
//     velmora-cli map: unexpected argument "b"
//     usage: velmora-cli map PROJECT_DIR [--format text|csv|json]
// and gives exit status 2 (`velmora-cli` alone: the list of commands). `--help` (or
// `-h`) after any command prints its help on standard output with exit status 0;
// `velmora-cli --help` or `velmora-cli help` the list of commands.
class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // A command of the program, or of a group such as `dbc`. `synopsis` is its usage
    // after its name, as the manual page writes it; `description` one line (or a few,
    // apart by '\n') for the lists of commands. The caller declares the command's
    // arguments and options on the returned CLI::App, bound to what `run` reads.
    CLI::App& add(const std::string& name, const std::string& synopsis, const std::string& description,
                  CommandRun run);
    CLI::App& add(CLI::App& group, const std::string& name, const std::string& synopsis,
                  const std::string& description, CommandRun run);
    // A command that only groups commands, such as `dbc` for `dbc import` and `dbc export`.
    CLI::App& addGroup(const std::string& name, const std::string& description);

    // Parses the arguments (argv[0] is the program) and runs the command they name.
    int run(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

private:
    struct Command {
        std::string synopsis;
        CommandRun run;
    };
    // A usage error: the command it was found in and what was wrong (nothing but the
    // usage is told when a command that groups others was given none).
    struct UsageProblem {
        const CLI::App* command;
        std::string reason;
    };

    CLI::App& addTo(CLI::App& parent, const std::string& name, const std::string& synopsis,
                    const std::string& description, CommandRun run);
    const CLI::App& selected() const;
    bool groupsCommands(const CLI::App& command) const;
    std::string usageError(const CLI::ParseError& error, const CLI::App& selected) const;
    UsageProblem usageProblem(const CLI::ParseError& error, const CLI::App& selected) const;
    std::string usage(const CLI::App& command) const;
    std::string help(const CLI::App& command) const;
    void listCommands(const CLI::App& group, const std::string& prefix, std::string& list) const;

    CLI::App program_;
    CLI::App* help_ = nullptr;  // `velmora-cli help`, the same as `velmora-cli --help`
    std::map<const CLI::App*, Command> commands_;
};

// Options of which exactly one must be given, such as --receive|--send: declare them on
// the returned group. None or both are a usage error ("--receive or --send is needed",
// "--receive and --send exclude each other").
CLI::Option_group& exactlyOneOf(CLI::App& command, const std::string& name);

// Whether the configuration folder a command was given exists; if not, says so on `err`
// in the words every command uses. The exit status is the command's own.
bool configurationFolderExists(const std::filesystem::path& folder, std::ostream& err);

}  // namespace velmora::cli
