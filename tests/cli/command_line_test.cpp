/*
 * Runs velmora-cli as a separate program and checks its command line: usage errors, help output,
 * and whether each help text agrees with its own synopsis. The CommandLine fixture creates a
 * Config folder and a small DBC file in a temporary folder, and run() replaces the DIR and DBC
 * placeholders with their paths. Tables of LineCase drive the UsageError and Help suites. The
 * usage-error test also runs the named command's --help and requires the usage printed after the
 * reason to be the opening of that help. The last test parses each help's first line with regular
 * expressions and compares it with the indented lines that describe arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::TempDir;
using testing::writeBytes;

// Splits on any run of whitespace by stream extraction, so empty text gives no words; a command
// such as "dbc import" becomes two program arguments.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// With no newline, find returns npos and substr keeps the whole text, so a one-line output is its
// own first line.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// "dbc import" from "velmora-cli dbc import: ...", "" from "velmora-cli: ...".
std::string commandNamedIn(const std::string& reason) {
    // Takes the text before the first colon, then drops the 12 characters of "velmora-cli " with
    // its space: "velmora-cli dbc import" (22 characters) gives "dbc import", while "velmora-cli"
    // (11 characters) is not longer than 12 and gives "".
    const std::string path = reason.substr(0, reason.find(':'));
    return path.size() > 12 ? path.substr(12) : "";
}

// A configuration folder and a DBC file that exist, so that a usage error cannot be
// the command's own "does not exist": DIR and DBC in the arguments stand for them.
class CommandLine : public ::testing::Test {
protected:
    // Members are initialised before the body runs, so dir already exists when Config and bus.dbc
    // are created in it; gtest builds a new fixture for every test, so each test starts with an
    // empty Config folder.
    CommandLine() {
        fs::create_directory(dir / "Config");
        writeBytes(dir / "bus.dbc", "VERSION \"\"\nBO_ 385 EngineData: 8 Engine\n");
    }
    // A placeholder is replaced only when it is the whole argument, so "--format=" or "a.log" pass
    // through unchanged; an empty command contributes no words, so the arguments go straight to
    // the program.
    CliRun run(const std::string& command, const std::vector<std::string>& arguments) const {
        std::vector<std::string> line = words(command);
        for (const std::string& argument : arguments)
            line.push_back(argument == "DIR"   ? (dir / "Config").string()
                           : argument == "DBC" ? (dir / "bus.dbc").string()
                                               : argument);
        return testing::runCli(line);
    }
    // The folder that holds Config and bus.dbc, which the DIR and DBC placeholders stand for.
    TempDir dir;
};

// A command ("" for the program itself, "dbc import" for one of a group), what follows
// it, and the first line printed.
struct LineCase {
    std::string command;
    std::vector<std::string> arguments;
    // Compared exactly with the first line of standard error in usage cases and of standard output
    // in help cases.
    std::string firstLine;
};

// gtest uses this to name a failing parameter; placeholders are printed as written, and an empty
// command leaves a trailing space after the program name.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << "velmora-cli " << c.command;
    for (const std::string& argument : c.arguments)
        *out << ' ' << argument;
}

// clang-format off
const LineCase kUsageErrors[] = {
    {"", {}, "usage: velmora-cli COMMAND [ARGUMENTS]"},
    {"", {"frob"}, "velmora-cli: unknown command \"frob\""},
    {"", {"--frob"}, "velmora-cli: unknown option \"--frob\""},
    {"texts", {"a.lng", "b.lng"}, "velmora-cli texts: unexpected argument \"b.lng\""},
    {"texts", {"--all"}, "velmora-cli texts: unknown option \"--all\""},
    {"compile", {}, "velmora-cli compile: PROJECT_DIR is missing"},
    {"compile", {"DIR", "b"}, "velmora-cli compile: unexpected argument \"b\""},
    {"compile", {"-x", "DIR"}, "velmora-cli compile: unknown option \"-x\""},
    {"dump", {}, "velmora-cli dump: FILE is missing"},
    {"dump", {"--json"}, "velmora-cli dump: FILE is missing"},
    {"dump", {"a.bin", "b.bin"}, "velmora-cli dump: unexpected argument \"b.bin\""},
    {"dump", {"--json", "a.bin", "--json"}, "velmora-cli dump: --json is given more than once"},
    {"dump", {"--json=no", "a.bin"}, "velmora-cli dump: --json takes no value"},
    {"check", {}, "velmora-cli check: PROJECT_DIR is missing"},
    {"check", {"DIR", "b"}, "velmora-cli check: unexpected argument \"b\""},
    {"check", {"--verbose", "DIR"}, "velmora-cli check: unknown option \"--verbose\""},
    {"map", {}, "velmora-cli map: PROJECT_DIR is missing"},
    {"map", {"DIR", "b"}, "velmora-cli map: unexpected argument \"b\""},
    {"map", {"DIR", "--json"}, "velmora-cli map: unknown option \"--json\""},
    {"map", {"DIR", "--format"}, "velmora-cli map: --format needs a value"},
    {"map", {"DIR", "--format", "xml"}, "velmora-cli map: the format is text, csv or json, not \"xml\""},
    {"map", {"DIR", "--format="}, "velmora-cli map: --format needs a value"},
    {"map", {"DIR", "--format", "csv", "--format=json"}, "velmora-cli map: --format is given more than once"},
    {"automap", {"DIR"}, "velmora-cli automap: --receive or --send is needed"},
    {"automap", {"--send"}, "velmora-cli automap: PROJECT_DIR is missing"},
    {"automap", {"DIR", "--receive", "--send"}, "velmora-cli automap: --receive and --send exclude each other"},
    {"automap", {"DIR", "--send", "--send"}, "velmora-cli automap: --send is given more than once"},
    {"automap", {"DIR", "b", "--send"}, "velmora-cli automap: unexpected argument \"b\""},
    {"dbc", {}, "usage: velmora-cli dbc COMMAND [ARGUMENTS]"},
    {"dbc", {"merge", "DIR"}, "velmora-cli dbc: unknown command \"merge\""},
    {"dbc import", {"DIR", "DBC"}, "velmora-cli dbc import: --receive or --send is needed"},
    {"dbc import", {"DIR", "--receive"}, "velmora-cli dbc import: FILE.dbc is missing"},
    {"dbc import", {"DIR", "DBC", "b", "--receive"}, "velmora-cli dbc import: unexpected argument \"b\""},
    {"dbc import", {"DIR", "DBC", "--receive", "--all"}, "velmora-cli dbc import: unknown option \"--all\""},
    {"dbc import", {"DIR", "DBC", "--send", "--receive"},
     "velmora-cli dbc import: --receive and --send exclude each other"},
    {"dbc import", {"DIR", "DBC", "--receive", "--receive"}, "velmora-cli dbc import: --receive is given more than once"},
    {"dbc import", {"DIR", "DBC", "--receive", "--message"}, "velmora-cli dbc import: --message needs a value"},
    {"dbc import", {"DIR", "DBC", "--receive", "--timeout-factor", "0"},
     "velmora-cli dbc import: the time-out factor is a whole number from 1 to 100"},
    {"dbc import", {"DIR", "DBC", "--receive", "--timeout-factor=101"},
     "velmora-cli dbc import: the time-out factor is a whole number from 1 to 100"},
    {"dbc import", {"DIR", "DBC", "--receive", "--timeout-factor", "x"},
     "velmora-cli dbc import: the time-out factor is a whole number from 1 to 100"},
    {"dbc import", {"DIR", "DBC", "--receive", "--timeout-factor", "3", "--timeout-factor", "4"},
     "velmora-cli dbc import: --timeout-factor is given more than once"},
    {"dbc import", {"DIR", "DBC", "--send", "--timeout-factor", "3"},
     "velmora-cli dbc import: --timeout-factor belongs to --receive"},
    {"dbc import", {"DIR", "DBC", "--timeout-factor", "3"}, "velmora-cli dbc import: --receive or --send is needed"},
    {"dbc export", {}, "velmora-cli dbc export: PROJECT_DIR is missing"},
    {"dbc export", {"DIR", "a.dbc", "b.dbc"}, "velmora-cli dbc export: unexpected argument \"b.dbc\""},
    {"dbc export", {"DIR", "--stdout"}, "velmora-cli dbc export: unknown option \"--stdout\""},
    {"bus", {}, "usage: velmora-cli bus COMMAND [ARGUMENTS]"},
    {"bus", {"frob"}, "velmora-cli bus: unknown command \"frob\""},
    {"bus cat", {}, "velmora-cli bus cat: LOG is missing"},
    {"bus cat", {"a.log", "--log-format", "pcap"},
     "velmora-cli bus cat: the log format is candump, asc, trc, csv or blf, not \"pcap\""},
    {"bus cat", {"a.log", "--skip-bad", "--skip-bad"}, "velmora-cli bus cat: --skip-bad is given more than once"},
    {"bus summary", {"a.log", "--format", "xml"}, "velmora-cli bus summary: the format is text, csv or json, not \"xml\""},
    {"bus summary", {"a.log", "--bitrate", "fast"}, "velmora-cli bus summary: --bitrate is a whole number above 0, not \"fast\""},
    {"bus summary", {"a.log", "--bitrate", "0"}, "velmora-cli bus summary: --bitrate is a whole number above 0, not \"0\""},
    {"bus check", {"DIR"}, "velmora-cli bus check: LOG is missing"},
    {"bus check", {"DIR", "a.log", "--frob"}, "velmora-cli bus check: unknown option \"--frob\""},
    {"bus learn", {"DIR", "a.log", "--timeout-factor", "0"},
     "velmora-cli bus learn: the time-out factor is a whole number from 1 to 100"},
    {"bus learn", {"DIR", "a.log", "--id", "0x20000000"},
     "velmora-cli bus learn: \"0x20000000\" is no CAN identifier (decimal or 0x hex, up to 0x1FFFFFFF, or with the "
     "extended flag 0x80000000)"},
    {"bus learn", {"DIR", "a.log", "--dbc"}, "velmora-cli bus learn: --dbc needs a value"},
    {"bus replay", {"DIR", "a.log", "b.log"}, "velmora-cli bus replay: unexpected argument \"b.log\""},
    {"bus replay", {"DIR", "a.log", "--at"}, "velmora-cli bus replay: --at needs a value"},
    {"bus replay", {"DIR", "a.log", "--at", "soon"}, "velmora-cli bus replay: --at is a time in seconds, not \"soon\""},
    {"bus send", {"DIR", "OUTPUTS.csv"}, "velmora-cli bus send: --until is missing"},
    {"bus send", {"DIR", "--until", "1"}, "velmora-cli bus send: OUTPUTS.csv is missing"},
    {"bus send", {"DIR", "OUTPUTS.csv", "--until", "1", "--until", "2"},
     "velmora-cli bus send: --until is given more than once"},
};
// clang-format on

class UsageError : public CommandLine, public ::testing::WithParamInterface<LineCase> {};

// Exit status 2, nothing on standard output, what was wrong and then the usage of the
// command it was wrong for: the beginning of that command's help.
TEST_P(UsageError, IsExitStatusTwoWithTheReasonAndTheUsage) {
    // The placeholders are resolved here, so each failure must come from argument parsing and not
    // from a folder or file that does not exist.
    const CliRun error = run(GetParam().command, GetParam().arguments);
    EXPECT_EQ(error.status, 2) << error.err;
    EXPECT_EQ(error.out, "");
    EXPECT_EQ(firstLine(error.err), GetParam().firstLine);

    // When the first line is itself a usage line, the program or group was called without a
    // command, so all of standard error is usage and help is asked of the same command. Otherwise
    // the reason names the command it refers to: {"", {"frob"}} names "" and asks the program's
    // help, and {"dbc", {"merge", "DIR"}} names "dbc".
    const bool groupOnly = GetParam().firstLine.starts_with("usage: ");
    const CliRun help =
        run(groupOnly ? GetParam().command : commandNamedIn(GetParam().firstLine), {"--help"});
    // In the reason-first case the usage is everything after the first newline, which can be
    // several lines.
    const std::string usage = groupOnly ? error.err : error.err.substr(error.err.find('\n') + 1);
    EXPECT_TRUE(usage.starts_with("usage: velmora-cli ")) << error.err;
    // A prefix test rather than equality, because help goes on to describe the arguments after the
    // usage.
    EXPECT_TRUE(help.out.starts_with(usage)) << "usage:\n" << usage << "help:\n" << help.out;
}

// No name generator is given, so cases are numbered by position and PrintTo identifies them.
INSTANTIATE_TEST_SUITE_P(Commands, UsageError, ::testing::ValuesIn(kUsageErrors));

// clang-format off
const LineCase kHelps[] = {
    {"", {"--help"}, "usage: velmora-cli COMMAND [ARGUMENTS]"},
    {"", {"-h"}, "usage: velmora-cli COMMAND [ARGUMENTS]"},
    {"", {"help"}, "usage: velmora-cli COMMAND [ARGUMENTS]"},
    {"texts", {"--help"}, "usage: velmora-cli texts [LANGUAGE_FILE]"},
    {"compile", {"--help"}, "usage: velmora-cli compile PROJECT_DIR"},
    {"dump", {"-h"}, "usage: velmora-cli dump [--json] FILE"},
    {"check", {"--help"}, "usage: velmora-cli check PROJECT_DIR"},
    {"map", {"--help"}, "usage: velmora-cli map PROJECT_DIR [--format text|csv|json]"},
    {"automap", {"--help"}, "usage: velmora-cli automap PROJECT_DIR --receive|--send"},
    {"dbc", {"--help"}, "usage: velmora-cli dbc COMMAND [ARGUMENTS]"},
    {"dbc import", {"--help"},
     "usage: velmora-cli dbc import PROJECT_DIR FILE.dbc --receive|--send [--message NAME_OR_ID]... "
     "[--timeout-factor N]"},
    {"dbc export", {"--help"}, "usage: velmora-cli dbc export PROJECT_DIR [OUT.dbc]"},
    {"bus", {"--help"}, "usage: velmora-cli bus COMMAND [ARGUMENTS]"},
    {"bus cat", {"--help"}, "usage: velmora-cli bus cat LOG... [--log-format FORMAT] [--skip-bad]"},
    {"bus send", {"-h"}, "usage: velmora-cli bus send PROJECT_DIR OUTPUTS.csv --until SECONDS [--image BANK_DIR]"},
    // help wins over what else is wrong, and over the work the command would do
    {"map", {"DIR", "--format", "xml", "--help"}, "usage: velmora-cli map PROJECT_DIR [--format text|csv|json]"},
    {"check", {"DIR", "b", "-h"}, "usage: velmora-cli check PROJECT_DIR"},
    {"dbc import", {"DIR", "DBC", "--receive", "--help"},
     "usage: velmora-cli dbc import PROJECT_DIR FILE.dbc --receive|--send [--message NAME_OR_ID]... "
     "[--timeout-factor N]"},
};
// clang-format on

class Help : public CommandLine, public ::testing::WithParamInterface<LineCase> {};

// Help is a success: status 0 and empty standard error, even in the cases where other arguments
// are wrong.
TEST_P(Help, IsPrintedOnStandardOutputWithExitStatusZero) {
    const CliRun help = run(GetParam().command, GetParam().arguments);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(firstLine(help.out), GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(Commands, Help, ::testing::ValuesIn(kHelps));

// Config starts empty, so a Receive_Frame.xml would mean the import had run in spite of --help.
TEST_F(CommandLine, HelpAsksNothingOfTheFolder) {
    const CliRun help = run("dbc import", {"DIR", "DBC", "--receive", "--help"});
    EXPECT_FALSE(fs::exists(dir / "Config" / "Receive_Frame.xml"));
    EXPECT_EQ(help.status, 0);
}

// Each command's help lists what its synopsis names and nothing else: the hand-written
// synopsis and the declared arguments and options stay in step.
TEST_F(CommandLine, EachHelpDescribesExactlyTheArgumentsAndOptionsOfItsSynopsis) {
    // Matches an option such as "--timeout-factor" or an upper-case name of at least two
    // characters, optionally ending in .dbc or .csv, such as PROJECT_DIR, FILE.dbc or OUTPUTS.csv.
    // Lower-case values like "text|csv|json" are not matched.
    const std::regex name("--[a-z-]+|[A-Z][A-Z_]+(\\.dbc|\\.csv)?");
    // an option's value ("--dbc FILE") is no name of its own
    const std::regex optionValue("(--[a-z-]+) [A-Z][A-Z_]*");
    // The program itself and the dbc and bus groups are left out; their synopses name COMMAND
    // rather than arguments.
    for (const char* command :
         {"texts", "compile", "dump", "check", "map", "automap", "dbc import", "dbc export", "bus cat",
          "bus summary", "bus check", "bus learn", "bus replay", "bus send"}) {
        const CliRun help = run(command, {"--help"});
        const std::string synopsis = std::regex_replace(firstLine(help.out), optionValue, "$1");
        std::set<std::string> inSynopsis;
        // Collected into a set, so a name written twice in a synopsis counts once; "LOG..."
        // contributes LOG.
        for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), name), end; it != end; ++it)
            inSynopsis.insert(it->str());
        std::set<std::string> described;
        std::istringstream lines(help.out);
        // A described item is a line indented exactly two spaces (deeper-indented continuation
        // lines have a space at index 2), apart from the help option's own line; its first word is
        // the name it describes.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("  ") && line[2] != ' ' && !line.starts_with("  -h, --help"))
                described.insert(words(line).front());
        // Set equality checks both directions: every synopsis name is described, and nothing is
        // described that the synopsis lacks.
        EXPECT_EQ(described, inSynopsis) << help.out;
    }
}

}  // namespace
}  // namespace velmora
