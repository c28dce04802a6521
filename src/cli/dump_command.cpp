#include <memory>
#include <ostream>
#include <string>

#include "base/file_io.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "device/image_dump.h"

namespace velmora::cli {
namespace {

struct DumpOptions {
    std::string file;
    bool json = false;
};

// Decodes a bank1.bin or bank2.bin. Exit status 1 when the file cannot be read, has
// neither bank's size, or its checksum does not match.
int runDump(const DumpOptions& options, std::ostream& out, std::ostream& err) {
    std::string bytes;
    try {
        bytes = readWholeFile(options.file);
    } catch (const FileError& error) {
        err << error.what() << '\n';
        return 1;
    }
    const BankDump dump = dumpBankFile(options.file, bytes, options.json);
    out << dump.output;
    if (dump.problem.empty())
        return 0;
    err << dump.problem << '\n';
    return 1;
}

}  // namespace

void addDumpCommand(CommandLine& commandLine) {
    auto options = std::make_shared<DumpOptions>();
    CLI::App& command = commandLine.add(
        "dump", "[--json] FILE", "decode a bank1.bin or bank2.bin",
        [options](std::ostream& out, std::ostream& err) { return runDump(*options, out, err); });
    command.add_option("FILE", options->file, "a bank1.bin (2048 bytes) or bank2.bin (32768 bytes)")
        ->required();
    command.add_flag("--json", options->json, "print one JSON document instead of lines");
}

}  // namespace velmora::cli
