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
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool WriteContent(const std::string& source, int in, int out, ReplaceMode mode) {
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

bool ReplaceFileAtomically(const std::string& source, const std::string& target, ReplaceMode mode,
                           int processId) {
    const UniqueFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    // The temporary beside the document takes the program's temporary-file name.
    return WriteFileAtomically(
        target, [&](int out) { return WriteContent(source, in.get(), out, mode); },
        [processId](const std::string& replaced, std::string& path) {
            return CreateTempFile(FolderOf(replaced), processId, path);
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
