#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velmora::testing {

struct ProgramRun {
    int status;       // exit status, -1 when the program did not end normally
    std::string out;  // standard output and standard error together
};

// Runs a shell command line and collects what it prints. A command that does not end
// within a minute is killed (status 124 or 137), so that a test cannot hang on it.
inline ProgramRun runProgram(const std::string& commandLine) {
    const std::string command = "timeout -k 5 60 " + commandLine + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string out;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The text of a path as one shell word.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What velmora-cli printed, its standard output and error apart.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the built velmora-cli with its standard output and error captured in files.
// `asUser` goes in front of the program (a command that runs it as another user). A
// command that does not end within a minute is killed (status 124 or 137), so that a
// reader that blocks fails its test instead of hanging the run.
inline CliRun runCli(const std::vector<std::string>& arguments, const std::string& asUser = "") {
    static TempDir capture;
    std::string command = "timeout -k 5 60 " + asUser +
                          shellQuoted((std::filesystem::path(VELMORA_BIN_DIR) / "velmora-cli").string());
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    command +=
        " >" + shellQuoted((capture / "out").string()) + " 2>" + shellQuoted((capture / "err").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(capture / "out"), readBytes(capture / "err")};
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace velmora::testing
