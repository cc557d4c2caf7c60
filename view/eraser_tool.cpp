// Eraser tool: recording the stroke under the pointer and asking the view to
// repaint what it covers (the paint handler draws it), the undo step of each
// stroke and the burn of the oldest stroke beyond ten.
#include "eraser_tool.h"

#include "edit_history.h"
#include "eraser_cursor.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_store.h"
#include "tool_host.h"

#include <wx/window.h>

#include <algorithm>

namespace {

// The page store's code of a changed page that could not be written back.
constexpr int STORE_PAGE_NOT_WRITTEN = -17;

}  // namespace

CEraserTool::CEraserTool(IToolHost& host) : m_host(host) {}

void CEraserTool::SetSettings(int size, ColorRef colour) {
    m_nEraserSize = size;
    m_crEraserColor = colour;
}

void CEraserTool::RebuildCursor(const CPageGeometry& geometry) {
    const int side = std::max(1, geometry.ScreenEraserWidth(m_nEraserSize));
    const int hotSpot = int(geometry.zoom / geometry.k * float(m_nEraserSize) / 2.0f);
    m_cursor = MakeEraserCursor(side, hotSpot, m_crEraserColor);
}

void CEraserTool::OnPress(const wxPoint& client) {
    const CPageGeometry geometry = m_host.GetGeometry();
    const int e = geometry.ScreenEraserWidth(m_nEraserSize);
    if (!geometry.IsOnPage(client + wxPoint(e / 2, e / 2))) return;
    wxWindow* canvas = m_host.GetCanvas();
    if (!canvas->HasCapture()) canvas->CaptureMouse();
    m_bStrokeActive = 1;
    m_ptAnchor = m_ptLast = client;
    m_host.GetStrokes().BeginStroke();
    Dab(m_ptAnchor);
}

void CEraserTool::Dab(const wxPoint& client) {
    const CPageGeometry geometry = m_host.GetGeometry();
    const int e = geometry.ScreenEraserWidth(m_nEraserSize);
    if (!geometry.IsOnPage(client + wxPoint(e / 2, e / 2))) return;
    CEraserStroke* stroke = m_host.GetStrokes().GetCurrentStroke();
    if (!stroke) return;
    const wxPoint at = geometry.ClientToImage(client);
    stroke->AddPoint(at.x, at.y, m_crEraserColor, m_nEraserSize, geometry.page, 0);
    const int last = stroke->LastPoint();
    m_host.GetCanvas()->RefreshRect(stroke->PaintBounds(geometry, last, last), false);
}

void CEraserTool::OnMove(const wxPoint& client, bool) {
    if (!m_bStrokeActive) return;
    CEraserStroke* stroke = m_host.GetStrokes().GetCurrentStroke();
    if (!stroke) return;
    m_ptLast = client;
    const CPageGeometry geometry = m_host.GetGeometry();
    // Points are recorded whether or not they lie on the page; the painting
    // keeps to the page.
    const wxPoint from = geometry.ClientToImage(m_ptAnchor), to = geometry.ClientToImage(m_ptLast);
    stroke->AddPoint(from.x, from.y, m_crEraserColor, m_nEraserSize, geometry.page, 0);
    stroke->AddPoint(to.x, to.y, m_crEraserColor, m_nEraserSize, geometry.page, 0);
    const int last = stroke->LastPoint();
    m_host.GetCanvas()->RefreshRect(stroke->PaintBounds(geometry, last - 1, last), false);
    m_ptAnchor = client;
}

void CEraserTool::OnRelease(const wxPoint&) {
    if (!m_bStrokeActive) return;
    wxWindow* canvas = m_host.GetCanvas();
    if (canvas->HasCapture()) canvas->ReleaseMouse();
    Dab(m_ptLast);
    FinishStroke();
    m_bStrokeActive = 0;
}

void CEraserTool::OnCaptureLost() {
    // What was drawn so far stays a stroke.
    if (!m_bStrokeActive) return;
    Dab(m_ptLast);
    FinishStroke();
    m_bStrokeActive = 0;
}

void CEraserTool::FinishStroke() {
    CPageStore* store = m_host.GetPageStore();
    CStrokeList& strokes = m_host.GetStrokes();
    const int current = store ? store->GetCurPage() : -1;
    if (!store || !store->GetPage()) {
        strokes.DropCurrentStroke();
        return;
    }
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    const int id = strokes.FinishStroke();
    history.RecordStep(nullptr, current, STEP_STROKE, nullptr, {}, std::make_unique<CStrokeStepPayload>(id));
    const bool burn = strokes.GetCount() > STROKE_OVERLAY_LIMIT;
    if (burn) BurnOldestStroke(current);
    store->GetPage()->SetModified(true);
    m_host.OnStrokesChanged(burn);
}

void CEraserTool::BurnOldestStroke(int currentPage) {
    CPageStore& store = *m_host.GetPageStore();
    CStrokeList& strokes = m_host.GetStrokes();
    const int page = strokes.GetOldest()->page;
    // The burn needs the stroke's own page in the store for a moment.
    const bool away = page != currentPage;
    if (away) {
        const int rc = store.SelectPage(page, false);
        if (rc != 0) {
            // The stroke stays an overlay; the next stroke tries again.
            ShowMessage(rc == STORE_PAGE_NOT_WRITTEN ? MSG_PAGE_NOT_WRITTEN : MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
            return;
        }
    }
    strokes.Burn(*store.GetPage(), page, true, false);
    strokes.RemoveOldest();
    if (away) {
        // Writes the burned page back on the way.
        const int rc = store.SelectPage(currentPage, false);
        if (rc != 0)
            ShowMessage(rc == STORE_PAGE_NOT_WRITTEN ? MSG_PAGE_NOT_WRITTEN : MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
    }
}
