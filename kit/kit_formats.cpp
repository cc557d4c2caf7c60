// The table of kit format codes: container, TIFF compression, JPEG sampling
// and write-back of each code, and the one quality-factor rule of the encoders.
#include "kit_formats.h"

#include <tiff.h>

#include <algorithm>
#include <array>

namespace {

// Written back: a TIFF page in its own compression where the kit can encode
// it (JPEG at the encoder's default quality), else without loss as LZW;
// bitmaps at 24 bits, JPEG 2000 as a code stream at quality factor 50; JPEG
// keeps its sampling at factor 3.
constexpr KitWriteBack kWriteAsTiff{KIT_FMT_TIFF, 2, 0};
// Shared by the TIFF rows that are not written back under their own code, such as NeXT, JBIG, WebP
// and LERC, so a page changes its code when it is written back.
constexpr KitWriteBack kWriteAsLzw{KIT_FMT_TIFF_LZW, 0, 0};
constexpr KitWriteBack WriteAsItself(int code) { return {code, 0, 0}; }
constexpr KitWriteBack kWriteAsBmp{KIT_FMT_BMP, 2, 24};
// Both JPEG 2000 rows share this, so a page read from a JP2 file is written back as a bare code
// stream. Where the ratio is taken from the factor, 50 gives 1 + 48 * 199 / 253, about 38.8:1.
constexpr KitWriteBack kWriteAsJ2k{KIT_FMT_J2K, 50, 0};

// The array size has to equal the number of rows. With too few rows the rest would be zero-filled,
// and a lookup of code 0 would then find a nameless entry instead of null. Two rows may share a
// TIFF compression only if KitTiffCodeFor settles that compression before its scan, as it does for
// CCITT G3 and JPEG.
constexpr std::array<KitFormatEntry, 33> kFormats{{
    {KIT_FMT_TIFF, KitContainer::Tiff, COMPRESSION_NONE, 0, "TIFF, uncompressed", kWriteAsTiff},
    {KIT_FMT_TIFF_JPEG, KitContainer::Tiff, COMPRESSION_JPEG, 444, "TIFF, JPEG 4:4:4", WriteAsItself(KIT_FMT_TIFF_JPEG)},
    {KIT_FMT_TIFF_LZW, KitContainer::Tiff, COMPRESSION_LZW, 0, "TIFF, LZW", WriteAsItself(KIT_FMT_TIFF_LZW)},
    {KIT_FMT_TIFF_JPEG_420, KitContainer::Tiff, COMPRESSION_JPEG, 420, "TIFF, JPEG 4:2:0", WriteAsItself(KIT_FMT_TIFF_JPEG_420)},
    {KIT_FMT_TIFF_JPEG_422, KitContainer::Tiff, COMPRESSION_JPEG, 422, "TIFF, JPEG 4:2:2", WriteAsItself(KIT_FMT_TIFF_JPEG_422)},
    {KIT_FMT_TIFF_CCITT_MH, KitContainer::Tiff, COMPRESSION_CCITTRLE, 0, "TIFF, CCITT modified Huffman", WriteAsItself(KIT_FMT_TIFF_CCITT_MH)},
    {KIT_FMT_TIFF_CCITT_G3_1D, KitContainer::Tiff, COMPRESSION_CCITTFAX3, 0, "TIFF, CCITT G3 1-D", WriteAsItself(KIT_FMT_TIFF_CCITT_G3_1D)},
    {KIT_FMT_TIFF_CCITT_G3_2D, KitContainer::Tiff, COMPRESSION_CCITTFAX3, 0, "TIFF, CCITT G3 2-D", WriteAsItself(KIT_FMT_TIFF_CCITT_G3_2D)},
    {KIT_FMT_TIFF_CCITT_G4, KitContainer::Tiff, COMPRESSION_CCITTFAX4, 0, "TIFF, CCITT G4", WriteAsItself(KIT_FMT_TIFF_CCITT_G4)},
    {KIT_FMT_TIFF_PACKBITS, KitContainer::Tiff, COMPRESSION_PACKBITS, 0, "TIFF, PackBits", WriteAsItself(KIT_FMT_TIFF_PACKBITS)},
    {KIT_FMT_TIFF_DEFLATE, KitContainer::Tiff, COMPRESSION_ADOBE_DEFLATE, 0, "TIFF, Deflate", WriteAsItself(KIT_FMT_TIFF_DEFLATE)},
    {KIT_FMT_TIFF_DEFLATE_OLD, KitContainer::Tiff, COMPRESSION_DEFLATE, 0, "TIFF, Deflate (old tag)", WriteAsItself(KIT_FMT_TIFF_DEFLATE_OLD)},
    {KIT_FMT_TIFF_CCITT_RLEW, KitContainer::Tiff, COMPRESSION_CCITTRLEW, 0, "TIFF, CCITT RLE word", kWriteAsLzw},
    {KIT_FMT_TIFF_NEXT, KitContainer::Tiff, COMPRESSION_NEXT, 0, "TIFF, NeXT", kWriteAsLzw},
    {KIT_FMT_TIFF_THUNDERSCAN, KitContainer::Tiff, COMPRESSION_THUNDERSCAN, 0, "TIFF, ThunderScan", kWriteAsLzw},
    {KIT_FMT_TIFF_LZMA, KitContainer::Tiff, COMPRESSION_LZMA, 0, "TIFF, LZMA", WriteAsItself(KIT_FMT_TIFF_LZMA)},
    {KIT_FMT_TIFF_ZSTD, KitContainer::Tiff, COMPRESSION_ZSTD, 0, "TIFF, Zstandard", WriteAsItself(KIT_FMT_TIFF_ZSTD)},
    {KIT_FMT_TIFF_WEBP, KitContainer::Tiff, COMPRESSION_WEBP, 0, "TIFF, WebP", kWriteAsLzw},
    {KIT_FMT_TIFF_JBIG, KitContainer::Tiff, COMPRESSION_JBIG, 0, "TIFF, JBIG", kWriteAsLzw},
    {KIT_FMT_TIFF_SGILOG, KitContainer::Tiff, COMPRESSION_SGILOG, 0, "TIFF, SGI LogL", kWriteAsLzw},
    {KIT_FMT_TIFF_SGILOG24, KitContainer::Tiff, COMPRESSION_SGILOG24, 0, "TIFF, SGI LogLuv", kWriteAsLzw},
    {KIT_FMT_TIFF_LERC, KitContainer::Tiff, COMPRESSION_LERC, 0, "TIFF, LERC", kWriteAsLzw},
    {KIT_FMT_TIFF_JXL, KitContainer::Tiff, 50002, 0, "TIFF, JPEG XL", kWriteAsLzw},
    {KIT_FMT_JPEG, KitContainer::Jpeg, 0, 444, "JPEG 4:4:4", {KIT_FMT_JPEG, 3, 0}},
    {KIT_FMT_JPEG_420, KitContainer::Jpeg, 0, 420, "JPEG 4:2:0", {KIT_FMT_JPEG_420, 3, 0}},
    {KIT_FMT_JPEG_422, KitContainer::Jpeg, 0, 422, "JPEG 4:2:2", {KIT_FMT_JPEG_422, 3, 0}},
    {KIT_FMT_JP2, KitContainer::Jpeg2000, 0, 0, "JPEG 2000 (JP2)", kWriteAsJ2k},
    {KIT_FMT_J2K, KitContainer::Jpeg2000, 0, 0, "JPEG 2000 code stream", kWriteAsJ2k},
    {KIT_FMT_BMP, KitContainer::Bmp, 0, 0, "Windows bitmap", kWriteAsBmp},
    {KIT_FMT_BMP_RLE, KitContainer::Bmp, 0, 0, "Windows bitmap, run-length", kWriteAsBmp},
    {KIT_FMT_PNG, KitContainer::Png, 0, 0, "PNG", {KIT_FMT_PNG, 0, 0}},
    {KIT_FMT_GIF, KitContainer::Gif, 0, 0, "GIF", {KIT_FMT_GIF, 0, 0}},
    {KIT_FMT_PNM, KitContainer::Pnm, 0, 0, "PNM", {KIT_FMT_PNM, 0, 0}},
}};

}  // namespace

