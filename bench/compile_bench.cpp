// Compiling the largest project the dialogs can produce (500 receive and 500 send frames
// of 8 bytes with full byte maps) against the floor of the same work: parsing the four
// frame files with pugixml and writing the 34816 bytes of the two banks.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "device/compiler.h"
#include "support/device_project.h"

namespace {

using namespace velmora;
using namespace velmora::testing;

constexpr int kFramesPerSide = 500;

std::vector<Attributes> fullMapRows() {
    std::vector<Attributes> rows;
    for (int frame = 0; frame < kFramesPerSide; ++frame) {
        std::vector<std::string> positions;
        for (int k = 0; k < 8; ++k)
            positions.push_back(std::to_string((frame * 8 + k) % 496));
        rows.push_back(mapRow(positions));
    }
    return rows;
}

void writeLargestProject(const DeviceProject& project) {
    std::vector<Attributes> receive;
    std::vector<Attributes> send;
    for (int frame = 0; frame < kFramesPerSide; ++frame) {
        receive.push_back(receiveFrame("0x" + std::to_string(100 + frame), "2.0A (11 bits)", "8", "1000"));
        send.push_back(sendFrame(std::to_string(100000 + frame), "2.0B (29 bits)", "8", "On Timer", "250"));
    }
    project.write("ParGen.xml", parGenXml(referenceParGenKeys()));
    project.write("Receive_Frame.xml", receiveFramesXml(receive));
    project.write("Receive_Info.xml", receiveInfoXml(fullMapRows()));
    project.write("Send_Frame.xml", sendFramesXml(send));
    project.write("Send_Info.xml", sendInfoXml(fullMapRows()));
}

// Written once; every benchmark reads the same folder, removed at exit.
const DeviceProject& largestProject() {
    static DeviceProject project;
    static const bool written = (writeLargestProject(project), true);
    (void)written;
    return project;
}

void BM_CompileProject(benchmark::State& state) {
    const ProjectFiles files = largestProject().files();
    for (auto _ : state)
        benchmark::DoNotOptimize(Compile_Project(files));
}
BENCHMARK(BM_CompileProject)->Unit(benchmark::kMillisecond);

void BM_CompileAndWriteBanks(benchmark::State& state) {
    const ProjectFiles files = largestProject().files();
    for (auto _ : state)
        Write_Banks(files, Compile_Project(files));
}
BENCHMARK(BM_CompileAndWriteBanks)->Unit(benchmark::kMillisecond);

// The floor: the four frame files parsed, 2048 + 32768 bytes written, nothing decoded.
void BM_FloorParseAndWrite(benchmark::State& state) {
    const ProjectFiles files = largestProject().files();
    const std::filesystem::path frameFiles[] = {files.receiveFrames, files.receiveInfo, files.sendFrames,
                                                files.sendInfo};
    const std::string bank1(kBank1Size, '\0');
    const std::string bank2(kBank2Size, '\0');
    const std::filesystem::path folder = files.folder / "floor";
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        for (const auto& file : frameFiles) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file(file.c_str()));
        }
        writeFileAtomically(folder / "bank1.bin", bank1);
        writeFileAtomically(folder / "bank2.bin", bank2);
    }
}
BENCHMARK(BM_FloorParseAndWrite)->Unit(benchmark::kMillisecond);

// The floor without the disk: parsing only, beside BM_CompileProject.
void BM_FloorParseOnly(benchmark::State& state) {
    const ProjectFiles files = largestProject().files();
    const std::filesystem::path frameFiles[] = {files.receiveFrames, files.receiveInfo, files.sendFrames,
                                                files.sendInfo};
    for (auto _ : state) {
        for (const auto& file : frameFiles) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file(file.c_str()));
        }
    }
}
BENCHMARK(BM_FloorParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
