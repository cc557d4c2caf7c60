// Writes the fuzzer's seed files: one small page in every format code the kit
// writes, and a three-page TIFF of mixed depths, into the folder given.
#include "kit_file.h"
#include "kit_formats.h"

#include <cstdio>
#include <string>

static KitBitmap Page(int bpp) {
    KitBitmap b;
    KitAllocBitmap(b, 37, 23, bpp, true);
    b.xResolution = b.yResolution = 200;
    for (int y = 0; y < b.height; ++y)
        for (size_t x = 0; x < b.bytesPerRow; ++x) b.Row(y)[x] = uint8_t(x * 13 + size_t(y) * 7);
    return b;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    struct Seed { int code; int bpp; };
    const Seed seeds[] = {
        {KIT_FMT_TIFF, 8}, {KIT_FMT_TIFF_LZW, 24}, {KIT_FMT_TIFF_CCITT_G4, 1}, {KIT_FMT_TIFF_CCITT_G3_2D, 1},
        {KIT_FMT_TIFF_CCITT_MH, 1}, {KIT_FMT_TIFF_PACKBITS, 4}, {KIT_FMT_TIFF_DEFLATE, 8},
        {KIT_FMT_TIFF_JPEG_420, 24}, {KIT_FMT_JPEG, 24}, {KIT_FMT_JPEG_420, 8}, {KIT_FMT_JP2, 24},
        {KIT_FMT_J2K, 8}, {KIT_FMT_PNG, 24}, {KIT_FMT_PNG, 1}, {KIT_FMT_BMP, 24}, {KIT_FMT_GIF, 8},
        {KIT_FMT_PNM, 8},
    };
    for (const Seed& s : seeds) {
        const KitBitmap b = Page(s.bpp);
        const std::string path = dir + "/seed-" + std::to_string(s.code) + "-" + std::to_string(s.bpp);
        if (KitSavePage(path, b, s.code, 0, 0, 0) != KIT_SUCCESS) std::fprintf(stderr, "no seed %d\n", s.code);
    }
    const std::string multi = dir + "/seed-multi.tif";
    for (int bpp : {1, 8, 24}) KitSavePage(multi, Page(bpp), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND);
    return 0;
}
