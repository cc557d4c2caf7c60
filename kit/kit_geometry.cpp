// Geometry of kit bitmaps: separable resizing (nearest, area/bilinear,
// bicubic), exact quarter and half turns by cache-blocked pixel moves, other
// angles through Leptonica's area-map rotation on an enlarged canvas, trimming
// and mirroring.
#include "kit_geometry.h"

#include "kit_color.h"
#include "kit_draw.h"
#include "kit_pix.h"
#include "kit_pixel_access.h"
#include "kit_region.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- Resizing ----------------------------------------------------------

constexpr int kWeightBits = 14;

// Source pixels and fixed-point weights (summing to 1 << kWeightBits) that
// make one output pixel along one axis.
struct Taps {
    // Index of the source pixel that weights[0] applies to. BuildTaps clamps it into the source,
    // so the tap loops need no bounds checks.
    int32_t first = 0;
    // Weights of consecutive source pixels starting at first. Bicubic weights can be negative, but
    // the sum stays exactly 1 << kWeightBits.
    std::vector<int32_t> weights;
};

// The kernel is 1 at distance 0 and 0 at distances 1 and 2, so source pixels are reproduced where
// centres coincide. Between 1 and 2 it is negative, for example -0.0625 at 1.5, which is why
// filtered values can leave 0..255 and have to be clamped.
double CubicKernel(double t) {  // Keys' cubic, a = -0.5
    t = std::fabs(t);
    if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
    if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
    return 0;
}

// Works out the taps of one axis, one entry per output pixel. Both lengths must be positive, which
// the shape checks in KitResize are there to ensure for the target size, since the scale divides
// by the source length.
std::vector<Taps> BuildTaps(int32_t srcLen, int32_t dstLen, int method) {
    std::vector<Taps> taps(static_cast<size_t>(dstLen));
    const double scale = double(dstLen) / srcLen;  // output pixels per source pixel
    // When shrinking, the kernel is stretched by the reduction so that it covers the source pixels
    // being merged; otherwise detail would be skipped and alias. From 400 to 100 pixels the
    // stretch is 4 and bicubic reaches 8 source pixels to each side. When enlarging it stays at 1.
    const double filterScale = std::max(1.0, 1.0 / scale);
    // Resampling averages by area only when shrinking; when enlarging, or at equal length along
    // this axis, it falls through to the triangle filter, which is linear interpolation.
    const bool area = method == KIT_RESIZE_RESAMPLE && scale < 1;
    const double support = (method == KIT_RESIZE_BICUBIC ? 2.0 : area ? 0.5 : 1.0) * filterScale;
    for (int32_t i = 0; i < dstLen; ++i) {
        // Pixel centres lie at half positions, hence the two 0.5 terms. When halving, output pixel
        // 0 is centred at 0.5 / 0.5 - 0.5 = 0.5, midway between source pixels 0 and 1. Without
        // them the image would shift.
        const double centre = (i + 0.5) / scale - 0.5;
        const int32_t lo = int32_t(std::floor(centre - support)) + 1;
        const int32_t hi = int32_t(std::floor(centre + support));
        std::vector<double> w(size_t(hi - lo + 1));
        double sum = 0;
        for (int32_t j = lo; j <= hi; ++j) {
            double v;
            if (area) {  // overlap of the output pixel's footprint with source pixel j
                const double a = i / scale, b = (i + 1) / scale;
                v = std::max(0.0, std::min(b, double(j + 1)) - std::max(a, double(j)));
            } else if (method == KIT_RESIZE_BICUBIC) {
                v = CubicKernel((j - centre) / filterScale);
            } else {
                v = std::max(0.0, 1 - std::fabs(j - centre) / filterScale);
            }
            w[size_t(j - lo)] = v;
            sum += v;
        }
        // Taps outside the page fold onto the edge pixels.
        const int32_t first = std::clamp(lo, 0, srcLen - 1);
        const int32_t last = std::clamp(hi, 0, srcLen - 1);
        Taps& t = taps[size_t(i)];
        t.first = first;
        t.weights.assign(size_t(last - first + 1), 0);
        int32_t total = 0;
        // Several positions j can land on the same k. Doubling a row linearly, output pixel 0 is
        // centred at -0.25 with weight 0.25 on pixel -1 and 0.75 on pixel 0; both go to pixel 0,
        // which then carries the full weight.
        for (int32_t j = lo; j <= hi; ++j) {
            const int32_t k = std::clamp(j, 0, srcLen - 1) - first;
            // Dividing by the sum normalises whatever the kernel gave, so the filters need no
            // scaling of their own. The test for zero avoids a division by zero.
            const int32_t fixed = int32_t(std::lround(w[size_t(j - lo)] / (sum != 0 ? sum : 1) * (1 << kWeightBits)));
            t.weights[size_t(k)] += fixed;
            total += fixed;
        }
        // Rounding remainder onto the heaviest tap keeps flat areas flat.
        auto heaviest = std::max_element(t.weights.begin(), t.weights.end());
        *heaviest += (1 << kWeightBits) - total;
    }
    return taps;
}

