#pragma once

// The reporter of the benchmark programs that print a ratio of two benchmarks.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zv::bench {

// Keeps the real time per iteration of each benchmark for the ratio line; with repetitions
// (--benchmark_repetitions) the median of the runs, never the mean or spread.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }

    // Prints "<shown> <time> <unit>, <baseShown> <time> <unit>" and "ratio <label> <n>" of a
    // benchmark against its baseline; nothing when either did not run or failed.
    void printRatio(const char* label, const char* benchmark, const char* shown, const char* baseline,
                    const char* baseShown, const char* unit)
    {
        const double time = times[benchmark];
        const double baseTime = times[baseline];
        if (time <= 0 || baseTime <= 0)
            return;
        std::printf("%s %.1f %s, %s %.1f %s\n", shown, time, unit, baseShown, baseTime, unit);
        std::printf("ratio %s %.2f\n", label, time / baseTime);
    }

    std::map<std::string, double> times;
};

// One ratio line of a benchmark program (see RatioReporter::printRatio).
struct RatioLine {
    const char* label;
    const char* benchmark;
    const char* shown;
    const char* baseline;
    const char* baseShown;
    const char* unit;
};

// Runs the registered benchmarks six times each, alternating in random order, so that neither
// finds the heap as the other left it (flags on the command line come later and win), and
// prints each ratio line.
inline void RunInterleavedRatios(int argc, char** argv, const std::vector<RatioLine>& lines)
{
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=6"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioLine& l : lines)
        reporter.printRatio(l.label, l.benchmark, l.shown, l.baseline, l.baseShown, l.unit);
    benchmark::Shutdown();
}

// The same for a program with one ratio.
inline void RunInterleavedRatio(int argc, char** argv, const char* label, const char* benchmark, const char* shown,
                                const char* baseline, const char* baseShown, const char* unit)
{
    RunInterleavedRatios(argc, argv, {{label, benchmark, shown, baseline, baseShown, unit}});
}

}  // namespace zv::bench
