// Thumbnail pane figures in the real editor under Xvfb: on a 200-page G4
// document of 300 dpi A4 text pages, a full rebuild of every picture against
// decoding the 200 pages alone with libtiff, and the time until the pictures
// in view are there; on 24-bit A4 pages, re-rendering the edited current page.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "editor_session.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_store.h"
#include "thumbnail_view.h"

#include <tiffio.h>

#include <cstring>

namespace {

constexpr int kPages = 200;

// The editor open on doc with its pane built and the working copy ready.
CThumbnailView* OpenWithPane(EditorSession& s, const std::string& doc) {
    if (!s.Open(doc)) return nullptr;
    CThumbnailView* pane = nullptr;
    s.RunUntil([&] {
        pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
        return s.App().IsWorkCopyReady() && pane && pane->IsShownOnScreen() && !pane->HasPendingThumbnails();
    }, 120000);
    return s.App().IsWorkCopyReady() ? pane : nullptr;
}

// Decodes every page of a TIFF file with libtiff alone: one handle, the
// directories in file order, each strip into one reused buffer. Returns the
// pages decoded completely.
int DecodeAllPages(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "rm");
    if (!tif) return 0;
    std::vector<uint8_t> strip;
    int pages = 0;
    do {
        bool whole = true;
        strip.resize(size_t(TIFFStripSize(tif)));
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
            whole = TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size())) > 0 && whole;
        pages += whole ? 1 : 0;
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"thumbs_200_vs_decode", "thumbs_200_in_view_ms"}), [] {
    const std::string doc = BenchDocument("thumbs_g4.tif", kPages, *BenchTextPage(3), KIT_FMT_TIFF_CCITT_G4);
    // Each session: its ratio, then its rebuilds with the pictures in view.
    constexpr int kInViewRuns = 7;
    const std::vector<double> runs = PoolSessions(3, [&] {
        EditorSession s;
        CThumbnailView* pane = OpenWithPane(s, doc);
        if (!pane) return std::vector<double>{};
        const std::string work = s.Store()->GetWorkPath();
        if (DecodeAllPages(work) != kPages) return std::vector<double>{};
        const double decodeMs = MedianMs(3, [&] { DecodeAllPages(work); });
        const double buildMs = MedianMs(3, [&] {
            pane->RebuildThumbnails();
            pane->RenderPendingThumbnails();
        });
        std::vector<double> values{buildMs / decodeMs};
        const std::vector<double> inView = TimesMs(kInViewRuns, [&] { pane->RebuildThumbnails(); });
        values.insert(values.end(), inView.begin(), inView.end());
        return values;
    });
    std::vector<double> ratios, inView;
    for (size_t i = 0; i < runs.size(); ++i) (i % (kInViewRuns + 1) == 0 ? ratios : inView).push_back(runs[i]);
    if (ratios.empty()) return std::vector<double>{};
    return std::vector<double>{MedianOf(ratios), MedianOf(inView)};
});

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"refresh_thumb_ms"}), [] {
    const std::string doc = BenchDocument("colour.tif", 2, *BenchColourPage(4), KIT_FMT_TIFF);
    const std::vector<double> runs = PoolSessions(3, [&] {
        EditorSession s;
        CThumbnailView* pane = OpenWithPane(s, doc);
        CPageImage* page = pane ? s.Store()->GetPage() : nullptr;
        if (!page || !page->HasBitmap() || page->GetBitsPerPixel() != 24) return std::vector<double>{};
        // An edit of the current page in memory: its upper half turns white.
        KitBitmap& bitmap = *page->GetBitmap();
        for (int32_t y = 0; y < bitmap.height / 2; ++y) std::memset(bitmap.Row(y), 0xFF, size_t(bitmap.width) * 3);
        page->SetModified(true);
        const int current = s.Store()->GetCurPage();
        const std::vector<double> refreshes = TimesMs(201, [&] { pane->RefreshPageThumbnail(current); });
        page->SetModified(false);  // closing would ask to save the edit
        return refreshes;
    });
    return runs.empty() ? std::vector<double>{} : std::vector<double>{BestOf(runs)};
});
