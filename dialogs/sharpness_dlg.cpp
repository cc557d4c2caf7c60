// Sharpness dialog: the slider, Preview on the visible detail and on a
// reduced copy, the detail's scroll bars with the row-order rule, the view
// mode and OK.
#include "sharpness_dlg.h"

#include "command_ids.h"
#include "help.h"
#include "kit_display.h"
#include "kit_region.h"
#include "preview_pane.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

// Lets the user try a sharpening strength on a before and an after box and keeps the chosen one in
// m_nAmount on OK. Moving the slider changes no picture; ComputePreview takes its value into
// m_nPreviewAmount and sharpens both the reduced copy and the detail with it. Scrolling runs
// PlaceDetail and then ComputeDetails, reusing that amount, so the detail matches the last preview
// even if the slider has moved since. PaintBox draws the reduced copies or the details, depending
// on m_bFitMode.
constexpr int AMOUNT_STEP = 200;
// With the step of 200 the amounts run from -1000 to 1000, and the dialog opens at 200.
constexpr int SLIDER_MIN = -5, SLIDER_MAX = 5, SLIDER_START = 1;
// The sharpening reads two pixels around each one: a detail is sharpened
// with this margin of the page around it, so that it looks as on the page.
constexpr int SHARPEN_MARGIN = 2;

// Part of the page at full size as a screen bitmap (invalid when empty).
wxBitmap RenderPart(const KitBitmap& bitmap, const KitRect& part) {
    wxImage image;
    // The target size is the bitmap's own width and height, so the part is rendered at a scale of
    // 1.
    if (part.IsEmpty() || KitRenderScaledPart(bitmap, bitmap.width, bitmap.height, part, image) != KIT_SUCCESS)
        return wxBitmap();
    return wxBitmap(image);
}

KitRect Intersect(const KitRect& a, const KitRect& b) {
    const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const int right = std::min(a.left + a.width, b.left + b.width), bottom = std::min(a.top + a.height, b.top + b.height);
    // Rectangles that do not meet give a width or height of 0 rather than a negative one, which
    // the callers then find empty.
    return KitRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

CSharpnessDlg::CSharpnessDlg(const CPageImage& page, wxWindow* parent)
    : CAdjustmentDialog(parent, IDD_SHARPNESS, HELP_TOPIC_SHARPNESS), m_page(page) {
    m_pBefore = Find<CPreviewPane>(IDC_SHARP_BEFORE);
    m_pAfter = Find<CPreviewPane>(IDC_SHARP_AFTER);
    m_pSlider = Find<wxSlider>(IDC_SHARP_SLIDER);
    m_pHScroll = Find<wxScrollBar>(IDC_SHARP_HSCROLL);
    m_pVScroll = Find<wxScrollBar>(IDC_SHARP_VSCROLL);
    m_pPreview = Find<wxButton>(IDC_SHARP_PREVIEW);
    Find<wxButton>(IDC_SHARP_VIEWMODE);
    if (!IsComplete()) return;

    m_previews.Attach(page, *m_pBefore, *m_pAfter, CPreviewCopy::Bilevel::Keep);
    m_pBefore->SetPainter([this](wxDC& dc) { PaintBox(dc, false); });
    m_pAfter->SetPainter([this](wxDC& dc) { PaintBox(dc, true); });
    const wxSize client = m_pBefore->GetClientSize();
    // One pixel is left free on each side: a client width of 202 leaves 200 for the picture, drawn
    // from 1, 1 in PaintBox.
    m_nBoxW = client.x - 2;
    m_nBoxH = client.y - 2;
    // A page no larger than the box has nothing to scroll over.
    m_fStepX = std::max(0.0f, float(page.GetWidth() - client.x) / float(m_nScrollRangeX));
    m_fStepY = std::max(0.0f, float(page.GetHeight() - client.y) / float(m_nScrollRangeY));
    PlaceDetail();
    for (wxScrollBar* bar : {m_pHScroll, m_pVScroll}) {
        bar->SetScrollbar(0, 1, bar == m_pHScroll ? m_nScrollRangeX : m_nScrollRangeY, 1);
        bar->Hide();
    }
    m_pSlider->SetRange(SLIDER_MIN, SLIDER_MAX);
    m_pSlider->SetValue(SLIDER_START);
    m_pSlider->SetFocus();
    // Needs the attached previews, the placed detail and the slider's start value, all set above,
    // so the boxes have content when the dialog opens.
    ComputePreview();

    Bind(wxEVT_SLIDER, &CSharpnessDlg::OnSlider, this, IDC_SHARP_SLIDER);
    Bind(wxEVT_BUTTON, &CSharpnessDlg::OnPreview, this, IDC_SHARP_PREVIEW);
    Bind(wxEVT_BUTTON, &CSharpnessDlg::OnViewMode, this, IDC_SHARP_VIEWMODE);
    Bind(wxEVT_BUTTON, &CSharpnessDlg::OnOk, this, wxID_OK);
    for (int id : {IDC_SHARP_HSCROLL, IDC_SHARP_VSCROLL})
        for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE})
            Bind(type, &CSharpnessDlg::OnScroll, this, id);
}

void CSharpnessDlg::PlaceDetail() {
    m_nSrcX = int(float(m_nScrollX) * m_fStepX);
    // Row-order rule: on a bottom-up page the detail's start is measured from the bottom.
    m_nSrcY = m_page.GetBitmap()->order == KitRowOrder::BottomUp
                  ? int(float(m_page.GetHeight()) - float(m_nScrollY) * m_fStepY - float(m_nBoxH))
                  : int(float(m_nScrollY) * m_fStepY);
}

