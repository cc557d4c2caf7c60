// Conversions between kit bitmaps and Leptonica PIX: row copies with the word
// byte order fixed, palettes applied or turned into colour maps.
#include "kit_pix.h"

#include "kit_color.h"
#include "kit_pixel_access.h"

#include <leptonica/allheaders.h>

#include <cstring>
#include <vector>

// Moves page pixels into Leptonica images and back. Both directions work row by row: KitToPix
// prepares a row of bytes and packs it into words, while KitFromPix unpacks words into a freshly
// allocated bitmap. Both ask KitInkIndex whether 1-bit rows need inverting, which keeps ink at 1
// on the PIX side whatever the palette order. KitFromPix just reads the PIX it is given; the
// caller still owns it.
void KitPixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

// Equal luminances, or fewer than two entries, give 0. With white at 0 and black at 1 the answer
// is 1.
uint32_t KitInkIndex(const KitBitmap& bitmap) {
    if (bitmap.palette.size() < 2) return 0;
    return KitLuminance(bitmap.palette[1]) < KitLuminance(bitmap.palette[0]) ? 1u : 0u;
}

// Copies bytes into a PIX row, turning each group of four into a host-order word.
static void StoreBytesAsWords(l_uint32* line, const uint8_t* bytes, size_t wordCount) {
    // Shifts give the same word on any host: bytes 12 34 56 78 (hex) become 0x12345678, leftmost
    // pixel on top. A plain memory copy would reverse each group of four on a little-endian
    // machine.
    for (size_t i = 0; i < wordCount; ++i, bytes += 4)
        line[i] = l_uint32(bytes[0]) << 24 | l_uint32(bytes[1]) << 16 | l_uint32(bytes[2]) << 8 | bytes[3];
}

static void LoadWordsAsBytes(uint8_t* bytes, const l_uint32* line, size_t wordCount) {
    for (size_t i = 0; i < wordCount; ++i, bytes += 4) {
        const l_uint32 w = line[i];
        bytes[0] = uint8_t(w >> 24); bytes[1] = uint8_t(w >> 16); bytes[2] = uint8_t(w >> 8); bytes[3] = uint8_t(w);
    }
}

