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
    // An empty result leaves the pass without values, which PrintFigure reports as failed.
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::vector<double> values = measure();
        const ssize_t bytes = ssize_t(values.size() * sizeof(double));
        const bool ok = write(fds[1], values.data(), size_t(bytes)) == bytes;
        close(fds[1]);
        // _exit runs no exit handlers and flushes no streams, so the child's output is flushed by
        // hand.
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    // The parent's copy of the write end must be closed, or read would never see the end of the
    // data and the loop would hang.
    close(fds[1]);
    std::vector<double> values;
    double v;
    while (read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) values.push_back(v);
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe could not exit if the parent
    // waited first.
    waitpid(pid, &status, 0);
    return values;
}

std::vector<BenchFigure>& BenchRegistry() {
    // Built on first call, so registrars running during static initialisation in other source
    // files find it ready whatever their order.
    static std::vector<BenchFigure> registry;
    return registry;
}

BenchRegistrar::BenchRegistrar(std::vector<std::string> names, std::function<std::vector<double>()> measure,
                               int passes, bool bestOfPasses) {
    // names must not be empty. Braces evaluate left to right, so front() is read before names is
    // moved away.
    BenchRegistry().push_back(
        BenchFigure{names.front(), std::move(measure), std::move(names), std::max(1, passes), bestOfPasses});
}

// Sorts its own copy. An even count gives the upper middle value, so {1, 2, 3, 4} yields 3; no
// values yield -1.
double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double BestOf(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

double ElapsedMs(const std::function<void()>& fn) {
    // The steady clock is not moved by changes to the system time.
    const auto a = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

std::vector<double> TimesMs(int runs, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(ElapsedMs(fn));
    return t;
}

double MedianMs(int runs, const std::function<void()>& fn) { return MedianOf(TimesMs(runs, fn)); }

namespace {

// Times baseline and measured in turn, runs times each, after one warm-up call of each.
void TimePairs(int runs, const std::function<void()>& baseline, const std::function<void()>& measured,
               std::vector<double>& baselineMs, std::vector<double>& measuredMs) {
    baseline();
    measured();
    for (int i = 0; i < runs; ++i) {
        baselineMs.push_back(ElapsedMs(baseline));
        measuredMs.push_back(ElapsedMs(measured));
    }
}

}  // namespace

// Divides within each pair, so a slow spell that hits both sides cancels out: baselines 10, 20, 10
// and measured 5, 10, 8 give 0.5, 0.5, 0.8 and a median of 0.5. Pairs with a zero baseline are
// left out.
double MedianRatio(int runs, const std::function<void()>& baseline, const std::function<void()>& measured) {
    std::vector<double> b, m, ratios;
    TimePairs(runs, baseline, measured, b, m);
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(m[i] / b[i]);
    return ratios.empty() ? 0 : MedianOf(ratios);
}

// Divides the two minima, which may come from different pairs: baselines 10, 12 and measured 6, 5
// give 5 / 10 = 0.5.
double BestRatio(int runs, const std::function<void()>& baseline, const std::function<void()>& measured) {
    std::vector<double> b, m;
    TimePairs(runs, baseline, measured, b, m);
    const double bestBaseline = BestOf(b);
    return bestBaseline > 0 ? BestOf(m) / bestBaseline : 0;
}

// The folder's name outlives every static string, so the exit handler can remove it.
static char s_benchDir[4096];
// A forked child inherits this value but has another pid, so its exit handler leaves the folder
// alone.
static pid_t s_benchDirOwner = 0;

const std::string& BenchDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("ORVEL_BENCH_DIR");
        std::string root = base && *base ? base : "/var/tmp";
        std::string tmpl = root + "/orvel-bench-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer with
        // a terminating zero.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) { std::perror("mkdtemp"); std::exit(1); }
        std::string d = buf.data();
        std::snprintf(s_benchDir, sizeof s_benchDir, "%s", d.c_str());
        s_benchDirOwner = getpid();
        // atexit takes a plain function pointer, so the lambda can capture nothing and reads the
        // name from the static array.
        std::atexit([] {
            if (getpid() != s_benchDirOwner) return;  // measurements share the runner's folder
            std::error_code ec;
            std::filesystem::remove_all(s_benchDir, ec);
        });
        return d;
    }();
    return dir;
}

namespace {

// Prints each figure of fig: the median (or best) over its passes, failed when one failed.
bool PrintFigure(const BenchFigure& fig, const std::vector<std::vector<double>>& passes) {
    bool ok = true;
    for (size_t i = 0; i < fig.names.size(); ++i) {
        std::vector<double> values;
        for (const std::vector<double>& pass : passes)
            if (i < pass.size()) values.push_back(pass[i]);
        // A figure needs a value from each pass. With five names and two values returned, the
        // first two figures print and the other three fail.
        if (values.size() == passes.size()) {
            std::printf("figure %s %.4g\n", fig.names[i].c_str(), fig.bestOfPasses ? BestOf(values) : MedianOf(values));
        } else {
            std::printf("figure %s failed\n", fig.names[i].c_str());
            ok = false;
        }
    }
    // Flushed before the next fork, or the child would inherit the pending text and print it a
    // second time.
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::set<std::string> wanted(argv + 1, argv + argc);
    BenchDir();  // created by the runner, shared by the measurements
    // These pointers hold only while the registry does not grow, so nothing may be registered from
    // here on.
    std::vector<const BenchFigure*> selected;
    int mostPasses = 0;
    for (const BenchFigure& fig : BenchRegistry()) {
        // Naming one figure selects its whole measurement, and all of that measurement's figures
        // are printed.
        if (wanted.empty() ||
            std::any_of(fig.names.begin(), fig.names.end(), [&](const std::string& n) { return wanted.count(n) > 0; })) {
            selected.push_back(&fig);
            mostPasses = std::max(mostPasses, fig.passes);
        }
    }
    int status = 0;
    std::vector<std::vector<std::vector<double>>> taken(selected.size());
    // Passes form the outer loop, so one measurement's passes are spread over time: with A at 3
    // passes and B at 2 the order is A B A B A.
    for (int pass = 0; pass < mostPasses; ++pass) {
        for (size_t f = 0; f < selected.size(); ++f) {
            const BenchFigure& fig = *selected[f];
            if (pass >= fig.passes) continue;
            taken[f].push_back(MeasureInChildProcess(fig.measure));
            // Printed right after the figure's own last pass; a failure sets the exit status, but
            // the remaining measurements still run.
            if (pass + 1 == fig.passes && !PrintFigure(fig, taken[f])) status = 1;
        }
    }
    return status;
}
