#pragma once
// The traffic and the configuration both bus benchmarks measure with: 500 receive frames
// and logs of their identifiers.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/device_project.h"
#include "support/temp_dir.h"

namespace velmora::bench {

inline constexpr int kConfiguredFrames = 500;
inline constexpr std::uint32_t kFirstIdentifier = 0x100;
inline constexpr std::size_t kMillion = 1000000;

// Where the benchmark's logs and outputs go, removed at its end.
inline const testing::TempDir& workFolder() {
    static const testing::TempDir folder;
    return folder;
}

// A candump log of `frames` frames in the work folder (written once): the configured
// identifiers in turn and every tenth frame one no row takes, 8 random bytes, a frame
// every 100 µs on can0.
inline std::filesystem::path candumpLog(std::size_t frames) {
    const std::filesystem::path file = workFolder() / ("bus_" + std::to_string(frames) + ".log");
    if (std::filesystem::exists(file))
        return file;
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::mt19937 random(7);
    char line[96];
    std::uint64_t micros = 1436509052000000;
    for (std::size_t i = 0; i < frames; ++i, micros += 100) {
        const std::uint32_t identifier = i % 10 == 9 ? 0x700 + static_cast<std::uint32_t>(i % 7)
                                                     : kFirstIdentifier + i % kConfiguredFrames;
        const std::uint32_t a = random(), b = random();
        const int length =
            std::snprintf(line, sizeof line,
                          "(%010" PRIu64 ".%06" PRIu64 ") can0 %03" PRIX32 "#%08" PRIX32 "%08" PRIX32 "\n",
                          micros / 1000000, micros % 1000000, identifier, a, b);
        std::fwrite(line, 1, static_cast<std::size_t>(length), out);
    }
    std::fclose(out);
    return file;
}

// 500 receive frames of the logged identifiers, 8 bytes, TimeOut 100 ms; byte 1 of each
// to an input byte of its own, so that almost every frame changes one.
inline const testing::DeviceProject& replayProject() {
    static testing::DeviceProject project;
    static const bool written = [] {
        project.write("ParGen.xml", testing::parGenXml(testing::referenceParGenKeys()));
        std::vector<testing::Attributes> frames, map;
        for (int i = 0; i < kConfiguredFrames; ++i) {
            char cobId[16];
            std::snprintf(cobId, sizeof cobId, "0x%X", kFirstIdentifier + static_cast<std::uint32_t>(i));
            frames.push_back(testing::receiveFrame(cobId, "2.0A (11 bits)", "8", "100"));
            map.push_back(testing::mapRow({std::to_string(i)}));
        }
        project.write("Receive_Frame.xml", testing::receiveFramesXml(frames));
        project.write("Receive_Info.xml", testing::receiveInfoXml(map));
        return true;
    }();
    (void)written;
    return project;
}

}  // namespace velmora::bench
