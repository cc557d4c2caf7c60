// Filters and tone adjustments of kit bitmaps. Tone operations are colour
// maps: applied to the palette at 8 bits or fewer (exact; 1-bit pages are left
// black and white), to every pixel above. Neighbourhood filters run on the
// pixels themselves at 8-bit grey, 24 and 32 bits, and on an 8-bit grey or
// 24-bit working copy mapped back to the page's palette otherwise.
#include "kit_filter.h"

#include "kit_color.h"
#include "kit_pix.h"
#include "kit_pixel_access.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Lut = std::array<uint8_t, 256>;

// ---- Colour maps ----------------------------------------------------------

// Applies fn(red, green, blue) in place to every colour of the page: the
// palette at 8 bits or fewer (1-bit pages unchanged), the pixels above.
template <class Fn>
int MapColours(KitBitmap& bitmap, Fn fn) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    if (bitmap.bitsPerPixel == 1) return KIT_SUCCESS;
    if (bitmap.bitsPerPixel <= 8) {
        for (KitRgbQuad& c : bitmap.palette) fn(c.red, c.green, c.blue);
        return KIT_SUCCESS;
    }
    const int32_t bpp = bitmap.bitsPerPixel;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* row = bitmap.Row(y);
        if (bpp == 16) {
            for (int32_t x = 0; x < bitmap.width; ++x) {
                KitRgbQuad c = KitDecodeValue(bitmap, KitGetPixelValue(row, x, 16));
                fn(c.red, c.green, c.blue);
                KitSetPixelValue(row, x, 16, KitEncodeColour(bitmap, c));
            }
        } else {
            const size_t step = size_t(bpp / 8);
            uint8_t* p = row;
            for (int32_t x = 0; x < bitmap.width; ++x, p += step) fn(p[2], p[1], p[0]);
        }
    }
    return KIT_SUCCESS;
}

int ApplyLut(KitBitmap& bitmap, const Lut& lut) {
    return MapColours(bitmap, [&](uint8_t& r, uint8_t& g, uint8_t& b) { r = lut[r]; g = lut[g]; b = lut[b]; });
}

template <class Fn>
Lut MakeLut(Fn fn) {
    Lut lut{};
    for (int v = 0; v < 256; ++v) lut[size_t(v)] = uint8_t(std::clamp(std::lround(fn(double(v))), 0L, 255L));
    return lut;
}

// Pixel count of every colour channel level: palette entries weighted by use.
struct Histograms {
    std::array<uint64_t, 256> channel[3]{};  // blue, green, red
    uint64_t total = 0;
};

Histograms CountLevels(const KitBitmap& bitmap) {
    Histograms h;
    const int32_t bpp = bitmap.bitsPerPixel;
    if (bpp <= 8) {
        std::vector<uint64_t> uses(size_t(1) << bpp, 0);
        for (int32_t y = 0; y < bitmap.height; ++y) {
            const uint8_t* row = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.width; ++x) ++uses[KitGetIndex(row, x, bpp)];
        }
        for (size_t i = 0; i < uses.size(); ++i) {
            const KitRgbQuad c = i < bitmap.palette.size() ? bitmap.palette[i] : KitRgbQuad{};
            h.channel[0][c.blue] += uses[i];
            h.channel[1][c.green] += uses[i];
            h.channel[2][c.red] += uses[i];
        }
    } else {
        std::vector<uint8_t> bgr(size_t(bitmap.width) * 3);
        for (int32_t y = 0; y < bitmap.height; ++y) {
            KitRowToBgr(bitmap, y, bgr.data());
            for (int32_t x = 0; x < bitmap.width; ++x)
                for (int c = 0; c < 3; ++c) ++h.channel[c][bgr[size_t(x) * 3 + size_t(c)]];
        }
    }
    h.total = uint64_t(bitmap.width) * uint64_t(bitmap.height);
    return h;
}

// ---- Neighbourhood filters ---------------------------------------------

