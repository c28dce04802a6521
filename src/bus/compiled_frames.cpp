/*
 * Turns a device's two bank images into the numbered send and receive frames they hold. The images
 * come either from compiling a project or from bank files on disk. Both paths meet in
 * compiledFramesOfImages, which checks the images before decoding anything.
 */
#include "bus/compiled_frames.h"

#include <cinttypes>
#include <cstdio>

#include "base/file_io.h"
#include "device/compiler.h"
#include "device/frame_table.h"
#include "device/image_dump.h"

namespace velmora {

CompiledFrames compiledFramesOfImages(const std::vector<std::uint8_t>& bank1,
                                      const std::vector<std::uint8_t>& bank2, const std::string& source) {
    // Sizes are checked first because the decoders below read from the images' data at fixed
    // offsets.
    if (bank1.size() != kBank1Size || bank2.size() != kBank2Size)
        throw FileError("Bank images of \"" + source + "\": bank1.bin must hold " +
                        std::to_string(kBank1Size) + " bytes and bank2.bin " + std::to_string(kBank2Size) +
                        ", they hold " + std::to_string(bank1.size()) + " and " +
                        std::to_string(bank2.size()));
    const ParameterBlockSummary parameters = decodeParameterImage(bank1.data());
    // A mismatch here, or a frame count above the table's entries, throws FileError before any
    // frame is decoded.
    if (parameters.storedChecksum != parameters.computedChecksum)
        throw FileError("Bank images of \"" + source +
                        "\": the checksum of bank1.bin does not match its bytes");
    if (parameters.frameCount > kFrameEntryCount)
        throw FileError("Bank images of \"" + source + "\": bank1.bin counts " +
                        std::to_string(parameters.frameCount) + " frames, the table holds " +
                        std::to_string(kFrameEntryCount));
    CompiledFrames frames;
    frames.inputSize = parameters.inputSize;
    frames.outputSize = parameters.outputSize;
    for (std::size_t i = 0; i < parameters.frameCount; ++i) {
        const FrameEntry entry = decodeFrameEntry(bank2.data() + i * kFrameEntrySize);
        std::vector<CompiledFrame>& side = entry.Direction == kSendDirection ? frames.send : frames.receive;
        // Each side numbers its frames from 1 in table order: entries sending, receiving, sending
        // become send 1, receive 1, send 2.
        side.push_back({side.size() + 1, entry});
    }
    return frames;
}

CompiledFrames compileFrames(const ProjectFiles& files) {
    const DeviceImage image = Compile_Project(files);
    return compiledFramesOfImages(image.bank1, image.bank2, displayName(files.folder));
}

namespace {

std::vector<std::uint8_t> bankBytes(const std::filesystem::path& file) {
    // The whole file is read before any size check; that check happens in compiledFramesOfImages.
    const std::string bytes = readWholeFile(file);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

CompiledFrames readBankFrames(const std::filesystem::path& bankFolder) {
    return compiledFramesOfImages(bankBytes(bankFolder / kBank1FileName),
                                  bankBytes(bankFolder / kBank2FileName), displayName(bankFolder));
}

std::string hexCobId(std::uint32_t identifier) {
    char text[16];
    // No padding is added: 385 gives "0x181".
    std::snprintf(text, sizeof text, "0x%" PRIX32, identifier);
    return text;
}

}  // namespace velmora
