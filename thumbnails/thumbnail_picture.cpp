// Thumbnail pictures: the framed grey square and one page reduced into it.
// The current page is drawn from memory; every other page is read from the
// page store's working file, in a batch by several threads at once.
#include "thumbnail_picture.h"

#include "kit_display.h"
#include "page_image.h"
#include "page_store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Pictures rendered in this process, by every thread.
std::atomic<long> g_nRenderedPictures{0};

// Reduced bilevel pages are averaged to grey so that text keeps its strokes;
// the display-mode flag is process-wide, so the previous setting comes back.
// Set on the thread that starts the rendering, never on its workers.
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
// all of them would, at a fraction of the counting time.
constexpr int kBilevelSampleRows = 8;

// Threads rendering one batch, the calling thread included.
constexpr unsigned kMaxRenderThreads = 8;
// Decoded pages the workers of a batch hold at once, in bytes: each worker
// reads into one page buffer of its own, so the budget bounds their number.
// A fax page (1 MB at 300 dpi A4) gets every thread, a colour page (26 MB) two.
constexpr double kRenderBufferBytes = 64.0 * 1024 * 1024;

// Workers whose page buffers fit the budget, for pages the size of the document's first.
size_t WorkersForPages(const CPageStore& store, size_t wanted) {
    const KitFileInfo& info = store.GetFileInfo();
    const double pageBytes = double(info.width) * double(info.height) * double(std::max(info.bitsPerPixel, 1)) / 8.0;
    if (pageBytes <= 0 || wanted == 0) return wanted;
    return std::clamp<size_t>(size_t(kRenderBufferBytes / pageBytes), 1, wanted);
}

// Source positions [start[o], start[o + 1]) make output position o when len
// page pixels shrink to n (position s belongs to output s * n / len).
std::vector<int32_t> BoxStarts(int32_t len, int32_t n) {
    std::vector<int32_t> start(size_t(n) + 1);
    for (int64_t o = 0; o <= n; ++o) start[size_t(o)] = int32_t((o * len + n - 1) / n);
    return start;
}

// Per-pixel counts of set pixels over a few page rows, as bit planes: for
// each 64 pixels of the row, kPlanes words, word b holding bit b of each
// pixel's count (the first of the 64 pixels at bit 63). Adding a row is a few
// word operations per 64 pixels, a box's total a few bit counts per plane.
class ColumnCounts {
public:
    static constexpr int kPlanes = 4;  // counts up to 15 rows

    explicit ColumnCounts(size_t rowBytes) : m_nRowBytes(rowBytes), m_planes(Words() * kPlanes) {}
    void Clear() { std::fill(m_planes.begin(), m_planes.end(), 0); }

    void AddRow(const uint8_t* row) {
        for (size_t i = 0, words = Words(); i < words; ++i) {
            uint64_t carry = LoadWord(row, i);
            uint64_t* plane = &m_planes[i * kPlanes];
            for (int b = 0; b < kPlanes; ++b) {
                const uint64_t next = plane[b] & carry;
                plane[b] ^= carry;
                carry = next;
            }
        }
    }

    // Set pixels counted in columns [x0, x1).
    uint32_t Count(int32_t x0, int32_t x1) const {
        uint32_t total = 0;
        for (int32_t x = x0; x < x1;) {
            const int skip = x & 63, take = std::min(x1 - x, 64 - skip);
            const uint64_t mask = (~uint64_t(0) >> skip) & ~(skip + take == 64 ? 0 : ~uint64_t(0) >> (skip + take));
            const uint64_t* plane = &m_planes[size_t(x >> 6) * kPlanes];
            for (int b = 0; b < kPlanes; ++b) total += uint32_t(std::popcount(plane[b] & mask)) << b;
            x += take;
        }
        return total;
    }

private:
    size_t Words() const { return (m_nRowBytes + 7) / 8; }
    // Word i of a packed row, its first pixel at bit 63; bytes past the row's
    // end read as 0.
    uint64_t LoadWord(const uint8_t* row, size_t i) const {
        uint64_t word = 0;
        std::memcpy(&word, row + i * 8, std::min<size_t>(8, m_nRowBytes - i * 8));
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return word;
    }

    size_t m_nRowBytes;
    std::vector<uint64_t> m_planes;  // kPlanes words per 64 pixels
};
static_assert(kBilevelSampleRows < (1 << ColumnCounts::kPlanes));

// Reduces a 1-bit page to width x height pixels written at (left, top) of
// picture, by counting set bits per box; false for any other page, or one
// that would not shrink along both axes. Built twice, the processor picking
// the build with the bit-count instruction where it has one.
__attribute__((target_clones("popcnt", "default")))
bool ReduceBilevel(const KitBitmap& bitmap, int width, int height, wxImage& picture, int left, int top) {
    if (bitmap.bitsPerPixel != 1 || bitmap.palette.size() < 2 || width >= bitmap.width || height >= bitmap.height)
        return false;
    const std::vector<int32_t> xs = BoxStarts(bitmap.width, width), ys = BoxStarts(bitmap.height, height);
    const KitRgbQuad zero = bitmap.palette[0], one = bitmap.palette[1];
    ColumnCounts counts((size_t(bitmap.width) + 7) / 8);
    const int pictureWidth = picture.GetWidth();
    for (int oy = 0; oy < height; ++oy) {
        const int32_t first = ys[size_t(oy)], span = ys[size_t(oy) + 1] - first;
        const int32_t rows = std::min(span, kBilevelSampleRows);
        counts.Clear();
        for (int32_t k = 0; k < rows; ++k) counts.AddRow(bitmap.Row(first + k * span / rows));
        unsigned char* rgb = picture.GetData() + (size_t(top + oy) * size_t(pictureWidth) + size_t(left)) * 3;
        for (int ox = 0; ox < width; ++ox, rgb += 3) {
            const int32_t x0 = xs[size_t(ox)], x1 = xs[size_t(ox) + 1];
            const uint64_t n = uint64_t(rows) * uint64_t(x1 - x0);
            const uint64_t set = counts.Count(x0, x1), clear = n - set;
            rgb[0] = uint8_t((set * one.red + clear * zero.red + n / 2) / n);
            rgb[1] = uint8_t((set * one.green + clear * zero.green + n / 2) / n);
            rgb[2] = uint8_t((set * one.blue + clear * zero.blue + n / 2) / n);
        }
    }
    return true;
}

