#include <memory>
#include <ostream>
#include <string>

#include "base/file_io.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "device/project_check.h"
#include "language/text_table.h"

namespace velmora::cli {
namespace {

struct CheckOptions {
    std::string projectDir;
};

// Checks a configuration folder as the dialogs and the compilation would, without
// windows: one line per problem, sorted by file and row, so that a pipeline can
// compare runs. Exit status 0 when there is none, 1 otherwise.
int runCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path projectDir = options.projectDir;
    if (!configurationFolderExists(projectDir, err))
        return 2;
    TextTable texts;
    texts.Set_Default_Texts();
    const std::vector<ProjectProblem> problems = checkProject(ProjectFiles::in(projectDir), texts);
    for (const ProjectProblem& problem : problems)
        out << problemLine(problem) << '\n';
    return problems.empty() ? 0 : 1;
}

}  // namespace

void addCheckCommand(CommandLine& commandLine) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App& command = commandLine.add(
        "check", "PROJECT_DIR",
        "list every problem of a configuration, by file and row\n(exit status 0: none, 1: problems found)",
        [options](std::ostream& out, std::ostream& err) { return runCheck(*options, out, err); });
    command.add_option("PROJECT_DIR", options->projectDir, "the configuration folder")->required();
}

}  // namespace velmora::cli
