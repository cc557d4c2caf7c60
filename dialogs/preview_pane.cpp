// A dialog's preview box: background, then whatever its dialog paints.
#include "preview_pane.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPreviewPane, wxPanel);

CPreviewPane::CPreviewPane() {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPreviewPane::OnPaint, this);
}

void CPreviewPane::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    if (m_painter) m_painter(dc);
}
