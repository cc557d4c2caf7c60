// Display conversion of kit bitmaps to toolkit RGB images: area averaging
// along each axis that shrinks, nearest pixels along each axis that grows,
// and sampling instead of averaging for reduced 1-bit pages unless the
// display mode asks for bilevel smoothing. Only the requested part is made.
#include "kit_display.h"

#include "kit_color.h"
#include "kit_pixel_access.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

std::atomic<uint32_t> g_displayMode{0};

// How output positions along one axis draw on source positions.
struct AxisPlan {
    bool average = false;          // several source pixels per output pixel
    int32_t srcFirst = 0;          // first source position used
    int32_t srcEnd = 0;            // one past the last
    std::vector<int32_t> start;    // average: first source position of each output position, and the end
    std::vector<int32_t> count;    // average: source positions per output position
    std::vector<int32_t> source;   // otherwise: source position of each output position
};

// Plans outputs [first, first + n) of an axis scaled from srcLen to dstLen.
AxisPlan PlanAxis(int32_t srcLen, int32_t dstLen, int32_t first, int32_t n, bool allowAverage) {
    AxisPlan p;
    p.average = allowAverage && dstLen < srcLen;
    if (p.average) {
        // Source position s belongs to output floor(s * dstLen / srcLen).
        auto firstSource = [&](int64_t out) { return int32_t((out * srcLen + dstLen - 1) / dstLen); };
        p.srcFirst = firstSource(first);
        p.srcEnd = firstSource(int64_t(first) + n);
        p.start.resize(size_t(n) + 1);
        p.count.resize(size_t(n));
        for (int32_t o = 0; o <= n; ++o) p.start[size_t(o)] = firstSource(int64_t(first) + o);
        for (int32_t o = 0; o < n; ++o) p.count[size_t(o)] = p.start[size_t(o) + 1] - p.start[size_t(o)];
    } else {
        p.source.resize(size_t(n));
        for (int32_t o = 0; o < n; ++o)
            p.source[size_t(o)] = int32_t(std::min<int64_t>(srcLen - 1, ((int64_t(first) + o) * 2 + 1) * srcLen / (int64_t(dstLen) * 2)));
        p.srcFirst = p.source.empty() ? 0 : p.source.front();
        p.srcEnd = p.source.empty() ? 0 : p.source.back() + 1;
    }
    return p;
}

// Decodes source pixels [x0, x1) of row y into ch bytes each (grey, or blue-green-red).
class RowDecoder {
public:
    RowDecoder(const KitBitmap& b, int ch) : m_b(b), m_ch(ch) {
        for (size_t i = 0; i < b.palette.size() && i < 256; ++i) m_lut[i] = b.palette[i];
        if (b.bitsPerPixel == 1 && ch == 1)  // eight grey values per source byte
            for (int v = 0; v < 256; ++v)
                for (int bit = 0; bit < 8; ++bit) m_bitLut[size_t(v) * 8 + size_t(bit)] = m_lut[(v >> (7 - bit)) & 1].red;
    }
    // Pointer to the decoded pixel x0 (ch bytes per pixel from there on).
    const uint8_t* Decode(int32_t y, int32_t x0, int32_t x1) {
        const uint8_t* row = m_b.Row(y);
        const int32_t bpp = m_b.bitsPerPixel;
        if (bpp == 24 && m_ch == 3) return row + size_t(x0) * 3;
        m_buf.resize(size_t(x1 - x0 + 16) * size_t(m_ch));
        uint8_t* out = m_buf.data();
        if (bpp == 1 && m_ch == 1) {
            for (int32_t b = x0 >> 3; b <= (x1 - 1) >> 3; ++b, out += 8) std::memcpy(out, &m_bitLut[size_t(row[b]) * 8], 8);
            return m_buf.data() + (x0 & 7);
        }
        if (bpp <= 8) {
            for (int32_t x = x0; x < x1; ++x) {
                const KitRgbQuad& c = m_lut[KitGetIndex(row, x, bpp)];
                if (m_ch == 1) {
                    *out++ = c.red;
                } else {
                    out[0] = c.blue; out[1] = c.green; out[2] = c.red; out += 3;
                }
            }
        } else {
            for (int32_t x = x0; x < x1; ++x, out += 3) {
                const KitRgbQuad c = KitDecodeValue(m_b, KitGetPixelValue(row, x, bpp));
                out[0] = c.blue; out[1] = c.green; out[2] = c.red;
            }
        }
        return m_buf.data();
    }

private:
    const KitBitmap& m_b;
    int m_ch;
    KitRgbQuad m_lut[256]{};
    std::vector<uint8_t> m_bitLut = std::vector<uint8_t>(256 * 8);
    std::vector<uint8_t> m_buf;
};

}  // namespace

