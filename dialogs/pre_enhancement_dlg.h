// Photo scene (template 148): five choices, the photo library's automatic
// enhancement and four preset scenes, with the page on the left and, after
// Preview, the page so treated on the right. On OK the caller treats the page.
#pragma once

#include "adjustment_dialog.h"
#include "before_after_previews.h"

#include <array>

class CPageImage;
class wxButton;
class wxRadioButton;

class CPreEnhancementDlg : public CAdjustmentDialog {
public:
    // page: the current page, read while the dialog is open, not kept.
    CPreEnhancementDlg(const CPageImage& page, wxWindow* parent);

    // Read after OK: 0 automatic enhancement, 1 to 4 the preset scenes.
    int GetScene() const { return m_nScene; }
    const CBeforeAfterPreviews& Previews() const { return m_previews; }

    // The chosen scene is the index of the checked button in the group.
    bool TransferDataFromWindow() override;

    static constexpr int SCENE_COUNT = 5;

private:
    void OnScene(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);

    std::array<wxRadioButton*, SCENE_COUNT> m_pScenes{};
    wxButton* m_pPreview = nullptr;
    CBeforeAfterPreviews m_previews;
    int m_nScene = 0;
};
