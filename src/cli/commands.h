#pragma once

namespace velmora::cli {

class CommandLine;

// The commands of velmora-cli, one file each (a group's commands may share one, as
// `dbc import` and `dbc export` do). Adding a command `frob`:
//  1. frob_command.cpp: a struct of the command's options, the function that does the
//     work with them (printing on `out` and `err`, returning the exit status: 0 success,
//     1 failed or problems found), and addFrobCommand, which declares both:
//
//         void addFrobCommand(CommandLine& commandLine) {
//             auto options = std::make_shared<FrobOptions>();
//             CLI::App& command = commandLine.add(
//                 "frob", "PROJECT_DIR [--fast]", "frob a configuration",
//                 [options](std::ostream& out, std::ostream& err) { return runFrob(*options, out, err); });
//             command.add_option("PROJECT_DIR", options->folder, "the configuration folder")->required();
//             command.add_flag("--fast", options->fast, "frob faster");
//         }
//
//     The synopsis is the manual page's; the descriptions appear in `--help`. A group
//     of commands (`bus …`) is commandLine.addGroup("bus", …) with its commands added
//     by commandLine.add(group, …). Options of which exactly one is needed go on
//     exactlyOneOf(command, …); an option that only goes with another one `->needs()` it.
//     A value is checked by `->check()` (or `->transform()`, which may also hand on the
//     value cleaned) with a CLI::Validator whose message says what the value must be
//     ("the format is text, csv or json, not "xml"").
//  2. Declare addFrobCommand below and call it in main.cpp, where the order is the
//     order of the list of commands.
//  3. List the file in CMakeLists.txt; add the command to the manual page, the bash
//     completion and README.md; tests/cli/frob_command_test.cpp, and its usage errors
//     and help in tests/cli/command_line_test.cpp.
// Usage errors (exit status 2) and help are worded by CommandLine alone: a command
// reports only what its work finds, such as a folder that does not exist.
void addTextsCommand(CommandLine& commandLine);
void addCompileCommand(CommandLine& commandLine);
void addDumpCommand(CommandLine& commandLine);
void addCheckCommand(CommandLine& commandLine);
void addMapCommand(CommandLine& commandLine);
void addAutomapCommand(CommandLine& commandLine);
void addDbcCommands(CommandLine& commandLine);
void addBusCommands(CommandLine& commandLine);

}  // namespace velmora::cli
