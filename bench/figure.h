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
};

std::vector<BenchFigure>& BenchRegistry();

struct BenchRegistrar {
    BenchRegistrar(std::vector<std::string> names, std::function<std::vector<double>()> measure);
};

// Runs measure in a process of its own (the editor exists once per process)
// and gives back what it returned; empty when it failed.
std::vector<double> MeasureInChildProcess(const std::function<std::vector<double>()>& measure);

// Median wall time of fn over runs in milliseconds.
double MedianMs(int runs, const std::function<void()>& fn);

// The median over runs of time(measured) / time(baseline), the two timed in
// turn within each run after one warm-up call of each, so that whatever the
// machine does meanwhile (the disk writing back, another process) falls on
// both sides of the ratio alike.
double MedianRatio(int runs, const std::function<void()>& baseline, const std::function<void()>& measured);

// Folder for the benchmark's generated files (removed at exit).
const std::string& BenchDir();

#define ORVEL_BENCH_CAT2(a, b) a##b
#define ORVEL_BENCH_CAT(a, b) ORVEL_BENCH_CAT2(a, b)
// ORVEL_FIGURES({"name1", "name2"}, [] { ...; return std::vector<double>{v1, v2}; });
#define ORVEL_FIGURES(names, ...) static BenchRegistrar ORVEL_BENCH_CAT(s_bench_, __LINE__)(names, __VA_ARGS__)
