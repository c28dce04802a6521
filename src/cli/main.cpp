#include <iostream>

#include "cli/command_line.h"
#include "cli/commands.h"

// velmora-cli: headless commands on configuration folders. How to add a command is
// told in commands.h; the commands are listed in `--help` in the order added here.
int main(int argc, char* argv[]) {
    velmora::cli::CommandLine commandLine;
    velmora::cli::addTextsCommand(commandLine);
    velmora::cli::addCompileCommand(commandLine);
    velmora::cli::addDumpCommand(commandLine);
    velmora::cli::addCheckCommand(commandLine);
    velmora::cli::addMapCommand(commandLine);
    velmora::cli::addAutomapCommand(commandLine);
    velmora::cli::addDbcCommands(commandLine);
    velmora::cli::addBusCommands(commandLine);
    return commandLine.run(argc, argv, std::cout, std::cerr);
}
