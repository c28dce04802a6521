/*
 * Joins problem messages one per line, up to shownAtMost. Example: 25 problems with a limit of 20
 * give 20 lines, then "(5 more)".
 */
#include "base/file_problem.h"

namespace velmora {

std::string problemsMessage(const std::vector<FileProblem>& problems, std::size_t shownAtMost) {
    std::string text;
    const std::size_t shown = std::min(problems.size(), shownAtMost);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += '\n';
        text += problems[i].message;
    }
    if (problems.size() > shown)
        text += "\n(" + std::to_string(problems.size() - shown) + " more)";
    return text;
}

}  // namespace velmora
