// Colour depth of kit bitmaps: greyscale test, conversion to an 8-bit grey
// ramp, and changes between 1, 4, 8, 16, 24 and 32 bits per pixel (fixed
// threshold or error diffusion to 1 bit, median-cut palettes, mapping onto a
// given palette, plain packing above 8 bits).
#include "kit_color.h"

#include "kit_pix.h"
#include "kit_pixel_access.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Luminance below this is black when a page becomes bilevel: a fixed
// mid-grey threshold, predictable on nearly blank document pages where a
// histogram-derived threshold would pick up paper texture.
constexpr int kBilevelThreshold = 128;

bool IsGreyRamp(const KitBitmap& b, int32_t bpp) { return b.bitsPerPixel == bpp && KitHasGreyRamp(b); }

// Grey of every pixel of src into dst (8 bits, grey ramp).
int BuildGray8(const KitBitmap& src, KitBitmap& dst) {
    KitBitmap result;
    int r = KitAllocBitmap(result, src.width, src.height, 8, false);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    if (src.bitsPerPixel <= 8) {
        uint8_t lut[256] = {};
        for (size_t i = 0; i < src.palette.size(); ++i) lut[i] = KitLuminance(src.palette[i]);
        for (int32_t y = 0; y < src.height; ++y) {
            const uint8_t* in = src.Row(y);
            uint8_t* out = result.Row(y);
            for (int32_t x = 0; x < src.width; ++x) out[x] = lut[KitGetIndex(in, x, src.bitsPerPixel)];
        }
    } else {
        std::vector<uint8_t> bgr(size_t(src.width) * 3);
        for (int32_t y = 0; y < src.height; ++y) {
            KitRowToBgr(src, y, bgr.data());
            uint8_t* out = result.Row(y);
            for (int32_t x = 0; x < src.width; ++x) out[x] = KitLuminance(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
        }
    }
    dst = std::move(result);
    return KIT_SUCCESS;
}

// Plain packing of every pixel's colour at 16, 24 or 32 bits.
int BuildDirect(const KitBitmap& src, int32_t bpp, KitBitmap& dst) {
    KitBitmap result;
    int r = KitAllocBitmap(result, src.width, src.height, bpp, false);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    std::vector<uint8_t> bgr(size_t(src.width) * 3);
    for (int32_t y = 0; y < src.height; ++y) {
        uint8_t* out = result.Row(y);
        if (bpp == 24) {
            KitRowToBgr(src, y, out);
            continue;
        }
        KitRowToBgr(src, y, bgr.data());
        for (int32_t x = 0; x < src.width; ++x) {
            const uint8_t* p = &bgr[size_t(x) * 3];
            KitSetPixelValue(out, x, bpp, KitEncodeColour(result, KitRgbQuad{p[0], p[1], p[2], 0}));
        }
    }
    dst = std::move(result);
    return KIT_SUCCESS;
}

// The palette of a new bitmap of bpp bits: entries first, unused ones black.
std::vector<KitRgbQuad> PaddedPalette(const std::vector<KitRgbQuad>& entries, int32_t bpp) {
    std::vector<KitRgbQuad> pal(entries.begin(), entries.end());
    pal.resize(size_t(1) << bpp);
    return pal;
}

// Every pixel onto the nearest entry of palette, with Floyd-Steinberg error
// diffusion when dither is set.
int MapOntoPalette(const KitBitmap& src, int32_t bpp, const std::vector<KitRgbQuad>& palette, bool dither,
                   KitBitmap& dst) {
    KitBitmap result;
    int r = KitAllocBitmap(result, src.width, src.height, bpp, true);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    KitPaletteMatcher matcher(palette);
    const int32_t w = src.width;
    std::vector<uint8_t> bgr(size_t(w) * 3);
    // Errors carried to this row and the next, per channel, with one pixel of margin each side.
    std::vector<int32_t> errNow(dither ? size_t(w + 2) * 3 : 0), errNext(errNow.size());
    for (int32_t y = 0; y < src.height; ++y) {
        KitRowToBgr(src, y, bgr.data());
        uint8_t* out = result.Row(y);
        if (!dither) {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = &bgr[size_t(x) * 3];
                KitSetIndex(out, x, bpp, matcher.Nearest(p[2], p[1], p[0]));
            }
            continue;
        }
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int32_t x = 0; x < w; ++x) {
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(int(bgr[size_t(x) * 3 + size_t(c)]) + errNow[size_t(x + 1) * 3 + size_t(c)] / 16, 0, 255);
            const uint8_t index = matcher.Nearest(v[2], v[1], v[0]);
            KitSetIndex(out, x, bpp, index);
            const KitRgbQuad got = palette[index];
            const int e[3] = {v[0] - got.blue, v[1] - got.green, v[2] - got.red};
            for (int c = 0; c < 3; ++c) {
                errNow[size_t(x + 2) * 3 + size_t(c)] += e[c] * 7;
                errNext[size_t(x) * 3 + size_t(c)] += e[c] * 3;
                errNext[size_t(x + 1) * 3 + size_t(c)] += e[c] * 5;
                errNext[size_t(x + 2) * 3 + size_t(c)] += e[c];
            }
        }
        std::swap(errNow, errNext);
    }
    result.palette = PaddedPalette(palette, bpp);
    dst = std::move(result);
    return KIT_SUCCESS;
}

