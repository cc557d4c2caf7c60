// Synthetic scanned pages for the processing tests and benchmarks: A4 text
// pages drawn straight at a known skew (strokes rasterised analytically with
// 4 x 4 supersampling, no rotation library involved), pages without text
// lines, and an independent skew measurement by projection profiles.
// Header-only so that bench/ can share it.
#pragma once

#include "kit_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synthetic {

inline constexpr int A4_WIDTH_300 = 2480;   // pixels at 300 dpi
inline constexpr int A4_HEIGHT_300 = 3508;

// Deterministic generator (xorshift), so every run draws the same page.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

private:
    uint32_t m_state;
};

struct Stroke {
    double x0, y0, x1, y1;  // axis-aligned box on the straight page, pixels
};

// Strokes of a text page: lines of words of letter-like shapes (stems, bars,
// bowls as box outlines), paragraphs with short last lines, a heading.
inline std::vector<Stroke> TextStrokes(int width, int height, int dpi, uint32_t seed) {
    Random rnd(seed);
    const double k = dpi / 300.0;  // sizes below are at 300 dpi
    const double margin = 260 * k, lineStep = 52 * k, xHeight = 22 * k, stem = 4 * k;
    std::vector<Stroke> strokes;
    double y = margin;
    int lineInParagraph = 0;
    while (y + 40 * k < height - margin) {
        const bool heading = y == margin;
        const double scale = heading ? 1.8 : 1.0;
        const int paragraphLines = 4 + int(seed % 5);
        const double lineEnd = lineInParagraph == paragraphLines ? margin + (width - 2 * margin) * 0.4
                                                                 : width - margin;
        double x = margin + (lineInParagraph == 0 && !heading ? 60 * k : 0);
        while (x < lineEnd - 120 * k) {
            const int letters = rnd.Range(2, 9);
            for (int i = 0; i < letters; ++i) {
                const double w = rnd.Range(14, 24) * k * scale;
                const int shape = rnd.Range(0, 9);
                const double top = y + (shape < 3 ? -10 * k * scale : 0);          // ascender
                const double bottom = y + xHeight * scale + (shape == 9 ? 10 * k : 0);  // descender
                const double s = stem * scale;
                strokes.push_back({x, top, x + s, bottom});                      // left stem
                if (shape % 2 == 0) strokes.push_back({x + w - s, y, x + w, y + xHeight * scale});
                if (shape % 3 == 0) strokes.push_back({x, y, x + w, y + s});       // top bar
                if (shape % 3 != 2) strokes.push_back({x, y + xHeight * scale - s, x + w, y + xHeight * scale});
                x += w + 5 * k * scale;
            }
            x += 16 * k * scale;
        }
        y += heading ? 2 * lineStep : lineStep;
        if (!heading && ++lineInParagraph > paragraphLines) {
            lineInParagraph = 0;
            y += lineStep * 0.6;
        }
    }
    return strokes;
}

