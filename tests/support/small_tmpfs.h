// A small tmpfs mounted on a folder of its own, so that a test can fill a real
// file system. Mounting needs root; where it cannot be done, Mounted() is
// false and the test falls back to the write-failure shim (write_fault.h).
#pragma once

#include <cstdint>
#include <string>

class SmallTmpfs {
public:
    // Mounts a tmpfs of bytes (rounded up to whole pages) on a new folder below parent.
    SmallTmpfs(const std::string& parent, uint64_t bytes);
    ~SmallTmpfs();  // unmounts it and removes the folder
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_bMounted; }
    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    uint64_t FreeBytes() const;
    // Takes the free space down to at most bytes with a filler file.
    bool FillLeaving(uint64_t bytes);
    // Removes the filler: the space it took is free again.
    void Free();

private:
    std::string m_path;
    bool m_bMounted = false;
};

// Whether the test runs as root (and so may mount).
bool RunsAsRoot();
