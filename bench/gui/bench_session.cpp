// Opening a document and letting the editor settle, for the editor figures.
#include "bench_session.h"

#include "editor_session.h"
#include "image_view.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "thumbnail_view.h"

#include "figure.h"

#include <algorithm>

// Values keep session order and, within a session, the order measure returned them, so callers
// slice the pool by position: with 7 runs of three kinds, value 22 has 22 % 21 = 1 and is a save
// of the second session. One empty result discards the earlier sessions too.
std::vector<double> PoolSessions(int sessions, const std::function<std::vector<double>()>& measure) {
    std::vector<double> pooled;
    for (int session = 0; session < sessions; ++session) {
        const std::vector<double> values = MeasureInChildProcess(measure);
        if (values.empty()) return {};
        pooled.insert(pooled.end(), values.begin(), values.end());
    }
    return pooled;
}

bool OpenAndSettle(EditorSession& s, const std::string& path) {
    if (!s.Open(path)) return false;
    return s.RunUntil([&] {
        // A missing pane counts as settled; one that exists must have no pictures pending.
        auto* pane = dynamic_cast<CThumbnailView*>(s.Frame() ? s.Frame()->GetThumbnailView() : nullptr);
        return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen() && s.View() &&
               s.View()->GetPaintCount() > 0 && (!pane || !pane->HasPendingThumbnails());
    }, 600000);
}

void RunMenuCommand(EditorSession& s, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    // Handlers have run by the return; repaints they request wait for the event loop.
    s.Frame()->ProcessWindowEvent(event);
}

void SendCanvasMouse(wxWindow* canvas, wxEventType type, const wxPoint& at, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    // A constructed event carries no button state, so a drag's motion events need this set.
    event.m_leftDown = leftDown;
    event.SetEventObject(canvas);
    canvas->HandleWindowEvent(event);
}

