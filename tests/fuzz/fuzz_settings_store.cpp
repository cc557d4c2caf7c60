// Fuzz target: any byte string as the settings store file. Reading values,
// counting damaged lines and writing a value must never crash, a value just
// written reads back as written, the values that read before the write read
// the same after it, and the rewritten file has no damaged line left.
#include "fuzz_input.h"
#include "registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Key and value names the editor reads, and a few the fuzzer can spell.
const char* const kProbes[][2] = {
    {"SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings", "ORLIX Temp Path"},
    {"Software\\Talverin\\Harrowdene\\HRD\\General Tab", "Import PDF and Original"},
    {"a", ""}, {"a", "b"}, {"a\\b", "c"},
};

std::string Folder() {
    static const std::string folder = [] {
        std::string f = MakeFuzzFolder("settings");
        setenv("XDG_CONFIG_HOME", f.c_str(), 1);
        mkdir((f + "/registry").c_str(), 0700);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint64_t run = 0;
    const std::string path = Folder() + "/registry/HKEY_CURRENT_USER.reg";
    unlink(path.c_str());
    unlink((path + ".bad").c_str());
    // A stamp of its own, so that the store's parse cache never answers from the last run.
    const struct timespec stamp[2] = {{time_t(++run), 0}, {time_t(run), 0}};
    if (!WriteFuzzInput(path, data, size, stamp)) return 0;

    RegistryStore store("HKEY_CURRENT_USER");
    RegValue before[std::size(kProbes)];
    RegStoreResult found[std::size(kProbes)];
    for (size_t i = 0; i < std::size(kProbes); ++i) found[i] = store.ReadValue(kProbes[i][0], kProbes[i][1], before[i]);
    store.DamagedLines();
    store.KeyExists(kProbes[0][0]);

    const RegValue value = RegValue::Binary(std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
    if (store.WriteValue("Fuzz\\Written", "value", value) != RegStoreResult::Ok) return 0;
    RegValue back;
    if (store.ReadValue("Fuzz\\Written", "value", back) != RegStoreResult::Ok || !(back == value)) std::abort();
    for (size_t i = 0; i < std::size(kProbes); ++i) {
        RegValue after;
        const RegStoreResult again = store.ReadValue(kProbes[i][0], kProbes[i][1], after);
        if (found[i] == RegStoreResult::Ok && (again != RegStoreResult::Ok || !(after == before[i]))) std::abort();
    }
    if (store.DamagedLines() != 0) std::abort();
    return 0;
}
