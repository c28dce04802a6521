#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "map/array_map_export.h"
#include "support/device_project.h"

namespace {

using velmora::ArraySide;
using velmora::testing::Attributes;

// The largest configuration the converter holds: 1024 frames of 8 bytes, all mapped,
// spread over an input array of 496 bytes (so most positions are used many times).
velmora::ArraySideContent fullContent() {
    velmora::ArraySideContent content;
    content.size = 496;
    for (std::size_t i = 0; i < 1024; ++i) {
        velmora::MapFrame frame;
        frame.row = i + 1;
        frame.cobId = "0x" + std::to_string(100 + i);
        frame.mnemonic = "Frame " + std::to_string(i);
        content.frames.push_back(frame);
        velmora::TRecInfo record;
        record.Dim = 8;
        for (std::size_t k = 0; k < 8; ++k)
            record.PosB[k] = static_cast<std::uint16_t>((i * 8 + k) * 7 % 1000);
        content.records.push_back(record);
    }
    return content;
}

// Building the map of 1024 frames x 8 bytes from what the files hold: states, order
// and unmapped bytes.
void BM_ArrayMapOf1024FramesOf8Bytes(benchmark::State& state) {
    const velmora::ArraySideContent content = fullContent();
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::makeArrayMapSide(ArraySide::Input, content));
}
BENCHMARK(BM_ArrayMapOf1024FramesOf8Bytes)->Unit(benchmark::kMicrosecond);

// The same from the project files, with their reading: what `velmora-cli map` and the
// window's opening cost.
void BM_ArrayMapReadFrom1024FrameFiles(benchmark::State& state) {
    velmora::testing::DeviceProject project;
    std::vector<Attributes> frames;
    std::vector<Attributes> rows;
    const velmora::ArraySideContent content = fullContent();
    for (std::size_t i = 0; i < content.frames.size(); ++i) {
        frames.push_back({{"Cob_Id", content.frames[i].cobId},
                          {"Type", "2.0A (11 bits)"},
                          {"Dimension", "8"},
                          {"TimeOut", "100"},
                          {"Mnemonic", content.frames[i].mnemonic}});
        std::vector<std::string> positions;
        for (std::uint16_t position : content.records[i].PosB)
            positions.push_back(std::to_string(position));
        rows.push_back(velmora::testing::mapRow(positions));
    }
    project.write("Receive_Frame.xml", velmora::testing::receiveFramesXml(frames));
    project.write("Receive_Info.xml", velmora::testing::receiveInfoXml(rows));
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::readArrayMapSide(ArraySide::Input, project.files()));
}
BENCHMARK(BM_ArrayMapReadFrom1024FrameFiles)->Unit(benchmark::kMicrosecond);

// The CSV of that map.
void BM_ArrayMapCsvOf1024Frames(benchmark::State& state) {
    velmora::ArrayMap map;
    map.input = velmora::makeArrayMapSide(ArraySide::Input, fullContent());
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::arrayMapCsv(map));
}
BENCHMARK(BM_ArrayMapCsvOf1024Frames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
