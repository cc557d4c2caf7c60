// Benchmark figures: each registers a name and a function that measures and
// returns the figure's value (usually a ratio against a baseline measured in
// the same run). bench_main prints "figure NAME VALUE" for each one selected.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct BenchFigure {
    std::string name;
    // Measures and returns the values of every figure it owns, in the order of names.
    std::function<std::vector<double>()> measure;
    std::vector<std::string> names;  // figures this measurement yields
    // Measurements the runner takes of it, each in a pass of its own over the
    // selected figures; it prints the median of each figure over them, or the
    // best when bestOfPasses.
    int passes = 1;
    bool bestOfPasses = false;
};

std::vector<BenchFigure>& BenchRegistry();

struct BenchRegistrar {
    BenchRegistrar(std::vector<std::string> names, std::function<std::vector<double>()> measure, int passes = 1,
                   bool bestOfPasses = false);
};

// Runs measure in a process of its own (the editor exists once per process)
// and gives back what it returned; empty when it failed.
std::vector<double> MeasureInChildProcess(const std::function<std::vector<double>()>& measure);

// The median of the values; -1 for none.
double MedianOf(std::vector<double> values);

// The least of the values; -1 for none. The cores of the machines the
// figures run on are shared with guests outside them: for stretches of a
// second or more a neighbour on the same core slows instruction-heavy work by
// up to two times (a chain of dependent operations keeps its speed), and the
// share of slow stretches changes from minute to minute. A median, even a
// lower quantile, of such work moves with that share; the best of runs that
// span several seconds is the work's own time, the one that repeats.
double BestOf(const std::vector<double>& values);

// Wall time of one call of fn in milliseconds.
double ElapsedMs(const std::function<void()>& fn);

// Median wall time of fn over runs in milliseconds.
double MedianMs(int runs, const std::function<void()>& fn);

// Wall times of fn over runs in milliseconds, in the order taken.
std::vector<double> TimesMs(int runs, const std::function<void()>& fn);

// The median over runs of time(measured) / time(baseline), the two timed in
// turn within each run after one warm-up call of each, so that whatever the
// machine does meanwhile (the disk writing back, another process) falls on
// both sides of the ratio alike.
double MedianRatio(int runs, const std::function<void()>& baseline, const std::function<void()>& measured);

// The same pairs taken in turn, for work a shared core slows: the best time
// of measured over the best time of baseline.
double BestRatio(int runs, const std::function<void()>& baseline, const std::function<void()>& measured);

// Folder for the benchmark's generated files (removed at exit).
const std::string& BenchDir();

#define ORVEL_BENCH_CAT2(a, b) a##b
#define ORVEL_BENCH_CAT(a, b) ORVEL_BENCH_CAT2(a, b)
// ORVEL_FIGURES({"name1", "name2"}, [] { ...; return std::vector<double>{v1, v2}; });
#define ORVEL_FIGURES(names, ...) static BenchRegistrar ORVEL_BENCH_CAT(s_bench_, __LINE__)(names, __VA_ARGS__)
// The same for figures whose work a shared core slows for stretches longer
// than one measurement: the runner measures them once in each of three passes
// over the selected figures, minutes apart, and gives the median of the three.
#define ORVEL_FIGURES_IN_PASSES(names, ...) \
    static BenchRegistrar ORVEL_BENCH_CAT(s_bench_, __LINE__)(names, __VA_ARGS__, 3)
// The same, giving the best of the three passes: for work whose slow stretches
// can outlast a pass.
#define ORVEL_FIGURES_BEST_OF_PASSES(names, ...) \
    static BenchRegistrar ORVEL_BENCH_CAT(s_bench_, __LINE__)(names, __VA_ARGS__, 3, true)
