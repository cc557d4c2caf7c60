// Many pages of one TIFF file read through one open libtiff handle, each at its
// directory (IFD) offset. Opening the file and finding a directory in it walk
// the whole directory chain, which costs more than decoding a fax-coded page;
// a reader that visits many pages pays that once. One reader per thread:
// readers share nothing, so several threads may read one file at once. The
// page store reads its TIFF working files through it.
#pragma once

#include "kit_bitmap.h"

#include <memory>
#include <string>
#include <vector>

struct tiff;

class KitTiffPageReader {
public:
    explicit KitTiffPageReader(const std::string& path);
    ~KitTiffPageReader();
    KitTiffPageReader(const KitTiffPageReader&) = delete;
    KitTiffPageReader& operator=(const KitTiffPageReader&) = delete;

    bool IsOpen() const { return m_pTiff != nullptr; }

    // Loads the page whose directory starts at offset (bytes from the file's
    // start, one of the file's own page directories) into bitmap when it is a
    // plain 1-bit page (one grey sample, in strips): KIT_SUCCESS, with pixels,
    // palette and resolutions as KitLoadPage gives them, reusing bitmap's
    // pixels when their shape matches. KIT_ERR_BITS_PER_PIXEL for any other
    // page (KitLoadPage reads those); another negative KitResult when the page
    // cannot be read (bitmap is then unusable).
    int LoadBilevel(uint64_t offset, KitBitmap& bitmap);

    // Loads any page at offset: plain bilevel ones as LoadBilevel does, every
    // other one (and one LoadBilevel refuses) as KitLoadPage reads it, through
    // this reader's handle. KIT_SUCCESS or a negative KitResult.
    int LoadPage(uint64_t offset, KitBitmap& bitmap);

    // The file's page directories in page order (none when not open).
    const std::vector<uint64_t>& PageOffsets() const { return m_pages; }

private:
    struct TiffCloser { void operator()(tiff* t) const; };
    // Positions the handle on the directory at offset, one of the file's pages.
    int SelectDirectory(uint64_t offset);

    std::unique_ptr<tiff, TiffCloser> m_pTiff;
    std::vector<uint64_t> m_pages;    // the file's page directories, in page order
    std::vector<uint64_t> m_offsets;  // the same, sorted
};

// The directory offsets of every page of a TIFF file, in page order. false when
// the file is not a TIFF or its chain is broken before its first directory.
bool KitTiffPageOffsets(const std::string& path, std::vector<uint64_t>& offsets);
