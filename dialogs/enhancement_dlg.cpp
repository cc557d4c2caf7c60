// Tone dialog: slider ranges and their values, Preview on a reduced copy, OK.
#include "enhancement_dlg.h"

#include "command_ids.h"
#include "help.h"
#include "preview_pane.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/utils.h>

namespace {

// Each slider: its id, its range and its start (the gamma slider's start
// comes from the page).
struct SliderSpec {
    int id;
    int minimum;
    int maximum;
    int start;
};

constexpr int GAMMA_SLIDER = 2;   // index of IDC_ENH_LEVEL_C
constexpr std::array<SliderSpec, CEnhancementDlg::SLIDER_COUNT> kSliders = {{
    {IDC_ENH_LEVEL_A, -5, 5, 1},
    {IDC_ENH_LEVEL_B, -5, 5, 1},
    {IDC_ENH_LEVEL_C, 0, 10, 0},
    {IDC_ENH_LEVEL_D, -5, 5, 1},
    {IDC_ENH_FACTOR_1, 0, 10, 5},
    {IDC_ENH_FACTOR_2, 0, 10, 5},
    {IDC_ENH_FACTOR_3, 0, 10, 5},
}};

// Slider positions to values: levels in steps of 200 (-1000 .. 1000), gamma
// in steps of 49 hundredths from 10 (10 .. 500), factors in fifths (0 .. 2).
constexpr int LEVEL_STEP = 200;
constexpr int GAMMA_STEP = 49;
constexpr int GAMMA_BASE = 10;
constexpr double FACTOR_STEPS_PER_UNIT = 5.0;

}  // namespace

CEnhancementDlg::CEnhancementDlg(const CPageImage& page, wxWindow* parent)
    : CAdjustmentDialog(parent, IDD_TONE, HELP_TOPIC_TONE) {
    for (size_t i = 0; i < kSliders.size(); ++i) m_pSliders[i] = Find<wxSlider>(kSliders[i].id);
    m_pPreview = Find<wxButton>(IDC_ENH_PREVIEW);
    CPreviewPane* before = Find<CPreviewPane>(IDC_ENH_BEFORE);
    CPreviewPane* after = Find<CPreviewPane>(IDC_ENH_AFTER);
    if (!IsComplete()) return;
    // The gamma slider starts at the page's own gamma, in whole steps.
    const int gammaStart = page.GetToneValue() / GAMMA_STEP;
    for (size_t i = 0; i < kSliders.size(); ++i) {
        m_pSliders[i]->SetRange(kSliders[i].minimum, kSliders[i].maximum);
        m_pSliders[i]->SetValue(i == GAMMA_SLIDER ? gammaStart : kSliders[i].start);
        Bind(wxEVT_SLIDER, &CEnhancementDlg::OnSlider, this, kSliders[i].id);
    }
    m_previews.Attach(page, *before, *after, CPreviewCopy::Bilevel::Keep);
    m_pPreview->Disable();
    Bind(wxEVT_BUTTON, &CEnhancementDlg::OnPreview, this, IDC_ENH_PREVIEW);
    Bind(wxEVT_BUTTON, &CEnhancementDlg::OnOk, this, wxID_OK);
}

CToneSettings CEnhancementDlg::SettingsOfSliders() const {
    CToneSettings s;
    s.nLevelA = m_pSliders[0]->GetValue() * LEVEL_STEP;
    s.nLevelB = m_pSliders[1]->GetValue() * LEVEL_STEP;
    s.nLevelC = m_pSliders[GAMMA_SLIDER]->GetValue() * GAMMA_STEP + GAMMA_BASE;
    s.nLevelD = m_pSliders[3]->GetValue() * LEVEL_STEP;
    s.dFactor1 = m_pSliders[4]->GetValue() / FACTOR_STEPS_PER_UNIT;
    s.dFactor2 = m_pSliders[5]->GetValue() / FACTOR_STEPS_PER_UNIT;
    s.dFactor3 = m_pSliders[6]->GetValue() / FACTOR_STEPS_PER_UNIT;
    return s;
}

void CEnhancementDlg::OnSlider(wxCommandEvent& event) {
    m_pPreview->Enable();
    event.Skip();
}

void CEnhancementDlg::OnPreview(wxCommandEvent&) {
    {
        wxBusyCursor wait;
        m_previews.ResetWorking();
        ApplyToneSettings(m_previews.Working().Image(), SettingsOfSliders());
        m_previews.Working().Changed();
    }
    m_previews.RefreshAfter();
    m_pPreview->Disable();
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();
}

void CEnhancementDlg::OnOk(wxCommandEvent& event) {
    m_values = SettingsOfSliders();
    event.Skip();   // the standard OK closes the dialog
}