// Turns a weighted sum back into a byte. Adding half a unit rounds to nearest: a sum of 8192 gives
// 1 and 8191 gives 0. The clamp catches the overshoot and undershoot that negative bicubic weights
// cause near hard edges.
uint8_t ClampToByte(int64_t v) {
    v = (v + (1 << (kWeightBits - 1))) >> kWeightBits;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Filters src (8 or 24 bits) to width x height into dst of the same depth.
int ResampleBytes(const KitBitmap& src, KitBitmap& dst, int32_t width, int32_t height, int method) {
    // Bytes per pixel, 1 or 3. Channels are filtered independently, so the bytes must be real
    // intensities; KitResize converts other palette pages first.
    const int ch = src.bitsPerPixel / 8;
    // The taps depend only on the lengths, so one set serves all rows and one all columns.
    const std::vector<Taps> xTaps = BuildTaps(src.width, width, method);
    const std::vector<Taps> yTaps = BuildTaps(src.height, height, method);
    // Filtering one axis after the other costs the sum of the two tap counts per pixel instead of
    // their product. This intermediate already has the new width but still the old height, and is
    // rounded to bytes.
    KitBitmap across;  // horizontal pass: width x source height
    int r = KitAllocBitmap(across, width, src.height, src.bitsPerPixel, false);
    if (r != KIT_SUCCESS) return r;
    KitBitmap result;
    r = KitAllocBitmap(result, width, height, src.bitsPerPixel, false);
    if (r != KIT_SUCCESS) return r;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* out = across.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const Taps& t = xTaps[size_t(x)];
            for (int c = 0; c < ch; ++c) {
                int64_t acc = 0;
                // Starts at channel c of the first tap; the following taps of the same channel lie
                // ch bytes apart.
                const uint8_t* p = in + size_t(t.first) * size_t(ch) + size_t(c);
                for (size_t k = 0; k < t.weights.size(); ++k) acc += int64_t(t.weights[k]) * p[k * size_t(ch)];
                out[size_t(x) * size_t(ch) + size_t(c)] = ClampToByte(acc);
            }
        }
    }
    const size_t rowBytes = size_t(width) * size_t(ch);
    // The vertical pass adds up whole rows rather than walking down columns, so memory is read in
    // sequence. The sums are 64 bits wide and are rounded only after the last tap.
    std::vector<int64_t> acc(rowBytes);
    for (int32_t y = 0; y < height; ++y) {
        const Taps& t = yTaps[size_t(y)];
        std::fill(acc.begin(), acc.end(), 0);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const uint8_t* in = across.Row(t.first + int32_t(k));
            const int64_t wk = t.weights[k];
            for (size_t i = 0; i < rowBytes; ++i) acc[i] += wk * in[i];
        }
        uint8_t* out = result.Row(y);
        for (size_t i = 0; i < rowBytes; ++i) out[i] = ClampToByte(acc[i]);
    }
    result.palette = src.palette;
    result.xResolution = src.xResolution;
    result.yResolution = src.yResolution;
    // The target is replaced only once everything has succeeded, so a failed allocation leaves it
    // as it was.
    dst = std::move(result);
    return KIT_SUCCESS;
}

