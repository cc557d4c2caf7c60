// The kit's file-format codes and what each means: container, compression and
// how a page of that code is written. One table (kit_formats.cpp) holds them.
#pragma once

#include <cstdint>

enum class KitContainer : uint8_t { None, Tiff, Jpeg, Jpeg2000, Png, Bmp, Gif, Pnm };

// Kit format codes the program names.
enum KitFormatCode : int {
    KIT_FMT_TIFF = 3,             // uncompressed TIFF
    KIT_FMT_JPEG = 10,            // JFIF, 4:4:4
    KIT_FMT_TIFF_JPEG = 11,       // JPEG-in-TIFF, 4:4:4
    KIT_FMT_TIFF_LZW = 17,
    KIT_FMT_JPEG_420 = 21,        // JFIF, 4:2:0
    KIT_FMT_TIFF_JPEG_420 = 22,   // JPEG-in-TIFF, 4:2:0
    KIT_FMT_JPEG_422 = 23,        // JFIF, 4:2:2
    KIT_FMT_TIFF_JPEG_422 = 24,   // JPEG-in-TIFF, 4:2:2
    KIT_FMT_TIFF_CCITT_MH = 25,   // CCITT modified Huffman (RLE)
    KIT_FMT_TIFF_CCITT_G3_1D = 27,
    KIT_FMT_TIFF_CCITT_G3_2D = 28,
    KIT_FMT_TIFF_CCITT_G4 = 29,
    KIT_FMT_TIFF_PACKBITS = 69,
    KIT_FMT_TIFF_DEFLATE = 70,    // Adobe Deflate (8)
    KIT_FMT_TIFF_DEFLATE_OLD = 85,// old Deflate (32946)
    KIT_FMT_TIFF_CCITT_RLEW = 86,
    KIT_FMT_TIFF_NEXT = 87,
    KIT_FMT_TIFF_THUNDERSCAN = 88,
    KIT_FMT_TIFF_LZMA = 93,
    KIT_FMT_TIFF_ZSTD = 94,
    KIT_FMT_TIFF_WEBP = 95,
    KIT_FMT_BMP = 98,             // Windows bitmap, written at 24 bits
    KIT_FMT_BMP_RLE = 101,        // run-length bitmap, read; written as 98
    KIT_FMT_TIFF_JBIG = 138,
    KIT_FMT_TIFF_SGILOG = 139,
    KIT_FMT_TIFF_SGILOG24 = 140,
    KIT_FMT_JP2 = 163,            // JPEG 2000 in its JP2 box file
    KIT_FMT_J2K = 164,            // JPEG 2000 code stream
    KIT_FMT_TIFF_LERC = 166,
    KIT_FMT_TIFF_JXL = 167,
    KIT_FMT_PNG = 75,
    KIT_FMT_GIF = 76,
    KIT_FMT_PNM = 77,             // PBM, PGM and PPM, raw or plain
};

// How a page of a code is written back into a working file.
struct KitWriteBack {
    int code;                   // the code written
    int qualityFactor;          // as for every encoder (below)
    int bitsPerPixel;           // 0: the page's own depth
};

struct KitFormatEntry {
    int code;
    KitContainer container;
    uint16_t tiffCompression;   // TIFF compression tag value, 0 for non-TIFF
    int jpegSubsampling;        // 444, 420 or 422 for the JPEG family, else 0
    const char* name;
    KitWriteBack writeBack;
};

// The entry for a code; null for a code the kit does not know.
const KitFormatEntry* KitFindFormat(int code);
KitContainer KitContainerOf(int code);
bool KitIsTiffFamily(int code);

// The code a TIFF page of this compression (and JPEG subsampling) reports;
// 0 for a compression outside the table.
int KitTiffCodeFor(uint16_t compression, bool g3TwoDimensional, int jpegSubsampling);

// Quality factor rule shared by every lossy encoder: 0 means the encoder's
// default; 2 is the best quality and 255 the smallest file, linear between.
// Returns the JPEG quality 1..100 (0 -> 85, 2 -> 100, 255 -> 1).
int KitJpegQualityFromFactor(int factor);
// JPEG 2000 compression ratio from the same factor (0 -> 20:1, 2 -> lossless
// (ratio 1), 255 -> 200:1).
float KitJ2kRatioFromFactor(int factor);
// The JPEG 2000 option value (KitSetJ2kOptions, kit_file.h) under which saves
// take that ratio from their quality factor.
inline constexpr int KIT_J2K_RATIO_FROM_FACTOR = 3;
