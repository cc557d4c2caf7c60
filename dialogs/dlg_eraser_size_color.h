// Eraser size and colour dialog (template 168 of the resource bundle): the
// size as a whole number from 1 to 30, checked on OK, and the colour chosen
// with the system colour dialog and shown in a swatch. The caller sets the
// initial values, runs it through the modal seam and reads the new ones after OK.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>

class wxTextCtrl;
class wxWindow;

inline constexpr int IDD_ERASER_SIZE_COLOR = 168;
inline constexpr int IDC_ERASER_COLOR_PICK = 1043;
inline constexpr int IDC_ERASER_COLOR_SWATCH = 1046;
inline constexpr int IDC_ERASER_SIZE = 1047;

// The sizes the dialog accepts, screen pixels at actual size.
inline constexpr int ERASER_SIZE_MIN = 1;
inline constexpr int ERASER_SIZE_MAX = 30;

class DlgEraserSizeColor : public wxDialog {
public:
    // Without the resource bundle the dialog has no layout: IsLaidOut() is
    // false and it must not be shown.
    explicit DlgEraserSizeColor(wxWindow* parent);

    bool IsLaidOut() const { return m_pSizeEdit != nullptr; }
    void SetInitial(int size, const wxColour& colour);
    int GetSize() const { return m_nSize; }
    wxColour GetColor() const { return m_crColor; }

    // The data exchange: the edit shows m_nSize; on OK its text must be a
    // whole number from 1 to 30, else the check's message is shown and the
    // dialog stays open.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnPickColour(wxCommandEvent& event);
    void OnPaintSwatch(wxPaintEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnHelpKey(wxHelpEvent& event);

    int m_nSize = 0;
    int m_nInitialSize = 0;
    wxColour m_crColor = *wxWHITE;
    wxTextCtrl* m_pSizeEdit = nullptr;   // owned by the dialog
    wxWindow* m_pSwatch = nullptr;       // owned by the dialog
};
