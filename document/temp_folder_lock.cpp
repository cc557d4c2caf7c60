// Lock files of the editors' temporary files, and the sweep of gone editors'
// files at start-up.
#include "temp_folder_lock.h"

#include "temp_name.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLockSuffix = ".lock";

// What a name in the folder is: a temporary file or the lock file of the
// editor pid; pid -1 for any other name.
struct TempEntry {
    int pid = -1;
    bool isLock = false;
};

bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

TempEntry ParseName(const std::string& name) {
    const size_t mark = name.find(TEMP_NAME_MARK);
    if (mark == std::string::npos) return {};
    const std::string pid = name.substr(0, mark), rest = name.substr(mark + std::strlen(TEMP_NAME_MARK));
    if (!AllDigits(pid)) return {};
    if (rest == kLockSuffix) return {std::stoi(pid), true};
    if (AllDigits(rest)) return {std::stoi(pid), false};
    return {};
}

struct FdCloser {
    void operator()(const int* fd) const {
        close(*fd);
        delete fd;
    }
};

// The lock of a gone editor, taken; null when its editor still holds it (or
// the file cannot be opened).
std::unique_ptr<int, FdCloser> TakeStaleLock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::unique_ptr<int, FdCloser> held(new int(fd));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return nullptr;
    return held;
}

}  // namespace

std::string TempLockPath(const std::string& folder, int processId) {
    return folder + "/" + std::to_string(processId) + TEMP_NAME_MARK + kLockSuffix;
}

void CTempFolderLock::Release() {
    if (m_fd < 0) return;
    unlink(m_strPath.c_str());
    close(m_fd);
    m_fd = -1;
    m_strPath.clear();
}

bool CTempFolderLock::Acquire(const std::string& folder, int processId) {
    if (m_fd >= 0) {
        errno = EBUSY;
        return false;
    }
    const std::string path = TempLockPath(folder, processId);
    // A sweeping editor may remove the file between open and flock: then the
    // lock is on a name nobody sees, and a fresh file is taken.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0) {
            const int reason = errno;
            close(fd);
            errno = reason;
            return false;
        }
        if (stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            m_strPath = path;
            return true;
        }
        close(fd);
    }
    errno = EAGAIN;
    return false;
}

std::vector<std::string> RemoveStaleTempFiles(const std::string& folder, int ownProcessId) {
    std::vector<std::string> removed;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return removed;
    std::map<int, std::vector<std::string>> filesOf;  // pid -> its temporary files
    std::set<int> lockOwners;
    while (const dirent* entry = readdir(dir.get())) {
        const TempEntry parsed = ParseName(entry->d_name);
        if (parsed.pid < 0) continue;
        if (parsed.isLock)
            lockOwners.insert(parsed.pid);
        else
            filesOf[parsed.pid].push_back(folder + "/" + entry->d_name);
    }
    for (const int pid : lockOwners) {
        const std::string lockPath = TempLockPath(folder, pid);
        // This editor's own lock is held here; the others' are taken to test them.
        std::unique_ptr<int, FdCloser> stale;
        if (pid != ownProcessId) {
            stale = TakeStaleLock(lockPath);
            if (!stale) continue;
        }
        for (const std::string& file : filesOf[pid])
            if (unlink(file.c_str()) == 0) removed.push_back(file);
        if (pid != ownProcessId && unlink(lockPath.c_str()) == 0) removed.push_back(lockPath);
    }
    return removed;
}