KitRect CSharpnessDlg::DetailRect() const {
    return Intersect(KitRect{m_nSrcX + 1, m_nSrcY + 1, m_nBoxW, m_nBoxH},
                     KitRect{0, 0, m_page.GetWidth(), m_page.GetHeight()});
}

void CSharpnessDlg::ComputeDetails() {
    const KitRect part = DetailRect();
    m_detailBefore = RenderPart(*m_page.GetBitmap(), part);
    // Emptied first, so that an early return leaves the after box without a picture rather than
    // with the detail of an earlier position.
    m_detailAfter = wxBitmap();
    if (part.IsEmpty()) return;
    // The margin is cut at the page's edges, so its real width varies. A detail starting at column
    // 400 gets a piece from 398 and lies at 2 within it; one starting at column 1 gets a piece
    // from 0 and lies at 1. The subtraction below finds this offset.
    const KitRect around = Intersect(KitRect{part.left - SHARPEN_MARGIN, part.top - SHARPEN_MARGIN,
                                             part.width + 2 * SHARPEN_MARGIN, part.height + 2 * SHARPEN_MARGIN},
                                     KitRect{0, 0, m_page.GetWidth(), m_page.GetHeight()});
    auto piece = std::make_unique<KitBitmap>();
    if (KitCopyRect(*piece, *m_page.GetBitmap(), around) != KIT_SUCCESS) return;
    CPageImage sharpened;
    sharpened.Attach(std::move(piece));
    // A failed sharpening shows the detail unsharpened, without a message.
    sharpened.Sharpen(m_nPreviewAmount);
    m_detailAfter = RenderPart(*sharpened.GetBitmap(),
                               KitRect{part.left - around.left, part.top - around.top, part.width, part.height});
}

void CSharpnessDlg::ComputePreview() {
    // Set before ShowScrollBars, which shows the bars only once a preview exists.
    m_bPreviewDone = 1;
    ShowScrollBars();
    {
        wxBusyCursor wait;
        // Must be set before ComputeDetails, which sharpens with it. The working copy is reset
        // before it is sharpened, so that repeated previews do not add up.
        m_nPreviewAmount = m_pSlider->GetValue() * AMOUNT_STEP;
        m_previews.ResetWorking();
        m_previews.Working().Image().Sharpen(m_nPreviewAmount);
        m_previews.Working().Changed();
        ComputeDetails();
    }
    m_pBefore->Refresh(false);
    m_pAfter->Refresh(false);
}

void CSharpnessDlg::ShowScrollBars() {
    const bool shown = !m_bFitMode && m_bPreviewDone;
    m_pHScroll->Show(shown);
    m_pVScroll->Show(shown);
}

void CSharpnessDlg::PaintBox(wxDC& dc, bool after) {
    if (m_bFitMode) {
        m_previews.PaintFitted(dc, after ? m_previews.Working() : m_previews.Original());
        return;
    }
    const wxBitmap& detail = after ? m_detailAfter : m_detailBefore;
    // No valid bitmap means an empty detail or a failed copy or rendering; the box is then left
    // undrawn.
    if (!detail.IsOk()) return;
    dc.SetClippingRegion(1, 1, m_nBoxW, m_nBoxH);
    dc.DrawBitmap(detail, 1, 1);
    dc.DestroyClippingRegion();
}

void CSharpnessDlg::OnSlider(wxCommandEvent& event) {
    m_pPreview->Enable();
    event.Skip();
}

void CSharpnessDlg::OnPreview(wxCommandEvent&) {
    ComputePreview();
    // A second preview of the same value would show nothing new, so the button waits for OnSlider
    // to enable it. The focus moves on to OK, as a disabled button cannot use it.
    m_pPreview->Disable();
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();
}

void CSharpnessDlg::OnScroll(wxScrollEvent& event) {
    const bool across = event.GetId() == IDC_SHARP_HSCROLL;
    wxScrollBar* bar = across ? m_pHScroll : m_pVScroll;
    int& position = across ? m_nScrollX : m_nScrollY;
    // Positions run from 0 to the range less 1, because the thumb takes up one unit.
    const int limit = (across ? m_nScrollRangeX : m_nScrollRangeY) - 1;
    const wxEventType type = event.GetEventType();
    int next = position;
    // A line and a page step both move by one position, counted from the stored position and not
    // from the event's. Dragging and releasing the thumb take the event's position, held within
    // the limits.
    if (type == wxEVT_SCROLL_LINEUP || type == wxEVT_SCROLL_PAGEUP) next = position > 0 ? position - 1 : position;
    else if (type == wxEVT_SCROLL_LINEDOWN || type == wxEVT_SCROLL_PAGEDOWN) next = position < limit ? position + 1 : position;
    else if (type == wxEVT_SCROLL_TOP) next = 0;
    else if (type == wxEVT_SCROLL_BOTTOM) next = limit;
    else next = std::clamp(event.GetPosition(), 0, limit);
    bar->SetScrollbar(next, 1, limit + 1, 1);
    position = next;
    PlaceDetail();
    ComputeDetails();
    m_pBefore->Refresh(false);
    m_pAfter->Refresh(false);
}

void CSharpnessDlg::OnViewMode(wxCommandEvent&) {
    // Neither picture is computed again, since ComputePreview and OnScroll keep both up to date;
    // just the bars and the drawing change.
    m_bFitMode = m_bFitMode ? 0 : 1;
    ShowScrollBars();
    m_pBefore->Refresh();
    m_pAfter->Refresh();
}

void CSharpnessDlg::OnOk(wxCommandEvent& event) {
    // Reads the slider itself and not m_nPreviewAmount, so a value that was set but not previewed
    // is the one returned.
    m_nAmount = m_pSlider->GetValue() * AMOUNT_STEP;
    event.Skip();   // the standard OK closes the dialog
}
