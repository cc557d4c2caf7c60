// Small tmpfs for tests that fill a file system: mount, fill, free, unmount.
#include "small_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

// Mounts a size-limited tmpfs and fills it with one filler file, which Free deletes again. Without
// root, or when mkdir or mount fails, m_bMounted stays false; check it before filling, because the
// filler would otherwise go to whatever file system holds the path.
bool RunsAsRoot() { return geteuid() == 0; }

SmallTmpfs::SmallTmpfs(const std::string& parent, uint64_t bytes) : m_path(parent + "/tmpfs") {
    if (!RunsAsRoot() || mkdir(m_path.c_str(), 0700) != 0) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    m_bMounted = mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
    // MNT_DETACH succeeds even while files there are open, so the folder can be removed.
    if (m_bMounted) umount2(m_path.c_str(), MNT_DETACH);
    rmdir(m_path.c_str());
}

uint64_t SmallTmpfs::FreeBytes() const {
    struct statvfs st;
    return statvfs(m_path.c_str(), &st) == 0 ? uint64_t(st.f_bavail) * st.f_frsize : 0;
}

bool SmallTmpfs::FillLeaving(uint64_t bytes) {
    const int fd = open(File("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'x');
    // Space is measured again before each 4096-byte block; a failed write ends the loop and the
    // final check decides.
    while (FreeBytes() > bytes)
        if (::write(fd, block.data(), block.size()) <= 0) break;
    close(fd);
    return FreeBytes() <= bytes;
}

void SmallTmpfs::Free() { unlink(File("filler").c_str()); }
