// Zoom toolbar: the zoom buttons of layout 137 and the zoom box, a drop-down
// combo box in place of the layout's ID_ZOOM_COMBO entry. The box offers the
// preset zooms, accepts typed percentages (digits, "." and "%" only; anything
// else beeps and restores the previous text), applies a pick or Enter to the
// view through the frame, and shows the zoom the view reports back.
#pragma once

#include <wx/aui/auibar.h>
#include <wx/combobox.h>

#include <string>

class CMainFrame;

// The zoom box: a drop-down combo box in the font of string 142.
class CZoomComboBox : public wxComboBox {
public:
    CZoomComboBox(wxWindow* parent, int id, int widthPx);

private:
    int m_nFontHeight = -16;   // character height in pixels (negative: without leading)
    int m_nFontWeight = 400;
    std::string m_strFontFace;
};

class CViewToolBar : public wxAuiToolBar {
public:
    CViewToolBar(CMainFrame* frame, wxWindow* parent);

    // Fills the bar from layout 137 and creates the zoom box with its entries
    // ("100%" shown). The zoom box is there even without the layout.
    void LoadToolBar();
    // Shows percent: fit modes as given, other modes clamped to 10..500;
    // "%.1f%%" with a trailing ".0" dropped (100.0% shows 100%, 37.5% stays).
    void SetZoomText(float percent, int mode);
    // The apply step: m_strZoom as a number, shown as an explicit zoom and
    // handed to the view (which answers with the zoom it really uses).
    void ApplyZoomText();

    const std::string& GetZoomText() const { return m_strZoom; }
    float GetZoomPercent() const { return m_fZoomPercent; }
    CZoomComboBox* GetZoomBox() const { return m_wndZoom; }

    // The leading decimal number of text ("150%" is 150, "%" is 0).
    static float ParseZoomPercent(const std::string& text);

    static constexpr int ZOOM_BOX_WIDTH = 100;       // pixels
    static constexpr int ZOOM_BOX_DROP_HEIGHT = 275; // pixels

private:
    void OnZoomEditUpdate(wxCommandEvent& event);
    void OnZoomSelChange(wxCommandEvent& event);
    void OnZoomEnter(wxCommandEvent& event);
    void ShowText(const std::string& text);

    CMainFrame* m_pFrame;              // the frame that holds the bar
    CZoomComboBox* m_wndZoom = nullptr;  // owned by the toolkit (child)
    std::string m_strZoom;             // the text shown in the zoom box
    float m_fZoomPercent = 0.0f;       // the zoom last shown, in percent
};
