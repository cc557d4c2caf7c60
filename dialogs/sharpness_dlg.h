// Sharpness (template 150): a slider sets the strength in eleven steps;
// Preview sharpens and the two boxes show the page before and after, either
// as whole pages fitted into the boxes or as a detail at full size that the
// two scroll bars move over the page. On OK the caller sharpens the page.
#pragma once

#include "adjustment_dialog.h"
#include "before_after_previews.h"

#include <wx/bitmap.h>

class CPageImage;
class CPreviewPane;
class wxButton;
class wxScrollBar;
class wxScrollEvent;
class wxSlider;

class CSharpnessDlg : public CAdjustmentDialog {
public:
    // page: the current page, read while the dialog is open, not kept.
    CSharpnessDlg(const CPageImage& page, wxWindow* parent);

    // Read after OK: slider position * 200, -1000 to 1000.
    int GetAmount() const { return m_nAmount; }

    // What the boxes show: whole pages, or the detail from this page pixel on
    // (the vertical start counted from the bottom for a bottom-up page).
    bool IsFitMode() const { return m_bFitMode != 0; }
    wxPoint GetDetailStart() const { return wxPoint(m_nSrcX, m_nSrcY); }
    wxSize GetDetailSize() const { return wxSize(m_nBoxW, m_nBoxH); }
    // The pictures of the boxes: the fitted copies, and the two details.
    const CBeforeAfterPreviews& Previews() const { return m_previews; }
    const wxBitmap& GetDetailBefore() const { return m_detailBefore; }
    const wxBitmap& GetDetailAfter() const { return m_detailAfter; }

private:
    // The detail's start from the scroll positions.
    void PlaceDetail();
    // The detail's page rectangle: from (m_nSrcX + 1, m_nSrcY + 1), box-sized, within the page.
    KitRect DetailRect() const;
    // Both details of the current place, the right one sharpened by the last Preview's amount.
    void ComputeDetails();
    void ComputePreview();
    void ShowScrollBars();
    void PaintBox(wxDC& dc, bool after);

    void OnSlider(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnViewMode(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    const CPageImage& m_page;
    CBeforeAfterPreviews m_previews;
    wxBitmap m_detailBefore;
    wxBitmap m_detailAfter;
    CPreviewPane* m_pBefore = nullptr;
    CPreviewPane* m_pAfter = nullptr;
    wxSlider* m_pSlider = nullptr;
    wxScrollBar* m_pHScroll = nullptr;
    wxScrollBar* m_pVScroll = nullptr;
    wxButton* m_pPreview = nullptr;

    int m_nAmount = 0;          // the result
    int m_nPreviewAmount = 0;   // the amount the right box shows
    int m_nBoxW = 0, m_nBoxH = 0;
    int m_nSrcX = 0, m_nSrcY = 0;
    float m_fStepX = 0, m_fStepY = 0;   // page pixels per scroll step
    int m_nScrollX = 0, m_nScrollY = 0;
    int m_nScrollRangeX = 100, m_nScrollRangeY = 100;
    int m_bFitMode = 0;
    int m_bPreviewDone = 0;
};