int ResizeNearest(const KitBitmap& src, KitBitmap& dst, int32_t width, int32_t height) {
    KitBitmap result;
    const int r = KitAllocLike(result, src, width, height);
    if (r != KIT_SUCCESS) return r;
    std::vector<int32_t> xs(static_cast<size_t>(width));
    // Takes the source pixel under the centre of output pixel x, so the choice is even across the
    // row: from 4 pixels to 2 it picks 1 and 3. The quotient stays below the source width for x <
    // width. The 64-bit product keeps large sides from overflowing.
    for (int32_t x = 0; x < width; ++x) xs[size_t(x)] = int32_t((int64_t(x) * 2 + 1) * src.width / (int64_t(width) * 2));
    const int bpp = src.bitsPerPixel;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = src.Row(int32_t((int64_t(y) * 2 + 1) * src.height / (int64_t(height) * 2)));
        uint8_t* out = result.Row(y);
        if (bpp >= 8) {
            const size_t n = size_t(bpp / 8);
            for (int32_t x = 0; x < width; ++x) std::memcpy(out + size_t(x) * n, in + size_t(xs[size_t(x)]) * n, n);
        } else {
            // Pixels smaller than a byte share bytes with their neighbours and have to go through
            // the index accessors.
            for (int32_t x = 0; x < width; ++x) KitSetIndex(out, x, bpp, KitGetIndex(in, xs[size_t(x)], bpp));
        }
    }
    dst = std::move(result);
    return KIT_SUCCESS;
}

// ---- Quarter and half turns ---------------------------------------------

// Turn direction as a number of clockwise quarter turns: 1, 2 or 3.
using QuarterTurns = int;

constexpr int32_t kBlock = 64;  // pixels per side of a cache block

// Whole-byte pixels of N bytes: dst(x', y') = src(sx, sy) by blocks of
// kBlock x kBlock so that both the strided reads and the writes stay in cache;
// the next block's source lines are prefetched, since the strided reads
// defeat the hardware prefetcher and would otherwise wait on memory.
template <size_t N>
void TurnBytePixels(const KitBitmap& src, KitBitmap& dst, QuarterTurns turns) {
    const int32_t W = src.width, H = src.height;
    // Row addresses are looked up once, because the inner loops switch source row with every
    // pixel.
    std::vector<const uint8_t*> srcRows(static_cast<size_t>(H));
    for (int32_t y = 0; y < H; ++y) srcRows[size_t(y)] = src.Row(y);
    // Source row feeding destination column x.
    auto sourceRow = [&](int32_t x) { return srcRows[size_t(turns == 1 ? H - 1 - x : x)]; };
    // A band writes just its own destination rows and only reads the source and srcRows, so bands
    // do not depend on each other. Keep it that way when changing the body.
    KitForBands(dst.height, kBlock, dst.pixels.size(), [&](int32_t firstRow, int32_t lastRow) {
        for (int32_t by = firstRow; by < lastRow; by += kBlock) {
            const int32_t ey = std::min(lastRow, by + kBlock);
            // Source bytes of this band of destination rows within a source row.
            const size_t colFirst = size_t(turns == 1 ? by : W - ey) * N;
            const size_t colBytes = size_t(ey - by) * N;
            for (int32_t bx = 0; bx < dst.width; bx += kBlock) {
                const int32_t ex = std::min(dst.width, bx + kBlock);
                // Covers the destination columns of the next block, whose pixels come from other
                // source rows. At the right edge the range is empty, so no row outside srcRows is
                // asked for.
                for (int32_t x = ex; x < std::min(dst.width, ex + kBlock); ++x)
                    for (size_t k = 0; k < colBytes; k += 64) __builtin_prefetch(sourceRow(x) + colFirst + k, 0, 3);
                for (int32_t y = by; y < ey; ++y) {
                    uint8_t* out = dst.Row(y) + size_t(bx) * N;
                    // clockwise: dst(x, y) = src(y, H - 1 - x); anticlockwise: dst(x, y) = src(W - 1 - y, x)
                    const size_t col = size_t(turns == 1 ? y : W - 1 - y) * N;
                    for (int32_t x = bx; x < ex; ++x, out += N) std::memcpy(out, sourceRow(x) + col, N);
                }
            }
        }
    });
}

