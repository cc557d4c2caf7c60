// Before and after previews: fitting, copies and painting.
#include "before_after_previews.h"

#include "preview_pane.h"

// One fit, measured on the before box, places both pictures. The painters run at later repaints
// and read the members through this, so the object must outlive their use.
void CBeforeAfterPreviews::Attach(const CPageImage& page, CPreviewPane& before, CPreviewPane& after,
                                  CPreviewCopy::Bilevel bilevel) {
    const wxSize box = before.GetClientSize();
    m_fit = page.FitInBox(box.x - 2, box.y - 2);
    m_original.MakeFrom(page, m_fit.width, m_fit.height, bilevel);
    m_working.Clear();
    m_pAfter = &after;
    after.Disable();
    before.SetPainter([this](wxDC& dc) { PaintFitted(dc, m_original); });
    after.SetPainter([this](wxDC& dc) { PaintFitted(dc, m_working); });
}

void CBeforeAfterPreviews::RefreshAfter() {
    // Does nothing until Attach has supplied the right box.
    if (m_pAfter) m_pAfter->Refresh(false);
}

void CBeforeAfterPreviews::PaintFitted(wxDC& dc, CPreviewCopy& copy) const {
    copy.Paint(dc, m_fit.x + 1, m_fit.y + 1);
}
