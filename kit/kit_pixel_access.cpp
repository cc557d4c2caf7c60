// Pixel access shared by the kit's operations: raw values, colour encoding,
// row decoding to blue-green-red, spans, bit copies and palette matching.
#include "kit_pixel_access.h"

#include "kit_draw.h"

#include <algorithm>
#include <cstring>
#include <thread>

// Gives the kit's operations one way to read, write and compare pixels at every depth. A pixel
// travels as a raw value: a palette index up to 8 bits, five bits a channel at 16, and blue in the
// low byte at 24 and 32; KitDecodeValue and KitEncodeColour translate between that value and a
// colour, using the bitmap's palette where there is one. The row, span and bit routines do no
// clipping, so callers must keep coordinates inside the row. KitForBands spreads row work over
// threads.
uint32_t KitGetPixelValue(const uint8_t* row, int32_t x, int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        case 24: {
            const uint8_t* p = row + 3 * size_t(x);
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
        case 32: {
            const uint8_t* p = row + 4 * size_t(x);
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
        default: return KitGetIndex(row, x, bitsPerPixel);
    }
}

void KitSetPixelValue(uint8_t* row, int32_t x, int32_t bitsPerPixel, uint32_t value) {
    switch (bitsPerPixel) {
        case 16:
            row[2 * x] = uint8_t(value);
            row[2 * x + 1] = uint8_t(value >> 8);
            break;
        case 24: {
            uint8_t* p = row + 3 * size_t(x);
            p[0] = uint8_t(value); p[1] = uint8_t(value >> 8); p[2] = uint8_t(value >> 16);
            break;
        }
        case 32: {
            uint8_t* p = row + 4 * size_t(x);
            // The fourth byte is ignored on reading and zeroed here, so a colour has the same raw
            // value at 24 and 32 bits.
            p[0] = uint8_t(value); p[1] = uint8_t(value >> 8); p[2] = uint8_t(value >> 16); p[3] = 0;
            break;
        }
        default: KitSetIndex(row, x, bitsPerPixel, value); break;
    }
}

// Repeats the top bits in the low ones so that the range ends meet: 0 stays 0, 31 becomes 248 + 7
// = 255, and 16 becomes 132.
static uint8_t Expand5(uint32_t c) { return uint8_t((c << 3) | (c >> 2)); }

KitRgbQuad KitDecodeValue(const KitBitmap& bitmap, uint32_t value) {
    switch (bitmap.bitsPerPixel) {
        case 16: return KitRgbQuad{Expand5(value & 31), Expand5((value >> 5) & 31), Expand5((value >> 10) & 31), 0};
        case 24:
        case 32: return KitRgbQuad{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), 0};
        default: return value < bitmap.palette.size() ? bitmap.palette[value] : KitRgbQuad{};
    }
}

// At 16 bits the low three bits of each channel are cut: red 255, green 128, blue 0 gives 0x7E00,
// which decodes to 255, 132, 0. Encoding that again gives the same value. Palette depths take the
// nearest entry, or 0 if the search finds none.
uint32_t KitEncodeColour(const KitBitmap& bitmap, KitRgbQuad colour) {
    switch (bitmap.bitsPerPixel) {
        case 16: return uint32_t(colour.red >> 3) << 10 | uint32_t(colour.green >> 3) << 5 | uint32_t(colour.blue >> 3);
        case 24:
        case 32: return uint32_t(colour.blue) | uint32_t(colour.green) << 8 | uint32_t(colour.red) << 16;
        default: {
            const int index = KitNearestPaletteIndex(bitmap.palette, colour);
            return index < 0 ? 0u : uint32_t(index);
        }
    }
}

