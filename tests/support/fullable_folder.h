// A folder whose disk is full on demand, for tests of what a full disk does:
// a small tmpfs filled up where the test may mount one (root), else an
// ordinary folder below which the write-failure shim refuses every write that
// needs space. A test using it links orvel_write_fault.
#pragma once

#include "small_tmpfs.h"
#include "write_fault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

class FullableFolder {
public:
    // tmpfs: a tmpfs of bytes below parent, else parent itself with the shim.
    FullableFolder(const std::string& parent, bool tmpfs, uint64_t bytes = 8 << 20) {
        if (tmpfs) m_fs = std::make_unique<SmallTmpfs>(parent, bytes);
        m_path = m_fs ? m_fs->path() : parent;
    }
    ~FullableFolder() { WriteFaultDisarm(); }
    FullableFolder(const FullableFolder&) = delete;
    FullableFolder& operator=(const FullableFolder&) = delete;

    bool Usable() const { return !m_fs || m_fs->Mounted(); }
    const std::string& path() const { return m_path; }
    void Fill() {
        if (m_fs) ASSERT_TRUE(m_fs->FillLeaving(0));
        else WriteFaultArm(m_path.c_str(), -1, ENOSPC);
    }
    void Free() {
        if (m_fs) m_fs->Free();
        else WriteFaultDisarm();
    }

private:
    std::unique_ptr<SmallTmpfs> m_fs;
    std::string m_path;
};

// The kinds of full folder this run can make (true: a tmpfs, only as root).
inline std::vector<bool> FullFolderKinds() {
    return RunsAsRoot() ? std::vector<bool>{true, false} : std::vector<bool>{false};
}
