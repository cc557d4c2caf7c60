// Straighten Along a Line tool: the line on the canvas's overlay and the
// hand-over of its two ends to the straightening. The mouse is free again
// before any question is asked.
#include "deskew_line_tool.h"

#include "resource_bundle.h"
#include "tool_host.h"

#include <wx/dcclient.h>
#include <wx/window.h>

namespace {

const wxPoint kOffset(DESKEW_LINE_OFFSET, DESKEW_LINE_OFFSET);

}  // namespace

CDeskewLineTool::CDeskewLineTool(IToolHost& host) : m_host(host), m_cursor(LoadResourceCursor(CURSOR_DESKEW_LINE)) {}

void CDeskewLineTool::OnPress(const wxPoint& client) {
    m_overlay.Reset();
    wxWindow* canvas = m_host.GetCanvas();
    // The previous line goes before the new one is drawn.
    canvas->Refresh();
    canvas->Update();
    m_ptAnchor = m_ptLast = client + kOffset;
    m_bLineStarted = 1;
    if (!canvas->HasCapture()) canvas->CaptureMouse();
}

void CDeskewLineTool::OnMove(const wxPoint& client, bool leftDown) {
    const wxPoint end = client + kOffset;
    // The pen's tip, a further offset away, must stay on the page.
    if (!m_bLineStarted || !leftDown || !m_host.GetGeometry().IsOnPage(end + kOffset)) return;
    m_ptLast = end;
    DrawLine();
}

void CDeskewLineTool::OnCanvasPainted() {
    if (!m_bLineStarted) return;
    m_overlay.Reset();
    DrawLine();
}

void CDeskewLineTool::DrawLine() {
    wxClientDC dc(m_host.GetCanvas());
    wxDCOverlay overlay(m_overlay, &dc);
    overlay.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(m_ptAnchor, m_ptLast);
}

void CDeskewLineTool::OnRelease(const wxPoint&) {
    wxWindow* canvas = m_host.GetCanvas();
    if (canvas->HasCapture()) canvas->ReleaseMouse();
    if (!m_bLineStarted) return;
    m_bLineStarted = 0;
    // The line stays in sight while the user is asked about it.
    const DeskewLineOutcome outcome = m_host.StraightenAlongLine(m_ptAnchor, m_ptLast);
    EndLine();
    if (outcome != DeskewLineOutcome::Cancelled) m_host.SetTool(TOOL_NONE);
}

void CDeskewLineTool::OnCaptureLost() {
    if (m_bLineStarted) EndLine();
    m_bLineStarted = 0;
}

void CDeskewLineTool::EndLine() {
    m_overlay.Reset();
    m_host.GetCanvas()->Refresh();
    m_ptAnchor = m_ptLast = wxPoint();
}
