// Compiling the largest project the device takes (1024 frames of 8 bytes, 512 to
// receive and 512 to send, with full byte maps) beside the floor of the same work:
// parsing the five project files with pugixml and writing the 34816 bytes of the two
// banks (compile_floor.h). Side by side: the compilation alone against parsing alone,
// compile and durable write against the floor's durable write, and the whole
// `velmora-cli compile` process against the floor program, both writing durably.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "compile_floor.h"
#include "device/compiler.h"
#include "instruction_counter.h"
#include "processes.h"
#include "ratio_reporter.h"
#include "support/device_project.h"

namespace {

using namespace velmora;
using namespace velmora::testing;
using velmora::bench::besideThisProgram;
using velmora::bench::InstructionCounter;
using velmora::bench::runProcess;

constexpr int kFramesPerSide = 512;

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
    std::filesystem::create_directories(project.files().binFolder);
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
    InstructionCounter instructions;
    instructions.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(Compile_Project(files));
    instructions.stop();
    instructions.report(state);
}
BENCHMARK(BM_CompileProject)->Unit(benchmark::kMillisecond);

// The floor without the disk: parsing only, beside BM_CompileProject.
void BM_FloorParseOnly(benchmark::State& state) {
    const std::filesystem::path folder = largestProject().files().folder;
    InstructionCounter instructions;
    instructions.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::bench::floorParse(folder));
    instructions.stop();
    instructions.report(state);
}
BENCHMARK(BM_FloorParseOnly)->Unit(benchmark::kMillisecond);

// The program always writes the banks durably.
void BM_CompileAndWriteBanks(benchmark::State& state) {
    const ProjectFiles files = largestProject().files();
    InstructionCounter instructions;
    instructions.start();
    for (auto _ : state)
        Write_Banks(files, Compile_Project(files));
    instructions.stop();
    instructions.report(state);
}
BENCHMARK(BM_CompileAndWriteBanks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parse and write, the data left to the page cache.
void BM_FloorParseAndWrite(benchmark::State& state) {
    const std::filesystem::path folder = largestProject().files().folder;
    InstructionCounter instructions;
    instructions.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmora::bench::floorParse(folder));
        if (!velmora::bench::floorWrite(folder, false))
            state.SkipWithError("cannot write the banks");
    }
    instructions.stop();
    instructions.report(state);
}
BENCHMARK(BM_FloorParseAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parse and write durably, as the program does.
void BM_FloorParseAndDurableWrite(benchmark::State& state) {
    const std::filesystem::path folder = largestProject().files().folder;
    InstructionCounter instructions;
    instructions.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmora::bench::floorParse(folder));
        if (!velmora::bench::floorWrite(folder, true))
            state.SkipWithError("cannot write the banks");
    }
    instructions.stop();
    instructions.report(state);
}
BENCHMARK(BM_FloorParseAndDurableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void runProcesses(benchmark::State& state, const std::vector<std::string>& arguments) {
    InstructionCounter instructions(true);
    instructions.start();
    for (auto _ : state) {
        if (!runProcess(arguments).ok) {
            state.SkipWithError(("cannot run " + arguments.front()).c_str());
            break;
        }
    }
    instructions.stop();
    instructions.report(state);
}

// The whole `velmora-cli compile` process: start, read, compile, durable write, exit.
void BM_CliCompileProcess(benchmark::State& state) {
    runProcesses(state, {besideThisProgram("velmora-cli").string(), "compile",
                         largestProject().files().folder.string()});
}
BENCHMARK(BM_CliCompileProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorProcess(benchmark::State& state) {
    runProcesses(state,
                 {besideThisProgram("compile_floor").string(), largestProject().files().folder.string()});
}
BENCHMARK(BM_FloorProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return velmora::bench::runWithRatios(
        argc, argv,
        // The goal is what a user feels: the whole command against the floor program.
        // The steps inside the process are shown beside their floors for the record.
        {{"BM_CompileProject", "BM_FloorParseOnly", 0},
         {"BM_CompileAndWriteBanks/real_time", "BM_FloorParseAndDurableWrite/real_time", 0, false},
         {"BM_CliCompileProcess/real_time", "BM_FloorProcess/real_time", 1.3, false}});
}
