// The fuzz targets' input as a real file: the code under test opens paths.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

// A new folder under /tmp named after the target ("/tmp" when none can be made).
inline std::string MakeFuzzFolder(const std::string& name) {
    std::string pattern = "/tmp/fuzz-" + name + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string("/tmp");
}

// Writes the input to path afresh; with stamp, the file's times become
// stamp (atime, mtime) before it closes. false when it could not be written.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size,
                           const struct timespec* stamp = nullptr) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool written = write(fd, data, size) == ssize_t(size);
    if (stamp) futimens(fd, stamp);
    return close(fd) == 0 && written;
}
