// Writes the fuzzers' seed files into one folder per target under the folder
// given: one small page in every format code the kit writes and a three-page
// TIFF of mixed depths (page load), the TIFFs among them (rewrite paths, PDF
// plug-in), a settings store, and a printer-settings file.
#include "kit_file.h"
#include "kit_formats.h"
#include "printer_settings.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

// Each row byte is x * 13 + y * 7 cut to 8 bits, so byte 1 of row 2 holds 27 and larger sums wrap
// past 255. At 1 bit per pixel the 37 columns end inside a byte (4 * 8 + 5), so a partly used last
// byte is covered too.
static KitBitmap Page(int bpp) {
    KitBitmap b;
    KitAllocBitmap(b, 37, 23, bpp, true);
    b.xResolution = b.yResolution = 200;
    for (int y = 0; y < b.height; ++y)
        for (size_t x = 0; x < b.bytesPerRow; ++x) b.Row(y)[x] = uint8_t(x * 13 + size_t(y) * 7);
    return b;
}

// The unnamed stream is flushed and closed at the end of the statement. Binary mode writes the
// bytes as given, line ends and zeros included, and an existing file is replaced.
static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string root = argv[1];
    // The result of mkdir is not looked at, so folders left from an earlier run are simply used
    // again.
    for (const char* t : {"", "/page_load", "/tiff_rewrite", "/pdf_plugin", "/settings_store", "/printer_settings"})
        mkdir((root + t).c_str(), 0700);
    const std::string dir = root + "/page_load";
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
        // The depth is part of the name because a format code can occur twice: PNG is listed at 24
        // and at 1 bit, and the code alone would give both the same file.
        const std::string path = dir + "/seed-" + std::to_string(s.code) + "-" + std::to_string(s.bpp);
        // A format that cannot be saved costs only its own seed: it is named on stderr and the
        // loop goes on.
        if (KitSavePage(path, b, s.code, 0, 0, 0) != KIT_SUCCESS) std::fprintf(stderr, "no seed %d\n", s.code);
    }
    const std::string multi = dir + "/seed-multi.tif";
    for (int bpp : {1, 8, 24}) KitSavePage(multi, Page(bpp), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND);
    for (const char* t : {"/tiff_rewrite", "/pdf_plugin"}) {
        const std::string to = root + t;
        // Three appends to one name build a single TIFF whose pages differ in both depth and
        // compression.
        KitSavePage(to + "/seed-multi.tif", Page(1), KIT_FMT_TIFF_CCITT_G4, 0, 0, KIT_SAVE_APPEND);
        KitSavePage(to + "/seed-multi.tif", Page(8), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND);
        KitSavePage(to + "/seed-multi.tif", Page(24), KIT_FMT_TIFF_LZW, 0, 0, KIT_SAVE_APPEND);
        KitSavePage(to + "/seed-jpeg.tif", Page(24), KIT_FMT_TIFF_JPEG_420, 0, 0, 0);
        KitSavePage(to + "/seed-4bit.tif", Page(4), KIT_FMT_TIFF_PACKBITS, 0, 0, 0);
    }
    WriteBytes(root + "/settings_store/seed.reg",
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings]\r\n"
               "\"ORLIX Temp Path\"=\"/tmp\"\r\n\"Show Thumbnail\"=dword:00000001\r\n"
               "\"Window Placement\"=hex:2c,00,00,00,02,00\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n@=\"x\"\r\n"
               "\"b\"=hex(7):41,00,00,00\r\n");
    CDevModeFields fields;
    fields.deviceName = "Office Laser";
    fields.copies = 2;
    fields.paperSize = DMPAPER_A4;
    fields.yResolutionDpi = 600;
    // The string is built from the iterator range, so zero bytes inside the block do not cut it
    // short.
    const auto file = BuildPrinterSettingsFile(BuildDevModeBlock(fields),
                                               BuildDevNamesBlock("winspool", "\\\\server\\Office Laser", "Ne00:"));
    WriteBytes(root + "/printer_settings/seed.bin", std::string(file.begin(), file.end()));
    return 0;
}
