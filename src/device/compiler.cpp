#include "device/compiler.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "device/device_parameters.h"
#include "device/frame_table.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string_view asChars(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

fs::path stagedName(const fs::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".new");
}

// A bank file must be replaceable: a folder or other non-file in its place would make
// the second rename fail after the first had already replaced its file.
void checkReplaceable(const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw FileError("Cannot save file \"" + displayName(target) + "\": it is not a regular file");
    }
}

// Writes the bytes whole under a hidden name beside the target; the error names the target.
void stage(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    const fs::path staged = stagedName(target);
    try {
        writeFileAtomically(staged, asChars(bytes));
    } catch (const FileError& error) {
        std::string text = error.what();
        const std::string stagedText = displayName(staged);
        if (const auto at = text.find(stagedText); at != std::string::npos) {
            text.replace(at, stagedText.size(), displayName(target));
        }
        throw FileError(text);
    }
}

void discard(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

void moveInto(const fs::path& staged, const fs::path& target) {
    std::error_code ec;
    fs::rename(staged, target, ec);
    if (ec)
        throw FileError("Cannot save file \"" + displayName(target) + "\": " + ec.message());
}

}  // namespace

DeviceImage Compile_Project(const Workspace& workspace) {
    DeviceParameters parameters;
    FrameTable frames;
    Set_Default_Parameters(parameters);
    Clear_Frame_Table(frames);
    Read_ParGen(parameters, workspace.ParGenFile);
    DeviceImage image;
    image.FrameCount = Read_Frames(frames, parameters, workspace);
    image.bank2 = Build_Frame_Image(frames);
    image.bank1 = Build_Parameter_Image(parameters);
    image.checksum = parameterImageChecksum(image.bank1.data());
    return image;
}

// Both files are first written whole under hidden names and only then renamed over the
// old banks, so that a failed write (disk full, no permission) leaves the earlier pair as
// it was instead of a new bank1.bin beside an old bank2.bin.
void Write_Banks(const Workspace& workspace, const DeviceImage& image) {
    if (image.bank1.size() != kBank1Size || image.bank2.size() != kBank2Size) {
        throw std::invalid_argument("Write_Banks: bank images of the wrong size");
    }
    if (!workspace.isProjectOpen())
        throw FileError("Cannot save the bank files: no configuration is open");
    const fs::path folder = workspace.ProjectDir / "bin";
    createFolderQuietly(folder);
    const fs::path bank1 = folder / "bank1.bin";
    const fs::path bank2 = folder / "bank2.bin";
    checkReplaceable(bank1);
    checkReplaceable(bank2);

    stage(bank1, image.bank1);
    try {
        stage(bank2, image.bank2);
    } catch (...) {
        discard(stagedName(bank1));
        throw;
    }
    try {
        moveInto(stagedName(bank1), bank1);
    } catch (...) {
        discard(stagedName(bank1));
        discard(stagedName(bank2));
        throw;
    }
    try {
        moveInto(stagedName(bank2), bank2);
    } catch (...) {
        discard(stagedName(bank2));
        throw;
    }
}

}  // namespace velmora
