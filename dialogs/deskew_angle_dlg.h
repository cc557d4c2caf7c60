// Straighten by angle (template 136): the user types or spins an angle of 1
// to 10 degrees and picks a turning direction; Apply turns the page at once
// through its caller and leaves the dialog open for further tries, OK closes
// it for the caller to turn the page once more when something changed since.
#pragma once

#include "adjustment_dialog.h"

#include <functional>

class wxButton;
class wxRadioButton;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class DeskewAngleDlg : public CAdjustmentDialog {
public:
    // apply turns the page by the signed angle in degrees (positive clockwise).
    DeskewAngleDlg(wxWindow* parent, std::function<void(float degrees)> apply);

    // Read after OK.
    bool IsChanged() const { return m_bChanged != 0; }
    int GetDirection() const { return m_nDirection; }   // 0 anticlockwise, 1 clockwise
    float GetAngle() const { return m_fAngle; }          // degrees, 1 to 10

    // Each exchange starts from 0, so the field opens at 0 and a refused
    // text leaves the angle at 0.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void MarkChanged();
    void OnAngleText(wxCommandEvent& event);
    void OnDirection(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnApply(wxCommandEvent& event);

    std::function<void(float)> m_apply;
    int m_bChanged = 0;      // changed since opening or since the last Apply
    int m_nDirection = 0;    // 0: IDC_DESKEW_DIR_NEGATIVE chosen; 1: IDC_DESKEW_DIR_POSITIVE
    float m_fAngle = 0.0f;   // degrees as typed
    wxTextCtrl* m_pAngle = nullptr;
    wxSpinButton* m_spin = nullptr;
    wxRadioButton* m_pNegative = nullptr;
    wxButton* m_pApply = nullptr;
};