// Runs filter(src, dst) with src and dst of the same shape at 8, 24 or 32
// bits, on the page itself when its depth allows, else on a working copy that
// is then mapped back to the page's depth and palette.
template <class Filter>
int FilterPixels(KitBitmap& bitmap, Filter filter) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    const bool direct = bitmap.bitsPerPixel == 24 || bitmap.bitsPerPixel == 32 ||
                        (bitmap.bitsPerPixel == 8 && KitHasGreyRamp(bitmap));
    KitBitmap work;
    if (!direct) {
        const int r = KitToWorkingDepth(bitmap, work);
        if (r != KIT_SUCCESS) return r;
    }
    const KitBitmap& src = direct ? bitmap : work;
    KitBitmap out;
    int r = KitAllocLike(out, src, src.width, src.height);
    if (r != KIT_SUCCESS) return r;
    r = filter(src, out);
    if (r != KIT_SUCCESS) return r;
    if (!direct) {
        r = KitFromWorkingDepth(out, bitmap);
        if (r != KIT_SUCCESS) return r;
    }
    bitmap = std::move(out);
    return KIT_SUCCESS;
}

int BytesPerPixel(const KitBitmap& b) { return b.bitsPerPixel / 8; }
int ColourChannels(const KitBitmap& b) { return std::min(3, BytesPerPixel(b)); }

// Mean of the (2 * radius + 1)^2 box around each pixel, edges repeated;
// separable running sums.
int BoxBlur(const KitBitmap& src, KitBitmap& dst, int radius) {
    KitBitmap across;
    const int r = KitAllocLike(across, src, src.width, src.height);
    if (r != KIT_SUCCESS) return r;
    const int n = BytesPerPixel(src), ch = ColourChannels(src);
    const int32_t w = src.width, h = src.height;
    const int32_t size = 2 * radius + 1;
    const size_t work = src.pixels.size() * size_t(size);
    KitForBands(h, 1, work, [&](int32_t first, int32_t last) {
        for (int32_t y = first; y < last; ++y) {
            const uint8_t* in = src.Row(y);
            uint8_t* out = across.Row(y);
            for (int c = 0; c < ch; ++c) {
                auto at = [&](int32_t x) { return int32_t(in[size_t(std::clamp(x, 0, w - 1)) * size_t(n) + size_t(c)]); };
                int32_t sum = 0;
                for (int32_t k = -radius; k <= radius; ++k) sum += at(k);
                for (int32_t x = 0; x < w; ++x) {
                    out[size_t(x) * size_t(n) + size_t(c)] = uint8_t((sum + size / 2) / size);
                    sum += at(x + radius + 1) - at(x - radius);
                }
            }
        }
    });
    const size_t rowBytes = size_t(w) * size_t(n);
    auto rowAt = [&](int32_t y) { return across.Row(std::clamp(y, 0, h - 1)); };
    KitForBands(h, 1, work, [&](int32_t first, int32_t last) {
        std::vector<int32_t> sum(rowBytes, 0);
        for (int32_t k = first - radius; k <= first + radius; ++k) {
            const uint8_t* in = rowAt(k);
            for (size_t i = 0; i < rowBytes; ++i) sum[i] += in[i];
        }
        for (int32_t y = first; y < last; ++y) {
            uint8_t* out = dst.Row(y);
            for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t((sum[i] + size / 2) / size);
            const uint8_t* add = rowAt(y + radius + 1);
            const uint8_t* sub = rowAt(y - radius);
            for (size_t i = 0; i < rowBytes; ++i) sum[i] += int32_t(add[i]) - int32_t(sub[i]);
        }
    });
    return KIT_SUCCESS;
}

// dst = src + (blurred - src) * weight / 1000 on the colour channels.
void Blend(const KitBitmap& src, KitBitmap& dst, const KitBitmap& blurred, int weight) {
    const int n = BytesPerPixel(src), ch = ColourChannels(src);
    KitForBands(src.height, 1, src.pixels.size(), [&](int32_t first, int32_t last) {
        for (int32_t y = first; y < last; ++y) {
            const uint8_t* a = src.Row(y);
            const uint8_t* b = blurred.Row(y);
            uint8_t* out = dst.Row(y);
            for (int32_t x = 0; x < src.width; ++x)
                for (int c = 0; c < ch; ++c) {
                    const size_t i = size_t(x) * size_t(n) + size_t(c);
                    const int v = a[i] + ((int(b[i]) - int(a[i])) * weight + (weight >= 0 ? 500 : -500)) / 1000;
                    out[i] = uint8_t(std::clamp(v, 0, 255));
                }
        }
    });
}

