// Atomic file replacement: the temporary beside the target, its permissions,
// flush, rename and folder flush, and the plain write loop its writers use.
#include "atomic_file.h"

#include "unique_fd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkostemp creates the name exclusively with permissions 0600.
int CreateRandomTemporary(const std::string& target, std::string& path) {
    std::string name = target + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) path = std::move(name);
    return fd;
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
    std::string temporary;
    UniqueFd out(create ? create(target, temporary) : CreateRandomTemporary(target, temporary));
    if (out.get() < 0) return false;
    // The replacement keeps the permissions the file had.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) ::fchmod(out.get(), st.st_mode & 07777);
    bool ok = write(out.get()) && ::fsync(out.get()) == 0;
    ok = ::close(out.release()) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}
