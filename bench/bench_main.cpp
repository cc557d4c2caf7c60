// Benchmark runner: runs every registered measurement (or those yielding the
// figures named on the command line) and prints one line per figure.
#include "figure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

// Runs one measurement in a child process (each may start the editor, which
// exists once per process) and reads its values back through a pipe.
std::vector<double> MeasureInChildProcess(const std::function<std::vector<double>()>& measure) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::vector<double> values = measure();
        const ssize_t bytes = ssize_t(values.size() * sizeof(double));
        const bool ok = write(fds[1], values.data(), size_t(bytes)) == bytes;
        close(fds[1]);
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    std::vector<double> values;
    double v;
    while (read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) values.push_back(v);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return values;
}

std::vector<BenchFigure>& BenchRegistry() {
    static std::vector<BenchFigure> registry;
    return registry;
}

BenchRegistrar::BenchRegistrar(std::vector<std::string> names, std::function<std::vector<double>()> measure) {
    BenchRegistry().push_back(BenchFigure{names.front(), std::move(measure), std::move(names)});
}

double MedianMs(int runs, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        fn();
        const auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double MedianRatio(int runs, const std::function<void()>& baseline, const std::function<void()>& measured) {
    baseline();
    measured();
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const double b = MedianMs(1, baseline), m = MedianMs(1, measured);
        if (b > 0) ratios.push_back(m / b);
    }
    if (ratios.empty()) return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The folder's name outlives every static string, so the exit handler can remove it.
static char s_benchDir[4096];
static pid_t s_benchDirOwner = 0;

const std::string& BenchDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("ORVEL_BENCH_DIR");
        std::string root = base && *base ? base : "/var/tmp";
        std::string tmpl = root + "/orvel-bench-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) { std::perror("mkdtemp"); std::exit(1); }
        std::string d = buf.data();
        std::snprintf(s_benchDir, sizeof s_benchDir, "%s", d.c_str());
        s_benchDirOwner = getpid();
        std::atexit([] {
            if (getpid() != s_benchDirOwner) return;  // measurements share the runner's folder
            std::error_code ec;
            std::filesystem::remove_all(s_benchDir, ec);
        });
        return d;
    }();
    return dir;
}

int main(int argc, char** argv) {
    std::set<std::string> wanted(argv + 1, argv + argc);
    BenchDir();  // created by the runner, shared by the measurements
    int status = 0;
    for (auto& fig : BenchRegistry()) {
        const bool selected = wanted.empty() ||
            std::any_of(fig.names.begin(), fig.names.end(), [&](const std::string& n) { return wanted.count(n) > 0; });
        if (!selected) continue;
        const std::vector<double> values = MeasureInChildProcess(fig.measure);
        for (size_t i = 0; i < fig.names.size(); ++i) {
            if (i < values.size()) std::printf("figure %s %.4g\n", fig.names[i].c_str(), values[i]);
            else { std::printf("figure %s failed\n", fig.names[i].c_str()); status = 1; }
        }
        std::fflush(stdout);
    }
    return status;
}
