// The bus commands on large logs, each a process of its own beside the tools engineers
// have: `bus summary` of a candump log of a million frames against can-utils' log2asc
// converting it and against `wc -l` reading it; of its ASC form against asc2log; `bus
// replay` through a configuration of 500 receive frames against `bus summary`; the peak
// memory of `bus summary` on ten million frames against ten thousand; python-can
// reading the log, for the record.
//
// Every process's time is its processor time (user and system, from wait4), steadier on
// a busy machine than the clock; the clock's time and the peak memory are counters.
// The logs are written once into a temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bus_bench_data.h"
#include "processes.h"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;

// Each iteration one run of the program; its processor time is the iteration's time.
void measureProcess(benchmark::State& state, const std::vector<std::string>& arguments,
                    const char* output = "/dev/null") {
    double real = 0;
    long peak = 0;
    for (auto _ : state) {
        const ProcessRun run = runProcess(arguments, output);
        if (!run.ok) {
            state.SkipWithError(("failed: " + arguments.front()).c_str());
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        real += run.realSeconds;
        peak = std::max(peak, run.peakKib);
    }
    state.counters["real_s"] = benchmark::Counter(real, benchmark::Counter::kAvgIterations);
    state.counters["peak_kib"] = static_cast<double>(peak);
}

std::string cli() {
    return besideThisProgram("velmora-cli").string();
}

// ---- The candump log --------------------------------------------------------------------

void BM_BusSummaryCandump(benchmark::State& state) {
    measureProcess(state, {cli(), "bus", "summary", candumpLog(kMillion).string()});
}
BENCHMARK(BM_BusSummaryCandump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Log2Asc(benchmark::State& state) {
    const std::string asc = (workFolder() / "log2asc_out.asc").string();
    measureProcess(state, {"log2asc", "-I", candumpLog(kMillion).string(), "-O", asc, "can0"});
}
BENCHMARK(BM_Log2Asc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WcLines(benchmark::State& state) {
    measureProcess(state, {"wc", "-l", candumpLog(kMillion).string()});
}
BENCHMARK(BM_WcLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- The ASC form of the same log, as log2asc writes it -------------------------------------

fs::path ascLog() {
    const fs::path file = workFolder() / "bus_1000000.asc";
    if (!fs::exists(file))
        runProcess({"log2asc", "-I", candumpLog(kMillion).string(), "-O", file.string(), "can0"});
    return file;
}

void BM_BusSummaryAsc(benchmark::State& state) {
    measureProcess(state, {cli(), "bus", "summary", ascLog().string()});
}
BENCHMARK(BM_BusSummaryAsc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Asc2Log(benchmark::State& state) {
    const std::string log = (workFolder() / "asc2log_out.log").string();
    measureProcess(state, {"asc2log", "-I", ascLog().string(), "-O", log});
}
BENCHMARK(BM_Asc2Log)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Replay through 500 receive frames ------------------------------------------------------

void BM_BusReplay500(benchmark::State& state) {
    measureProcess(state, {cli(), "bus", "replay", replayProject().workspace.ProjectDir.string(),
                           candumpLog(kMillion).string()});
}
BENCHMARK(BM_BusReplay500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BusReplay500Json(benchmark::State& state) {
    measureProcess(state, {cli(), "bus", "replay", replayProject().workspace.ProjectDir.string(),
                           candumpLog(kMillion).string(), "--format", "json"});
}
BENCHMARK(BM_BusReplay500Json)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Memory: ten million frames against ten thousand ------------------------------------------

void BM_BusSummaryTenThousand(benchmark::State& state) {
    measureProcess(state, {cli(), "bus", "summary", candumpLog(10000).string()});
}
BENCHMARK(BM_BusSummaryTenThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BusSummaryTenMillion(benchmark::State& state) {
    measureProcess(state, {cli(), "bus", "summary", candumpLog(10 * kMillion).string()});
    fs::remove(candumpLog(10 * kMillion));
}
BENCHMARK(BM_BusSummaryTenMillion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- python-can, for the record ----------------------------------------------------------------

void BM_PythonCanReads(benchmark::State& state) {
    measureProcess(state, {VELMORA_PYTHON3, "-c",
                           "import sys, can\n"
                           "print(sum(1 for _ in can.CanutilsLogReader(sys.argv[1])))",
                           candumpLog(kMillion).string()});
}
BENCHMARK(BM_PythonCanReads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// After the table, each goal's ratio of the medians (or of the single runs without
// repetitions): times by the processes' processor time, memory by their peaks.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    struct Goal {
        std::string measured;
        std::string floor;
        const char* figure;  // "time" or "peak"
        double goal;
    };

    explicit GoalReporter(std::vector<Goal> goals) : goals_(std::move(goals)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            Figures& figures = figures_[run.run_name.function_name];
            if (!median && figures.fromMedian)
                continue;
            figures.fromMedian = median;
            figures.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto peak = run.counters.find("peak_kib");
            figures.peakKib = peak == run.counters.end() ? 0 : peak->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Goal& goal : goals_) {
            const Figures& measured = figures_[goal.measured];
            const Figures& floor = figures_[goal.floor];
            const bool peak = std::string(goal.figure) == "peak";
            const double a = peak ? measured.peakKib : measured.seconds;
            const double b = peak ? floor.peakKib : floor.seconds;
            if (a > 0 && b > 0)
                std::printf("%-26s / %-26s %s %6.3fx  (goal <= %.2fx)\n", goal.measured.c_str(),
                            goal.floor.c_str(), peak ? "peak memory  " : "processor time", a / b, goal.goal);
        }
    }

private:
    struct Figures {
        double seconds = 0;
        double peakKib = 0;
        bool fromMedian = false;
    };
    std::vector<Goal> goals_;
    std::map<std::string, Figures> figures_;
};

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::GoalReporter reporter({
        {"BM_BusSummaryCandump", "BM_Log2Asc", "time", 0.1},
        {"BM_BusSummaryCandump", "BM_WcLines", "time", 10},
        {"BM_BusSummaryAsc", "BM_Asc2Log", "time", 0.1},
        {"BM_BusReplay500", "BM_BusSummaryCandump", "time", 1.5},
        {"BM_BusSummaryTenMillion", "BM_BusSummaryTenThousand", "peak", 1.1},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
