// Temporary names and their exclusive creation.
#include "temp_name.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string TempNameFor(const std::string& folder, int processId, unsigned n) {
    return folder + "/" + std::to_string(processId) + TEMP_NAME_MARK + std::to_string(n);
}

// True when something (even a dangling link) has the name. A folder that
// cannot hold the name at all (not a folder, no access) ends the search: the
// caller's creation then fails with that reason.
static bool NameTaken(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string MakeTempName(const std::string& folder, int processId) {
    unsigned n = 0;
    while (NameTaken(TempNameFor(folder, processId, n))) ++n;
    return TempNameFor(folder, processId, n);
}

int CreateTempFile(const std::string& folder, int processId, std::string& path) {
    // A name that appears between the check and the creation is skipped, never reused.
    for (unsigned n = 0; n < 1000000; ++n) {
        const std::string candidate = TempNameFor(folder, processId, n);
        if (NameTaken(candidate)) continue;
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}
