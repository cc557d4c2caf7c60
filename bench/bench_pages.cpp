// Synthetic pages for the benchmarks.
#include "bench_pages.h"

#include "figure.h"
#include "kit_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>

// Builds test pages by arithmetic on a seed, so equal seeds give equal pixels, and writes copies
// of a page into one document file.
KitBitmapPtr BenchColourPage(uint32_t seed) {
    auto b = std::make_unique<KitBitmap>();
    KitAllocBitmap(*b, BENCH_A4_WIDTH, BENCH_A4_HEIGHT, 24, false);
    b->xResolution = b->yResolution = 300;
    for (int y = 0; y < b->height; ++y) {
        uint8_t* row = b->Row(y);
        // x counts bytes, so neighbouring channels differ by 7; the cast wraps at 256 (x = 40, y =
        // 0, seed 0: 280 becomes 24).
        for (size_t x = 0; x < b->bytesPerRow; ++x) row[x] = uint8_t(x * 7 + size_t(y) * 3 + seed);
    }
    return b;
}

KitBitmapPtr BenchTextPage(uint32_t seed) {
    auto b = std::make_unique<KitBitmap>();
    KitAllocBitmap(*b, BENCH_A4_WIDTH, BENCH_A4_HEIGHT, 1, true);
    b->xResolution = b->yResolution = 300;
    b->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    // The + 1 gives seed 0 a nonzero state; xorshift never leaves zero.
    uint32_t r = seed * 2654435761u + 1;
    auto next = [&r] { r ^= r << 13; r ^= r >> 17; r ^= r << 5; return r; };
    for (int line = 300; line + 30 < BENCH_A4_HEIGHT - 300; line += 50) {
        for (int x = 250; x < BENCH_A4_WIDTH - 250;) {
            const int word = 40 + int(next() % 160);
            // About one pixel in eight stays white. The leftmost pixel is the high bit: xx = 250
            // sets 0x20 in byte 31.
            for (int y = line; y < line + 28; ++y)
                for (int xx = x; xx < std::min(x + word, BENCH_A4_WIDTH - 250); ++xx)
                    if ((next() & 7) != 0) b->Row(y)[xx >> 3] |= uint8_t(0x80 >> (xx & 7));
            x += word + 25;
        }
    }
    return b;
}


// With pages at 0, the old file is still removed and the path returned.
std::string BenchDocument(const std::string& name, int pages, const KitBitmap& page, int format) {
    const std::string path = BenchDir() + "/" + name;
    std::remove(path.c_str());  // the pages are appended
    for (int i = 0; i < pages; ++i) KitSavePage(path, page, format, 0, 2, KIT_SAVE_APPEND);
    return path;
}