// Ink coverage 0..1 per pixel of the strokes turned by skewDeg clockwise
// about the page centre.
inline std::vector<float> Coverage(int width, int height, const std::vector<Stroke>& strokes, double skewDeg) {
    std::vector<float> cover(size_t(width) * size_t(height), 0.0f);
    const double a = skewDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = width / 2.0, cy = height / 2.0;
    constexpr int SUB = 4;
    for (const Stroke& st : strokes) {
        // Bounding box of the turned stroke (clockwise on screen, y down).
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (double px : {st.x0, st.x1})
            for (double py : {st.y0, st.y1}) {
                const double tx = cx + (px - cx) * c - (py - cy) * s;
                const double ty = cy + (px - cx) * s + (py - cy) * c;
                minX = std::min(minX, tx), maxX = std::max(maxX, tx);
                minY = std::min(minY, ty), maxY = std::max(maxY, ty);
            }
        const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(width - 1, int(std::ceil(maxX)));
        const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(height - 1, int(std::ceil(maxY)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int inside = 0;
                for (int sy = 0; sy < SUB; ++sy)
                    for (int sx = 0; sx < SUB; ++sx) {
                        const double px = x + (sx + 0.5) / SUB - cx, py = y + (sy + 0.5) / SUB - cy;
                        // Back to the straight page: turn counter-clockwise.
                        const double ux = cx + px * c + py * s, uy = cy - px * s + py * c;
                        inside += ux >= st.x0 && ux < st.x1 && uy >= st.y0 && uy < st.y1;
                    }
                float& v = cover[size_t(y) * size_t(width) + size_t(x)];
                v = std::min(1.0f, v + float(inside) / (SUB * SUB));
            }
    }
    return cover;
}

// Page from coverage: 1-bit (palette white, black; ink where coverage >= 0.5)
// or 8-bit grey (paper 235 with a little grain, ink 30).
inline KitBitmapPtr PageFromCoverage(int width, int height, int dpi, const std::vector<float>& cover, bool bilevel,
                                     uint32_t seed) {
    auto page = std::make_unique<KitBitmap>();
    if (KitAllocBitmap(*page, width, height, bilevel ? 1 : 8, true) != KIT_SUCCESS) return nullptr;
    page->xResolution = page->yResolution = dpi;
    Random rnd(seed + 7);
    if (bilevel) page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    for (int y = 0; y < height; ++y) {
        uint8_t* row = page->Row(y);
        for (int x = 0; x < width; ++x) {
            const float v = cover[size_t(y) * size_t(width) + size_t(x)];
            if (bilevel) {
                if (v >= 0.5f) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            } else {
                const int grain = int(rnd.Next() % 7) - 3;
                row[x] = uint8_t(std::clamp(int(std::lround(235 - v * 205)) + grain, 0, 255));
            }
        }
    }
    return page;
}

// An A4 text page at dpi turned by skewDeg (clockwise positive).
inline KitBitmapPtr TextPage(double skewDeg, bool bilevel, uint32_t seed, int dpi = 300) {
    const int w = A4_WIDTH_300 * dpi / 300, h = A4_HEIGHT_300 * dpi / 300;
    return PageFromCoverage(w, h, dpi, Coverage(w, h, TextStrokes(w, h, dpi, seed), skewDeg), bilevel, seed);
}

enum class LinelessKind { Blank, NearlyBlank, Noise, Photo };

// A4 pages at 300 dpi without text lines, as grey or bilevel pages.
inline KitBitmapPtr LinelessPage(LinelessKind kind, bool bilevel, uint32_t seed) {
    const int w = A4_WIDTH_300, h = A4_HEIGHT_300;
    std::vector<float> cover(size_t(w) * size_t(h), 0.0f);
    Random rnd(seed);
    switch (kind) {
        case LinelessKind::Blank: break;
        case LinelessKind::NearlyBlank:  // a few dust specks and one small blot
            for (int i = 0; i < 40; ++i) {
                const int x = rnd.Range(0, w - 4), y = rnd.Range(0, h - 4);
                for (int d = 0; d < 4; ++d) cover[size_t(y + d / 2) * size_t(w) + size_t(x + d % 2)] = 1.0f;
            }
            for (int y = 1500; y < 1540; ++y)
                for (int x = 1200; x < 1230; ++x) cover[size_t(y) * size_t(w) + size_t(x)] = 1.0f;
            break;
        case LinelessKind::Noise:
            for (float& v : cover) v = (rnd.Next() % 100) < 12 ? 1.0f : 0.0f;
            break;
        case LinelessKind::Photo: {  // soft blobs over a gradient, like a photograph
            struct Blob { double x, y, r, depth; };
            std::vector<Blob> blobs;
            for (int i = 0; i < 25; ++i)
                blobs.push_back({double(rnd.Range(0, w)), double(rnd.Range(0, h)), double(rnd.Range(80, 600)),
                                 rnd.Range(20, 90) / 100.0});
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    double v = 0.3 * x / w + 0.2 * y / h;
                    for (const Blob& b : blobs) {
                        const double d2 = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.r * b.r);
                        if (d2 < 4.0) v += b.depth * std::exp(-d2);
                    }
                    cover[size_t(y) * size_t(w) + size_t(x)] = float(std::min(1.0, v));
                }
            break;
        }
    }
    return PageFromCoverage(w, h, 300, cover, bilevel, seed);
}

// Ink pixels of a 1-bit or 8-bit grey page (darker than mid grey).
inline bool IsInk(const KitBitmap& page, int x, int y) {
    const uint8_t* row = page.Row(y);
    if (page.bitsPerPixel == 1) return page.palette[(row[x / 8] >> (7 - x % 8)) & 1].red < 128;
    return page.palette[row[x]].red < 128;
}

// Skew of the page's text lines in degrees, clockwise positive: the angle
// whose projection profile (ink counted along lines y - x tan(a)) has the
// largest sum of squares, found by a coarse sweep over +-rangeDeg, a fine
// sweep of 0.002 degrees and a parabola through the best three.
inline double MeasureSkewDeg(const KitBitmap& page, double rangeDeg = 2.0) {
    std::vector<float> xs, ys;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (IsInk(page, x, y)) xs.push_back(float(x - page.width / 2)), ys.push_back(float(y));
    const int bins = page.height * 2 + 4;
    std::vector<double> profile(static_cast<size_t>(bins), 0.0);
    auto score = [&](double deg, size_t stride) {
        std::fill(profile.begin(), profile.end(), 0.0);
        const double t = std::tan(deg * M_PI / 180.0);
        for (size_t i = 0; i < xs.size(); i += stride) {
            const double b = ys[i] - xs[i] * t + page.height / 2.0;
            if (b < 0 || b >= bins - 1) continue;
            const int lo = int(b);
            const double f = b - lo;
            profile[size_t(lo)] += 1.0 - f;
            profile[size_t(lo) + 1] += f;
        }
        double sum = 0.0;
        for (double v : profile) sum += v * v;
        return sum;
    };
    double best = 0.0, bestScore = -1.0;
    for (double a = -rangeDeg; a <= rangeDeg + 1e-9; a += 0.05) {
        const double sc = score(a, 3);
        if (sc > bestScore) bestScore = sc, best = a;
    }
    const double coarse = best;
    constexpr double STEP = 0.002;
    std::vector<double> fine;
    for (int i = -30; i <= 30; ++i) fine.push_back(score(coarse + i * STEP, 1));
    const size_t m = size_t(std::max_element(fine.begin(), fine.end()) - fine.begin());
    double offset = 0.0;
    if (m > 0 && m + 1 < fine.size()) {
        const double l = fine[m - 1], c = fine[m], r = fine[m + 1];
        const double denom = l - 2 * c + r;
        if (denom < 0) offset = 0.5 * (l - r) / denom;
    }
    return coarse + (double(m) - 30.0 + offset) * STEP;
}

}  // namespace synthetic