// Transposes an 8 x 8 bit matrix: out[i] holds column i of in, in[0] giving
// the most significant bit.
void Transpose8(const uint8_t in[8], uint8_t out[8]) {
    // Packs the rows into two words and transposes in three stages, swapping single bits, then
    // pairs, then groups of four across the diagonal. As a check, in[0] = 0x40, row 0 column 1,
    // ends up as out[1] = 0x80.
    uint32_t x = uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
    uint32_t y = uint32_t(in[4]) << 24 | uint32_t(in[5]) << 16 | uint32_t(in[6]) << 8 | in[7];
    uint32_t t;
    t = (x ^ (x >> 7)) & 0x00AA00AAu; x = x ^ t ^ (t << 7);
    t = (y ^ (y >> 7)) & 0x00AA00AAu; y = y ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCCu; x = x ^ t ^ (t << 14);
    t = (y ^ (y >> 14)) & 0x0000CCCCu; y = y ^ t ^ (t << 14);
    // The last stage exchanges 4-bit groups between the words. The new x is held in t because the
    // next line still needs the old x.
    t = (x & 0xF0F0F0F0u) | ((y >> 4) & 0x0F0F0F0Fu);
    y = ((x << 4) & 0xF0F0F0F0u) | (y & 0x0F0F0F0Fu);
    x = t;
    out[0] = uint8_t(x >> 24); out[1] = uint8_t(x >> 16); out[2] = uint8_t(x >> 8); out[3] = uint8_t(x);
    out[4] = uint8_t(y >> 24); out[5] = uint8_t(y >> 16); out[6] = uint8_t(y >> 8); out[7] = uint8_t(y);
}

// 1-bit pages by 8 x 8 bit blocks: eight source rows at one byte column
// become one byte column of eight destination rows.
void TurnBits(const KitBitmap& src, KitBitmap& dst, QuarterTurns turns) {
    const int32_t W = src.width, H = src.height;
    const int32_t srcByteCols = (W + 7) / 8;
    const int32_t dstByteCols = (H + 7) / 8;
    for (int32_t k = 0; k < dstByteCols; ++k) {
        // Source rows feeding destination byte column k, row j of the block.
        const uint8_t* rows[8];
        for (int j = 0; j < 8; ++j) {
            const int32_t p = k * 8 + j;  // destination x
            const int32_t sy = turns == 1 ? H - 1 - p : p;
            // Past the last source row there is nothing to read; the null marks it and zero bits
            // are used, which fill the padding of the last destination byte. With 10 source rows,
            // byte column 1 has two real rows and six nulls.
            rows[j] = p < H ? src.Row(sy) : nullptr;
        }
        for (int32_t b = 0; b < srcByteCols; ++b) {
            uint8_t in[8], out[8];
            for (int j = 0; j < 8; ++j) in[j] = rows[j] ? rows[j][b] : 0;
            Transpose8(in, out);
            for (int i = 0; i < 8; ++i) {
                const int32_t sx = b * 8 + i;
                // The last source byte column can contain padding. Stopping here keeps dy inside
                // the destination, which has exactly W rows.
                if (sx >= W) break;
                const int32_t dy = turns == 1 ? sx : W - 1 - sx;
                // Writes a complete byte, so no earlier content has to be preserved. Bit 7 comes
                // from rows[0], the leftmost of the eight destination pixels.
                dst.Row(dy)[k] = out[i];
            }
        }
    }
}

// Any depth pixel by pixel, in blocks (4-bit pages).
void TurnGeneric(const KitBitmap& src, KitBitmap& dst, QuarterTurns turns) {
    const int32_t W = src.width, H = src.height, bpp = src.bitsPerPixel;
    for (int32_t by = 0; by < dst.height; by += kBlock)
        for (int32_t bx = 0; bx < dst.width; bx += kBlock)
            for (int32_t y = by; y < std::min(dst.height, by + kBlock); ++y) {
                uint8_t* out = dst.Row(y);
                for (int32_t x = bx; x < std::min(dst.width, bx + kBlock); ++x) {
                    // The same mapping as in TurnBytePixels, but through the value accessors,
                    // which handle pixels sharing a byte. The value is moved unchanged, so the
                    // palette keeps its meaning.
                    const uint32_t v = turns == 1 ? KitGetPixelValue(src.Row(H - 1 - x), y, bpp)
                                                  : KitGetPixelValue(src.Row(x), W - 1 - y, bpp);
                    KitSetPixelValue(out, x, bpp, v);
                }
            }
}

