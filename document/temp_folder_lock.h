// An editor's claim on its temporary files: "<folder>/<pid>ORVELIE.lock", held
// with an exclusive flock(2) while the editor lives. The temporary files of an
// editor ("<pid>ORVELIE<n>": working copy, undo copies, export files) are stale
// once their lock can be taken: that editor is gone, killed or crashed. Start-up
// removes those, and only those; a name without a lock file is left alone.
#pragma once

#include <string>
#include <vector>

class CTempFolderLock {
public:
    CTempFolderLock() = default;
    ~CTempFolderLock() { Release(); }
    CTempFolderLock(const CTempFolderLock&) = delete;
    CTempFolderLock& operator=(const CTempFolderLock&) = delete;

    // Takes the lock of processId in folder, creating the file; false (errno
    // set) when it cannot. Holding it twice is refused.
    bool Acquire(const std::string& folder, int processId);
    // Removes the lock file, then lets the lock go; nothing when not held.
    void Release();
    const std::string& GetPath() const { return m_strPath; }

private:
    int m_fd = -1;
    std::string m_strPath;
};

// The lock file's name for processId in folder.
std::string TempLockPath(const std::string& folder, int processId);

// Removes the temporary files of gone editors from folder: each "<pid>ORVELIE<n>"
// whose lock file exists and can be locked, then that lock file. Called at
// start-up, once this editor (ownProcessId) holds its lock and before it made
// any temporary file: files under its own id are then a gone editor's too. The
// paths removed.
std::vector<std::string> RemoveStaleTempFiles(const std::string& folder, int ownProcessId);
