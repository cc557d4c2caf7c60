// Start of the installed program against the build tree's: the build is
// installed into a private prefix and moved, then each program is started on
// the same document, alternately, and timed from fork to the first paint of
// its toolbar art on the screen (the strips' blue in the window).
#include "figure.h"

#include "bench_session.h"

#include "kit_file.h"
#include "kit_formats.h"
#include "registry_store.h"
#include "orvel_app.h"
#include "test_support.h"
#include "x_screen.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

// Fork to the toolbar art on screen, in milliseconds; -1 when it never showed.
double StartToFirstPaintMs(const std::string& program, const std::string& doc, const std::string& runtime) {
    XScreen screen;
    if (!screen.IsOpen()) return -1;
    const std::string log = BenchDir() + "/start.log";
    const auto start = std::chrono::steady_clock::now();
    ProgramRun editor({program, doc, "0", "42", "0"}, {"XDG_RUNTIME_DIR=" + runtime}, log);
    XWindowInfo frame;
    const bool painted = WaitUntil([&] {
        return screen.FindWindow(editor.Pid(), " - ORVEL Image Editor", frame) &&
               screen.CountColour(frame, 120, 0x265CAA) > 20;
    }, 60000);
    const auto end = std::chrono::steady_clock::now();
    editor.Signal(SIGTERM);
    editor.Wait(30000);
    return painted ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"installed_start_ms", "build_tree_start_ms", "installed_vs_build_tree_start"}),
              [] {
    const std::string root = BenchDir();
    const std::string staged = root + "/staged", prefix = root + "/prefix";
    if (std::system(("'" ORVEL_CMAKE "' --install '" ORVEL_BUILD_DIR "' --prefix '" + staged + "' >/dev/null").c_str()) != 0)
        return std::vector<double>{};
    std::filesystem::rename(staged, prefix);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    std::filesystem::create_directories(root + "/temp");
    std::filesystem::create_directories(root + "/runtime");
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    RegistryStore("HKEY_CURRENT_USER").WriteValue(USER_SETTINGS_KEY, TEMP_PATH_VALUE, RegValue::String(root + "/temp"));
    const std::string doc = root + "/start.tif";
    for (int i = 0; i < 3; ++i)
        KitSavePage(doc, *MakePatternPage(2480, 3508, 1, 300, uint32_t(i + 1)), KIT_FMT_TIFF_CCITT_G4, 0, 2,
                    KIT_SAVE_APPEND);
    const std::string installed = prefix + "/bin/ORVELImageEditor", buildTree = ORVEL_PROGRAM;
    // One start of each warms the caches; then they take turns.
    StartToFirstPaintMs(installed, doc, root + "/runtime");
    StartToFirstPaintMs(buildTree, doc, root + "/runtime");
    std::vector<double> installedMs, buildTreeMs;
    for (int i = 0; i < 5; ++i) {
        installedMs.push_back(StartToFirstPaintMs(installed, doc, root + "/runtime"));
        buildTreeMs.push_back(StartToFirstPaintMs(buildTree, doc, root + "/runtime"));
    }
    const double a = MedianOf(installedMs), b = MedianOf(buildTreeMs);
    if (a < 0 || b <= 0) return std::vector<double>{};
    return std::vector<double>{a, b, a / b};
});
