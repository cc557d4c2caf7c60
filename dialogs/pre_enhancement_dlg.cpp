// Scene dialog: the scene group, Preview on a reduced copy, the chosen scene.
#include "pre_enhancement_dlg.h"

#include "command_ids.h"
#include "help.h"
#include "preview_pane.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

namespace {

constexpr std::array<int, CPreEnhancementDlg::SCENE_COUNT> kSceneIds = {IDC_SCENE_1, IDC_SCENE_2, IDC_SCENE_3,
                                                                        IDC_SCENE_4, IDC_SCENE_5};

}  // namespace

CPreEnhancementDlg::CPreEnhancementDlg(const CPageImage& page, wxWindow* parent)
    : CAdjustmentDialog(parent, IDD_SCENE, HELP_TOPIC_SCENE) {
    for (size_t i = 0; i < kSceneIds.size(); ++i) m_pScenes[i] = Find<wxRadioButton>(kSceneIds[i]);
    m_pPreview = Find<wxButton>(IDC_ENH_PREVIEW);
    CPreviewPane* before = Find<CPreviewPane>(IDC_ENH_BEFORE);
    CPreviewPane* after = Find<CPreviewPane>(IDC_ENH_AFTER);
    if (!IsComplete()) return;
    // The treatment works in colour, so the preview reduces bilevel pages too.
    m_previews.Attach(page, *before, *after, CPreviewCopy::Bilevel::Reduce);
    m_pScenes[0]->SetValue(true);
    for (int id : kSceneIds) Bind(wxEVT_RADIOBUTTON, &CPreEnhancementDlg::OnScene, this, id);
    Bind(wxEVT_BUTTON, &CPreEnhancementDlg::OnPreview, this, IDC_ENH_PREVIEW);
}

bool CPreEnhancementDlg::TransferDataFromWindow() {
    for (size_t i = 0; i < m_pScenes.size(); ++i)
        if (m_pScenes[i]->GetValue()) m_nScene = int(i);
    return CAdjustmentDialog::TransferDataFromWindow();
}

// Another scene: the right box shows the page untreated until Preview.
void CPreEnhancementDlg::OnScene(wxCommandEvent&) {
    m_previews.ResetWorking();
    m_previews.RefreshAfter();
    m_pPreview->Enable();
}

void CPreEnhancementDlg::OnPreview(wxCommandEvent&) {
    TransferDataFromWindow();
    {
        wxBusyCursor wait;
        m_previews.ResetWorking();
        // The preview shows what the library made of the copy, failed or not.
        m_previews.Working().Image().EnhancePhoto(m_nScene);
        m_previews.Working().Changed();
    }
    m_previews.RefreshAfter();
    m_pPreview->Disable();
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();
}
