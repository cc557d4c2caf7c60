// Replacing a file so that a crash at any moment leaves either the old or the
// new content whole: the new content goes into a temporary file created
// exclusively beside the target, is flushed, renamed over the target, and the
// folder is flushed. Shared by the settings store and the document's saves.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Folder part of a path ("." when it has none, "/" for a name in the root).
std::string FolderOf(const std::string& path);

// Flushes a folder's entries (a rename into it) to disk; false when it cannot.
bool SyncFolder(const std::string& folder);

// Writes all size bytes of data to fd (interrupted writes resumed); false on
// any error or shortfall.
bool WriteAll(int fd, const void* data, size_t size);

// Creates a new empty file for target's replacement in target's folder,
// exclusively and never through a link; returns its descriptor (-1 on failure)
// and its name in path.
using CreateTemporaryFor = std::function<int(const std::string& target, std::string& path)>;

// Replaces target by what write puts into the temporary file (empty, open for
// reading and writing, its descriptor passed to write). The temporary is made
// by create, or named "<target>.XXXXXX" with a random suffix when create is
// empty; it takes the target's permission bits when the target exists (else
// it stays readable and writable by the owner only). false on any failure,
// write returning false included: the target is then untouched and the
// temporary file is gone.
bool WriteFileAtomically(const std::string& target, const std::function<bool(int fd)>& write,
                         const CreateTemporaryFor& create = {});
