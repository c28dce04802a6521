#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "language/text_table.h"

namespace velmora {

// One problem of a configuration folder: where it lies and the program's own message.
struct ProjectProblem {
    std::string file;     // file name in the folder; empty: the configuration as a whole
    std::size_t row = 0;  // frame or map row from 1; 0: the file as a whole
    int byteNumber = 0;   // data byte 1 .. 8; 0: the row as a whole
    std::string message;

    bool operator==(const ProjectProblem&) const = default;
};

// Runs on the stored files every check the dialogs run on OK, and the compilation:
// the communication parameters' check, the check of both frame lists, each stored
// byte-map position against its array size by the dialogs' edit rule, the receive
// map's double use, and the compiler's own error. Files that exist but cannot be read
// are one problem each. Missing files are fine where the program reads them as empty.
// The result is sorted by file, row and byte; problems at one place keep check order.
std::vector<ProjectProblem> checkProject(const ProjectFiles& files, const TextTable& texts);

// "File, row R, byte B: message", leaving out the parts a problem does not have.
std::string problemLine(const ProjectProblem& problem);

}  // namespace velmora
