// TIFF pages through libtiff: information, load straight at a directory
// offset, append (creating the file, BigTIFF when asked or needed), replace in
// place and delete. Pixels move between strips and the kit bitmap's packed
// rows without intermediate images.
#pragma once

#include "kit_bitmap.h"
#include "kit_file.h"

#include <string>
#include <vector>

struct tiff;

int KitTiffInfo(const std::string& path, KitFileInfo& info, int flags, int32_t pageNumber);
int KitTiffLoad(const std::string& path, KitBitmap& bitmap, const KitLoadOptions& options);
// Loads the page at the current directory of an open libtiff handle as
// KitTiffLoad does (the bitmap's old content released first).
int KitTiffLoadCurrent(tiff* tif, KitBitmap& bitmap);
// Appends one page in format (a TIFF-family code). createBig makes a new file a BigTIFF.
int KitTiffAppend(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor,
                  bool createBig);
// Replaces page pageNumber (from 1): strips overwritten in place when the shape
// and compression match, else the page is appended and relinked into its place.
int KitTiffReplace(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor,
                   int32_t pageNumber);
// Replaces page pageNumber (from 1) by appending it and relinking it into
// its place, whatever its shape: the replaced directory and its strips stay
// in the file untouched, for an earlier chain that still names them.
int KitTiffReplaceByAppend(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor,
                           int32_t pageNumber);
// Relinks the file's page chain to the directories at offsets, in that order
// (see KitTiffRelinkChain): KIT_SUCCESS or a negative KitResult.
int KitTiffRelink(const std::string& path, const std::vector<uint64_t>& offsets);
int KitTiffDelete(const std::string& path, int32_t pageNumber);
// Whether the TIFF code format can store bitmap as it is (CCITT holds only
// bilevel pages, JPEG only grey and colour ones).
bool KitTiffCanHold(int format, const KitBitmap& bitmap);
// Writes the pages listed (0-based) of source compactly to targetFd (empty);
// classic TIFF whenever the result fits, else BigTIFF.
// Whether the classic TIFF open on fd holds its pages with no space left over
// from replaced or removed pages, so that a byte copy equals a compacted one.
bool KitTiffIsCompact(int fd);
int KitTiffCopyPagesTo(const std::string& source, const std::vector<int>& pages, int targetFd);
