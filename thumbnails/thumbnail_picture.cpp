// Thumbnail pictures: the framed grey square and one page reduced into it.
// The current page is drawn from memory; every other page is read from the
// page store's working file.
#include "thumbnail_picture.h"

#include "kit_display.h"
#include "page_image.h"
#include "page_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reduced bilevel pages are averaged to grey so that text keeps its strokes;
// the display-mode flag is process-wide, so the previous setting comes back.
class SmoothBilevelScope {
public:
    SmoothBilevelScope() : m_nPrevious(KitGetDisplayMode() & KIT_DISPLAY_SMOOTH_BITONAL) {
        KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    }
    ~SmoothBilevelScope() { KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, m_nPrevious); }
    SmoothBilevelScope(const SmoothBilevelScope&) = delete;
    SmoothBilevelScope& operator=(const SmoothBilevelScope&) = delete;

private:
    uint32_t m_nPrevious;
};

// Bilevel page rows averaged per picture pixel: a picture row takes at most
// this many of the page rows it covers, which gives its grey level as well as
// all of them would, at a fraction of the page's decoding time.
constexpr int kBilevelSampleRows = 8;

// Set bits of every byte value (a table: the target has no bit-count instruction).
const std::array<uint8_t, 256> kBitCounts = [] {
    std::array<uint8_t, 256> counts{};
    for (int v = 1; v < 256; ++v) counts[size_t(v)] = uint8_t((v & 1) + counts[size_t(v >> 1)]);
    return counts;
}();

// Source positions [start[o], start[o + 1]) make output position o when len
// page pixels shrink to n (position s belongs to output s * n / len).
std::vector<int32_t> BoxStarts(int32_t len, int32_t n) {
    std::vector<int32_t> start(size_t(n) + 1);
    for (int64_t o = 0; o <= n; ++o) start[size_t(o)] = int32_t((o * len + n - 1) / n);
    return start;
}

// Reduces a 1-bit page to width x height by counting set bits per box; false
// for any other page, or one that would not shrink along both axes.
bool ReduceBilevel(const KitBitmap& bitmap, int width, int height, wxImage& out) {
    if (bitmap.bitsPerPixel != 1 || bitmap.palette.size() < 2 || width >= bitmap.width || height >= bitmap.height)
        return false;
    const std::vector<int32_t> xs = BoxStarts(bitmap.width, width), ys = BoxStarts(bitmap.height, height);
    const KitRgbQuad zero = bitmap.palette[0], one = bitmap.palette[1];
    const size_t rowBytes = (size_t(bitmap.width) + 7) / 8;
    std::vector<uint32_t> prefix(rowBytes + 1);
    std::vector<uint32_t> ones(static_cast<size_t>(width));
    wxImage picture(width, height, false);
    unsigned char* rgb = picture.GetData();
    for (int oy = 0; oy < height; ++oy) {
        const int32_t first = ys[size_t(oy)], span = ys[size_t(oy) + 1] - first;
        const int32_t rows = std::min(span, kBilevelSampleRows);
        std::fill(ones.begin(), ones.end(), 0);
        for (int32_t k = 0; k < rows; ++k) {
            const uint8_t* row = bitmap.Row(first + k * span / rows);
            for (size_t b = 0; b < rowBytes; ++b) prefix[b + 1] = prefix[b] + kBitCounts[row[b]];
            // Set bits before bit x (bit 0 is the high bit of byte 0).
            const auto before = [&](int32_t x) {
                const uint32_t whole = prefix[size_t(x) >> 3];
                return (x & 7) ? whole + kBitCounts[row[size_t(x) >> 3] >> (8 - (x & 7))] : whole;
            };
            uint32_t left = before(xs[0]);
            for (int ox = 0; ox < width; ++ox) {
                const uint32_t right = before(xs[size_t(ox) + 1]);
                ones[size_t(ox)] += right - left;
                left = right;
            }
        }
        for (int ox = 0; ox < width; ++ox, rgb += 3) {
            const uint64_t n = uint64_t(rows) * uint64_t(xs[size_t(ox) + 1] - xs[size_t(ox)]);
            const uint64_t set = ones[size_t(ox)], clear = n - set;
            rgb[0] = uint8_t((set * one.red + clear * zero.red + n / 2) / n);
            rgb[1] = uint8_t((set * one.green + clear * zero.green + n / 2) / n);
            rgb[2] = uint8_t((set * one.blue + clear * zero.blue + n / 2) / n);
        }
    }
    out = picture;
    return true;
}

int RenderImage(const CPageImage& image, wxImage& out) {
    const KitBitmap* bitmap = image.GetBitmap();
    if (!bitmap) return -4;
    const CFitRect fit = image.FitInBox(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS);
    wxImage picture = MakeEmptyThumbnail();
    // The page sits 1 pixel inside its fitted rectangle, on top of the frame.
    const int width = fit.width - 2, height = fit.height - 2;
    if (width > 0 && height > 0) {
        wxImage reduced;
        if (!ReduceBilevel(*bitmap, width, height, reduced)) {
            const SmoothBilevelScope smooth;
            if (KitRenderScaled(*bitmap, width, height, reduced) != KIT_SUCCESS) return -4;
        }
        picture.Paste(reduced, fit.x + 1, fit.y + 1);
    }
    out = picture;
    return 0;
}

}  // namespace

wxImage MakeEmptyThumbnail() {
    constexpr int side = THUMB_BOX_PIXELS;
    wxImage picture(side, side, false);
    unsigned char* rgb = picture.GetData();
    std::memset(rgb, THUMB_BACKGROUND_GREY, size_t(side) * side * 3);
    for (int i = 0; i < side; ++i)
        for (const int pixel : {i, (side - 1) * side + i, i * side, i * side + side - 1})
            std::memset(rgb + size_t(pixel) * 3, 0, 3);
    return picture;
}

int RenderPageThumbnail(CPageStore& store, int page, wxImage& out) {
    CPageImage* current = store.GetPage();
    if (page == store.GetCurPage() && current && current->HasBitmap()) return RenderImage(*current, out);
    const std::unique_ptr<CPageImage> copy = store.GetPageCopy(page);
    if (!copy) return -4;
    return RenderImage(*copy, out);
}
