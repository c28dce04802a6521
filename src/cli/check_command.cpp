#include <ostream>

#include "base/file_io.h"
#include "cli/commands.h"
#include "device/project_check.h"
#include "language/text_table.h"

namespace velmora::cli {

// Checks a configuration folder as the dialogs and the compilation would, without
// windows: one line per problem, sorted by file and row, so that a pipeline can
// compare runs. Exit status 0 when there is none, 1 otherwise.
int runCheck(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() != 1) {
        err << "usage: velmora-cli check PROJECT_DIR\n";
        return 2;
    }
    const std::filesystem::path projectDir = arguments.front();
    if (!isExistingFolder(projectDir)) {
        err << "Configuration folder \"" << displayName(projectDir) << "\" does not exist\n";
        return 2;
    }
    TextTable texts;
    texts.Set_Default_Texts();
    const std::vector<ProjectProblem> problems = checkProject(ProjectFiles::in(projectDir), texts);
    for (const ProjectProblem& problem : problems)
        out << problemLine(problem) << '\n';
    return problems.empty() ? 0 : 1;
}

}  // namespace velmora::cli
