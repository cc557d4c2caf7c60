// View figures on 300 dpi A4 pages in the real editor under Xvfb: a repaint
// from the display cache against a plain blit, and the time from process
// start to the first paint of page 0.
#include "figure.h"

#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int kA4Width = 2480, kA4Height = 3508;

KitBitmap A4Page(int bpp) {
    KitBitmap b;
    KitAllocBitmap(b, kA4Width, kA4Height, bpp, false);
    b.xResolution = b.yResolution = 300;
    for (int y = 0; y < b.height; ++y)
        for (size_t x = 0; x < b.bytesPerRow; ++x) b.Row(y)[x] = uint8_t((x * 13 + size_t(y) * 7) >> (bpp == 1 ? 4 : 0));
    return b;
}

std::string Document(const std::string& name, int pages, int bpp, int format) {
    const std::string path = BenchDir() + "/" + name;
    const KitBitmap page = A4Page(bpp);
    for (int i = 0; i < pages; ++i) KitSavePage(path, page, format, 0, 2, KIT_SAVE_APPEND);
    return path;
}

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
ORVEL_FIGURES(std::vector<std::string>({"first_paint_1_ms"}), [] {
    const std::string doc = Document("one.tif", 1, 24, KIT_FMT_TIFF);
    EditorSession s;
    if (!s.Open(doc)) return std::vector<double>{};
    s.RunUntil([&] { return s.View() && s.View()->GetPaintCount() > 0; }, 60000);
    return std::vector<double>{MsSinceProcessStart()};
});

ORVEL_FIGURES(std::vector<std::string>({"first_paint_200_g4_ms"}), [] {
    const std::string doc = Document("g4.tif", 200, 1, KIT_FMT_TIFF_CCITT_G4);
    EditorSession s;
    if (!s.Open(doc)) return std::vector<double>{};
    s.RunUntil([&] { return s.View() && s.View()->GetPaintCount() > 0; }, 120000);
    return std::vector<double>{MsSinceProcessStart()};
});

ORVEL_FIGURES(std::vector<std::string>({"repaint_vs_blit"}), [] {
    const std::string doc = Document("colour.tif", 1, 24, KIT_FMT_TIFF);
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
    const double repaint = MedianMs(15, [&] { view->PaintClient(dc, area); });
    wxMemoryDC from(source);
    const double blit = MedianMs(15, [&] { dc.Blit(0, 0, 1600, 1200, &from, 0, 0); });
    return std::vector<double>{repaint / blit};
});
