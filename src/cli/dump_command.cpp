#include <ostream>

#include "base/file_io.h"
#include "cli/commands.h"
#include "device/image_dump.h"

namespace velmora::cli {

// Decodes a bank1.bin or bank2.bin. Exit status 1 when the file cannot be read, has
// neither bank's size, or its checksum does not match.
int runDump(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    bool json = false;
    Arguments files;
    for (const std::string& argument : arguments) {
        if (argument == "--json") {
            json = true;
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 1) {
        err << "usage: velmora-cli dump [--json] FILE\n";
        return 2;
    }
    std::string bytes;
    try {
        bytes = readWholeFile(files.front());
    } catch (const FileError& error) {
        err << error.what() << '\n';
        return 1;
    }
    const BankDump dump = dumpBankFile(files.front(), bytes, json);
    out << dump.output;
    if (dump.problem.empty())
        return 0;
    err << dump.problem << '\n';
    return 1;
}

}  // namespace velmora::cli