void KitSetDisplayMode(uint32_t mask, uint32_t value) {
    uint32_t old = g_displayMode.load();
    while (!g_displayMode.compare_exchange_weak(old, (old & ~mask) | (value & mask))) {
    }
}

uint32_t KitGetDisplayMode() { return g_displayMode.load(); }

namespace {

// The clipped part of a scaled page: empty when nothing of clip is on it.
KitRect ClipToPage(int32_t width, int32_t height, const KitRect& clip) {
    const int64_t left = std::max<int64_t>(clip.left, 0), top = std::max<int64_t>(clip.top, 0);
    const int64_t right = std::min<int64_t>(int64_t(clip.left) + clip.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t(clip.top) + clip.height, height);
    if (clip.IsEmpty() || right <= left || bottom <= top) return KitRect{};
    return KitRect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

// Renders part (already on the page) into target, whose rows hold part.
void RenderInto(const KitBitmap& bitmap, int32_t width, int32_t height, const KitRect& part, const KitPixelTarget& target) {
    const int32_t outW = part.width, outH = part.height;
    const bool average = bitmap.bitsPerPixel != 1 || (KitGetDisplayMode() & KIT_DISPLAY_SMOOTH_BITONAL);
    const AxisPlan xs = PlanAxis(bitmap.width, width, part.left, outW, average);
    const AxisPlan ys = PlanAxis(bitmap.height, height, part.top, outH, average);
    const int ch = KitIsGray(bitmap) ? 1 : 3;
    const int step = bitmap.bitsPerPixel == 24 ? 3 : ch;  // bytes between decoded pixels
    const bool words = target.layout == KIT_PIXELS_XRGB32;
    const size_t pixelBytes = words ? 4 : 3;
    const size_t outRowBytes = size_t(outW) * pixelBytes;
    uint8_t* const dst = target.pixels;

    // Output rows [first, last), each thread with its own decoder and sums.
    auto renderRows = [&](int32_t first, int32_t last) {
        RowDecoder decoder(bitmap, ch);
        std::vector<uint64_t> acc(size_t(outW) * size_t(ch));
        // Adds source row y into acc along x (averaging or sampling).
        auto addRow = [&](int32_t y) {
            const uint8_t* p = decoder.Decode(y, xs.srcFirst, xs.srcEnd);
            if (xs.average && ch == 1) {
                for (int32_t o = 0; o < outW; ++o) {
                    uint32_t sum = 0;
                    for (int32_t k = xs.count[size_t(o)]; k > 0; --k, p += step) sum += p[0];
                    acc[size_t(o)] += sum;
                }
            } else if (xs.average) {
                for (int32_t o = 0; o < outW; ++o) {
                    uint32_t b = 0, g = 0, r = 0;
                    for (int32_t k = xs.count[size_t(o)]; k > 0; --k, p += step) { b += p[0]; g += p[1]; r += p[2]; }
                    uint64_t* a = &acc[size_t(o) * 3];
                    a[0] += b; a[1] += g; a[2] += r;
                }
            } else {
                for (int32_t o = 0; o < outW; ++o) {
                    const uint8_t* q = p + size_t(xs.source[size_t(o)] - xs.srcFirst) * size_t(step);
                    for (int c = 0; c < ch; ++c) acc[size_t(o) * size_t(ch) + size_t(c)] += q[c];
                }
            }
        };
        auto emitRow = [&](int32_t oy, uint32_t rows) {
            unsigned char* o = dst + size_t(oy) * target.stride;
            for (int32_t ox = 0; ox < outW; ++ox, o += pixelBytes) {
                const uint64_t n = uint64_t(rows) * uint64_t(xs.average ? xs.count[size_t(ox)] : 1);
                const uint64_t* a = &acc[size_t(ox) * size_t(ch)];
                uint8_t r, g, b;
                if (ch == 1) {
                    r = g = b = uint8_t((a[0] + n / 2) / n);
                } else {
                    r = uint8_t((a[2] + n / 2) / n);
                    g = uint8_t((a[1] + n / 2) / n);
                    b = uint8_t((a[0] + n / 2) / n);
                }
                if (words) {
                    const uint32_t word = 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
                    std::memcpy(o, &word, 4);
                } else {
                    o[0] = r; o[1] = g; o[2] = b;
                }
            }
        };
        for (int32_t oy = first; oy < last; ++oy) {
            // Neighbouring output rows showing the same source row repeat it.
            if (!ys.average && oy > first && ys.source[size_t(oy)] == ys.source[size_t(oy - 1)]) {
                std::memcpy(dst + size_t(oy) * target.stride, dst + size_t(oy - 1) * target.stride, outRowBytes);
                continue;
            }
            std::fill(acc.begin(), acc.end(), 0);
            if (ys.average) {
                for (int32_t sy = ys.start[size_t(oy)]; sy < ys.start[size_t(oy) + 1]; ++sy) addRow(sy);
                emitRow(oy, uint32_t(ys.count[size_t(oy)]));
            } else {
                addRow(ys.source[size_t(oy)]);
                emitRow(oy, 1);
            }
        }
    };
    // Work is per decoded source pixel (three bytes each), whatever the depth.
    const size_t work = size_t(ys.srcEnd - ys.srcFirst) * size_t(xs.srcEnd - xs.srcFirst) * 3;
    KitForBands(outH, 1, std::max(work, size_t(outH) * outRowBytes), renderRows);
}

}  // namespace

int KitRenderScaledPart(const KitBitmap& bitmap, int32_t width, int32_t height, const KitRect& clip, wxImage& out) {
    if (!KitIsUsable(bitmap) || width <= 0 || height <= 0) return KIT_ERR_INVALID_PARAMETER;
    const KitRect part = ClipToPage(width, height, clip);
    if (part.IsEmpty()) return KIT_ERR_INVALID_PARAMETER;
    const int shape = KitCheckShape(part.width, part.height, 24);
    if (shape != KIT_SUCCESS) return shape;
    wxImage image(part.width, part.height, false);
    if (!image.IsOk()) return KIT_ERR_NO_MEMORY;
    RenderInto(bitmap, width, height, part, KitPixelTarget{image.GetData(), size_t(part.width) * 3, KIT_PIXELS_RGB});
    out = image;
    return KIT_SUCCESS;
}

int KitRenderScaledPartInto(const KitBitmap& bitmap, int32_t width, int32_t height, const KitRect& part,
                            const KitPixelTarget& target) {
    if (!KitIsUsable(bitmap) || width <= 0 || height <= 0 || !target.pixels) return KIT_ERR_INVALID_PARAMETER;
    const KitRect clipped = ClipToPage(width, height, part);
    if (clipped.IsEmpty() || clipped != part) return KIT_ERR_INVALID_PARAMETER;
    const size_t pixelBytes = target.layout == KIT_PIXELS_XRGB32 ? 4 : 3;
    if (target.stride < size_t(part.width) * pixelBytes) return KIT_ERR_INVALID_PARAMETER;
    RenderInto(bitmap, width, height, part, target);
    return KIT_SUCCESS;
}

int KitRenderScaled(const KitBitmap& bitmap, int32_t width, int32_t height, wxImage& out) {
    return KitRenderScaledPart(bitmap, width, height, KitRect{0, 0, width, height}, out);
}

int KitToWxImage(const KitBitmap& bitmap, wxImage& out) {
    if (!KitIsUsable(bitmap)) return KIT_ERR_INVALID_PARAMETER;
    return KitRenderScaled(bitmap, bitmap.width, bitmap.height, out);
}

int KitFromWxImage(const wxImage& image, KitBitmap& out) {
    if (!image.IsOk()) return KIT_ERR_INVALID_PARAMETER;
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    KitBitmap result;
    const int r = KitAllocBitmap(result, w, h, 24, false);
    if (r != KIT_SUCCESS) return r;
    const unsigned char* src = image.GetData();
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = result.Row(y);
        const unsigned char* p = src + size_t(y) * size_t(w) * 3;
        for (int32_t x = 0; x < w; ++x, p += 3, row += 3) { row[0] = p[2]; row[1] = p[1]; row[2] = p[0]; }
    }
    result.xResolution = result.yResolution = 0;
    out = std::move(result);
    return KIT_SUCCESS;
}
