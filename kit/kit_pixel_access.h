// Pixel access shared by the kit's operations: one pixel or one row at any
// depth, colours encoded for a depth, bit-span copies inside packed rows, and
// nearest-palette matching. Internal to the imaging kit.
#pragma once

#include "kit_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Luminance 0.299 R + 0.587 G + 0.114 B, rounded, 0..255.
inline uint8_t KitLuminance(int red, int green, int blue) {
    return uint8_t((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}
inline uint8_t KitLuminance(KitRgbQuad c) { return KitLuminance(c.red, c.green, c.blue); }

// Palette index of pixel x in a packed row of 1, 4 or 8 bits per pixel
// (most significant bits first).
inline uint32_t KitGetIndex(const uint8_t* row, int32_t x, int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
        default: return row[x];
    }
}
inline void KitSetIndex(uint8_t* row, int32_t x, int32_t bitsPerPixel, uint32_t value) {
    switch (bitsPerPixel) {
        case 1: {
            const uint8_t bit = uint8_t(0x80u >> (x & 7));
            row[x >> 3] = uint8_t(value & 1u ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            const int shift = (x & 1) ? 0 : 4;
            row[x >> 1] = uint8_t((row[x >> 1] & ~(15u << shift)) | ((value & 15u) << shift));
            break;
        }
        default: row[x] = uint8_t(value); break;
    }
}

// Raw pixel value at any depth: the index at 8 bits or fewer, the 5-5-5 word
// at 16, blue | green << 8 | red << 16 at 24 and 32.
uint32_t KitGetPixelValue(const uint8_t* row, int32_t x, int32_t bitsPerPixel);
void KitSetPixelValue(uint8_t* row, int32_t x, int32_t bitsPerPixel, uint32_t value);

// Colour of a raw pixel value of bitmap's depth, and the value for a colour
// (nearest palette entry at 8 bits or fewer).
KitRgbQuad KitDecodeValue(const KitBitmap& bitmap, uint32_t value);
uint32_t KitEncodeColour(const KitBitmap& bitmap, KitRgbQuad colour);

// The whole of row y as blue-green-red triples (3 * width bytes).
void KitRowToBgr(const KitBitmap& bitmap, int32_t y, uint8_t* bgr);

// Sets count pixels from x0 of a packed row to a raw value.
void KitFillSpan(uint8_t* row, int32_t x0, int32_t count, int32_t bitsPerPixel, uint32_t value);

// Copies bitCount bits from src (starting at bit srcBit, most significant
// first) to dst at bit dstBit; bits of dst outside the span are kept.
void KitCopyBits(uint8_t* dst, size_t dstBit, const uint8_t* src, size_t srcBit, size_t bitCount);

// True when the palette is exactly the default grey ramp of the depth.
bool KitHasGreyRamp(const KitBitmap& bitmap);

// True when bitmap is allocated with a consistent shape: a supported depth
// within the limits, rows of KitBytesPerRow, enough pixel bytes and, at 8
// bits or fewer, a palette of 1 to 2^bpp entries.
bool KitIsUsable(const KitBitmap& bitmap);

// Allocates dst with the shape and depth of src, copying resolution and
// palette (pixels zeroed). KIT_SUCCESS or the allocation's result.
int KitAllocLike(KitBitmap& dst, const KitBitmap& src, int32_t width, int32_t height);

// Runs body(first, last) over bands of [0, count), each a multiple of
// bandMultiple long, on up to eight threads when workBytes is large enough to
// pay for them (4 MiB), else once on the calling thread.
void KitForBands(int32_t count, int32_t bandMultiple, size_t workBytes,
                 const std::function<void(int32_t, int32_t)>& body);

// Nearest palette entry for many colours: exact for grey colours, otherwise
// cached on 6 bits per channel (colour error at most 2 levels).
class KitPaletteMatcher {
public:
    explicit KitPaletteMatcher(const std::vector<KitRgbQuad>& palette);
    uint8_t Nearest(int red, int green, int blue);

private:
    const std::vector<KitRgbQuad>& m_palette;
    std::vector<int16_t> m_greyCache;    // 256 entries, -1 unknown
    std::vector<int16_t> m_colourCache;  // 64^3 entries, -1 unknown
};
