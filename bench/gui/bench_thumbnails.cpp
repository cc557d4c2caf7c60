// Thumbnail pane figures on a 200-page G4 document of 300 dpi A4 text pages in
// the real editor under Xvfb: a full rebuild of every picture against reading
// the 200 pages alone, and the time until the pictures in view are there.
#include "figure.h"

#include "bench_pages.h"
#include "editor_session.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_store.h"
#include "thumbnail_view.h"

namespace {

constexpr int kPages = 200;

std::string G4Document() {
    const std::string path = BenchDir() + "/thumbs_g4.tif";
    const KitBitmapPtr page = BenchTextPage(3);
    for (int i = 0; i < kPages; ++i) KitSavePage(path, *page, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND);
    return path;
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"thumbs_200_vs_decode", "thumbs_200_in_view_ms"}), [] {
    const std::string doc = G4Document();
    EditorSession s;
    if (!s.Open(doc)) return std::vector<double>{};
    CThumbnailView* pane = nullptr;
    s.RunUntil([&] {
        pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
        return s.App().IsWorkCopyReady() && pane && pane->IsShownOnScreen() && !pane->HasPendingThumbnails();
    }, 120000);
    if (!pane) return std::vector<double>{};
    CPageStore& store = *s.Store();
    const double readMs = MedianMs(3, [&] {
        for (int i = 0; i < kPages; ++i) {
            KitBitmap bitmap;
            store.ReadPage(i, bitmap);
        }
    });
    const double inViewMs = MedianMs(3, [&] { pane->RebuildThumbnails(); });
    const double buildMs = MedianMs(3, [&] {
        pane->RebuildThumbnails();
        pane->RenderPendingThumbnails();
    });
    return std::vector<double>{buildMs / readMs, inViewMs};
});
