// Single-page codecs behind the kit's file operations, one per container other
// than TIFF (kit_tiff.h): JPEG through libjpeg-turbo, JPEG 2000 through
// OpenJPEG, PNG, BMP, GIF and PNM. Each reads into and writes from the kit
// bitmap's packed rows and reports KitResult codes.
#pragma once

#include "kit_bitmap.h"
#include "kit_file.h"
#include "kit_formats.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Container by the file's first bytes (at least 16 given when the file has them).
KitContainer KitSniffContainer(const uint8_t* head, size_t size);

// The one TIFF test: a file's first bytes hold a TIFF header, classic or
// BigTIFF, in either byte order. The fd form reads at offset 0 (the file
// position stays); both file forms are false for a file that cannot be read.
bool KitIsTiffHeader(const uint8_t* head, size_t size);
bool KitIsTiffFile(int fd);
bool KitIsTiffFile(const std::string& path);

// JPEG (JFIF/EXIF): info fills format (10, 21 or 23 by the sampling), size,
// depth (8 grey, 24 colour) and density.
int KitJpegInfo(const std::string& path, KitFileInfo& info);
int KitJpegLoad(const std::string& path, KitBitmap& bitmap);
// subsampling 444, 420 or 422; qualityFactor per kit_formats.h.
int KitJpegSave(const std::string& path, const KitBitmap& bitmap, int subsampling, int qualityFactor);

// JPEG 2000: jp2Container picks the JP2 box file (163) or a raw code stream (164).
int KitJ2kInfo(const std::string& path, KitFileInfo& info);
int KitJ2kLoad(const std::string& path, KitBitmap& bitmap);
int KitJ2kSave(const std::string& path, const KitBitmap& bitmap, bool jp2Container, int qualityFactor);

// PNG, BMP, GIF and PNM.
int KitRasterInfo(const std::string& path, KitContainer container, KitFileInfo& info);
int KitRasterLoad(const std::string& path, KitContainer container, KitBitmap& bitmap);
int KitRasterSave(const std::string& path, const KitBitmap& bitmap, KitContainer container);
