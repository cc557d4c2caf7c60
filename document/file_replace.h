// Replacing a document file so that a crash at any moment leaves either the old
// or the new content, by the platform's atomic replacement (atomic_file.h):
// the content copied byte for byte or as compacted TIFF pages.
#pragma once

#include <string>
#include <vector>

// How the new content is produced from the source file.
enum class ReplaceMode {
    CopyBytes,         // byte for byte
    CompactTiffPages,  // the TIFF's pages rewritten compactly (no dead space)
};

// Writes source over target. false on any failure; target is then untouched
// and no temporary file is left behind. processId names the temporary file
// beside the target, a save sibling (below); stale siblings in the target's
// folder are removed first.
// With order, a TIFF source's pages are written in that order (0-based page
// indices), each as stored.
bool ReplaceFileAtomically(const std::string& source, const std::string& target, ReplaceMode mode,
                           int processId, const std::vector<int>* order = nullptr);

// The new content of a document is written into a save sibling in the
// document's own folder, ".<pid>ORVELIE<n>.save", held with an exclusive
// flock(2) from its creation until it has been renamed over the document. A
// process killed meanwhile leaves it behind whole; its lock is then free.
// Creates one for folder exclusively and locked: its descriptor (-1, errno
// set, on failure) and its name in path.
int CreateSaveSibling(const std::string& folder, int processId, std::string& path);
// Removes the stale save siblings of folder, those whose lock can be taken,
// and nothing else; the paths removed.
std::vector<std::string> RemoveStaleSaveSiblings(const std::string& folder);

// Moves an already written temporary file over target (rename when both lie on
// one file system, else an atomic copy). The temporary file is gone afterwards.
bool MoveFileOver(const std::string& temporary, const std::string& target, int processId);

// Copies all of in to out (both open, out empty): a shared-extent clone where
// the file system offers one, else a kernel copy, else plain reads and writes.
bool CopyFileContent(int in, int out);

// Copies the file source into out, a newly created empty file named outPath,
// and closes out (ownership passes here). On failure outPath is removed.
bool CopyFileToNew(const std::string& source, int out, const std::string& outPath);
