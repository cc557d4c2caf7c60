// Document file replacement for saves and for rewriting working files, over
// the platform's atomic replacement, and the plain file copies beneath it.
#include "file_replace.h"

#include "atomic_file.h"
#include "kit_codecs.h"
#include "kit_file.h"
#include "kit_tiff.h"
#include "temp_name.h"
#include "unique_fd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSiblingSuffix = ".save";

std::string SiblingName(int processId, unsigned n) {
    std::string name(1, '.');
    name += std::to_string(processId);
    name += TEMP_NAME_MARK;
    name += std::to_string(n);
    name += kSiblingSuffix;
    return name;
}

bool AllDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// ".<digits>ORVELIE<digits>.save" and nothing else.
bool IsSiblingName(const std::string& name) {
    const size_t mark = name.find(TEMP_NAME_MARK), suffix = std::strlen(kSiblingSuffix);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || name.size() < mark + suffix) return false;
    const size_t counter = mark + std::strlen(TEMP_NAME_MARK);
    return name.compare(name.size() - suffix, suffix, kSiblingSuffix) == 0 && AllDigits(name.substr(1, mark - 1)) &&
           counter <= name.size() - suffix && AllDigits(name.substr(counter, name.size() - suffix - counter));
}

// Whether fd, locked, is still the file named path (not removed and replaced meanwhile).
bool StillNamed(int fd, const std::string& path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool WriteContent(const std::string& source, int in, int out, ReplaceMode mode, const std::vector<int>* order) {
    // Pages in another order come over as stored, in that order.
    if (order && KitIsTiffFile(in)) return KitCopyTiffPages(source, *order, out) == KIT_SUCCESS;
    // A file without dead space is copied as bytes (shared extents where the
    // file system offers them): the same pages, at a fraction of the cost.
    if (mode == ReplaceMode::CompactTiffPages && KitIsTiffFile(in) && !KitTiffIsCompact(in)) {
        KitFileInfo info;
        if (KitGetFileInfo(source, info, KIT_INFO_TOTAL_PAGES) < 0) return false;
        std::vector<int> pages(size_t(info.totalPages));
        for (size_t i = 0; i < pages.size(); ++i) pages[i] = int(i);
        return KitCopyTiffPages(source, pages, out) == KIT_SUCCESS;
    }
    return CopyFileContent(in, out);
}

}  // namespace

bool CopyFileContent(int in, int out) {
    if (ioctl(out, FICLONE, in) == 0) return true;
    for (;;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break;
    }
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteAll(out, buf, size_t(n))) return false;
    }
}

bool CopyFileToNew(const std::string& source, int out, const std::string& outPath) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0 && CopyFileContent(in, out);
    if (in >= 0) close(in);
    if (close(out) != 0) ok = false;
    if (!ok) unlink(outPath.c_str());
    return ok;
}

int CreateSaveSibling(const std::string& folder, int processId, std::string& path) {
    for (unsigned n = 0; n < 1000000; ++n) {
        const std::string candidate = folder + "/" + SiblingName(processId, n);
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Another editor's sweep may take the new file for stale between its
        // creation and the lock: then a fresh name is taken.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, candidate)) {
            path = candidate;
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

std::vector<std::string> RemoveStaleSaveSiblings(const std::string& folder) {
    std::vector<std::string> removed;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return removed;
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsSiblingName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Locked: a save under way in a live process.
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd.get(), path)) continue;
        if (unlink(path.c_str()) == 0) removed.push_back(path);
    }
    return removed;
}

bool ReplaceFileAtomically(const std::string& source, const std::string& target, ReplaceMode mode,
                           int processId, const std::vector<int>* order) {
    const UniqueFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    // The sibling's lock is held through the rename: a sweep of another
    // editor never takes a finished, not yet renamed sibling for stale.
    UniqueFd lock;
    return WriteFileAtomically(
        target, [&](int out) { return WriteContent(source, in.get(), out, mode, order); },
        [processId, &lock](const std::string& replaced, std::string& path) {
            const std::string folder = FolderOf(replaced);
            RemoveStaleSaveSiblings(folder);
            const int fd = CreateSaveSibling(folder, processId, path);
            if (fd >= 0) lock.reset(dup(fd));
            return fd;
        });
}

bool MoveFileOver(const std::string& temporary, const std::string& target, int processId) {
    if (rename(temporary.c_str(), target.c_str()) == 0) {
        SyncFolder(FolderOf(target));
        return true;
    }
    if (errno != EXDEV) return false;
    const bool ok = ReplaceFileAtomically(temporary, target, ReplaceMode::CopyBytes, processId);
    if (ok) unlink(temporary.c_str());
    return ok;
}
