#pragma once
// The floor of a compilation: the least any compiler of a configuration must do. It
// parses the five project files with pugixml and writes 2048 + 32768 bytes into bin/,
// decoding nothing. Durable writing is the program's own way (a temporary file synced
// to disk, renamed over the target, the folder synced); plain writing leaves the data
// to the page cache.
#include <fcntl.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

namespace velmora::bench {

inline constexpr std::size_t kFloorBank1Size = 2048;
inline constexpr std::size_t kFloorBank2Size = 32768;

inline const std::array<const char*, 5> kFloorProjectFiles{
    "ParGen.xml", "Receive_Frame.xml", "Receive_Info.xml", "Send_Frame.xml", "Send_Info.xml"};

// Parses the five files; returns how many parsed, so that nothing is optimised away.
inline int floorParse(const std::filesystem::path& project) {
    int parsed = 0;
    for (const char* name : kFloorProjectFiles) {
        pugi::xml_document document;
        if (document.load_file((project / name).c_str()))
            ++parsed;
    }
    return parsed;
}

inline bool floorWriteFile(const std::filesystem::path& file, std::size_t size, bool durable) {
    static const std::string zeros(kFloorBank2Size, '\0');
    const std::string temporary = file.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, zeros.data(), size) == static_cast<ssize_t>(size);
    if (durable)
        ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temporary.c_str(), file.c_str()) == 0;
}

// Writes bin/bank1.bin and bin/bank2.bin of `project` (bin must exist).
inline bool floorWrite(const std::filesystem::path& project, bool durable) {
    const std::filesystem::path bin = project / "bin";
    bool ok = floorWriteFile(bin / "bank1.bin", kFloorBank1Size, durable) &&
              floorWriteFile(bin / "bank2.bin", kFloorBank2Size, durable);
    if (durable) {
        const int folder = ::open(bin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = folder >= 0 && ::fsync(folder) == 0 && ok;
        if (folder >= 0)
            ::close(folder);
    }
    return ok;
}

}  // namespace velmora::bench
