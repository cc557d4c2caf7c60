// Straighten by angle: the angle field with its range, the spin, the two
// directions, Apply and the changed flag.
#include "deskew_angle_dlg.h"

#include "command_ids.h"
#include "float_range_validator.h"
#include "help.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// The angle's range in degrees, of the field and of the spin.
constexpr float MIN_ANGLE_DEGREES = 1.0f;
constexpr float MAX_ANGLE_DEGREES = 10.0f;

}  // namespace

DeskewAngleDlg::DeskewAngleDlg(wxWindow* parent, std::function<void(float)> apply)
    : CAdjustmentDialog(parent, IDD_DESKEW_ANGLE, HELP_TOPIC_DESKEW_ANGLE), m_apply(std::move(apply)) {
    m_pAngle = Find<wxTextCtrl>(IDC_DESKEW_ANGLE);
    m_spin = Find<wxSpinButton>(IDC_DESKEW_SPIN);
    m_pNegative = Find<wxRadioButton>(IDC_DESKEW_DIR_NEGATIVE);
    Find<wxRadioButton>(IDC_DESKEW_DIR_POSITIVE);
    m_pApply = Find<wxButton>(IDC_DESKEW_APPLY);
    if (!IsComplete()) return;
    m_pAngle->SetValidator(CFloatRangeValidator(&m_fAngle, MIN_ANGLE_DEGREES, MAX_ANGLE_DEGREES));
    m_spin->SetRange(int(MIN_ANGLE_DEGREES), int(MAX_ANGLE_DEGREES));
    m_pNegative->SetValue(true);
    Bind(wxEVT_TEXT, &DeskewAngleDlg::OnAngleText, this, IDC_DESKEW_ANGLE);
    Bind(wxEVT_RADIOBUTTON, &DeskewAngleDlg::OnDirection, this, IDC_DESKEW_DIR_NEGATIVE);
    Bind(wxEVT_RADIOBUTTON, &DeskewAngleDlg::OnDirection, this, IDC_DESKEW_DIR_POSITIVE);
    Bind(wxEVT_SPIN_UP, &DeskewAngleDlg::OnSpin, this, IDC_DESKEW_SPIN);
    Bind(wxEVT_SPIN_DOWN, &DeskewAngleDlg::OnSpin, this, IDC_DESKEW_SPIN);
    Bind(wxEVT_BUTTON, &DeskewAngleDlg::OnApply, this, IDC_DESKEW_APPLY);
}

bool DeskewAngleDlg::TransferDataToWindow() {
    m_fAngle = 0.0f;
    return CAdjustmentDialog::TransferDataToWindow();
}

bool DeskewAngleDlg::TransferDataFromWindow() {
    m_fAngle = 0.0f;
    return CAdjustmentDialog::TransferDataFromWindow();
}

void DeskewAngleDlg::MarkChanged() {
    m_bChanged = 1;
    m_pApply->Enable();
}

void DeskewAngleDlg::OnAngleText(wxCommandEvent&) { MarkChanged(); }

void DeskewAngleDlg::OnDirection(wxCommandEvent& event) {
    m_nDirection = event.GetId() == IDC_DESKEW_DIR_POSITIVE ? 1 : 0;
    MarkChanged();
}

// The spin steps the typed angle by a whole degree within its range; the
// field holds the value, so the spin's own position follows it.
void DeskewAngleDlg::OnSpin(wxSpinEvent& event) {
    const std::string text = m_pAngle->GetValue().utf8_string();
    float typed = 0.0f;
    if (std::from_chars(text.data(), text.data() + text.size(), typed).ec != std::errc()) typed = 0.0f;
    const bool up = event.GetEventType() == wxEVT_SPIN_UP;
    const float stepped = up ? std::floor(typed) + 1.0f : std::ceil(typed) - 1.0f;
    const int angle = int(std::clamp(stepped, MIN_ANGLE_DEGREES, MAX_ANGLE_DEGREES));
    event.Veto();
    m_spin->SetValue(angle);
    m_pAngle->SetValue(std::to_string(angle));   // reported like typing: the dialog is changed
}

void DeskewAngleDlg::OnApply(wxCommandEvent&) {
    // A text out of range or not a number is refused by the exchange's message.
    if (!Validate() || !TransferDataFromWindow()) return;
    // The direction is read from the buttons, as shown.
    const float degrees = m_pNegative->GetValue() ? -m_fAngle : m_fAngle;
    m_bChanged = 0;
    m_apply(degrees);
    m_pApply->Disable();
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();
}
