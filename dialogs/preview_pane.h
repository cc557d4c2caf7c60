// A preview box of a dialog: a plain window, laid out by the dialog's
// template (class wxPanel, subclass CPreviewPane), that takes no focus and is
// painted by its dialog through a painter callback on an erased background.
#pragma once

#include <wx/panel.h>

#include <functional>

class CPreviewPane : public wxPanel {
public:
    using Painter = std::function<void(wxDC& dc)>;

    CPreviewPane();
    void SetPainter(Painter painter) { m_painter = std::move(painter); }

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);

    Painter m_painter;
    wxDECLARE_DYNAMIC_CLASS(CPreviewPane);
};
