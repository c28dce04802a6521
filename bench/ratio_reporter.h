#pragma once
// Prints, after the usual table, each benchmark of interest beside its floor: the
// ratio of their times (and of their instructions, where counted) and the goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmora::bench {

struct RatioGoal {
    std::string measured;  // benchmark name
    std::string floor;     // benchmark name
    double goal;           // largest ratio allowed; 0: none, the ratio is shown for the record
    // Compared by the processor time of this program (on a busy machine steadier than
    // the time on the clock), or by the time on the clock where waiting for the disk or
    // for other programs is part of the work.
    bool byProcessorTime = true;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioGoal> goals) : goals_(std::move(goals)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            Figures& figures = figures_[run.benchmark_name()];
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            figures.realSeconds = run.GetAdjustedRealTime() / unit;
            figures.cpuSeconds = run.GetAdjustedCPUTime() / unit;
            const auto counted = run.counters.find("instructions");
            if (counted != run.counters.end())
                figures.instructions = counted->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const RatioGoal& goal : goals_) {
            const auto measured = figures_.find(goal.measured);
            const auto floor = figures_.find(goal.floor);
            if (measured == figures_.end() || floor == figures_.end())
                continue;
            const double Figures::*seconds =
                goal.byProcessorTime ? &Figures::cpuSeconds : &Figures::realSeconds;
            if (floor->second.*seconds <= 0)
                continue;
            const double time = measured->second.*seconds / floor->second.*seconds;
            std::printf("%-32s / %-30s %s %5.2fx", goal.measured.c_str(), goal.floor.c_str(),
                        goal.byProcessorTime ? "cpu time" : "real time", time);
            if (measured->second.instructions > 0 && floor->second.instructions > 0)
                std::printf("  instructions %5.2fx",
                            measured->second.instructions / floor->second.instructions);
            if (goal.goal > 0)
                std::printf("  (goal <= %.2fx)\n", goal.goal);
            else
                std::printf("  (for the record)\n");
        }
        std::fflush(stdout);
    }

private:
    struct Figures {
        double realSeconds = 0;
        double cpuSeconds = 0;
        double instructions = 0;
    };
    std::vector<RatioGoal> goals_;
    std::map<std::string, Figures> figures_;
};

// main() of a benchmark program that prints these ratios at the end.
inline int runWithRatios(int argc, char** argv, std::vector<RatioGoal> goals) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace velmora::bench
