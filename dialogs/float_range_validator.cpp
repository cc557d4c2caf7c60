// Float data exchange with a text field, with the framework's range check.
#include "float_range_validator.h"

#include "message_box.h"
#include "message_ids.h"

#include <wx/textctrl.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

namespace {

// Six significant digits, as the framework shows and names floats.
std::string FormatFloat(float value) {
    char text[32];
    // Rounding to six digits hides float noise: 0.1f appears as 0.1, and 10.0f as 10. The longest
    // result fits easily in the buffer.
    std::snprintf(text, sizeof text, "%.6g", double(value));
    return text;
}

}  // namespace

// Clone() copies the pointer, so a cloned validator exchanges data with the same member as the one
// it came from.
CFloatRangeValidator::CFloatRangeValidator(float* value, float minimum, float maximum)
    : m_pValue(value), m_fMinimum(minimum), m_fMaximum(maximum) {}

bool CFloatRangeValidator::ReadNumber(float& value) const {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!field) return false;
    const std::string text = field->GetValue().utf8_string();
    // Spaces around the number are allowed, nothing else beside it.
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    // An empty or blank field is not a number.
    if (first == last) return false;
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + last, value);
    // Text left over after the number, as in "1.5x", makes the read fail.
    return error == std::errc() && end == text.data() + last;
}

// Checks the field without touching the member; storing is left to TransferFromWindow().
bool CFloatRangeValidator::Validate(wxWindow*) {
    float value = 0.0f;
    const bool number = ReadNumber(value);
    // Both limits are allowed. A typed "nan" parses as a number but fails both comparisons, so it
    // gets the range message.
    if (number && value >= m_fMinimum && value <= m_fMaximum) return true;
    if (number)
        ShowMessageWith(MSG_DDX_NUMBER_RANGE, 0, MB_ICONEXCLAMATION, {FormatFloat(m_fMinimum), FormatFloat(m_fMaximum)});
    else
        ShowMessage(MSG_DDX_NOT_A_NUMBER, 0, MB_ICONEXCLAMATION);
    if (auto* field = dynamic_cast<wxTextCtrl*>(GetWindow())) {
        field->SetFocus();
        field->SelectAll();
    }
    return false;
}

bool CFloatRangeValidator::TransferToWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!field || !m_pValue) return false;
    // ChangeValue() sets the text without sending a text event, so handlers do not take it for
    // typing.
    field->ChangeValue(FormatFloat(*m_pValue));
    return true;
}

// The range is not tested here, so Validate() has to run first. Text that is not a number leaves
// the member as it was.
bool CFloatRangeValidator::TransferFromWindow() {
    float value = 0.0f;
    if (!m_pValue || !ReadNumber(value)) return false;
    *m_pValue = value;
    return true;
}