// Reverses the pixel order of a row (src and dst may not overlap).
void ReverseRow(uint8_t* dst, const uint8_t* src, int32_t width, int32_t bpp, size_t bytesPerRow, std::vector<uint8_t>& tmp) {
    if (bpp >= 8) {
        const size_t n = size_t(bpp / 8);
        for (int32_t x = 0; x < width; ++x) std::memcpy(dst + size_t(width - 1 - x) * n, src + size_t(x) * n, n);
        return;
    }
    // Maps a byte to its mirror image, for example 0x01 to 0x80. It is built on the first call and
    // then shared.
    static const auto reversedBits = [] {
        std::vector<uint8_t> t(256);
        for (int v = 0; v < 256; ++v) {
            uint8_t r = 0;
            for (int b = 0; b < 8; ++b) if (v & (1 << b)) r = uint8_t(r | (0x80 >> b));
            t[size_t(v)] = r;
        }
        return t;
    }();
    tmp.resize(bytesPerRow);
    for (size_t i = 0; i < bytesPerRow; ++i) {
        const uint8_t v = src[bytesPerRow - 1 - i];
        // Byte order and the order within each byte are both reversed: bits at depth 1, the two
        // nibbles otherwise. Below 8 bits this therefore handles depths 1 and 4 only.
        tmp[i] = bpp == 1 ? reversedBits[v] : uint8_t((v << 4) | (v >> 4));
    }
    // The reversed row starts after the padding bits that came last.
    const size_t pad = bytesPerRow * 8 - size_t(width) * size_t(bpp);
    // The padding that ended the source row now comes first and is skipped. If 10 one-bit pixels
    // occupy a 4-byte row, the first 22 bits are dropped and 10 are copied to the start of dst.
    KitCopyBits(dst, 0, tmp.data(), pad, size_t(width) * size_t(bpp));
}

int TurnQuarter(KitBitmap& bitmap, QuarterTurns turns) {
    KitBitmap result;
    // A quarter turn exchanges width and height; a half turn keeps them.
    const bool swap = turns != 2;
    const int r = KitAllocLike(result, bitmap, swap ? bitmap.height : bitmap.width, swap ? bitmap.width : bitmap.height);
    if (r != KIT_SUCCESS) return r;
    // A half turn is each row reversed and the order of the rows reversed, so it needs no strided
    // reads.
    if (turns == 2) {
        std::vector<uint8_t> tmp;
        for (int32_t y = 0; y < bitmap.height; ++y)
            ReverseRow(result.Row(bitmap.height - 1 - y), bitmap.Row(y), bitmap.width, bitmap.bitsPerPixel, bitmap.bytesPerRow, tmp);
    } else {
        switch (bitmap.bitsPerPixel) {
            case 1: TurnBits(bitmap, result, turns); break;
            case 8: TurnBytePixels<1>(bitmap, result, turns); break;
            case 16: TurnBytePixels<2>(bitmap, result, turns); break;
            case 24: TurnBytePixels<3>(bitmap, result, turns); break;
            case 32: TurnBytePixels<4>(bitmap, result, turns); break;
            default: TurnGeneric(bitmap, result, turns); break;
        }
        // The old horizontal axis is now vertical, so the resolutions change places; otherwise a
        // page with unequal resolutions would change its physical proportions.
        std::swap(result.xResolution, result.yResolution);
    }
    bitmap = std::move(result);
    return KIT_SUCCESS;
}

// ---- Other angles --------------------------------------------------------