uint8_t Median9(uint8_t* p) {
    // Exchange network for the median of nine values.
    auto sort2 = [](uint8_t& a, uint8_t& b) { if (a > b) std::swap(a, b); };
    sort2(p[1], p[2]); sort2(p[4], p[5]); sort2(p[7], p[8]);
    sort2(p[0], p[1]); sort2(p[3], p[4]); sort2(p[6], p[7]);
    sort2(p[1], p[2]); sort2(p[4], p[5]); sort2(p[7], p[8]);
    sort2(p[0], p[3]); sort2(p[5], p[8]); sort2(p[4], p[7]);
    sort2(p[3], p[6]); sort2(p[1], p[4]); sort2(p[2], p[5]);
    sort2(p[4], p[7]); sort2(p[4], p[2]); sort2(p[6], p[4]);
    sort2(p[4], p[2]);
    return p[4];
}

// 3 x 3 median per colour channel, edges repeated.
int Median3(const KitBitmap& src, KitBitmap& dst) {
    const int n = BytesPerPixel(src), ch = ColourChannels(src);
    const int32_t w = src.width, h = src.height;
    KitForBands(h, 1, src.pixels.size() * 9, [&](int32_t first, int32_t last) {
        for (int32_t y = first; y < last; ++y) {
            const uint8_t* rows[3] = {src.Row(std::max(0, y - 1)), src.Row(y), src.Row(std::min(h - 1, y + 1))};
            uint8_t* out = dst.Row(y);
            for (int32_t x = 0; x < w; ++x) {
                const size_t xs[3] = {size_t(std::max(0, x - 1)), size_t(x), size_t(std::min(w - 1, x + 1))};
                for (int c = 0; c < ch; ++c) {
                    uint8_t v[9];
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i) v[j * 3 + i] = rows[j][xs[i] * size_t(n) + size_t(c)];
                    out[size_t(x) * size_t(n) + size_t(c)] = Median9(v);
                }
            }
        }
    });
    return KIT_SUCCESS;
}

// Ink components of a 1-bit page with at most this many pixels are specks.
constexpr size_t kSpeckPixels = 4;

// Removes 8-connected ink components of kSpeckPixels pixels or fewer.
int RemoveSpecks(KitBitmap& bitmap) {
    const uint32_t ink = KitInkIndex(bitmap);
    const int32_t w = bitmap.width, h = bitmap.height;
    KitBitmap mask;  // 0 paper, 1 ink not yet visited, 2 visited
    const int r = KitAllocBitmap(mask, w, h, 8, false);
    if (r != KIT_SUCCESS) return r;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = bitmap.Row(y);
        uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < w; ++x) m[x] = KitGetIndex(in, x, 1) == ink ? 1 : 0;
    }
    std::vector<std::pair<int32_t, int32_t>> stack, component;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (mask.Row(y)[x] != 1) continue;
            size_t count = 0;
            component.clear();
            stack.assign(1, {x, y});
            mask.Row(y)[x] = 2;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                if (++count <= kSpeckPixels) component.push_back({cx, cy});
                for (int32_t ny = std::max(0, cy - 1); ny <= std::min(h - 1, cy + 1); ++ny) {
                    uint8_t* m = mask.Row(ny);
                    for (int32_t nx = std::max(0, cx - 1); nx <= std::min(w - 1, cx + 1); ++nx)
                        if (m[nx] == 1) {
                            m[nx] = 2;
                            stack.push_back({nx, ny});
                        }
                }
            }
            if (count <= kSpeckPixels)
                for (const auto& [px, py] : component) KitSetIndex(bitmap.Row(py), px, 1, ink ^ 1u);
        }
    return KIT_SUCCESS;
}

}  // namespace

// 1 bit: removes ink specks of up to 4 pixels (8-connected); other depths: 3 x 3 median.
int KitDespeckle(KitBitmap& bitmap) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    if (bitmap.bitsPerPixel == 1) return RemoveSpecks(bitmap);
    return FilterPixels(bitmap, Median3);
}

