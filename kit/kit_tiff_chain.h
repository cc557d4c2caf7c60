// TIFF file structure below libtiff: the header, the chain of page directories
// (IFDs) and their next-directory pointers, relinking the chain in place, and a
// byte-level rewrite that copies chosen pages (entries, strips, sub-directories)
// into a fresh compact file, classic or BigTIFF. Used for page replacement,
// deletion, reordering and for compacting a file on save.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct KitTiffChain {
    bool bigEndian = false;
    bool bigTiff = false;
    uint64_t fileSize = 0;
    // One entry per page, in chain order.
    std::vector<uint64_t> ifdOffsets;    // where each directory starts
    std::vector<uint64_t> linkPositions; // file position of the pointer that points at directory i
    std::vector<uint64_t> nextPositions; // file position of directory i's own next pointer
    // Position of the next pointer of the last directory when it points at no
    // sound directory (one already in the chain, one past the end of the file
    // or overlapping another directory or the header); 0 when the chain ends
    // with a zero pointer. Nothing may walk past it: a write that lets libtiff
    // walk the chain cuts it there first.
    uint64_t damagedLink = 0;
};

// Reads the header and walks the chain (remembered for the last few files,
// keyed by file identity, size, modification time and the kit's write count),
// at most 65535 directories. A loop, a pointer outside the file or a directory
// overlapping another ends the chain before it (damagedLink). false when fd
// does not hold a TIFF or the chain is broken before its first directory.
bool KitTiffReadChain(int fd, KitTiffChain& chain);

// Reads or writes exactly size bytes at offset (interrupted calls resumed);
// false on any shortfall or error.
bool KitPreadAll(int fd, void* buf, size_t size, uint64_t offset);
bool KitPwriteAll(int fd, const void* buf, size_t size, uint64_t offset);

// Every write the kit makes to a TIFF calls this, so that no remembered chain
// outlives a change.
void KitTiffChainsChanged();

// Writes an offset (4 bytes classic, 8 BigTIFF) at position in the chain's byte order.
bool KitTiffWriteOffset(int fd, const KitTiffChain& chain, uint64_t position, uint64_t value);

// Unlinks directory index (0-based) from the chain: its predecessor (or the
// header) then points to its successor. Its bytes stay until the next rewrite.
bool KitTiffUnlinkPage(int fd, int index);

// After a directory was appended at the end of the chain, moves it into the
// place of directory index (0-based), which drops out of the chain.
bool KitTiffMoveLastInto(int fd, int index);

// Links the directories at offsets (each a page directory of the file, in the
// new page order, none twice) into the file's chain: the header points at the
// first, each at the next, the last at none. Only pointers that change are
// written, so relinking costs the page count in pointer reads, not the pages.
// false when an offset names no directory or a write fails.
bool KitTiffRelinkChain(int fd, const std::vector<uint64_t>& offsets);

// Whether the strips (start, length) of page index may be overwritten in
// place without touching anything else: they overlap neither each other, nor
// the header, any directory of the chain or an out-of-line value of the
// page's own directory. A hostile file may point strips at any of them.
bool KitTiffStripsOwnTheirBytes(int fd, const KitTiffChain& chain, size_t index,
                                const std::vector<std::pair<uint64_t, uint64_t>>& strips);

// Copies the pages listed (0-based, any order, repeats allowed) from srcFd into
// dstFd (empty, written from offset 0) as a compact file in the source's byte
// order; bigTiff chooses the output flavour. Returns false on a read or write
// failure, or when a page cannot be expressed in classic TIFF.
bool KitTiffCopyPages(int srcFd, const std::vector<int>& pages, int dstFd, bool bigTiff);

// Bytes a compact copy of the listed pages would take at most (headers,
// entries, data), used to decide between classic TIFF and BigTIFF.
// Bytes that the pages of chain (read from fd) use: header, directories, their
// out-of-line values and the strip or tile data; the rest of the file is dead space.
bool KitTiffLiveBytes(int fd, const KitTiffChain& chain, uint64_t& bytes);
bool KitTiffEstimateCopySize(int srcFd, const std::vector<int>& pages, uint64_t& bytes);
