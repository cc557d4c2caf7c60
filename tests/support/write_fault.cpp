// Write-failure shim: each wrapped call asks Fail() whether this is the one
// to fail, then goes on to the C library's own function. Both names of each
// call with a 64-bit offset are wrapped, so this file sees the plain ones.
#undef _FILE_OFFSET_BITS
#include "write_fault.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Guards s_folder alone. The other values are atomics, so a wrapped call can test them without
// taking the lock.
std::mutex s_lock;
std::string s_folder;          // with a trailing '/'; empty: disarmed
std::atomic<long> s_calls{0};
std::atomic<long> s_failAt{0};
std::atomic<int> s_error{ENOSPC};
std::atomic<bool> s_fired{false};
// Fail() tests this first, so a disarmed program's calls are neither counted nor failed.
std::atomic<bool> s_armed{false};

// Finds the file's path from the descriptor through /proc, so no open call has to be tracked.
// Pipes, sockets and terminals drop out at the S_ISREG test.
bool UnderFolder(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    // readlink does not terminate its result; the size passed to it leaves room for this zero.
    target[n] = 0;
    const std::lock_guard<std::mutex> hold(s_lock);
    // The trailing '/' in s_folder keeps a sibling out: "/tmp/a/" matches "/tmp/a/x" but not
    // "/tmp/ab/x".
    return !s_folder.empty() && std::strncmp(target, s_folder.c_str(), s_folder.size()) == 0;
}

// Whether a write of bytes at offset (-1: the descriptor's position) takes
// fd's file past its present end.
bool Grows(int fd, off64_t offset, uint64_t bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0) return true;
    // An appending descriptor writes at the end wherever its position is. Otherwise the position
    // counts: in a 100-byte file at position 90, 10 bytes do not grow it (100 > 100 is false), 11
    // do.
    if (offset < 0) offset = (fcntl(fd, F_GETFL) & O_APPEND) ? st.st_size : lseek(fd, 0, SEEK_CUR);
    return uint64_t(offset) + bytes > uint64_t(st.st_size);
}

uint64_t Bytes(const struct iovec* iov, int count) {
    uint64_t n = 0;
    for (int i = 0; i < count; ++i) n += iov[i].iov_len;
    return n;
}

// Whether this call on fd is the one that fails (errno set then). grows: the
// call needs space the file does not have yet, which a full disk refuses.
bool Fail(int fd, bool grows) {
    // Calls on other files return here, before the counter, so they never shift the number of the
    // call that fails.
    if (!s_armed.load() || !UnderFolder(fd)) return false;
    const long call = ++s_calls;
    const long at = s_failAt.load();
    // With at 3, calls 1 and 2 pass, 3 fails and 4 passes. With at -3, calls 1 and 2 pass, and
    // from 3 on those that grow their file fail.
    if (at == 0 || (at > 0 ? call != at : call < -at || !grows)) return false;
    s_fired = true;
    errno = s_error.load();
    return true;
}

// RTLD_NEXT looks past this library. A default lookup could find the wrapper itself, which would
// then call itself without end. F must match the C function's signature exactly; each wrapper
// keeps the result in a static, so the lookup is done once.
template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Runs when the library is loaded. Without both variables nothing is armed; an _AT that is not a
// number reads as 0 and only counts.
__attribute__((constructor)) void ArmFromEnvironment() {
    const char* dir = std::getenv("ORVEL_WRITE_FAULT_DIR");
    const char* at = std::getenv("ORVEL_WRITE_FAULT_AT");
    if (!dir || !at) return;
    const char* error = std::getenv("ORVEL_WRITE_FAULT_ERRNO");
    WriteFaultArm(dir, std::atol(at), error ? std::atoi(error) : ENOSPC);
}

}  // namespace

extern "C" {

void WriteFaultArm(const char* folder, long n, int error) {
    char resolved[PATH_MAX];
    // The /proc links hold resolved paths, so a folder given through a symbolic link would never
    // match unresolved. If realpath fails, the text is used as given.
    std::string f = realpath(folder, resolved) ? resolved : folder;
    if (f.empty() || f.back() != '/') f += '/';
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        s_folder = f;
    }
    s_calls = 0;
    s_failAt = n;
    s_error = error;
    s_fired = false;
    // Set last, so that a first arming shows its folder, number and error complete to the other
    // threads.
    s_armed = true;
}

void WriteFaultDisarm(void) {
    // The counter and the fired flag keep their values, so a test can still read them after
    // disarming.
    s_armed = false;
    const std::lock_guard<std::mutex> hold(s_lock);
    s_folder.clear();
}

long WriteFaultCalls(void) { return s_calls.load(); }
int WriteFaultFired(void) { return s_fired.load() ? 1 : 0; }

// On failure the C library's function is not called at all: no byte is written and the position
// stays.
ssize_t write(int fd, const void* buf, size_t n) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return Fail(fd, Grows(fd, -1, n)) ? -1 : real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Fail(fd, Grows(fd, offset, n)) ? -1 : real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return Fail(fd, Grows(fd, offset, n)) ? -1 : real(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return Fail(fd, Grows(fd, -1, Bytes(iov, count))) ? -1 : real(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    return Fail(fd, Grows(fd, offset, Bytes(iov, count))) ? -1 : real(fd, iov, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t offset) {
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int, off64_t)>("pwritev64");
    return Fail(fd, Grows(fd, offset, Bytes(iov, count))) ? -1 : real(fd, iov, count, offset);
}

// Syncing needs no new space: a negative n counts this call but never fails it, a positive n can.
int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Fail(fd, false) ? -1 : real(fd);
}

int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    return Fail(fd, false) ? -1 : real(fd);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    static const auto real = Real<int (*)(int, int, off_t, off_t)>("fallocate");
    return Fail(fd, Grows(fd, offset, uint64_t(length))) ? -1 : real(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    static const auto real = Real<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    return Fail(fd, Grows(fd, offset, uint64_t(length))) ? -1 : real(fd, mode, offset, length);
}

// Only the target descriptor decides whether the call counts. It is passed as growing without a
// look at the offsets or the length.
ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t n, unsigned flags) {
    static const auto real = Real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
    return Fail(out, true) ? -1 : real(in, inOffset, out, outOffset, n, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t n) {
    static const auto real = Real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return Fail(out, true) ? -1 : real(out, in, offset, n);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t n) {
    static const auto real = Real<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    return Fail(out, true) ? -1 : real(out, in, offset, n);
}

}  // extern "C"