// Per-channel histogram stretch: the darkest and lightest 0.5 % of pixels
// clipped, the rest spread over 0..255; palettes stretched by use, 1 bit unchanged.
int KitAutoLevels(KitBitmap& bitmap) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    if (bitmap.bitsPerPixel == 1) return KIT_SUCCESS;
    const Histograms h = CountLevels(bitmap);
    const uint64_t tail = h.total / 200;
    Lut luts[3];
    for (int c = 0; c < 3; ++c) {
        int lo = 0, hi = 255;
        for (uint64_t seen = 0; lo < 255 && (seen += h.channel[c][size_t(lo)]) <= tail;) ++lo;
        for (uint64_t seen = 0; hi > 0 && (seen += h.channel[c][size_t(hi)]) <= tail;) --hi;
        if (hi <= lo) {
            luts[c] = MakeLut([](double v) { return v; });
        } else {
            luts[c] = MakeLut([&](double v) { return (v - lo) * 255.0 / (hi - lo); });
        }
    }
    return MapColours(bitmap, [&](uint8_t& r, uint8_t& g, uint8_t& b) { b = luts[0][b]; g = luts[1][g]; r = luts[2][r]; });
}

// Negative: standard grey-ramp pages invert their indices (the palette stays
// the kit's ramp, bilevel stays bilevel), other palettes invert their entries,
// direct colour inverts every channel.
int KitInvert(KitBitmap& bitmap) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    if (bitmap.bitsPerPixel <= 8 && KitHasGreyRamp(bitmap)) {
        const uint32_t top = (1u << bitmap.bitsPerPixel) - 1;
        for (int32_t y = 0; y < bitmap.height; ++y) {
            uint8_t* row = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.width; ++x) KitSetIndex(row, x, bitmap.bitsPerPixel, top - KitGetIndex(row, x, bitmap.bitsPerPixel));
        }
        return KIT_SUCCESS;
    }
    if (bitmap.bitsPerPixel <= 8) {
        for (KitRgbQuad& c : bitmap.palette) c = KitRgbQuad{uint8_t(255 - c.blue), uint8_t(255 - c.green), uint8_t(255 - c.red), c.reserved};
        return KIT_SUCCESS;
    }
    if (bitmap.bitsPerPixel == 16) {
        for (int32_t y = 0; y < bitmap.height; ++y) {
            uint8_t* row = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.width; ++x) KitSetPixelValue(row, x, 16, KitGetPixelValue(row, x, 16) ^ 0x7fffu);
        }
        return KIT_SUCCESS;
    }
    return MapColours(bitmap, [](uint8_t& r, uint8_t& g, uint8_t& b) { r = uint8_t(255 - r); g = uint8_t(255 - g); b = uint8_t(255 - b); });
}

// Box blur of size x size pixels blended with the original by strength / 1000;
// 1-bit pages are blurred as grey and thresholded back (smoothed outlines).
int KitSmooth(KitBitmap& bitmap, int size, int strength) {
    if (size < 1 || size > 255 || strength < 0 || strength > 1000) return KIT_ERR_INVALID_PARAMETER;
    const int radius = size / 2;
    return FilterPixels(bitmap, [&](const KitBitmap& src, KitBitmap& dst) {
        KitBitmap blurred;
        int r = KitAllocLike(blurred, src, src.width, src.height);
        if (r == KIT_SUCCESS) r = BoxBlur(src, blurred, radius);
        if (r == KIT_SUCCESS) Blend(src, dst, blurred, strength);
        return r;
    });
}