// Scans the table in order. The pointer refers to the constant table itself, so it stays valid for
// the whole run and must not be freed.
const KitFormatEntry* KitFindFormat(int code) {
    for (const auto& e : kFormats)
        if (e.code == code) return &e;
    return nullptr;
}

KitContainer KitContainerOf(int code) {
    const KitFormatEntry* e = KitFindFormat(code);
    // An unknown code gives None, which lets KitIsTiffFamily answer false for it without a test of
    // its own.
    return e ? e->container : KitContainer::None;
}

bool KitIsTiffFamily(int code) { return KitContainerOf(code) == KitContainer::Tiff; }

int KitTiffCodeFor(uint16_t compression, bool g3TwoDimensional, int jpegSubsampling) {
    if (compression == COMPRESSION_CCITTFAX3)
        return g3TwoDimensional ? KIT_FMT_TIFF_CCITT_G3_2D : KIT_FMT_TIFF_CCITT_G3_1D;
    // Old-style JPEG has no row in the table, so it has to be caught here; it reports the same
    // codes as the newer JPEG compression.
    if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) {
        if (jpegSubsampling == 420) return KIT_FMT_TIFF_JPEG_420;
        if (jpegSubsampling == 422) return KIT_FMT_TIFF_JPEG_422;
        // Subsampling other than 420 and 422, including 0 or an unusual layout, is reported as the
        // 4:4:4 code.
        return KIT_FMT_TIFF_JPEG;
    }
    // The container test matters because the non-TIFF rows hold compression 0; without it, a
    // compression value of 0 would return the plain JPEG code.
    for (const auto& e : kFormats)
        if (e.container == KitContainer::Tiff && e.tiffCompression == compression) return e.code;
    return 0;
}

int KitJpegQualityFromFactor(int factor) {
    // Negative factors count as 0 and take the default.
    if (factor <= 0) return 85;
    // Factor 1 is raised to 2, the best quality, and anything above 255 counts as 255. The 126
    // added below is half of 253, for rounding: factor 50 gives 100 - 4878 / 253 = 81, and factor
    // 3, used by the JPEG write-back rows, still gives 100.
    const int f = std::clamp(factor, 2, 255);
    // 2 -> 100, 255 -> 1, linear between (rounded).
    return 100 - ((f - 2) * 99 + 126) / 253;
}

float KitJ2kRatioFromFactor(int factor) {
    if (factor <= 0) return 20.0f;
    const int f = std::clamp(factor, 2, 255);
    // The 253 steps from 2 to 255 spread over ratios 1 to 200, so each step adds about 0.79.
    return 1.0f + float(f - 2) * (199.0f / 253.0f);
}
