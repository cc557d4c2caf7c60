// Data exchange of a float member with a text field, as the dialogs' framework
// does it: shown with six significant digits, read back as a number, and
// refused on OK (or whenever the dialog validates) when the text is not a
// number or lies outside the range, with the framework's own message; the
// field then takes the focus with its text selected.
#pragma once

#include <wx/validate.h>

class CFloatRangeValidator : public wxValidator {
public:
    // value: the member exchanged (not owned; it outlives the dialog's controls).
    CFloatRangeValidator(float* value, float minimum, float maximum);

    wxObject* Clone() const override { return new CFloatRangeValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    // The field's number; false when its text is not one.
    bool ReadNumber(float& value) const;

    float* m_pValue;
    float m_fMinimum;
    float m_fMaximum;
};