int RotateFree(KitBitmap& bitmap, int32_t angleHundredths, uint32_t options, KitRgbQuad fill) {
    const double radians = angleHundredths / 100.0 * M_PI / 180.0;
    // Absolute values, because they serve only to size the bounding box, which is the same for
    // either direction of turn.
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    const int32_t W = bitmap.width, H = bitmap.height;
    int32_t outW = W, outH = H;
    // Without this option the result keeps the page size and corners that turn outside it are cut
    // off.
    if (options & KIT_ROTATE_RESIZE) {
        // Sides of the box around the turned page: 1000 x 500 at 30 degrees gives 1116.03 x
        // 933.01, rounded up to 1117 x 934. The limit is tested on the doubles, before they are
        // converted to integers.
        const double bw = W * c + H * s, bh = W * s + H * c;
        if (bw > KIT_MAX_SIDE_PIXELS || bh > KIT_MAX_SIDE_PIXELS) return KIT_ERR_TOO_LARGE;
        // The small deduction keeps floating-point noise just above a whole number from adding an
        // empty column or row.
        outW = std::max(1, int32_t(std::ceil(bw - 1e-6)));
        outH = std::max(1, int32_t(std::ceil(bh - 1e-6)));
    }
    // Canvas holding both the page and the result, centred on the page.
    const int32_t canvasW = std::max(W, outW), canvasH = std::max(H, outH);
    // Checked at 32 bits, the deepest form used below, whatever the depth of the page.
    const int shape = KitCheckShape(canvasW, canvasH, 32);
    if (shape != KIT_SUCCESS) return shape;
    // For an odd difference the spare pixel goes to the right or bottom, since the border calls
    // pass the remainder of the difference there.
    const int32_t left = (canvasW - W) / 2, top = (canvasH - H) / 2;

    KitPixPtr pix;
    KitPixPtr turned;
    if (bitmap.bitsPerPixel == 1) {
        pix = KitToPix(bitmap, KitPixForm::Natural);
        if (!pix) return KIT_ERR_NO_MEMORY;
        // A 1-bit page can show only its two palette colours, so the fill becomes whichever is
        // nearer. The same choice is used for the border and for the corners brought in by the
        // turn, so no seam shows between them.
        const bool ink = KitNearestPaletteIndex(bitmap.palette, fill) == int(KitInkIndex(bitmap));
        KitPixPtr canvas(pixAddBorderGeneral(pix.get(), left, canvasW - W - left, top, canvasH - H - top, ink ? 1 : 0));
        if (!canvas) return KIT_ERR_NO_MEMORY;
        turned.reset(pixRotateBinaryNice(canvas.get(), float(radians), ink ? L_BRING_IN_BLACK : L_BRING_IN_WHITE));
    } else if (KitIsGray(bitmap)) {
        pix = KitToPix(bitmap, KitPixForm::Grey8);
        if (!pix) return KIT_ERR_NO_MEMORY;
        // The fill is first matched to a palette entry; in a grey palette one channel is enough to
        // give the level.
        const uint8_t grey = bitmap.palette[size_t(KitNearestPaletteIndex(bitmap.palette, fill))].red;
        KitPixPtr canvas(pixAddBorderGeneral(pix.get(), left, canvasW - W - left, top, canvasH - H - top, grey));
        if (!canvas) return KIT_ERR_NO_MEMORY;
        turned.reset(pixRotateAMGray(canvas.get(), float(radians), grey));
    } else {
        pix = KitToPix(bitmap, KitPixForm::Rgb32);
        if (!pix) return KIT_ERR_NO_MEMORY;
        // Uses the fill as the page can actually store it: the nearest palette entry, or the
        // colour after a round trip through the page's pixel format.
        const KitRgbQuad f = bitmap.bitsPerPixel <= 8
                                 ? bitmap.palette[size_t(KitNearestPaletteIndex(bitmap.palette, fill))]
                                 : KitDecodeValue(bitmap, KitEncodeColour(bitmap, fill));
        // Leptonica keeps red in the top byte of a 32-bit pixel, then green, then blue.
        const l_uint32 colour = l_uint32(f.red) << 24 | l_uint32(f.green) << 16 | l_uint32(f.blue) << 8;
        KitPixPtr canvas(pixAddBorderGeneral(pix.get(), left, canvasW - W - left, top, canvasH - H - top, colour));
        if (!canvas) return KIT_ERR_NO_MEMORY;
        turned.reset(pixRotateAMColor(canvas.get(), float(radians), colour));
    }
    if (!turned) return KIT_ERR_NO_MEMORY;
    if (outW != canvasW || outH != canvasH) {
        // Cuts the result from the middle of the canvas. This is needed when a side gets shorter:
        // 1000 x 100 at 80 degrees needs 273 x 1003, while the canvas is 1000 x 1003.
        BOX* box = boxCreate((canvasW - outW) / 2, (canvasH - outH) / 2, outW, outH);
        if (!box) return KIT_ERR_NO_MEMORY;
        KitPixPtr clipped(pixClipRectangle(turned.get(), box, nullptr));
        // Released before the result is tested, so the failure path does not leak the box.
        boxDestroy(&box);
        if (!clipped) return KIT_ERR_NO_MEMORY;
        turned = std::move(clipped);
    }
    KitBitmap result;
    int r = KitFromPix(turned.get(), result, &bitmap);
    if (r != KIT_SUCCESS) return r;
    result.xResolution = bitmap.xResolution;
    result.yResolution = bitmap.yResolution;
    // Bilevel pages and 8-bit grey ramps need no further step; other pages were turned in a
    // working form and are brought back to the format of the original, which must therefore still
    // be intact here.
    if (bitmap.bitsPerPixel != 1 && !(bitmap.bitsPerPixel == 8 && KitHasGreyRamp(bitmap))) {
        r = KitFromWorkingDepth(result, bitmap);
        if (r != KIT_SUCCESS) return r;
    }
    bitmap = std::move(result);
    return KIT_SUCCESS;
}

}  // namespace

