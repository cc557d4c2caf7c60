// Select tool: the rubber band on the canvas's overlay and the rectangle it
// leaves as the selection.
#include "select_tool.h"

#include "resource_bundle.h"
#include "tool_host.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// The band and the selection share one look: a dotted black 1-pixel frame.
wxPen BandPen() { return wxPen(*wxBLACK, 1, wxPENSTYLE_DOT); }

wxRect Normalised(const wxPoint& a, const wxPoint& b) {
    return wxRect(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)), wxPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

}  // namespace

CSelectTool::CSelectTool(IToolHost& host) : m_host(host), m_cursor(LoadResourceCursor(CURSOR_SELECT)) {}

void CSelectTool::OnPress(const wxPoint& client) {
    m_host.DropSelection();
    m_overlay.Reset();
    m_bBandActive = 1;
    m_ptAnchor = m_ptLast = client;
    wxWindow* canvas = m_host.GetCanvas();
    canvas->SetCursor(m_cursor);
    if (!canvas->HasCapture()) canvas->CaptureMouse();
    // The old rectangle goes before the band is drawn over the page.
    canvas->Update();
}

void CSelectTool::OnMove(const wxPoint& client, bool leftDown) {
    if (!m_bBandActive || !leftDown || !m_host.GetGeometry().IsOnPage(client)) return;
    m_ptLast = client;
    DrawBand();
}

void CSelectTool::OnCanvasPainted() {
    if (!m_bBandActive) return;
    // The overlay's saved picture is the old one: it starts afresh.
    m_overlay.Reset();
    DrawBand();
}

void CSelectTool::DrawBand() {
    wxClientDC dc(m_host.GetCanvas());
    wxDCOverlay overlay(m_overlay, &dc);
    overlay.Clear();
    dc.SetPen(BandPen());
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxRect band = Normalised(m_ptAnchor, m_ptLast);
    // The frame's right and bottom edges lie on the band's far corner.
    dc.DrawRectangle(band.x, band.y, band.width, band.height);
}

void CSelectTool::OnRelease(const wxPoint&) {
    if (!m_bBandActive) return;
    const CPageGeometry geometry = m_host.GetGeometry();
    const wxRect band = Normalised(m_ptAnchor, m_ptLast);
    EndBand();
    const wxPoint topLeft = geometry.ClientToPhysical(band.GetTopLeft());
    const wxPoint bottomRight = geometry.ClientToPhysical(wxPoint(band.x + band.width - 1, band.y + band.height - 1));
    m_host.SetSelection(CSelectionRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    wxWindow* canvas = m_host.GetCanvas();
    if (canvas->HasCapture()) canvas->ReleaseMouse();
}

void CSelectTool::OnCaptureLost() {
    if (m_bBandActive) EndBand();
}

void CSelectTool::EndBand() {
    m_bBandActive = 0;
    m_overlay.Reset();
    // The band goes; the paint handler draws what stays.
    m_host.GetCanvas()->Refresh();
    m_ptAnchor = m_ptLast = wxPoint();
}
