// The program's folders: /proc/self/exe, then the build-tree or installed
// layout, decided per part by whether the part lies beside the program.
#include "program_paths.h"

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds the program's folder from the running executable and derives the data and library folders
// from it. Each part is looked up separately through its own marker, and nothing is cached, so
// each call asks the file system again.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

const char* ProgramName() { return ORVEL_PROGRAM_NAME; }
const char* ProgramVersion() { return ORVEL_VERSION; }
const char* ProgramPackage() { return ORVEL_PACKAGE; }
const char* InstalledDataRelative() { return ORVEL_DATA_RELATIVE; }
const char* InstalledLibraryRelative() { return ORVEL_LIBRARY_RELATIVE; }

std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string exe(buf, size_t(n));
    const size_t slash = exe.rfind('/');
    // A program directly in the root keeps its slash: "/app" gives "/", while "/usr/bin/app" gives
    // "/usr/bin".
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

std::string PartFolder(const std::string& programFolder, const std::string& installedRelative,
                       const std::string& marker) {
    if (programFolder.empty()) return {};
    if (Exists(programFolder + "/" + marker)) return programFolder;
    // Purely textual, without asking the disk: "/opt/x/bin" with "../share/p" becomes
    // "/opt/x/share/p". The result is not checked for existence.
    std::string folder = (std::filesystem::path(programFolder) / installedRelative).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string ProgramDataFolder() { return PartFolder(ProgramFolder(), InstalledDataRelative(), RESOURCE_BUNDLE_FOLDER); }

std::string ProgramLibraryFolder() {
    return PartFolder(ProgramFolder(), InstalledLibraryRelative(), MF_PDF_PLUGIN_FILE);
}
