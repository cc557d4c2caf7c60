// The dialog-led image commands: the dialog's choice, then the skeleton.
#include "adjustment_commands.h"

#include "adjustment_dialogs.h"
#include "image_commands.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_command_host.h"
#include "page_store.h"
#include "report_result.h"
#include "tone_settings.h"

// Gates, asks and applies the dialog-led page changes. ReadyPage hands out a pointer that serves
// only to fill the dialog; the change itself is a lambda given to m_imageCommands.Run, which works
// on the page passed to it, not on that pointer. Choices are captured by value, so the lambda does
// not depend on the command's locals. A null page or an unconfirmed dialog ends a command before
// Run, so no step starts.
CPageImage* CAdjustmentCommands::ReadyPage() {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return nullptr;
    CPageStore* store = m_host.GetPageStore();
    CPageImage* image = store ? store->GetPage() : nullptr;
    return image && image->HasBitmap() ? image : nullptr;
}

// Both the dialog's Apply and its OK end here, so the zero check covers either way in.
void CAdjustmentCommands::TurnByAngle(float degrees) {
    if (degrees == 0.0f) {
        ShowMessage(MSG_ANGLE_ZERO, CAPTION_APP, MB_ICONHAND);
        return;
    }
    m_imageCommands.Run(CImageCommands::LIBRARY_MIN_DPI, 0,
                        [degrees](CPageImage& image) { return image.DeskewByAngle(degrees); });
}

void CAdjustmentCommands::DeskewByAngle() {
    CPageImage* image = ReadyPage();
    if (!image) return;
    // Hidden before the dialog opens, so it is hidden even when the user cancels.
    m_host.HideSelection();
    CDeskewAngleChoice choice;
    // After an Apply with nothing changed since, OK has nothing left to do.
    if (!m_dialogs.RunDeskewAngle(*image, [this](float degrees) { TurnByAngle(degrees); }, choice) ||
        !choice.bChanged)
        return;
    // Apply passes an angle already signed, while OK gives size and direction apart: 2.5 with
    // direction 1 turns by 2.5, with direction 0 by -2.5.
    TurnByAngle(choice.nDirection == 1 ? choice.fAngle : -choice.fAngle);
}

void CAdjustmentCommands::AdjustTone() {
    CPageImage* image = ReadyPage();
    CToneSettings settings;
    // The null test must stand first, as the dialog call dereferences image.
    if (!image || !m_dialogs.RunTone(*image, settings)) return;
    m_imageCommands.Run(0, CImageCommands::KIT_RESULT_NOT_CHECKED,
                        [settings](CPageImage& page) { return ApplyToneSettings(page, settings); });
}

void CAdjustmentCommands::EnhanceScene() {
    CPageImage* image = ReadyPage();
    int scene = 0;
    if (!image || !m_dialogs.RunScene(*image, scene)) return;
    m_imageCommands.Run(0, 0, [scene](CPageImage& page) { return page.EnhancePhoto(scene); });
}

void CAdjustmentCommands::ChangeResolution() {
    CPageImage* image = ReadyPage();
    if (!image) return;
    // Taken before the dialog runs, as the baseline for its answer; the resolution compared is the
    // horizontal one.
    const CResolutionChoice before{image->GetWidth(), image->GetHeight(), image->GetXResolution()};
    CResolutionChoice choice;
    if (!m_dialogs.RunResolution(*image, choice)) return;
    // Confirmed unchanged: nothing to resample, nothing to undo.
    if (choice.nWidth == before.nWidth && choice.nHeight == before.nHeight && choice.nDpi == before.nDpi) return;
    // One differing value is enough to get here: the same width and height with 200 dpi in place
    // of 300 still runs.
    m_imageCommands.Run(0, MSG_RESIZE_FAILED, [choice](CPageImage& page) {
        return page.Resize(choice.nWidth, choice.nHeight, choice.nDpi);
    });
}

void CAdjustmentCommands::Sharpen() {
    CPageImage* image = ReadyPage();
    int amount = 0;
    if (!image || !m_dialogs.RunSharpness(*image, amount)) return;
    m_imageCommands.Run(0, MSG_SHARPEN_FAILED, [amount](CPageImage& page) { return page.Sharpen(amount); });
}

void CAdjustmentCommands::Trim() {
    CPageImage* image = ReadyPage();
    CTrimChoice choice;
    if (!image || !m_dialogs.RunTrim(*image, choice)) return;
    // Reached only after OK, but ahead of the test below, so the selection goes even when nothing
    // is cut.
    m_host.HideSelection();
    // A paper not smaller than the page, or a frame only pressed, cuts nothing.
    if (!choice.bFits || !choice.bUseFrame) return;
    m_imageCommands.Run(0, MSG_TRIM_FAILED, [choice](CPageImage& page) { return page.Crop(choice.rect); });
}
