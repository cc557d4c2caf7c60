// The paste window: painting the pasted image at the view's zoom with the
// hatched frame of the window being moved, and the hand-over of its mouse
// and key events to the view.
#include "paste_window.h"

#include "kit_display.h"

#include <wx/dcclient.h>

namespace {

// Width of the hatched frame, in screen pixels.
constexpr int kFrameWidth = 3;

}  // namespace

CPasteWindow::CPasteWindow(wxWindow* canvas, IPasteWindowHost& host, KitBitmapPtr bitmap, float zoom)
    : m_host(host), m_pBitmap(std::move(bitmap)), m_fZoom(zoom) {
    // Made hidden, so that it appears at its place and size at once.
    Hide();
    Create(canvas, wxID_ANY, wxPoint(0, 0), SizeAtZoom(zoom), wxCLIP_SIBLINGS | wxBORDER_NONE | wxWANTS_CHARS,
           "Paste Window");
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPasteWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CPasteWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CPasteWindow::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CPasteWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &CPasteWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &CPasteWindow::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &CPasteWindow::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &CPasteWindow::OnKeyDown, this);
}

CPasteWindow::~CPasteWindow() = default;

wxSize CPasteWindow::SizeAtZoom(float zoom) const {
    if (!m_pBitmap) return wxSize(1, 1);
    return wxSize(std::max(1, int(float(m_pBitmap->width) * zoom)), std::max(1, int(float(m_pBitmap->height) * zoom)));
}

void CPasteWindow::SetZoom(float zoom) {
    m_fZoom = zoom;
    Refresh();
}

void CPasteWindow::MoveOnPage(const wxPoint& client, const wxPoint& scroll) {
    Move(client);
    m_ptPage = wxRealPoint(double(client.x + scroll.x) / m_fZoom, double(client.y + scroll.y) / m_fZoom);
}

void CPasteWindow::SetActive(bool active) {
    if (m_bActive == active) return;
    m_bActive = active;
    Refresh();
}

const wxBitmap& CPasteWindow::Picture() {
    const wxSize size = GetClientSize();
    if (m_fPictureZoom != m_fZoom || !m_picture.IsOk() || m_picture.GetSize() != size) {
        wxImage scaled;
        if (m_pBitmap && KitRenderScaled(*m_pBitmap, size.x, size.y, scaled) == KIT_SUCCESS)
            m_picture = wxBitmap(scaled);
        else
            m_picture = wxBitmap();
        m_fPictureZoom = m_fZoom;
    }
    return m_picture;
}

void CPasteWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap& picture = Picture();
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0);
    if (!m_bActive) return;
    // A diagonal hatch around the client area marks the window being moved.
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    const wxRect edges[] = {{0, 0, size.x, kFrameWidth},
                            {0, size.y - kFrameWidth, size.x, kFrameWidth},
                            {0, 0, kFrameWidth, size.y},
                            {size.x - kFrameWidth, 0, kFrameWidth, size.y}};
    for (const wxRect& edge : edges) dc.DrawRectangle(edge);
    dc.SetBrush(wxBrush(*wxBLACK, wxBRUSHSTYLE_BDIAGONAL_HATCH));
    for (const wxRect& edge : edges) dc.DrawRectangle(edge);
}

void CPasteWindow::OnMouse(wxMouseEvent& event) {
    wxMouseEvent moved(event);
    const wxPoint at = GetPosition();
    moved.m_x += at.x;
    moved.m_y += at.y;
    m_host.OnPasteWindowMouse(*this, moved);
}

void CPasteWindow::OnKeyDown(wxKeyEvent& event) {
    if (!m_host.OnPasteWindowKey(event)) event.Skip();
}