void KitRowToBgr(const KitBitmap& bitmap, int32_t y, uint8_t* bgr) {
    const uint8_t* row = bitmap.Row(y);
    const int32_t w = bitmap.width;
    switch (bitmap.bitsPerPixel) {
        case 24: std::memcpy(bgr, row, size_t(w) * 3); break;
        case 32:
            for (int32_t x = 0; x < w; ++x, bgr += 3, row += 4) { bgr[0] = row[0]; bgr[1] = row[1]; bgr[2] = row[2]; }
            break;
        case 16:
            for (int32_t x = 0; x < w; ++x, bgr += 3) {
                const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
                bgr[0] = Expand5(v & 31); bgr[1] = Expand5((v >> 5) & 31); bgr[2] = Expand5((v >> 10) & 31);
            }
            break;
        default: {
            const size_t n = bitmap.palette.size();
            for (int32_t x = 0; x < w; ++x, bgr += 3) {
                const uint32_t i = KitGetIndex(row, x, bitmap.bitsPerPixel);
                // A palette may be shorter than the depth allows, so an index past its end gives
                // the zero colour.
                const KitRgbQuad c = i < n ? bitmap.palette[i] : KitRgbQuad{};
                bgr[0] = c.blue; bgr[1] = c.green; bgr[2] = c.red;
            }
            break;
        }
    }
}

void KitFillSpan(uint8_t* row, int32_t x0, int32_t count, int32_t bitsPerPixel, uint32_t value) {
    if (count <= 0) return;
    if (bitsPerPixel == 8) {
        std::memset(row + x0, int(value & 0xff), size_t(count));
        return;
    }
    if (bitsPerPixel == 1) {
        int32_t x = x0;
        const int32_t end = x0 + count;
        // Single bits up to a byte boundary, then whole bytes, then the rest. With x0 = 5 and
        // count = 14, pixels 5 to 7 are set singly, byte 1 is filled, and 16 to 18 follow singly.
        // A span inside one byte has fullBytes = 0.
        for (; x < end && (x & 7); ++x) KitSetIndex(row, x, 1, value);
        const int32_t fullBytes = (end - x) / 8;
        std::memset(row + (x >> 3), (value & 1) ? 0xff : 0x00, size_t(fullBytes));
        for (x += fullBytes * 8; x < end; ++x) KitSetIndex(row, x, 1, value);
        return;
    }
    for (int32_t x = x0; x < x0 + count; ++x) KitSetPixelValue(row, x, bitsPerPixel, value);
}

// Bits count from the top of each byte, and destination bits outside the span are kept. The
// destination is aligned first: with dstBit 3, srcBit 0 and 20 bits, five go singly, one whole
// byte is built from source bits 5 to 12, and seven go singly. The two ranges must not overlap,
// because of the memcpy.
void KitCopyBits(uint8_t* dst, size_t dstBit, const uint8_t* src, size_t srcBit, size_t bitCount) {
    auto copyOne = [&](size_t i) {
        const size_t s = srcBit + i, d = dstBit + i;
        const uint8_t bit = uint8_t((src[s >> 3] >> (7 - (s & 7))) & 1);
        const uint8_t mask = uint8_t(0x80 >> (d & 7));
        dst[d >> 3] = uint8_t(bit ? dst[d >> 3] | mask : dst[d >> 3] & ~mask);
    };
    size_t i = 0;
    for (; i < bitCount && ((dstBit + i) & 7); ++i) copyOne(i);
    const size_t fullBytes = (bitCount - i) / 8;
    const size_t s0 = srcBit + i;
    uint8_t* d = dst + ((dstBit + i) >> 3);
    const int shift = int(s0 & 7);
    const uint8_t* s = src + (s0 >> 3);
    // Aligned bytes are copied apart, since the shifting loop would read one source byte past the
    // span here.
    if (shift == 0) {
        std::memcpy(d, s, fullBytes);
    } else {
        // Each destination byte spans two source bytes, both inside the span.
        for (size_t k = 0; k < fullBytes; ++k) d[k] = uint8_t((s[k] << shift) | (s[k + 1] >> (8 - shift)));
    }
    for (i += fullBytes * 8; i < bitCount; ++i) copyOne(i);
}

// The whole palette must match, so a reversed or shortened ramp does not count.
bool KitHasGreyRamp(const KitBitmap& bitmap) {
    return bitmap.bitsPerPixel <= 8 && bitmap.palette == KitGreyPalette(bitmap.bitsPerPixel);
}

