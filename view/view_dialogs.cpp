// The adjustment dialogs, opened over the view's frame.
#include "view_dialogs.h"

#include "deskew_angle_dlg.h"
#include "enhancement_dlg.h"
#include "image_view.h"
#include "message_box.h"
#include "pre_enhancement_dlg.h"
#include "resolution_dlg.h"
#include "sharpness_dlg.h"
#include "trim_dlg.h"

// Runs one modal dialog per call and copies its values out only when it ends with IDOK. After any
// other ending the method returns false and the caller's choice is as it was, so it may be read
// only after true. The dialog is a local object, so its values are fetched before the method
// returns. The deskew dialog works through the apply callback instead of the page.
bool CViewDialogs::RunDeskewAngle(CPageImage&, const std::function<void(float)>& apply, CDeskewAngleChoice& choice) {
    DeskewAngleDlg dialog(m_view.GetFrame(), apply);
    if (dialog.RunModal() != IDOK) return false;
    choice = CDeskewAngleChoice{dialog.IsChanged(), dialog.GetDirection(), dialog.GetAngle()};
    return true;
}

bool CViewDialogs::RunTone(CPageImage& page, CToneSettings& choice) {
    CEnhancementDlg dialog(page, m_view.GetFrame());
    if (dialog.RunModal() != IDOK) return false;
    choice = dialog.GetValues();
    return true;
}

bool CViewDialogs::RunScene(CPageImage& page, int& scene) {
    CPreEnhancementDlg dialog(page, m_view.GetFrame());
    if (dialog.RunModal() != IDOK) return false;
    scene = dialog.GetScene();
    return true;
}

bool CViewDialogs::RunResolution(CPageImage& page, CResolutionChoice& choice) {
    CResolutionDlg dialog(page, m_view.GetFrame());
    if (dialog.RunModal() != IDOK) return false;
    dialog.GetResult(choice.nWidth, choice.nHeight, choice.nDpi);
    return true;
}

bool CViewDialogs::RunSharpness(CPageImage& page, int& amount) {
    CSharpnessDlg dialog(page, m_view.GetFrame());
    if (dialog.RunModal() != IDOK) return false;
    amount = dialog.GetAmount();
    return true;
}

bool CViewDialogs::RunTrim(CPageImage& page, CTrimChoice& choice) {
    CTrimdlg dialog(page, m_view.GetFrame());
    if (dialog.RunModal() != IDOK) return false;
    // The values go in by position, so their order here must match the one CTrimChoice expects:
    // rectangle, fits, use frame.
    choice = CTrimChoice{dialog.GetTrimRect(), dialog.IsFits(), dialog.IsUseFrame()};
    return true;
}
