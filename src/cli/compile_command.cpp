#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/file_io.h"
#include "base/project_folder.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "device/compiler.h"

namespace velmora::cli {
namespace {

struct CompileOptions {
    std::string projectDir;
};

// Compiles a configuration folder with the same code as the Update Device step and
// writes its two bank files into the folder's bin subfolder.
int runCompile(const CompileOptions& options, std::ostream& out, std::ostream& err) {
    const ProjectFiles files = ProjectFiles::in(options.projectDir);
    if (!configurationFolderExists(files.folder, err))
        return 1;
    try {
        const DeviceImage image = Compile_Project(files);
        Write_Banks(files, image);
        out << "Frames: " << image.FrameCount << "\n"
            << "Checksum: " << image.checksum << "\n"
            << "Written: " << displayName(files.bank1) << ", " << displayName(files.bank2) << "\n";
        return 0;
    } catch (const std::runtime_error& error) {  // CompileError or FileError
        err << error.what() << '\n';
        return 1;
    }
}

}  // namespace

void addCompileCommand(CommandLine& commandLine) {
    auto options = std::make_shared<CompileOptions>();
    CLI::App& command = commandLine.add(
        "compile", "PROJECT_DIR", "compile a configuration into PROJECT_DIR/bin/bank1.bin and bank2.bin",
        [options](std::ostream& out, std::ostream& err) { return runCompile(*options, out, err); });
    command.add_option("PROJECT_DIR", options->projectDir, "the configuration folder")->required();
}

}  // namespace velmora::cli
