// View figures on 300 dpi A4 pages in the real editor under Xvfb: a repaint
// from the display cache against a plain blit, and the time from process
// start to the first paint of page 0.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Milliseconds since this process started (its start time in /proc).
double MsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream rest(content.substr(content.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) rest >> field;  // field 22: start time in clock ticks after boot
    const double startSeconds = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

}  // namespace

// Each measurement runs in a process of its own (the runner forks), so the
// clock starts with that process.
// Process start to the first paint of page 0.
// The clock is read in the paint itself: what idle time does after it (the
// thumbnails) is not part of the figure.
double FirstPaintMs(const std::string& doc) {
    EditorSession s;
    if (!s.Open(doc) || !s.View() || !s.View()->GetCanvas()) return -1;
    double paintedMs = -1;
    s.View()->GetCanvas()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (paintedMs < 0) paintedMs = MsSinceProcessStart();
        event.Skip();
    });
    if (!s.RunUntil([&] { return paintedMs >= 0; }, 120000)) return -1;
    return paintedMs;
}

// The best of fifteen processes, each opening the document written before them.
std::vector<double> BestFirstPaint(const std::string& doc) {
    const double best = BestOf(PoolSessions(15, [&] { return std::vector<double>{FirstPaintMs(doc)}; }));
    if (best < 0) return {};  // no session, or one that never painted
    return std::vector<double>{best};
}

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"first_paint_1_ms"}), [] {
    return BestFirstPaint(BenchDocument("one.tif", 1, *BenchColourPage(1), KIT_FMT_TIFF));
});

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"first_paint_200_g4_ms"}), [] {
    return BestFirstPaint(BenchDocument("g4.tif", 200, *BenchTextPage(1), KIT_FMT_TIFF_CCITT_G4));
});

// The 200-page G4 document against its first page alone, each opened by a
// fresh process: what the other 199 pages cost the first paint.
ORVEL_FIGURES(std::vector<std::string>({"first_paint_200_g4_vs_1"}), [] {
    const KitBitmapPtr page = BenchTextPage(1);
    const std::string many = BenchDocument("g4_200.tif", 200, *page, KIT_FMT_TIFF_CCITT_G4);
    const std::string one = BenchDocument("g4_1.tif", 1, *page, KIT_FMT_TIFF_CCITT_G4);
    const auto paint = [](const std::string& doc) {
        const std::vector<double> v = MeasureInChildProcess([&] { return std::vector<double>{FirstPaintMs(doc)}; });
        return v.empty() ? -1.0 : v[0];
    };
    std::vector<double> ratios;
    for (int run = 0; run < 5; ++run) ratios.push_back(paint(many) / paint(one));
    return std::vector<double>{MedianOf(ratios)};
});

ORVEL_FIGURES(std::vector<std::string>({"repaint_vs_blit"}), [] {
    const std::string doc = BenchDocument("colour.tif", 1, *BenchColourPage(2), KIT_FMT_TIFF);
    EditorSession s;
    if (!s.Open(doc)) return std::vector<double>{};
    CORVELImageEditorView* view = s.View();
    s.Frame()->SetClientSize(1700, 1400);
    view->SetZoomFromToolbar(1.0f);
    s.RunUntil([&] { return view->GetPaintCount() > 0; }, 20000);
    const wxRect area(0, 0, 1600, 1200);
    wxBitmap target(1600, 1200, 24), source(1600, 1200, 24);
    wxMemoryDC dc(target);
    view->PaintClient(dc, area);  // fills the cache
    // The blit's bitmap holds real pixels (a never-drawn one copies faster
    // than any bitmap with content).
    wxMemoryDC from(source);
    from.Blit(0, 0, 1600, 1200, &dc, 0, 0);
    return std::vector<double>{MedianRatio(31, [&] { dc.Blit(0, 0, 1600, 1200, &from, 0, 0); },
                                           [&] { view->PaintClient(dc, area); })};
});
