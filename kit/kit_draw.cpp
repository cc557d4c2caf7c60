// Drawing straight into a kit bitmap's pixels: filled rectangles, squares and
// wide lines with square ends, scan-converted at pixel centres in the
// bitmap's own depth.
#include "kit_draw.h"

#include "kit_pixel_access.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Paints solid shapes straight into the rows of a bitmap it holds by reference. SetColour encodes
// the colour once for the bitmap's depth, and the fills that follow reuse that value, so a change
// of depth or palette needs another SetColour. FillRect and Line clip to the bitmap themselves
// before handing spans to KitFillSpan, while Square goes through FillRect.
KitDrawContext::KitDrawContext(KitBitmap& bitmap) : m_bitmap(bitmap) { SetColour(KitRgbQuad{}); }

void KitDrawContext::SetColour(KitRgbQuad colour) {
    m_colour = colour;
    m_nPixelValue = KitEncodeColour(m_bitmap, colour);
}

void KitDrawContext::FillRect(const KitRect& rect) {
    if (!m_bitmap.IsAllocated() || rect.IsEmpty()) return;
    // The edges are summed in 64 bits, so a rectangle reaching past the 32-bit range is clipped
    // instead of wrapping round.
    const int64_t left = std::max<int64_t>(rect.left, 0);
    const int64_t top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(int64_t(rect.left) + rect.width, m_bitmap.width);
    const int64_t bottom = std::min<int64_t>(int64_t(rect.top) + rect.height, m_bitmap.height);
    for (int64_t y = top; y < bottom; ++y)
        KitFillSpan(m_bitmap.Row(int32_t(y)), int32_t(left), int32_t(right - left), m_bitmap.bitsPerPixel, m_nPixelValue);
}

void KitDrawContext::Square(int32_t x, int32_t y, int32_t size) {
    if (size <= 0) return;
    // Halving truncates, so an even square leans left and up: size 4 at x = 10 covers 8..11, size
    // 3 covers 9..11.
    FillRect(KitRect{int32_t(int64_t(x) - size / 2), int32_t(int64_t(y) - size / 2), size, size});
}

void KitDrawContext::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width) {
    if (!m_bitmap.IsAllocated()) return;
    const double w = std::max(width, 1);
    // The stroke is the rectangle around the segment between pixel centres,
    // widened by w / 2 on every side (square ends).
    const double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    const double len = std::hypot(bx - ax, by - ay);
    // A zero-length segment takes the direction (1, 0), which avoids dividing by zero and draws a
    // w x w square.
    const double ux = len > 0 ? (bx - ax) / len : 1.0, uy = len > 0 ? (by - ay) / len : 0.0;
    const double h = w / 2;
    const double nx = -uy, ny = ux;  // unit normal
    // The corners run in order round the stroke, so corner i and corner (i + 1) & 3 always bound
    // one edge in the scan below.
    const double px[4] = {ax - (ux - nx) * h, bx + (ux + nx) * h, bx + (ux - nx) * h, ax - (ux + nx) * h};
    const double py[4] = {ay - (uy - ny) * h, by + (uy + ny) * h, by + (uy - ny) * h, ay - (uy + ny) * h};
    const double minY = std::min({py[0], py[1], py[2], py[3]}), maxY = std::max({py[0], py[1], py[2], py[3]});
    // Pixels whose centre lies in [min, max): a line w wide covers w rows or
    // columns across, as a square of side w does.
    const int32_t rowFirst = int32_t(std::max(0.0, std::ceil(minY - 0.5)));
    // Width 3 at y = 10 spans 9.0..12.0 and gives rows 9..11; width 2 spans 9.5..11.5 and gives
    // rows 9 and 10.
    const int32_t rowLast = int32_t(std::min(double(m_bitmap.height - 1), std::ceil(maxY - 0.5) - 1));
    for (int32_t y = rowFirst; y <= rowLast; ++y) {
        const double cy = y + 0.5;
        double lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) & 3;
            const double ya = py[i], yb = py[j];
            if ((cy < std::min(ya, yb)) || (cy > std::max(ya, yb))) continue;
            // A horizontal edge has no single crossing and would divide by zero, so it contributes
            // both its ends.
            const double xc = ya == yb ? std::min(px[i], px[j]) : px[i] + (cy - ya) * (px[j] - px[i]) / (yb - ya);
            const double xd = ya == yb ? std::max(px[i], px[j]) : xc;
            lo = std::min(lo, xc);
            hi = std::max(hi, xd);
        }
        if (lo > hi) continue;
        const double first = std::max(0.0, std::ceil(lo - 0.5));
        const double last = std::min(double(m_bitmap.width - 1), std::ceil(hi - 0.5) - 1);
        if (last < first) continue;
        KitFillSpan(m_bitmap.Row(y), int32_t(first), int32_t(last - first) + 1, m_bitmap.bitsPerPixel, m_nPixelValue);
    }
}

// Ties go to the lowest index, and an empty palette gives -1. The largest distance, 3 * 255 * 255
// = 195075, fits an int.
int KitNearestPaletteIndex(const std::vector<KitRgbQuad>& palette, KitRgbQuad colour) {
    int best = -1;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = int(palette[i].red) - colour.red;
        const int dg = int(palette[i].green) - colour.green;
        const int db = int(palette[i].blue) - colour.blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return best;
}