// The picture of a page in memory; the caller holds a SmoothBilevelScope.
int RenderImage(const CPageImage& image, wxImage& out) {
    g_nRenderedPictures.fetch_add(1, std::memory_order_relaxed);
    const KitBitmap* bitmap = image.GetBitmap();
    if (!bitmap) return THUMB_NOT_RENDERED;
    const CFitRect fit = image.FitInBox(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS);
    wxImage picture = MakeEmptyThumbnail();
    // The page sits 1 pixel inside its fitted rectangle, on top of the frame.
    const int width = fit.width - 2, height = fit.height - 2;
    if (width > 0 && height > 0 && !ReduceBilevel(*bitmap, width, height, picture, fit.x + 1, fit.y + 1)) {
        wxImage reduced;
        if (KitRenderScaled(*bitmap, width, height, reduced) != KIT_SUCCESS) return THUMB_NOT_RENDERED;
        picture.Paste(reduced, fit.x + 1, fit.y + 1);
    }
    out = picture;
    return THUMB_RENDERED;
}

// A page through the page store (the current page from memory); the caller
// holds a SmoothBilevelScope.
int RenderFromStore(CPageStore& store, int page, wxImage& out) {
    CPageImage* current = store.GetPage();
    if (page == store.GetCurPage() && current && current->HasBitmap()) return RenderImage(*current, out);
    const std::unique_ptr<CPageImage> copy = store.GetPageCopy(page);
    if (!copy) return THUMB_NOT_RENDERED;
    return RenderImage(*copy, out);
}

// The part of a batch read from the working file: positions (into pages) are
// handed out one at a time to whichever thread asks next.
struct FileBatch {
    const std::vector<int>& pages;
    std::vector<wxImage>& pictures;
    std::vector<int>& results;            // THUMB_NOT_RENDERED until rendered
    std::vector<size_t> positions;
    std::atomic<size_t> next{0};
};

// Renders batch positions until none is left, reading each page through this
// thread's own page reader. Stops at the first exception (out of memory); its
// pages keep THUMB_NOT_RENDERED.
void RenderFromFile(FileBatch& batch, CPageReader& reader) noexcept {
    try {
        CPageImage page;
        KitBitmapPtr bitmap = std::make_unique<KitBitmap>();
        for (size_t n; (n = batch.next.fetch_add(1)) < batch.positions.size();) {
            const size_t j = batch.positions[n];
            if (reader.ReadPage(batch.pages[j], *bitmap) != PAGE_STORE_OK) continue;
            // The page image lends the bitmap its display size; the pixels
            // come back for the next page.
            page.Attach(std::move(bitmap));
            batch.results[j] = RenderImage(page, batch.pictures[j]);
            bitmap = page.Detach();
        }
    } catch (...) {
    }
}

}  // namespace

long RenderedThumbnailCount() { return g_nRenderedPictures.load(std::memory_order_relaxed); }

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
    const SmoothBilevelScope smooth;
    return RenderFromStore(store, page, out);
}

std::vector<int> RenderPageThumbnails(CPageStore& store, const std::vector<int>& pages,
                                      std::vector<wxImage>& pictures) {
    pictures.assign(pages.size(), wxImage());
    std::vector<int> results(pages.size(), THUMB_NOT_RENDERED);
    const SmoothBilevelScope smooth;
    const CPageImage* current = store.GetPage();
    FileBatch batch{pages, pictures, results, {}, {}};
    std::vector<size_t> here;  // positions of the current page, rendered from memory on this thread
    for (size_t j = 0; j < pages.size(); ++j) {
        const bool inMemory = pages[j] == store.GetCurPage() && current && current->HasBitmap();
        (inMemory ? here : batch.positions).push_back(j);
    }
    const size_t threads = WorkersForPages(store, std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()),
                                                                    kMaxRenderThreads, batch.positions.size()}));
    // Each thread its own reader, made here: the workers never touch the store.
    std::vector<CPageReader> readers;
    std::vector<std::thread> helpers;
    try {
        readers.reserve(threads);
        for (size_t t = 0; t < threads; ++t) readers.push_back(store.OpenPageReader());
        helpers.reserve(threads);
        for (size_t t = 1; t < readers.size(); ++t)
            helpers.emplace_back(RenderFromFile, std::ref(batch), std::ref(readers[t]));
    } catch (...) {
        // Fewer threads than asked for: those started and this one do the work.
    }
    try {
        for (const size_t j : here) results[j] = RenderImage(*current, pictures[j]);
    } catch (...) {
        // Out of memory: the pages not done keep THUMB_NOT_RENDERED; the workers still finish.
    }
    if (!readers.empty()) RenderFromFile(batch, readers[0]);
    for (std::thread& t : helpers) t.join();
    return results;
}
