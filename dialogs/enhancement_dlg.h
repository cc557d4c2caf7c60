// Tone (template 144): seven sliders for brightness, contrast, gamma,
// saturation and the red, green and blue factors, with the page on the left
// and, after Preview, the page with those settings on the right. On OK the
// caller applies the same settings to the page.
#pragma once

#include "adjustment_dialog.h"
#include "before_after_previews.h"
#include "tone_settings.h"

#include <array>

class CPageImage;
class wxButton;
class wxSlider;

class CEnhancementDlg : public CAdjustmentDialog {
public:
    // page: the current page, read while the dialog is open, not kept.
    CEnhancementDlg(const CPageImage& page, wxWindow* parent);

    // Read after OK: the settings of the slider positions.
    const CToneSettings& GetValues() const { return m_values; }
    // The two previews (the right one holds the last Preview's result).
    const CBeforeAfterPreviews& Previews() const { return m_previews; }

    static constexpr int SLIDER_COUNT = 7;

private:
    CToneSettings SettingsOfSliders() const;
    void OnSlider(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    std::array<wxSlider*, SLIDER_COUNT> m_pSliders{};
    wxButton* m_pPreview = nullptr;
    CBeforeAfterPreviews m_previews;
    CToneSettings m_values;
};
