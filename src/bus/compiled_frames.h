#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "device/bank_layout.h"

namespace velmora {

// One filled entry of the converter's frame table and the row of its frame list it
// came from (from 1, counted in its own list: the table holds the receive frames first).
struct CompiledFrame {
    std::size_t row = 0;
    FrameEntry entry;

    std::uint32_t identifier() const { return entry.CobId & ~kExtendedIdFlag; }
    bool extended() const { return (entry.CobId & kExtendedIdFlag) != 0; }
};

// What the bus simulations run on: the frame table exactly as it would be flashed, and
// the sizes of the EtherNet/IP arrays from the parameter record beside it.
struct CompiledFrames {
    std::vector<CompiledFrame> receive;
    std::vector<CompiledFrame> send;
    std::uint32_t inputSize = 0;
    std::uint32_t outputSize = 0;
};

// The entries of a pair of bank images (kBank1Size and kBank2Size bytes): the first
// FrameCount entries, parted by their direction. Throws FileError, naming `source`,
// for images of the wrong size, a checksum that does not match or a frame count
// beyond the table.
CompiledFrames compiledFramesOfImages(const std::vector<std::uint8_t>& bank1,
                                      const std::vector<std::uint8_t>& bank2, const std::string& source);

// The configuration compiled in memory as `compile` would write it; writes nothing.
// Throws CompileError or FileError as the compilation does.
CompiledFrames compileFrames(const ProjectFiles& files);

// The bank pair bank1.bin and bank2.bin of a folder, as a converter would hold it.
CompiledFrames readBankFrames(const std::filesystem::path& bankFolder);

// "0x" and the identifier in upper-case hex, as the frame lists write it.
std::string hexCobId(std::uint32_t identifier);

}  // namespace velmora
