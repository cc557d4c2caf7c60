// Atomic file replacement for saves and for rewriting working files.
#include "file_replace.h"

#include "kit_file.h"
#include "temp_name.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool IsTiff(int fd) {
    unsigned char h[4] = {};
    if (pread(fd, h, 4, 0) != 4) return false;
    return (h[0] == 'I' && h[1] == 'I' && (h[2] == 42 || h[2] == 43) && h[3] == 0) ||
           (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && (h[3] == 42 || h[3] == 43));
}

bool WriteContent(const std::string& source, int in, int out, ReplaceMode mode) {
    if (mode == ReplaceMode::CompactTiffPages && IsTiff(in)) {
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
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFileAtomically(const std::string& source, const std::string& target, ReplaceMode mode,
                           int processId) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const std::string folder = FolderOf(target);
    std::string temporary;
    const int out = CreateTempFile(folder, processId, temporary);
    if (out < 0) {
        close(in);
        return false;
    }
    struct stat st;
    // The saved file keeps the permissions the document had.
    if (stat(target.c_str(), &st) == 0) fchmod(out, st.st_mode & 07777);
    bool ok = WriteContent(source, in, out, mode) && fsync(out) == 0;
    close(in);
    ok = close(out) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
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
