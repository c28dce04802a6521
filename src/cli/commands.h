#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace velmora::cli {

// Each command takes its own arguments (after the command's name) and returns the
// process's exit status: 0 on success, 1 when the command failed or found problems,
// 2 for wrong usage.
using Arguments = std::vector<std::string>;

int runTexts(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runCompile(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runDump(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runCheck(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runMap(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runAutomap(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runDbc(const Arguments& arguments, std::ostream& out, std::ostream& err);
int runBus(const Arguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace velmora::cli
