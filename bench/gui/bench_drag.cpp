// Thumbnail drag figures in the real editor under Xvfb, with the real mouse,
// on a 200-page G4 document of 300 dpi A4 text pages: the pictures rendered
// during a drag and drop of the first page to the end and back (0: a drop
// moves pictures, it does not render them), and the time of a drop over the
// whole document, from the button's release to the pane redrawn.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "thumbnail_picture.h"
#include "thumbnail_view.h"

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kPages = 200;

// Moves the real pointer to client point of window in steps, each arriving
// before the next.
void MoveInSteps(EditorSession& s, wxUIActionSimulator& sim, wxWindow* window, const wxPoint& client, int steps) {
    const wxPoint start = wxGetMousePosition(), target = window->ClientToScreen(client);
    for (int k = 1; k <= steps; ++k) {
        const wxPoint p(start.x + (target.x - start.x) * k / steps, start.y + (target.y - start.y) * k / steps);
        sim.MouseMove(p);
        s.RunUntil([p] { return wxGetMousePosition() == p; }, 5000);
        s.RunUntil([n = 0]() mutable { return ++n > 3; });
    }
}

// The picture of item, brought into view (client pixels of the items window).
wxRect PictureInView(CThumbnailView& pane, int item) {
    pane.EnsureVisible(item);
    wxRect cell;
    pane.GetItemRect(item, cell, wxLIST_RECT_BOUNDS);
    return pane.PictureRect(cell);
}

// Drags item from to position to (answering Yes) and returns the time from
// the release to the pane redrawn in milliseconds; negative when the drop did not happen.
double TimedDrop(EditorSession& s, CThumbnailView& pane, int from, int to) {
    wxUIActionSimulator sim;
    wxWindow* items = pane.GetTargetWindow();
    const std::vector<int> before = s.View()->GetPageOrder().GetOrder();
    const wxRect start = PictureInView(pane, from);
    MoveInSteps(s, sim, items, wxPoint(start.x + start.width / 2, start.y + start.height / 2), 1);
    sim.MouseDown();
    s.RunUntil([n = 0]() mutable { return ++n > 10; });
    MoveInSteps(s, sim, items, wxPoint(start.x + start.width / 2 + 10, start.y + start.height / 2 + (from < to ? 30 : -30)), 4);
    const wxRect target = PictureInView(pane, to);
    // Below the last picture's middle, or above the first one's.
    MoveInSteps(s, sim, items, wxPoint(target.x + target.width / 2, target.y + target.height * (from < to ? 3 : 1) / 4), 6);
    MessageScript script;
    script.QueueAnswer(IDYES);
    const auto t0 = std::chrono::steady_clock::now();
    sim.MouseUp();
    if (!s.RunUntil([&] { return s.View()->GetPageOrder().GetOrder() != before && !pane.GetDrag().IsDragging(); }, 10000))
        return -1;
    items->Update();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"drag_renders", "drop_200_ms"}), [] {
    EditorSession s;
    const std::string path = BenchDir() + "/drag_g4.tif";
    for (int i = 0; i < kPages; ++i) KitSavePage(path, *BenchTextPage(uint32_t(5 + i)), KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND);
    if (!OpenAndSettle(s, path)) return std::vector<double>{};
    auto* pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
    if (!pane || pane->GetItemCount() != kPages) return std::vector<double>{};
    const long rendered = RenderedThumbnailCount();
    // The first page to the end and back, and again.
    std::vector<double> drops;
    for (int run = 0; run < 4; ++run) {
        const bool forth = run % 2 == 0;
        const double ms = TimedDrop(s, *pane, forth ? 0 : kPages - 1, forth ? kPages - 1 : 0);
        if (ms < 0) return std::vector<double>{};
        drops.push_back(ms);
    }
    // Idle time has had its chance to render anything left behind.
    s.RunUntil([n = 0]() mutable { return ++n > 50; });
    const double renders = double(RenderedThumbnailCount() - rendered);
    s.Store()->SetModified(false);  // closing would ask to save the moves
    std::sort(drops.begin(), drops.end());
    return std::vector<double>{renders, (drops[1] + drops[2]) / 2};
});