KitPixPtr KitToPix(const KitBitmap& bitmap, KitPixForm form) {
    if (!bitmap.IsAllocated()) return nullptr;
    // Natural survives this step for 1-bit pages alone, so from here on it means depth 1.
    if (form == KitPixForm::Natural)
        form = bitmap.bitsPerPixel == 1 ? KitPixForm::Natural : KitIsGray(bitmap) ? KitPixForm::Grey8 : KitPixForm::Rgb32;
    const int depth = form == KitPixForm::Natural ? 1 : form == KitPixForm::Grey8 ? 8 : 32;
    if (KitCheckShape(bitmap.width, bitmap.height, depth) != KIT_SUCCESS) return nullptr;
    KitPixPtr pix(pixCreateNoInit(bitmap.width, bitmap.height, depth));
    if (!pix) return nullptr;
    pixSetResolution(pix.get(), bitmap.xResolution, bitmap.yResolution);
    l_uint32* data = pixGetData(pix.get());
    const size_t wpl = size_t(pixGetWpl(pix.get()));
    const int32_t w = bitmap.width;
    // One buffer in two parts: the front holds a row as PIX bytes, the back a row of
    // blue-green-red. The 8-bit paths write just the first w bytes, so the zeroed padding is what
    // reaches the uninitialised PIX.
    std::vector<uint8_t> bytes(wpl * 4 + 3 * size_t(w));
    uint8_t* bgr = bytes.data() + wpl * 4;
    if (depth == 1) {
        const uint8_t flip = KitInkIndex(bitmap) == 0 ? 0xff : 0x00;
        for (int32_t y = 0; y < bitmap.height; ++y) {
            const uint8_t* row = bitmap.Row(y);
            for (size_t i = 0; i < wpl * 4; ++i) bytes[i] = uint8_t(row[i] ^ flip);
            StoreBytesAsWords(data + size_t(y) * wpl, bytes.data(), wpl);
        }
        // Inverting whole rows also turns clear padding bits into 1, which must not stay behind as
        // ink past the right edge.
        pixSetPadBits(pix.get(), 0);
        return pix;
    }
    if (depth == 8 && bitmap.bitsPerPixel <= 8) {
        // Entries the palette lacks stay 0, so an index beyond it comes out black.
        uint8_t lut[256] = {};
        for (size_t i = 0; i < bitmap.palette.size() && i < 256; ++i) lut[i] = KitLuminance(bitmap.palette[i]);
        for (int32_t y = 0; y < bitmap.height; ++y) {
            const uint8_t* row = bitmap.Row(y);
            for (int32_t x = 0; x < w; ++x) bytes[size_t(x)] = lut[KitGetIndex(row, x, bitmap.bitsPerPixel)];
            StoreBytesAsWords(data + size_t(y) * wpl, bytes.data(), wpl);
        }
        return pix;
    }
    for (int32_t y = 0; y < bitmap.height; ++y) {
        KitRowToBgr(bitmap, y, bgr);
        l_uint32* line = data + size_t(y) * wpl;
        if (depth == 8) {
            for (int32_t x = 0; x < w; ++x) bytes[size_t(x)] = KitLuminance(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
            StoreBytesAsWords(line, bytes.data(), wpl);
        } else {
            for (int32_t x = 0; x < w; ++x)
                line[x] = l_uint32(bgr[3 * x + 2]) << 24 | l_uint32(bgr[3 * x + 1]) << 16 | l_uint32(bgr[3 * x]) << 8;
        }
    }
    return pix;
}

int KitFromPix(Pix* pix, KitBitmap& out, const KitBitmap* like) {
    if (!pix) return KIT_ERR_INVALID_PARAMETER;
    const int32_t w = pixGetWidth(pix), h = pixGetHeight(pix), depth = pixGetDepth(pix);
    PIXCMAP* cmap = pixGetColormap(pix);
    int32_t kitDepth;
    switch (depth) {
        case 1: kitDepth = 1; break;
        case 4: kitDepth = 4; break;
        case 8: kitDepth = 8; break;
        case 32: kitDepth = 24; break;
        default: return KIT_ERR_BITS_PER_PIXEL;
    }
    if (depth == 4 && !cmap) return KIT_ERR_BITS_PER_PIXEL;
    // Built aside and moved to out at the end: a failure leaves out untouched, and like may be the
    // same object as out.
    KitBitmap result;
    const int r = KitAllocBitmap(result, w, h, kitDepth, true);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = pixGetXRes(pix);
    result.yResolution = pixGetYRes(pix);
    const l_uint32* data = pixGetData(pix);
    const size_t wpl = size_t(pixGetWpl(pix));
    if (depth == 32) {
        for (int32_t y = 0; y < h; ++y) {
            const l_uint32* line = data + size_t(y) * wpl;
            uint8_t* row = result.Row(y);
            for (int32_t x = 0; x < w; ++x, row += 3) {
                const l_uint32 v = line[x];
                // 0x11223300 is red 0x11, green 0x22, blue 0x33 and is stored as 33 22 11; the
                // lowest byte is dropped.
                row[0] = uint8_t(v >> 8); row[1] = uint8_t(v >> 16); row[2] = uint8_t(v >> 24);
            }
        }
    } else {
        // Kit rows and PIX rows have the same length at 1, 4 and 8 bits.
        uint8_t flip = 0;
        if (depth == 1 && !cmap) {
            if (like && like->bitsPerPixel == 1 && like->palette.size() == 2) {
                result.palette = like->palette;
                // Ink arrives as 1. If the darker entry of like is at 0 the bits are inverted to
                // land on it; if it is at 1 they are kept.
                flip = KitInkIndex(*like) == 0 ? 0xff : 0x00;
            } else {
                flip = 0xff;
            }
        }
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = result.Row(y);
            LoadWordsAsBytes(row, data + size_t(y) * wpl, wpl);
            if (flip)
                for (size_t i = 0; i < wpl * 4; ++i) row[i] ^= flip;
        }
        if (cmap) {
            const int n = pixcmapGetCount(cmap);
            for (int i = 0; i < n && size_t(i) < result.palette.size(); ++i) {
                l_int32 red = 0, green = 0, blue = 0;
                pixcmapGetColor(cmap, i, &red, &green, &blue);
                result.palette[size_t(i)] = KitRgbQuad{uint8_t(blue), uint8_t(green), uint8_t(red), 0};
            }
            // Clears the entries the colour map does not define, so none keep the colours set at
            // allocation.
            for (size_t i = size_t(n); i < result.palette.size(); ++i) result.palette[i] = KitRgbQuad{};
        }
    }
    out = std::move(result);
    return KIT_SUCCESS;
}