int KitAllocLike(KitBitmap& dst, const KitBitmap& src, int32_t width, int32_t height) {
    const int r = KitAllocBitmap(dst, width, height, src.bitsPerPixel, true);
    if (r != KIT_SUCCESS) return r;
    dst.palette = src.palette;
    dst.xResolution = src.xResolution;
    dst.yResolution = src.yResolution;
    return KIT_SUCCESS;
}

// Checks the fields against each other, because later code indexes rows by them. The pixel buffer
// may be larger than needed, and a palette may be short but not empty.
bool KitIsUsable(const KitBitmap& bitmap) {
    if (!bitmap.IsAllocated()) return false;
    if (KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS) return false;
    if (bitmap.bytesPerRow != KitBytesPerRow(bitmap.width, bitmap.bitsPerPixel)) return false;
    if (bitmap.pixels.size() < bitmap.bytesPerRow * size_t(bitmap.height)) return false;
    if (bitmap.bitsPerPixel <= 8 && (bitmap.palette.empty() || bitmap.palette.size() > (size_t(1) << bitmap.bitsPerPixel)))
        return false;
    return true;
}

KitPaletteMatcher::KitPaletteMatcher(const std::vector<KitRgbQuad>& palette) : m_palette(palette) {
    m_greyCache.assign(256, -1);
}

// Channels must be 0 to 255, as they index the caches unchecked. Greys are matched exactly, one
// slot per level; other colours share a slot with near neighbours. A call may write to the caches,
// so threads must not share a matcher without locking.
uint8_t KitPaletteMatcher::Nearest(int red, int green, int blue) {
    if (red == green && green == blue) {
        int16_t& slot = m_greyCache[size_t(red)];
        if (slot < 0) slot = int16_t(KitNearestPaletteIndex(m_palette, KitRgbQuad{uint8_t(blue), uint8_t(green), uint8_t(red), 0}));
        return uint8_t(slot < 0 ? 0 : slot);
    }
    if (m_colourCache.empty()) m_colourCache.assign(size_t(1) << 18, -1);
    // Six bits per channel make 2^18 cells: red 200, green 100, blue 50 gives 50, 25, 12 and key
    // 206412.
    const size_t key = size_t(red >> 2) << 12 | size_t(green >> 2) << 6 | size_t(blue >> 2);
    int16_t& slot = m_colourCache[key];
    if (slot < 0) {
        // Matching the middle of the cell, here 202, 102, 50, makes the answer independent of
        // which colour came first.
        const KitRgbQuad centre{uint8_t((blue & ~3) | 2), uint8_t((green & ~3) | 2), uint8_t((red & ~3) | 2), 0};
        slot = int16_t(KitNearestPaletteIndex(m_palette, centre));
    }
    return uint8_t(slot < 0 ? 0 : slot);
}

// Body gets half-open ranges that together cover 0 to count, and may run on several threads at
// once, so bands must not write to the same data. It must not throw, as an exception leaving a
// thread ends the program.
void KitForBands(int32_t count, int32_t bandMultiple, size_t workBytes,
                 const std::function<void(int32_t, int32_t)>& body) {
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const int32_t threads = workBytes < (size_t(4) << 20) ? 1 : int32_t(std::min(hw, 8u));
    const int32_t multiple = std::max(1, bandMultiple);
    // Rounds the share up to a multiple, so each band starts on one. For 1000 rows, 8 threads and
    // multiple 16, 125 becomes 128 and the last band is 896 to 1000. A count of 0 gives band 0 and
    // takes the direct call below.
    const int32_t band = ((count + threads - 1) / threads + multiple - 1) / multiple * multiple;
    if (threads <= 1 || band >= count) {
        body(0, count);
        return;
    }
    std::vector<std::thread> pool;
    for (int32_t first = band; first < count; first += band) {
        const int32_t last = std::min(count, first + band);
        pool.emplace_back([&body, first, last] { body(first, last); });
    }
    body(0, band);
    // The threads hold a reference to body, so all must end before returning.
    for (std::thread& t : pool) t.join();
}
