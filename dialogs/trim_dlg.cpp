// Trim dialog: the paper list, the page picture with its frame, dragging.
#include "trim_dlg.h"

#include "command_ids.h"
#include "help.h"
#include "kit_display.h"
#include "preview_pane.h"

#include <wx/choice.h>
#include <wx/dc.h>

#include <algorithm>

namespace {

// Renders the page at width x height, bilevel pages smoothed (invalid on failure).
wxBitmap RenderPicture(const CPageImage& page, int width, int height) {
    if (!page.HasBitmap() || width <= 0 || height <= 0) return wxBitmap();
    const uint32_t mode = KitGetDisplayMode();
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    wxImage image;
    const bool ok = KitRenderScaled(*page.GetBitmap(), width, height, image) == KIT_SUCCESS;
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, mode);
    return ok ? wxBitmap(image) : wxBitmap();
}

// Draws a 1-pixel frame inside rect in alternating dots, seen on any page.
void DrawFrame(wxDC& dc, const CTrimRect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(rect.left, rect.top, rect.Width(), rect.Height());
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.DrawRectangle(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

CTrimdlg::CTrimdlg(const CPageImage& page, wxWindow* parent)
    : CAdjustmentDialog(parent, IDD_TRIM, HELP_TOPIC_TRIM), m_page(page) {
    m_pPaper = Find<wxChoice>(IDC_TRIM_PAPER);
    m_pPreview = Find<CPreviewPane>(IDC_TRIM_PREVIEW);
    if (!IsComplete()) return;
    m_pPaper->SetSelection(TRIM_DEFAULT_PAPER);
    const wxSize client = m_pPreview->GetClientSize();
    const CFitRect picture = page.FitInBox(client.x - 2, client.y - 2);
    m_frame.Setup(page.GetWidth(), page.GetHeight(), page.GetXResolution(), picture, client.x, client.y);
    PlaceFrame();
    m_pPreview->SetPainter([this](wxDC& dc) { Paint(dc); });
    Bind(wxEVT_CHOICE, &CTrimdlg::OnPaper, this, IDC_TRIM_PAPER);
    m_pPreview->Bind(wxEVT_LEFT_DOWN, &CTrimdlg::OnLeftDown, this);
    // A quick second press comes as a double click; it starts a drag all the same.
    m_pPreview->Bind(wxEVT_LEFT_DCLICK, &CTrimdlg::OnLeftDown, this);
    m_pPreview->Bind(wxEVT_MOTION, &CTrimdlg::OnMotion, this);
    m_pPreview->Bind(wxEVT_LEFT_UP, &CTrimdlg::OnLeftUp, this);
    m_pPreview->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CTrimdlg::OnCaptureLost, this);
}

void CTrimdlg::PlaceFrame() {
    m_frame.Place(m_pPaper->GetSelection());
    m_bUseFrame = true;
    // The picture reaches a pixel or two past the fitted size, by the paper's orientation.
    const CFitRect& fit = m_frame.Picture();
    const wxSize size(fit.width + (m_frame.IsSquare() || m_frame.IsPortrait() ? 1 : 2),
                      fit.height + (m_frame.IsSquare() || !m_frame.IsPortrait() ? 1 : 2));
    if (!m_picture.IsOk() || m_picture.GetSize() != size) m_picture = RenderPicture(m_page, size.x, size.y);
}

void CTrimdlg::Paint(wxDC& dc) {
    if (m_picture.IsOk()) dc.DrawBitmap(m_picture, m_frame.Picture().x, m_frame.Picture().y);
    DrawFrame(dc, m_frame.Frame());
}

void CTrimdlg::RefreshFrame(const CTrimRect& before) {
    const CTrimRect& now = m_frame.Frame();
    wxRect damaged = wxRect(before.left, before.top, before.Width(), before.Height())
                               .Union(wxRect(now.left, now.top, now.Width(), now.Height()));
    m_pPreview->RefreshRect(damaged.Inflate(1), false);
}

// A new paper: the frame of its size at the picture's top-left corner.
void CTrimdlg::OnPaper(wxCommandEvent&) {
    PlaceFrame();
    m_pPreview->Refresh(false);
}

// Every drag starts from the frame's default place; a press alone leaves the
// frame unused, so that OK cuts nothing.
void CTrimdlg::OnLeftDown(wxMouseEvent& event) {
    m_bUseFrame = false;
    if (m_frame.IsFits()) {
        if (!m_pPreview->HasCapture()) m_pPreview->CaptureMouse();
        const CTrimRect before = m_frame.Frame();
        m_frame.SetFrame(m_frame.Default());
        RefreshFrame(before);
        m_ptAnchor = event.GetPosition();
        m_bDragging = true;
    }
    event.Skip();
}

void CTrimdlg::OnMotion(wxMouseEvent& event) {
    if (!event.LeftIsDown()) return;
    if (m_bDragging && !m_frame.IsWholePage()) {
        const CTrimRect before = m_frame.Frame();
        const wxPoint delta = event.GetPosition() - m_ptAnchor;
        m_frame.SetFrame(m_frame.MovedBy(delta.x, delta.y));
        m_bUseFrame = true;
        RefreshFrame(before);
    }
    event.Skip();
}

void CTrimdlg::OnLeftUp(wxMouseEvent& event) {
    if (m_pPreview->HasCapture()) m_pPreview->ReleaseMouse();
    m_bDragging = false;
    event.Skip();
}

void CTrimdlg::OnCaptureLost(wxMouseCaptureLostEvent&) { m_bDragging = false; }
