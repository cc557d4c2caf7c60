// The one-page image commands on their common skeleton, and their enabling.
#include "image_commands.h"

#include "command_ids.h"
#include "edit_history.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_command_host.h"
#include "page_store.h"
#include "report_result.h"

#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

namespace {

// Rotation angles in hundredths of a degree, clockwise positive.
constexpr int ROTATE_RIGHT_HUNDREDTHS = 9000;
constexpr int ROTATE_LEFT_HUNDREDTHS = -9000;
constexpr int ROTATE_180_HUNDREDTHS = 18000;

// The entries are lower case and have no dot, because IsJpegExtension compares whole strings; an
// entry with capitals could never match when case is ignored.
const std::array<const char*, 4> kJpegExtensions = {"jpeg", "j2k", "jpe", "jpg"};

// The document path's extension (after the last '.'), empty without one.
std::string ExtensionOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// With ignoreCase, "JPG" is lowered to "jpg" and matches; without it, "JPG" matches nothing. The
// lambda takes unsigned char because std::tolower is undefined for negative char values.
bool IsJpegExtension(const std::string& extension, bool ignoreCase) {
    std::string e = extension;
    if (ignoreCase) std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kJpegExtensions.begin(), kJpegExtensions.end(), e) != kJpegExtensions.end();
}

}  // namespace

// The checks from readiness to resolution come before the page is copied, so a refused command
// costs no copy. The undo step is recorded only after the operation, once its result is known.
void CImageCommands::Run(int minimumDpi, int kitFailureString, const std::function<int(CPageImage&)>& operation) {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    CPageStore* store = m_host.GetPageStore();
    CPageImage* image = store ? store->GetPage() : nullptr;
    if (!image || !image->HasBitmap()) return;
    m_host.HideSelection();
    wxBusyCursor wait;
    // Only the horizontal resolution is tested. A minimum of 100 selects Dpi100, 200 or more
    // selects Dpi200, and 0 skips the test.
    if (minimumDpi > 0 &&
        !CheckResolution(image->GetXResolution(),
                         minimumDpi >= SHARPEN_TEXT_MIN_DPI ? ResolutionLimit::Dpi200 : ResolutionLimit::Dpi100))
        return;
    // Without its undo step a change could not be taken back: it is not made.
    auto before = std::make_unique<CPageImage>();
    // The copy is taken before BurnStrokes draws into the image, so the undo step holds the page
    // without the burnt strokes.
    if (!before->CopyFrom(*image)) {
        ShowMessage(MSG_NO_MEMORY, CAPTION_APP, MB_ICONHAND);
        return;
    }
    // This must be read before BurnStrokes: read after it, the reset would go unnoticed, and
    // strokes burnt ahead of an unchanged result would get no undo step.
    const int editCountBefore = image->GetEditCount();
    // A message id and KIT_RESULT_NOT_CHECKED are both non-zero, so either kind of kit operation
    // works on the page with its strokes already drawn in.
    if (kitFailureString != 0) m_host.BurnStrokes(image, 0, 0);
    const int result = operation(*image);
    // Nothing changed: no undo step, the redo branch and the modified flags
    // stay as they were. Burning pending strokes resets the edit counter, and
    // is a change of the page in itself.
    if (result == PAGE_UNCHANGED && image->GetEditCount() == editCountBefore) return;
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    // The history takes over the copy here, and before is null from this line on.
    history.RecordImageStep(std::move(before), store->GetCurPage());
    if (kitFailureString != 0) {
        // With MSG_ROTATE_FAILED, a result of 0 shows the message and takes the step off again,
        // while 1 keeps it. With KIT_RESULT_NOT_CHECKED the step stands whatever the result.
        if (result <= 0 && kitFailureString != KIT_RESULT_NOT_CHECKED) {
            ShowMessage(kitFailureString, 0, MB_OK);
            history.PopLastStep();
        }
    } else if (!ReportResult(result, history)) {
        m_host.BurnStrokes(image, 0, 0);
    }
    // A failed operation may have left the page changed too: it is shown as it is.
    m_host.Relayout(true);
}

