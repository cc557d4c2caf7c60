// Pan tool: the scroll position follows the drag from the press.
#include "pan_tool.h"

#include "resource_bundle.h"
#include "tool_host.h"

#include <wx/window.h>

CPanTool::CPanTool(IToolHost& host)
    : m_host(host), m_open(LoadResourceCursor(CURSOR_HAND_OPEN)), m_closed(LoadResourceCursor(CURSOR_HAND_CLOSED)) {}

void CPanTool::OnPress(const wxPoint& client) {
    m_bPanning = 1;
    m_ptPanMouse = client;
    m_ptPanScroll = m_host.GetGeometry().scroll;
    wxWindow* canvas = m_host.GetCanvas();
    canvas->SetCursor(m_closed);
    if (!canvas->HasCapture()) canvas->CaptureMouse();
}

void CPanTool::OnMove(const wxPoint& client, bool leftDown) {
    if (!m_bPanning || !leftDown) return;
    // Measured from the press rather than the previous move, so clamped steps add no error. Scroll
    // y 200, press at y 80 and pointer at y 50 give 230.
    const wxPoint to = m_ptPanScroll + m_ptPanMouse - client;
    m_host.ScrollToClamped(to.x, to.y);
}

void CPanTool::OnRelease(const wxPoint&) {
    if (!m_bPanning) return;
    OnCaptureLost();
    wxWindow* canvas = m_host.GetCanvas();
    if (canvas->HasCapture()) canvas->ReleaseMouse();
}

// Resets only the pan state and the cursor. Giving up the capture stays in OnRelease, since
// wxWidgets does not allow releasing a capture that is already lost.
void CPanTool::OnCaptureLost() {
    m_bPanning = 0;
    m_ptPanMouse = m_ptPanScroll = wxPoint();
    m_host.GetCanvas()->SetCursor(m_open);
}

wxCursor CPanTool::GetCursor() const { return m_bPanning ? m_closed : m_open; }