// Luminance threshold (or error diffusion) to a black-and-white page.
int BuildBilevel(const KitBitmap& src, bool dither, KitBitmap& dst) {
    KitBitmap grey;
    int r = BuildGray8(src, grey);
    if (r != KIT_SUCCESS) return r;
    KitBitmap result;
    r = KitAllocBitmap(result, src.width, src.height, 1, true);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    const int32_t w = src.width;
    std::vector<int32_t> errNow(size_t(w) + 2, 0), errNext(size_t(w) + 2, 0);
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = grey.Row(y);
        uint8_t* out = result.Row(y);  // zeroed: index 0 is black
        if (!dither) {
            for (int32_t x = 0; x < w; ++x)
                if (in[x] >= kBilevelThreshold) out[x >> 3] = uint8_t(out[x >> 3] | (0x80 >> (x & 7)));
            continue;
        }
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int32_t x = 0; x < w; ++x) {
            const int v = int(in[x]) + errNow[size_t(x) + 1] / 16;
            const int level = v >= kBilevelThreshold ? 255 : 0;
            if (level) out[x >> 3] = uint8_t(out[x >> 3] | (0x80 >> (x & 7)));
            const int e = v - level;
            errNow[size_t(x) + 2] += e * 7;
            errNext[size_t(x)] += e * 3;
            errNext[size_t(x) + 1] += e * 5;
            errNext[size_t(x) + 2] += e;
        }
        std::swap(errNow, errNext);
    }
    dst = std::move(result);
    return KIT_SUCCESS;
}

// Index-preserving repacking of a palette page at another depth (exact when
// every index fits, as when widening).
int Repack(const KitBitmap& src, int32_t bpp, KitBitmap& dst) {
    KitBitmap result;
    int r = KitAllocBitmap(result, src.width, src.height, bpp, true);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* out = result.Row(y);
        for (int32_t x = 0; x < src.width; ++x) KitSetIndex(out, x, bpp, KitGetIndex(in, x, src.bitsPerPixel));
    }
    std::vector<KitRgbQuad> entries(src.palette.begin(),
                                    src.palette.begin() + std::min(src.palette.size(), size_t(1) << bpp));
    result.palette = PaddedPalette(entries, bpp);
    dst = std::move(result);
    return KIT_SUCCESS;
}

// The page's own colours when there are at most 2^bpp of them (exact);
// false when there are more.
bool ExactPalette(const KitBitmap& src, int32_t bpp, KitBitmap& dst, int& result) {
    const size_t limit = size_t(1) << bpp;
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<KitRgbQuad> colours;
    std::vector<uint8_t> bgr(size_t(src.width) * 3);
    for (int32_t y = 0; y < src.height; ++y) {
        KitRowToBgr(src, y, bgr.data());
        for (int32_t x = 0; x < src.width; ++x) {
            const uint8_t* p = &bgr[size_t(x) * 3];
            const uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            if (index.count(key)) continue;
            if (colours.size() == limit) return false;
            index.emplace(key, uint8_t(colours.size()));
            colours.push_back(KitRgbQuad{p[0], p[1], p[2], 0});
        }
    }
    KitBitmap out;
    result = KitAllocBitmap(out, src.width, src.height, bpp, true);
    if (result != KIT_SUCCESS) return true;
    out.xResolution = src.xResolution;
    out.yResolution = src.yResolution;
    for (int32_t y = 0; y < src.height; ++y) {
        KitRowToBgr(src, y, bgr.data());
        uint8_t* row = out.Row(y);
        for (int32_t x = 0; x < src.width; ++x) {
            const uint8_t* p = &bgr[size_t(x) * 3];
            KitSetIndex(row, x, bpp, index[uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16]);
        }
    }
    out.palette = PaddedPalette(colours, bpp);
    dst = std::move(out);
    return true;
}

