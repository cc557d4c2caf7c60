// File operations of the imaging kit: file information (format, page count,
// each page's directory offset, depth, resolution), page load (also straight
// at a TIFF directory offset), page replace in place, page append (creating
// the file), file conversion, page deletion and the JPEG 2000 options.
// Paths are UTF-8; pages are numbered from 1 as the kit counts them.
#pragma once

#include "kit_bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int KIT_INFO_TOTAL_PAGES = 1;     // file information: count every page

inline constexpr uint32_t KIT_LOAD_BY_OFFSET = 0x400;  // load options: read at directoryOffset
inline constexpr uint32_t KIT_SAVE_APPEND = 4;         // save flag: append a new page
inline constexpr uint32_t KIT_SAVE_REPLACE = 0x400;    // save options: replace page pageNumber
inline constexpr uint32_t KIT_SAVE_BIGTIFF = 0x1000;   // save flag: a TIFF created now is a BigTIFF
// save options, with KIT_SAVE_REPLACE: a TIFF page is appended and relinked,
// never overwritten, so that the replaced page stays readable where it was
inline constexpr uint32_t KIT_SAVE_KEEP_REPLACED = 0x2000;

// What the kit reports about one page of a file.
struct KitFileInfo {
    int32_t format = 0;            // kit format code (kit_formats.h)
    int32_t width = 0;             // pixels
    int32_t height = 0;            // rows
    int32_t bitsPerPixel = 0;      // as the page loads: 1, 4, 8, 16, 24 or 32
    int32_t xResolution = 0;       // dots per inch, 0 when the file gives none
    int32_t yResolution = 0;
    int32_t pageNumber = 0;        // the page described, from 1
    int32_t totalPages = 0;        // with KIT_INFO_TOTAL_PAGES, else 0
    uint64_t directoryOffset = 0;  // TIFF: the page's directory (IFD) offset; else 0
    uint16_t compression = 0;      // TIFF compression tag value; 0 for other containers
    bool bigTiff = false;
    uint64_t fileSize = 0;         // bytes
};

struct KitLoadOptions {
    int32_t pageNumber = 1;        // from 1
    uint64_t directoryOffset = 0;  // used with KIT_LOAD_BY_OFFSET
    uint32_t flags = 0;
};

struct KitSaveOptions {
    int32_t pageNumber = 1;        // page replaced with KIT_SAVE_REPLACE
    uint32_t flags = 0;
};

void KitGetDefaultLoadOptions(KitLoadOptions& options);
void KitGetDefaultSaveOptions(KitSaveOptions& options);

// File information for options.pageNumber (null: page 1). Returns 0 or more
// on success, a negative KitResult otherwise.
int KitGetFileInfo(const std::string& path, KitFileInfo& info, int flags,
                   const KitLoadOptions* options = nullptr);

// Loads a page into bitmap (allocated here; old content released first):
// pixels at the stored depth, top-down, blue-green-red at 24 bits.
int KitLoadPage(const std::string& path, KitBitmap& bitmap, const KitLoadOptions& options);

// Writes bitmap in the given format code at bitsPerPixel (0: the bitmap's own)
// with a quality factor (kit_formats.h). flags KIT_SAVE_APPEND appends a page
// (creating the file); KIT_SAVE_REPLACE in options replaces page
// options.pageNumber in place; otherwise the file is created or overwritten.
int KitSavePage(const std::string& path, const KitBitmap& bitmap, int format, int bitsPerPixel,
                int qualityFactor, uint32_t flags, const KitSaveOptions* options = nullptr);

// Converts every page of source into target in the given format (target is
// created or overwritten). bitsPerPixel 0 keeps each page's depth.
int KitConvertFile(const std::string& source, const std::string& target, int format,
                   int bitsPerPixel, int qualityFactor);

// Removes page pageNumber (from 1) from a multi-page file in place.
int KitDeletePage(const std::string& path, int32_t pageNumber, const KitSaveOptions* options = nullptr);

// Writes the listed pages (0-based, in list order, repeats allowed) of a TIFF
// file compactly into targetFd (an empty file), copying each page's stored
// data as it is: no decoding, no space left from replaced pages. Classic TIFF
// whenever the result fits, else BigTIFF.
int KitCopyTiffPages(const std::string& source, const std::vector<int>& pages, int targetFd);

// JPEG 2000 encoding options for later saves. Value 3: JP2/J2K with the
// quality factor as a compression ratio and 6 resolution levels; 0 restores
// the default (lossless).
void KitSetJ2kOptions(int optionValue);
int KitGetJ2kOptions();
