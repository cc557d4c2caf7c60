// Writes the bundled sample document: a three-page 300 dpi A4 TIFF with a
// bilevel text-like page (slightly skewed, with specks), a grey page with an
// uneven background, and a colour page, for the demo and for trying things out.
#include "kit_file.h"
#include "kit_formats.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

uint32_t Next(uint32_t& r) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
}

// True where the text-like page has ink: lines of word-sized bars, turned by
// skewDegrees about the page centre.
bool Ink(int x, int y, double skewDegrees) {
    const double a = skewDegrees * M_PI / 180.0;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double u = std::cos(a) * (x - cx) + std::sin(a) * (y - cy) + cx;
    const double v = -std::sin(a) * (x - cx) + std::cos(a) * (y - cy) + cy;
    if (u < 250 || u > kWidth - 250 || v < 300 || v > kHeight - 300) return false;
    const int line = int(v - 300) / 60, inLine = int(v - 300) % 60;
    if (inLine >= 30) return false;
    const int word = int(u - 250) / 180, inWord = int(u - 250) % 180;
    const int length = 60 + (word * 37 + line * 11) % 100;
    return inWord < length;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvel-make-sample OUTPUT.tif\n");
        return 2;
    }
    const std::string path = argv[1];
    uint32_t r = 12345;

    KitBitmap text;
    KitAllocBitmap(text, kWidth, kHeight, 1, true);
    text.palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Ink(x, y, 1.5) || Next(r) % 20000 == 0) text.Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));

    KitBitmap grey;
    KitAllocBitmap(grey, kWidth, kHeight, 8, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int background = 200 + (x + y) * 40 / (kWidth + kHeight);
            grey.Row(y)[x] = uint8_t(Ink(x, y, 0.0) ? 60 : background);
        }

    KitBitmap colour;
    KitAllocBitmap(colour, kWidth, kHeight, 24, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = colour.Row(y) + 3 * x;
            const bool ink = Ink(x, y, -0.8);
            p[0] = uint8_t(ink ? 90 : 150 + x * 100 / kWidth);
            p[1] = uint8_t(ink ? 40 : 180 + y * 60 / kHeight);
            p[2] = uint8_t(ink ? 20 : 230);
        }

    std::remove(path.c_str());
    KitBitmap* pages[] = {&text, &grey, &colour};
    for (int i = 0; i < 3; ++i) {
        pages[i]->xResolution = pages[i]->yResolution = 300;
        // A fax-compressed first page, as scanners write them: the editor then
        // works on an uncompressed copy.
        const int format = i == 0 ? KIT_FMT_TIFF_CCITT_G4 : KIT_FMT_TIFF;
        const int rc = KitSavePage(path, *pages[i], format, 0, 0, KIT_SAVE_APPEND);
        if (rc != KIT_SUCCESS) {
            std::fprintf(stderr, "cannot write %s (%d)\n", path.c_str(), rc);
            return 1;
        }
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
