#pragma once
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

// Something a project file holds that the compilation refuses, found by the file's
// reader: every window, check and the compiler take it from there, so that they all
// see the same values and the same problems.
struct FileProblem {
    std::filesystem::path file;
    std::size_t row = 0;    // frame or map row from 1; 0: the file as a whole
    int byteNumber = 0;     // data byte 1 .. 8 of a byte-map row; 0 otherwise
    std::string attribute;  // the attribute at fault; empty for the file as a whole
    std::string message;    // names the file, row and attribute, ready to be shown

    bool operator==(const FileProblem&) const = default;
};

// The messages of the problems for one box, one a line: the first `shownAtMost`, then
// how many more there are, so that a file full of faults still fits on the screen.
std::string problemsMessage(const std::vector<FileProblem>& problems, std::size_t shownAtMost = 20);

}  // namespace velmora
