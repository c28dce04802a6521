#include <ostream>
#include <stdexcept>

#include "base/file_io.h"
#include "base/workspace.h"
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
    Workspace workspace;
    workspace.ProjectDir = arguments.front();
    if (!isExistingFolder(workspace.ProjectDir)) {
        err << "Configuration folder \"" << displayName(workspace.ProjectDir) << "\" does not exist\n";
        return 1;
    }
    workspace.ProjectName = workspace.ProjectDir.filename().string();
    workspace.Set_Files();
    try {
        const DeviceImage image = Compile_Project(workspace);
        Write_Banks(workspace, image);
        out << "Frames: " << image.FrameCount << "\n"
            << "Checksum: " << image.checksum << "\n"
            << "Written: " << displayName(workspace.ProjectDir / "bin" / "bank1.bin") << ", "
            << displayName(workspace.ProjectDir / "bin" / "bank2.bin") << "\n";
        return 0;
    } catch (const std::runtime_error& error) {  // CompileError or FileError
        err << error.what() << '\n';
        return 1;
    }
}

}  // namespace velmora::cli
