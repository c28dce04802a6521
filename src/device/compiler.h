#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/project_folder.h"
#include "base/save_file.h"
#include "device/bank_layout.h"

namespace velmora {

// A project file whose content cannot be compiled (a missing list element, a missing
// or non-integer attribute, too many frames). The text names the file and, where there
// is one, the row and the attribute, ready to be shown to the user as it is.
// Where the error lies is kept too, for tools that list problems by file and row.
class CompileError : public std::runtime_error {
public:
    // `row` counts from 1 (0: the file as a whole); `byteNumber` is 1 .. 8 for a
    // byte-map attribute B1 .. B8, else 0. An empty `file` means the whole project.
    explicit CompileError(const std::string& message, std::filesystem::path file = {}, std::size_t row = 0,
                          int byteNumber = 0)
        : std::runtime_error(message), file_(std::move(file)), row_(row), byteNumber_(byteNumber) {}

    const std::filesystem::path& file() const noexcept { return file_; }
    std::size_t row() const noexcept { return row_; }
    int byteNumber() const noexcept { return byteNumber_; }

private:
    std::filesystem::path file_;
    std::size_t row_ = 0;
    int byteNumber_ = 0;
};

// Both bank images of one compilation.
struct DeviceImage {
    std::vector<std::uint8_t> bank1;  // kBank1Size bytes
    std::vector<std::uint8_t> bank2;  // kBank2Size bytes
    int FrameCount = 0;
    std::uint32_t checksum = 0;  // byte sum stored in the last four bytes of bank1
};

// Compiles the configuration's five project files. Throws CompileError or FileError with a
// message naming the file (and row/attribute). Writes nothing.
DeviceImage Compile_Project(const ProjectFiles& files);

// Writes bin/bank1.bin and bin/bank2.bin of the configuration as one unit (creating bin when missing):
// afterwards both hold the new images, or, after a failure (a FileError naming the bank),
// both are the earlier pair as it was, and a bank that was not there is not left behind.
// `steps` lets tests make any step of the save fail.
void Write_Banks(const ProjectFiles& files, const DeviceImage& image,
                 const SaveSteps& steps = systemSaveSteps());

}  // namespace velmora