// Unsharp mask against a 5 x 5 tent blur (two 3 x 3 box passes), gain up to 2
// at 1000; negative amounts blend towards the blur; 1-bit pages sharpen to
// themselves and are left unchanged by positive amounts.
int KitSharpen(KitBitmap& bitmap, int amount) {
    if (amount < -1000 || amount > 1000) return KIT_ERR_INVALID_PARAMETER;
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    if (amount == 0 || (amount > 0 && bitmap.bitsPerPixel == 1)) return KIT_SUCCESS;
    return FilterPixels(bitmap, [&](const KitBitmap& src, KitBitmap& dst) {
        KitBitmap once, twice;
        int r = KitAllocLike(once, src, src.width, src.height);
        if (r == KIT_SUCCESS) r = KitAllocLike(twice, src, src.width, src.height);
        if (r == KIT_SUCCESS) r = BoxBlur(src, once, 1);
        if (r == KIT_SUCCESS) r = BoxBlur(once, twice, 1);
        // Positive: src + 2 * amount / 1000 * (src - blur), i.e. a blend weight of -2 * amount.
        if (r == KIT_SUCCESS) Blend(src, dst, twice, amount > 0 ? -2 * amount : -amount);
        return r;
    });
}

// Adds amount * 128 / 1000 to every channel.
int KitAdjustBrightness(KitBitmap& bitmap, int amount) {
    if (amount < -1000 || amount > 1000) return KIT_ERR_INVALID_PARAMETER;
    const double offset = amount * 128.0 / 1000.0;
    return ApplyLut(bitmap, MakeLut([&](double v) { return v + offset; }));
}

// Scales the distance from mid-grey by 4^(amount / 1000) (a quarter to four times).
int KitAdjustContrast(KitBitmap& bitmap, int amount) {
    if (amount < -1000 || amount > 1000) return KIT_ERR_INVALID_PARAMETER;
    const double factor = std::pow(4.0, amount / 1000.0);
    return ApplyLut(bitmap, MakeLut([&](double v) { return (v - 127.5) * factor + 127.5; }));
}

// out = 255 * (in / 255)^(100 / hundredths): above 100 brightens the mid-tones.
int KitAdjustGamma(KitBitmap& bitmap, int hundredths) {
    if (hundredths < 10 || hundredths > 500) return KIT_ERR_INVALID_PARAMETER;
    const double exponent = 100.0 / hundredths;
    return ApplyLut(bitmap, MakeLut([&](double v) { return 255.0 * std::pow(v / 255.0, exponent); }));
}

// Moves each channel away from (or towards) the pixel's luminance by 1 + amount / 1000.
int KitAdjustSaturation(KitBitmap& bitmap, int amount) {
    if (amount < -1000 || amount > 1000) return KIT_ERR_INVALID_PARAMETER;
    const double s = 1.0 + amount / 1000.0;
    return MapColours(bitmap, [&](uint8_t& r, uint8_t& g, uint8_t& b) {
        const double lum = KitLuminance(r, g, b);
        auto move = [&](uint8_t& c) { c = uint8_t(std::clamp(std::lround(lum + (c - lum) * s), 0L, 255L)); };
        move(r); move(g); move(b);
    });
}

// Multiplies each channel by its factor (0 .. 2).
int KitAdjustChannels(KitBitmap& bitmap, double red, double green, double blue) {
    auto valid = [](double f) { return f >= 0.0 && f <= 2.0; };  // false for NaN too
    if (!valid(red) || !valid(green) || !valid(blue)) return KIT_ERR_INVALID_PARAMETER;
    const Lut lr = MakeLut([&](double v) { return v * red; });
    const Lut lg = MakeLut([&](double v) { return v * green; });
    const Lut lb = MakeLut([&](double v) { return v * blue; });
    return MapColours(bitmap, [&](uint8_t& r, uint8_t& g, uint8_t& b) { r = lr[r]; g = lg[g]; b = lb[b]; });
}

// The gamma (hundredths) that KitAdjustGamma needs to bring the mean
// luminance to mid-grey: 100 * log(mean / 255) / log(0.5), within 10..500.
int KitEstimateGamma(const KitBitmap& bitmap) {
    if (!KitIsUsable(bitmap)) return 100;
    const Histograms h = CountLevels(bitmap);
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        sum += double(v) * (0.299 * double(h.channel[2][size_t(v)]) + 0.587 * double(h.channel[1][size_t(v)]) +
                            0.114 * double(h.channel[0][size_t(v)]));
    const double mean = sum / double(h.total) / 255.0;
    if (mean <= 0.0) return 500;
    if (mean >= 1.0) return 10;
    const double gamma = 100.0 * std::log(mean) / std::log(0.5);
    return int(std::clamp(std::lround(gamma), 10L, 500L));
}
