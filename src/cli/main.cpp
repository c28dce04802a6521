#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"

namespace {

using Command = std::function<int(const velmora::cli::Arguments&, std::ostream&, std::ostream&)>;

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"texts", velmora::cli::runTexts}, {"compile", velmora::cli::runCompile},
        {"dump", velmora::cli::runDump},   {"check", velmora::cli::runCheck},
        {"map", velmora::cli::runMap},     {"automap", velmora::cli::runAutomap},
        {"dbc", velmora::cli::runDbc},     {"bus", velmora::cli::runBus},
    };
    return table;
}

void printUsage(std::ostream& out) {
    out << "usage: velmora-cli COMMAND [ARGUMENTS]\n"
           "commands:\n"
           "  texts [LANGUAGE_FILE]   print the text table as a language file\n"
           "  compile PROJECT_DIR     compile a configuration into PROJECT_DIR/bin/bank1.bin and bank2.bin\n"
           "  dump [--json] FILE      decode a bank1.bin or bank2.bin\n"
           "  check PROJECT_DIR       list every problem of a configuration, by file and row\n"
           "                          (exit status 0: none, 1: problems found)\n"
           "  map PROJECT_DIR [--format text|csv|json]\n"
           "                          print which CAN data byte uses each byte of the EtherNet/IP arrays\n"
           "  automap PROJECT_DIR --receive|--send\n"
           "                          map the unmapped data bytes to the lowest free bytes of the input\n"
           "                          (--receive) or output (--send) array\n"
           "  dbc import PROJECT_DIR FILE.dbc --receive|--send [--message NAME_OR_ID]... [--timeout-factor N]\n"
           "                          append messages of a CAN database to a frame list\n"
           "  dbc export PROJECT_DIR [OUT.dbc]\n"
           "                          write the configuration as a CAN database (standard output without OUT)\n"
           "  bus cat|summary|check|learn|replay|send ...\n"
           "                          read CAN bus logs, check or extend the configuration against them and\n"
           "                          simulate the converter's receive and send paths (velmora-cli bus for more)\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        printUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(std::cout);
        return 0;
    }
    const auto command = commands().find(name);
    if (command == commands().end()) {
        std::cerr << "velmora-cli: unknown command \"" << name << "\"\n";
        printUsage(std::cerr);
        return 2;
    }
    const velmora::cli::Arguments arguments(argv + 2, argv + argc);
    return command->second(arguments, std::cout, std::cerr);
}