// A palette of at most 2^bpp colours built from the page: its own colours
// when few enough, else Leptonica's median cut, with our error diffusion onto
// that palette when dithering.
int BuildOptimisedPalette(const KitBitmap& src, int32_t bpp, bool dither, KitBitmap& dst) {
    int r = KIT_SUCCESS;
    if (ExactPalette(src, bpp, dst, r)) return r;
    KitPixPtr pix = KitToPix(src, KitPixForm::Rgb32);
    if (!pix) return KIT_ERR_NO_MEMORY;
    KitPixPtr quant(pixMedianCutQuantGeneral(pix.get(), 0, 8, 1 << bpp, 0, 1, 0));
    if (!quant) return KIT_ERR_FAILURE;
    KitBitmap indexed;
    r = KitFromPix(quant.get(), indexed);
    if (r != KIT_SUCCESS) return r;
    PIXCMAP* cmap = pixGetColormap(quant.get());
    if (indexed.bitsPerPixel != 8 || !cmap || pixcmapGetCount(cmap) > (1 << bpp)) return KIT_ERR_FAILURE;
    const std::vector<KitRgbQuad> palette(indexed.palette.begin(), indexed.palette.begin() + pixcmapGetCount(cmap));
    KitBitmap result;
    r = dither ? MapOntoPalette(src, bpp, palette, true, result) : Repack(indexed, bpp, result);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    dst = std::move(result);
    return KIT_SUCCESS;
}

}  // namespace

bool KitIsGray(const KitBitmap& bitmap) {
    if (bitmap.bitsPerPixel > 8 || bitmap.palette.empty()) return false;
    return std::all_of(bitmap.palette.begin(), bitmap.palette.end(),
                       [](const KitRgbQuad& c) { return c.red == c.green && c.green == c.blue; });
}

int KitConvertToGray8(KitBitmap& bitmap) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    if (IsGreyRamp(bitmap, 8)) return KIT_SUCCESS;
    KitBitmap result;
    const int r = BuildGray8(bitmap, result);
    if (r != KIT_SUCCESS) return r;
    bitmap = std::move(result);
    return KIT_SUCCESS;
}

// Routing: a given palette wins (nearest entries, error diffusion with
// KIT_CR_DITHER); above 8 bits plain packing; to 1 bit the fixed luminance
// threshold (error diffusion only with KIT_CR_DITHER and without
// KIT_CR_THRESHOLD); palette pages widen index for index; grey pages narrow
// onto the grey ramp; colour pages always get a palette built from the image.
int KitColorResolution(KitBitmap& bitmap, int32_t bitsPerPixel, uint32_t options,
                       const std::vector<KitRgbQuad>* targetPalette) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    switch (bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return KIT_ERR_BITS_PER_PIXEL;
    }
    const bool dither = (options & KIT_CR_DITHER) != 0;
    KitBitmap result;
    int r;
    if (options & KIT_CR_USE_TARGET_PALETTE) {
        if (!targetPalette || bitsPerPixel > 8 || targetPalette->empty() ||
            targetPalette->size() > (size_t(1) << bitsPerPixel))
            return KIT_ERR_INVALID_PARAMETER;
        if (bitmap.bitsPerPixel == bitsPerPixel && bitmap.palette == PaddedPalette(*targetPalette, bitsPerPixel))
            return KIT_SUCCESS;
        r = MapOntoPalette(bitmap, bitsPerPixel, *targetPalette, dither, result);
    } else if (bitsPerPixel > 8) {
        if (bitmap.bitsPerPixel == bitsPerPixel) return KIT_SUCCESS;
        r = BuildDirect(bitmap, bitsPerPixel, result);
    } else if (bitsPerPixel == 1) {
        if (IsGreyRamp(bitmap, 1)) return KIT_SUCCESS;
        // A threshold request wins over dithering: documents stay crisp.
        r = BuildBilevel(bitmap, dither && !(options & KIT_CR_THRESHOLD), result);
    } else if (bitmap.bitsPerPixel <= bitsPerPixel) {
        if (bitmap.bitsPerPixel == bitsPerPixel) return KIT_SUCCESS;
        r = Repack(bitmap, bitsPerPixel, result);
    } else if (KitIsGray(bitmap)) {
        r = MapOntoPalette(bitmap, bitsPerPixel, KitGreyPalette(bitsPerPixel), dither, result);
    } else {
        r = BuildOptimisedPalette(bitmap, bitsPerPixel, dither, result);
    }
    if (r != KIT_SUCCESS) return r;
    bitmap = std::move(result);
    return KIT_SUCCESS;
}

int KitToWorkingDepth(const KitBitmap& src, KitBitmap& work) {
    if (!KitIsUsable(src)) return KIT_ERR_INVALID_PARAMETER;
    if (KitIsGray(src)) return BuildGray8(src, work);
    return BuildDirect(src, 24, work);
}

int KitFromWorkingDepth(KitBitmap& work, const KitBitmap& like) {
    if (!KitIsUsable(work) || (work.bitsPerPixel != 8 && work.bitsPerPixel != 24)) return KIT_ERR_INVALID_PARAMETER;
    if (like.bitsPerPixel <= 8) {
        if (like.bitsPerPixel == work.bitsPerPixel && like.palette == work.palette) return KIT_SUCCESS;
        return KitColorResolution(work, like.bitsPerPixel, KIT_CR_USE_TARGET_PALETTE, &like.palette);
    }
    return KitColorResolution(work, like.bitsPerPixel, KIT_CR_FULL_COLOR);
}
