#include <ostream>
#include <stdexcept>

#include "base/file_io.h"
#include "base/project_folder.h"
#include "cli/commands.h"
#include "device/compiler.h"

namespace velmora::cli {

// Compiles a configuration folder with the same code as the Update Device step and
// writes its two bank files into the folder's bin subfolder.
int runCompile(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() != 1) {
        err << "usage: velmora-cli compile PROJECT_DIR\n";
        return 2;
    }
    const ProjectFiles files = ProjectFiles::in(arguments.front());
    if (!isExistingFolder(files.folder)) {
        err << "Configuration folder \"" << displayName(files.folder) << "\" does not exist\n";
        return 1;
    }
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

}  // namespace velmora::cli