int KitResize(KitBitmap& bitmap, int32_t width, int32_t height, int method) {
    if (!bitmap.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    if (method != KIT_RESIZE_NEAREST && method != KIT_RESIZE_RESAMPLE && method != KIT_RESIZE_BICUBIC)
        return KIT_ERR_INVALID_PARAMETER;
    const int shape = KitCheckShape(width, height, bitmap.bitsPerPixel);
    if (shape != KIT_SUCCESS) return shape;
    // Nothing to do at equal size; returning early also avoids needless filtering and colour
    // conversion.
    if (width == bitmap.width && height == bitmap.height) return KIT_SUCCESS;
    KitBitmap result;
    int r;
    if (method == KIT_RESIZE_NEAREST) {
        r = ResizeNearest(bitmap, result, width, height);
    } else if (bitmap.bitsPerPixel == 24 || (bitmap.bitsPerPixel == 8 && KitHasGreyRamp(bitmap))) {
        // With 24-bit colour or a grey ramp the bytes are intensities, so averaging them is
        // meaningful.
        r = ResampleBytes(bitmap, result, width, height, method);
    } else {
        // Averaging palette indices would give unrelated colours, so these pages are filtered at
        // working depth and then fitted back to the original's format. Nearest resizing mixes no
        // pixels and skips this.
        KitBitmap work;
        r = KitToWorkingDepth(bitmap, work);
        if (r == KIT_SUCCESS) r = ResampleBytes(work, result, width, height, method);
        if (r == KIT_SUCCESS) r = KitFromWorkingDepth(result, bitmap);
    }
    if (r != KIT_SUCCESS) return r;
    bitmap = std::move(result);
    return KIT_SUCCESS;
}

int KitRotate(KitBitmap& bitmap, int32_t angleHundredths, uint32_t options, KitRgbQuad fill) {
    if (!bitmap.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    if (KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS) return KIT_ERR_INVALID_PARAMETER;
    // Brings the angle into 0..35999. The second remainder is needed because % keeps the sign in
    // C++: -9000 becomes 27000, which is three clockwise quarter turns, and 45000 becomes 9000.
    const int32_t angle = ((angleHundredths % 36000) + 36000) % 36000;
    if (angle == 0) return KIT_SUCCESS;
    // Exact turns lose no quality and ignore options and fill: nothing is uncovered, and a quarter
    // turn swaps the sides even without KIT_ROTATE_RESIZE.
    if (angle % 9000 == 0) return TurnQuarter(bitmap, angle / 9000);
    return RotateFree(bitmap, angleHundredths, options, fill);
}

int KitTrim(KitBitmap& bitmap, const KitRect& rect) {
    KitBitmap result;
    // The rectangle is copied into a separate bitmap, so the page is still whole if the copy
    // fails.
    const int r = KitCopyRect(result, bitmap, rect);
    if (r != KIT_SUCCESS) return r;
    bitmap = std::move(result);
    return KIT_SUCCESS;
}

int KitMirror(KitBitmap& bitmap, bool horizontal) {
    if (!bitmap.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    if (horizontal) {
        std::vector<uint8_t> row(bitmap.bytesPerRow), tmp;
        for (int32_t y = 0; y < bitmap.height; ++y) {
            // ReverseRow does not allow overlapping rows, so the row is copied out before it is
            // written back reversed.
            std::memcpy(row.data(), bitmap.Row(y), bitmap.bytesPerRow);
            ReverseRow(bitmap.Row(y), row.data(), bitmap.width, bitmap.bitsPerPixel, bitmap.bytesPerRow, tmp);
        }
    } else {
        std::vector<uint8_t> row(bitmap.bytesPerRow);
        // Swaps rows from the outside towards the middle. With 5 rows, 0 and 4, then 1 and 3
        // change places and row 2 stays; an empty or one-row range does nothing.
        for (int32_t a = 0, b = bitmap.height - 1; a < b; ++a, --b) {
            std::memcpy(row.data(), bitmap.Row(a), bitmap.bytesPerRow);
            std::memcpy(bitmap.Row(a), bitmap.Row(b), bitmap.bytesPerRow);
            std::memcpy(bitmap.Row(b), row.data(), bitmap.bytesPerRow);
        }
    }
    return KIT_SUCCESS;
}
