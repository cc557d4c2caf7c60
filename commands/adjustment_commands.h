// The image commands that ask a dialog first: straighten by angle, tone,
// photo scene, size and resolution, sharpness and trim. Each takes the
// current page to its dialog and, when the user confirms, changes the page as
// one undo step on the image commands' skeleton; straighten by angle also
// turns the page at each Apply of its dialog, one step each time.
#pragma once

class CImageCommands;
class CPageImage;
class IAdjustmentDialogs;
class IPageCommandHost;

class CAdjustmentCommands {
public:
    CAdjustmentCommands(IPageCommandHost& host, CImageCommands& imageCommands, IAdjustmentDialogs& dialogs)
        : m_host(host), m_imageCommands(imageCommands), m_dialogs(dialogs) {}
    CAdjustmentCommands(const CAdjustmentCommands&) = delete;
    CAdjustmentCommands& operator=(const CAdjustmentCommands&) = delete;

    void DeskewByAngle();   // ID_IMAGE_DESKEW_ANGLE
    void AdjustTone();      // ID_IMAGE_TONE
    void EnhanceScene();    // ID_PHOTO_SCENE_ENHANCE
    void ChangeResolution();  // ID_IMAGE_RESOLUTION
    void Sharpen();         // ID_IMAGE_SHARPNESS
    void Trim();            // ID_IMAGE_TRIM

private:
    // The current page once the working copy is ready; null otherwise (the
    // readiness message is shown then) or without a page.
    CPageImage* ReadyPage();
    // Turns the current page by degrees (positive clockwise) through the
    // deskew library; a zero angle is refused with its message.
    void TurnByAngle(float degrees);

    IPageCommandHost& m_host;
    CImageCommands& m_imageCommands;
    IAdjustmentDialogs& m_dialogs;
};
