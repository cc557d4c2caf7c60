// Many pages of one TIFF file read through one open libtiff handle, each at its
// directory (IFD) offset. Opening the file and finding a directory in it walk
// the whole directory chain, which costs more than decoding a fax-coded page;
// a reader that visits many pages pays that once. One reader per thread:
// readers share nothing, so several threads may read one file at once.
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

private:
    struct TiffCloser { void operator()(tiff* t) const; };
    std::unique_ptr<tiff, TiffCloser> m_pTiff;
    std::vector<uint64_t> m_offsets;  // the file's page directories, sorted
};

// The directory offsets of every page of a TIFF file, in page order. false when
// the file is not a TIFF or its chain is broken before its first directory.
bool KitTiffPageOffsets(const std::string& path, std::vector<uint64_t>& offsets);
