// A configuration folder made from the input: split at zero bytes into ParGen.xml,
// Receive_Frame.xml, Receive_Info.xml, Send_Frame.xml and Send_Info.xml (an empty
// piece leaves its file out). The check and the compilation never fail on their own:
// the compilation gives two banks of the right size with a matching checksum or one
// error naming its place, and a folder the check finds clean always compiles.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "base/file_io.h"
#include "base/workspace.h"
#include "device/compiler.h"
#include "device/device_parameters.h"
#include "device/project_check.h"
#include "language/text_table.h"
#include "support/english_texts.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "velmora-project-fuzz-";

// libFuzzer may end the process without running exit handlers, so each run removes
// the folders of earlier runs whose process is gone.
void removeFoldersOfEndedRuns(const fs::path& parent) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kFolderPrefix))
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + kFolderPrefix.size()));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), ec);
    }
}

// One folder for the whole run.
const fs::path& projectFolder() {
    static const fs::path folder = [] {
        const fs::path parent = fs::temp_directory_path();
        removeFoldersOfEndedRuns(parent);
        const fs::path made = parent / (std::string(kFolderPrefix) + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

void writePieces(const velmora::Workspace& workspace, std::string_view input) {
    const std::array<fs::path, 5> files = {workspace.ParGenFile, workspace.ReceiveFrameFile,
                                           workspace.ReceiveInfoFile, workspace.SendFrameFile,
                                           workspace.SendInfoFile};
    for (const fs::path& file : files) {
        const std::size_t end = std::min(input.find('\0'), input.size());
        const std::string_view piece = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        std::error_code ec;
        fs::remove(file, ec);
        // Plain writes: the run needs no flush to disk, and is many times faster without.
        if (!piece.empty())
            std::ofstream(file, std::ios::binary)
                .write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
}

bool sortedByPlace(const std::vector<velmora::ProjectProblem>& problems) {
    for (std::size_t i = 1; i < problems.size(); ++i) {
        const auto& a = problems[i - 1];
        const auto& b = problems[i];
        if (std::tie(a.file, a.row, a.byteNumber) > std::tie(b.file, b.row, b.byteNumber))
            return false;
    }
    return true;
}

std::uint32_t storedChecksum(const velmora::DeviceImage& image) {
    const std::uint8_t* at = image.bank1.data() + velmora::kBank1Size - 4;
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::Workspace workspace;
    workspace.ProjectName = "Fuzz";
    workspace.ProjectDir = projectFolder();
    workspace.Set_Files();
    writePieces(workspace, std::string_view(reinterpret_cast<const char*>(data), size));

    const std::vector<velmora::ProjectProblem> problems =
        velmora::checkProject(workspace.projectFiles(), velmora::testing::englishTexts());
    if (!sortedByPlace(problems))
        std::abort();
    try {
        const velmora::DeviceImage image = velmora::Compile_Project(workspace.projectFiles());
        if (image.bank1.size() != velmora::kBank1Size || image.bank2.size() != velmora::kBank2Size ||
            storedChecksum(image) != velmora::parameterImageChecksum(image.bank1.data()) ||
            image.FrameCount < 0 || image.FrameCount > 1024)
            std::abort();
    } catch (const velmora::CompileError& error) {
        if (problems.empty() || error.row() > 1024 || error.byteNumber() < 0 || error.byteNumber() > 8)
            std::abort();
    } catch (const velmora::FileError&) {
        if (problems.empty())
            std::abort();
    }
    return 0;
}
