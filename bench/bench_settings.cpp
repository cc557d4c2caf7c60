// Settings-store figure: one value read by a fresh `orvel-settings get` from a
// store of 40,000 keys, the size a suite's long-lived profile reaches.
#include "figure.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The settings tool beside the benchmark's folder in the build tree.
std::string SettingsTool() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "orvel-settings").string();
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"settings_get_40k_ms"}), [] {
    const std::string config = BenchDir() + "/settings-config";
    std::filesystem::create_directories(config + "/registry");
    {
        std::ofstream store(config + "/registry/HKEY_CURRENT_USER.reg");
        store << "Windows Registry Editor Version 5.00\n\n";
        for (int i = 0; i < 40000; ++i)
            store << "[HKEY_CURRENT_USER\\SOFTWARE\\Bench\\Key" << i << "]\n\"Value\"=dword:" << std::hex << i
                  << std::dec << "\n\n";
    }
    const std::string command = "XDG_CONFIG_HOME='" + config + "' '" + SettingsTool() +
                                "' get 'SOFTWARE\\Bench\\Key39999' Value >/dev/null";
    return std::vector<double>{MedianMs(5, [&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "settings get failed\n");
    })};
});
