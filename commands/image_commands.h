// The one-page image commands: the three rotations, automatic deskew, the
// document and photo enhancements, the kit filters and the colour depths.
// Each changes the current page as one undo step on a common skeleton
// (readiness, selection off, resolution limit, copy of the page, operation,
// undo step, result, relayout), drops its step again when the change failed,
// and records nothing when the operation left the page as it was.
#pragma once

#include <functional>

class CPageImage;
class IPageCommandHost;

class CImageCommands {
public:
    explicit CImageCommands(IPageCommandHost& host) : m_host(host) {}
    CImageCommands(const CImageCommands&) = delete;
    CImageCommands& operator=(const CImageCommands&) = delete;

    // commandId: ID_ROTATE_RIGHT, ID_ROTATE_LEFT or ID_ROTATE_180.
    void Rotate(int commandId);
    void AutoDeskew();
    // commandId: one of ID_DOC_ENHANCE_A1 .. ID_DOC_ENHANCE_COMBINED.
    void EnhanceDocument(int commandId);
    void EnhancePhoto();
    // commandId: ID_IMAGE_FILTER_A .. ID_IMAGE_FILTER_D.
    void ApplyKitFilter(int commandId);
    // commandId: ID_COLOR_BILEVEL, ID_COLOR_GRAY, ID_COLOR_PALETTE or ID_COLOR_FULL.
    void SetColorDepth(int commandId);

    // Enabling: one page selected; bilevel and palette also not for a JPEG
    // document (the extension compared ignoring case for bilevel, exactly for palette).
    bool CanRunOnPage() const;
    bool CanSetBilevel() const;
    bool CanSetPalette() const;

    // Lowest horizontal resolutions (dots per inch) the libraries accept.
    static constexpr int LIBRARY_MIN_DPI = 100;
    static constexpr int SHARPEN_TEXT_MIN_DPI = 200;
    // kitFailureString of a kit operation whose result is not looked at.
    static constexpr int KIT_RESULT_NOT_CHECKED = -1;

    // The skeleton, also for the commands that ask a dialog first.
    // minimumDpi: 0 none, else the lowest horizontal resolution accepted.
    // kitFailureString > 0: a kit operation (a result above 0 is success,
    // else that message); KIT_RESULT_NOT_CHECKED: a kit operation that always
    // stands; 0: a library operation, reported by ReportResult.
    void Run(int minimumDpi, int kitFailureString, const std::function<int(CPageImage&)>& operation);

private:
    IPageCommandHost& m_host;
};
