#include "device/compiler.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/save_file.h"
#include "device/device_parameters.h"
#include "device/frame_table.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A bank file is the project's own file: a symbolic link or anything else in its place
// is refused rather than silently replaced by a file.
void checkIsAFile(const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw FileError("Cannot save file \"" + displayName(target) + "\": it is not a regular file");
    }
}

std::string_view asChars(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

DeviceImage Compile_Project(const ProjectFiles& files) {
    DeviceParameters parameters;
    FrameTable frames;
    Set_Default_Parameters(parameters);
    Clear_Frame_Table(frames);
    Read_ParGen(parameters, files.parGen);
    DeviceImage image;
    image.FrameCount = Read_Frames(frames, parameters, files);
    image.bank2 = Build_Frame_Image(frames);
    image.bank1 = Build_Parameter_Image(parameters);
    image.checksum = parameterImageChecksum(image.bank1.data());
    return image;
}

// The converter must never receive a new bank1.bin beside an old bank2.bin: both files
// are checked before anything is written, written whole beside their targets and then
// committed as one unit, so that after any failure the earlier pair is there as it was.
void Write_Banks(const ProjectFiles& files, const DeviceImage& image, const SaveSteps& steps) {
    if (image.bank1.size() != kBank1Size || image.bank2.size() != kBank2Size) {
        throw std::invalid_argument("Write_Banks: bank images of the wrong size");
    }
    if (files.folder.empty())
        throw FileError("Cannot save the bank files: no configuration is open");
    createFolderQuietly(files.binFolder);
    checkIsAFile(files.bank1);
    checkIsAFile(files.bank2);
    SaveFile first(files.bank1, steps);
    SaveFile second(files.bank2, steps);
    first.write(asChars(image.bank1));
    second.write(asChars(image.bank2));
    commitTogether(first, second);
}

}  // namespace velmora
