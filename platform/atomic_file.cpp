// Atomic file replacement: the temporary beside the target, its permissions,
// flush, rename and folder flush, and the plain write loop its writers use.
#include "atomic_file.h"

#include "unique_fd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// mkostemp creates the name exclusively with permissions 0600.
int CreateRandomTemporary(const std::string& target, std::string& path) {
    std::string name = target + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) path = std::move(name);
    return fd;
}

// Owner and group where this user may give them, else the group alone; when
// neither can be given the file becomes this user's.
bool KeepOwner(int fd, const struct stat& st) {
    return ::fchown(fd, st.st_uid, st.st_gid) == 0 || ::fchown(fd, uid_t(-1), st.st_gid) == 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool WriteFileAtomically(const std::string& target, const std::function<bool(int fd)>& write,
                         const CreateTemporaryFor& create) {
    // Through a symbolic link the real file is replaced, in its own folder:
    // replacing the link would leave the linked file as it was.
    std::string real = target;
    struct stat link;
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(target.c_str(), nullptr);
        if (!resolved) return false;
        real = resolved;
        std::free(resolved);
    }
    std::string temporary;
    UniqueFd out(create ? create(real, temporary) : CreateRandomTemporary(real, temporary));
    if (out.get() < 0) return false;
    // The replacement keeps the permissions, owner and group the file had, as
    // far as this user may give them.
    struct stat st;
    if (::stat(real.c_str(), &st) == 0) {
        KeepOwner(out.get(), st);
        ::fchmod(out.get(), st.st_mode & 07777);
    }
    bool ok = write(out.get()) && ::fsync(out.get()) == 0;
    ok = ::close(out.release()) == 0 && ok;
    // Held open across the rename, the replaced file keeps its blocks until
    // this closes: freeing a large file's extents is then done off the
    // user's path instead of inside the rename.
    UniqueFd replaced(ok ? ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
    ok = ok && ::rename(temporary.c_str(), real.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(real));
    if (replaced.get() >= 0) std::thread([fd = replaced.release()] { ::close(fd); }).detach();
    return true;
}
