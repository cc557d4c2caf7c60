// Trim to paper size (template 133): a small picture of the page with the
// frame of the chosen paper size on it, which the mouse drags to the part of
// the page to keep. The dialog changes nothing; on OK its caller cuts the page
// to the frame when the paper fits the page and the frame was placed or moved.
#pragma once

#include "adjustment_dialog.h"
#include "trim_frame.h"

#include <wx/bitmap.h>

class CPageImage;
class CPreviewPane;
class wxChoice;
class wxMouseCaptureLostEvent;
class wxMouseEvent;

class CTrimdlg : public CAdjustmentDialog {
public:
    // page: the current page, read while the dialog is open, not kept.
    CTrimdlg(const CPageImage& page, wxWindow* parent);

    // After OK: the frame in page pixels, and whether to cut at all.
    KitRect GetTrimRect() const { return m_frame.ToPageRect(m_frame.Frame()); }
    bool IsFits() const { return m_frame.IsFits(); }
    bool IsUseFrame() const { return m_bUseFrame; }
    // The frame as drawn, and its geometry.
    const CTrimFrame& GetFrame() const { return m_frame; }

private:
    void PlaceFrame();
    void Paint(wxDC& dc);
    // Repaints the preview where the frame was and where it is.
    void RefreshFrame(const CTrimRect& before);

    void OnPaper(wxCommandEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    const CPageImage& m_page;
    CTrimFrame m_frame;
    CPreviewPane* m_pPreview = nullptr;
    wxChoice* m_pPaper = nullptr;
    wxBitmap m_picture;        // the page as drawn in the preview
    wxPoint m_ptAnchor;        // where the left button went down (preview pixels)
    bool m_bDragging = false;
    bool m_bUseFrame = false;  // set when the frame is placed or moved, cleared by a press
};