// Readiness is tested first because the paste windows are merged or dropped before Run reaches its
// own test.
void CImageCommands::Rotate(int commandId) {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    const int angle = commandId == ID_ROTATE_RIGHT ? ROTATE_RIGHT_HUNDREDTHS
                      : commandId == ID_ROTATE_LEFT ? ROTATE_LEFT_HUNDREDTHS
                                                    : ROTATE_180_HUNDREDTHS;
    if (m_host.HasPendingPasteWindows()) {
        if (ShowMessage(MSG_MERGE_BEFORE_ROTATE, CAPTION_APP, MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_host.MergePasteWindows(1);
        else
            m_host.DropPasteWindows();
        // Merged or dropped, the paste windows no longer exist as windows, so the steps that added
        // them must not stay in the history.
        m_host.GetHistory().RemoveStepsOfKind(STEP_PASTE_ADDED);
    }
    // Readiness was checked above; the skeleton checks it again at no cost.
    Run(0, MSG_ROTATE_FAILED, [angle](CPageImage& image) { return image.Rotate(angle); });
}

void CImageCommands::AutoDeskew() {
    Run(LIBRARY_MIN_DPI, 0, [](CPageImage& image) { return image.AutoDeskew(); });
}

void CImageCommands::EnhanceDocument(int commandId) {
    // Commands ...1, ...2, ...3 hand the library levels 0, 1 and 2.
    switch (commandId) {
        case ID_DOC_ENHANCE_A1: case ID_DOC_ENHANCE_A2: case ID_DOC_ENHANCE_A3: {
            const int level = commandId == ID_DOC_ENHANCE_A1 ? 0 : commandId == ID_DOC_ENHANCE_A2 ? 1 : 2;
            Run(LIBRARY_MIN_DPI, 0, [level](CPageImage& image) { return image.EnhanceDocA(level); });
            break;
        }
        case ID_DOC_ENHANCE_B1: case ID_DOC_ENHANCE_B2: case ID_DOC_ENHANCE_B3: {
            // The subtraction relies on the three B ids being consecutive: B1 gives 0 and B3 gives
            // 2. The C ids below need the same; the A ids are compared one by one and do not.
            const int level = commandId - ID_DOC_ENHANCE_B1;
            Run(SHARPEN_TEXT_MIN_DPI, 0, [level](CPageImage& image) { return image.EnhanceDocB(level); });
            break;
        }
        case ID_DOC_ENHANCE_C1: case ID_DOC_ENHANCE_C2: case ID_DOC_ENHANCE_C3: {
            const int level = commandId - ID_DOC_ENHANCE_C1;
            Run(LIBRARY_MIN_DPI, 0, [level](CPageImage& image) { return image.EnhanceDocC(level); });
            break;
        }
        // ID_DOC_ENHANCE_COMBINED arrives here, as does an id that no case names.
        default:
            Run(LIBRARY_MIN_DPI, 0, [](CPageImage& image) { return image.EnhanceDocCombined(); });
            break;
    }
}

void CImageCommands::EnhancePhoto() {
    Run(0, 0, [](CPageImage& image) { return image.EnhancePhoto(0); });
}

// Each filter passes its own failure message, and that non-zero id is also what puts it on the kit
// path of Run.
void CImageCommands::ApplyKitFilter(int commandId) {
    switch (commandId) {
        case ID_IMAGE_FILTER_A: Run(0, MSG_FILTER_A_FAILED, [](CPageImage& image) { return image.KitFilterA(); }); break;
        case ID_IMAGE_FILTER_B: Run(0, MSG_FILTER_B_FAILED, [](CPageImage& image) { return image.KitFilterB(); }); break;
        case ID_IMAGE_FILTER_C: Run(0, MSG_FILTER_C_FAILED, [](CPageImage& image) { return image.KitFilterC(); }); break;
        default: Run(0, MSG_FILTER_D_FAILED, [](CPageImage& image) { return image.KitFilterD(); }); break;
    }
}

void CImageCommands::SetColorDepth(int commandId) {
    // The modes are 0 for bilevel, 1 for gray, 2 for palette and 3 for any other id.
    const int mode = commandId == ID_COLOR_BILEVEL ? 0 : commandId == ID_COLOR_GRAY ? 1 : commandId == ID_COLOR_PALETTE ? 2 : 3;
    Run(0, MSG_COLOR_DEPTH_FAILED, [mode](CPageImage& image) { return image.SetColorMode(mode); });
}

bool CImageCommands::CanRunOnPage() const { return !m_host.IsMultiSelection(); }

bool CImageCommands::CanSetBilevel() const {
    const CPageStore* store = m_host.GetPageStore();
    // For "scan.JPG" this is true, so bilevel is off. Without a store it is false, and the
    // selection alone decides.
    const bool jpeg = store && IsJpegExtension(ExtensionOf(store->GetOriginalPath()), true);
    return !m_host.IsMultiSelection() && !jpeg;
}

bool CImageCommands::CanSetPalette() const {
    const CPageStore* store = m_host.GetPageStore();
    // The exact comparison turns palette off for "scan.jpg" but leaves it on for "scan.JPG".
    const bool jpeg = store && IsJpegExtension(ExtensionOf(store->GetOriginalPath()), false);
    return !m_host.IsMultiSelection() && !jpeg;
}
