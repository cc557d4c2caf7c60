// The image view's page and image commands: page navigation, moving and
// deleting pages, the rotations, the straightening and enhancement library
// commands, the kit filters and the colour depths, with their enabling rules.
// Every command that changes a page records one undo step first and drops it
// again when the change failed.
#include "image_view.h"

#include "command_ids.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_store.h"
#include "report_result.h"
#include "thumbnail_view.h"

#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

constexpr int CAPTION_ID = 184;
constexpr int MSG_CONFIRM_DELETE = 135;
constexpr int MSG_LEAVE_PASTES = 198;
constexpr int MSG_PAGE_NOT_DELETED = 231;
constexpr int MSG_ROTATE_FAILED = 221;
constexpr int MSG_COLOR_FAILED = 215;
constexpr int MSG_NO_MEMORY = 177;

// Rotation angles in hundredths of a degree, clockwise positive.
constexpr int ROTATE_RIGHT_HUNDREDTHS = 9000;
constexpr int ROTATE_LEFT_HUNDREDTHS = -9000;
constexpr int ROTATE_180_HUNDREDTHS = 18000;

// Lowest horizontal resolutions (dots per inch) the libraries accept.
constexpr int LIBRARY_MIN_DPI = 100;
constexpr int SHARPEN_TEXT_MIN_DPI = 200;

// IsJpegExtension looks for a whole-string match, so entries are written in lower case and without
// the dot that ExtensionOf cuts off.
const std::array<const char*, 4> kJpegExtensions = {"jpeg", "j2k", "jpe", "jpg"};

// The document path's extension (after the last '.'), empty without one.
std::string ExtensionOf(const std::string& path) {
    // The last dot counts: "scan.old.jpg" gives "jpg", and a path that ends in a dot gives an
    // empty string, just as one without a dot does.
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool IsJpegExtension(const std::string& extension, bool ignoreCase) {
    std::string e = extension;
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    if (ignoreCase) std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kJpegExtensions.begin(), kJpegExtensions.end(), e) != kJpegExtensions.end();
}

// The position a navigation command goes to from position (the selected
// thumbnail or the remembered item) among count pages; -1 for none.
int NavigationTarget(int commandId, int position, int count) {
    // With 5 pages, Next from position 2 gives 3 and from 4 gives -1; Previous from 0 gives -1.
    // With nothing selected (-1), Next and Previous both give -1. Last gives -1 for a count of 0,
    // while First gives 0 without looking at the count.
    switch (commandId) {
        case ID_PAGE_LAST: return count - 1;
        case ID_PAGE_NEXT: return position >= 0 && position < count - 1 ? position + 1 : -1;
        case ID_PAGE_PREVIOUS: return position > 0 ? position - 1 : -1;
        default: return 0;
    }
}

// Starting from -1 makes the search include the first item; the result is -1 when no item has the
// focus.
int FocusedItem(const CThumbnailView& pane) { return int(pane.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)); }

}  // namespace

// ---- Shared parts ---------------------------------------------------------

bool CORVELImageEditorView::AgreeToLeavePastes() {
    // OnEditDeleteItem sets m_bPageOperation for the length of a deletion, so a page change within
    // it raises no question here.
    if (!HasPendingPasteWindows() || m_bPageOperation) return true;
    if (ShowMessage(MSG_LEAVE_PASTES, 0, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
    // Only the agreement is noted; the paste windows themselves are left as they are by this
    // method.
    m_bMergeAgreed = 1;
    return true;
}

// The undo step is recorded before the operation runs and taken off again if a kit operation
// fails. The sign of kitFailureString picks the path: above 0 it is a kit operation and the
// message for its failure, otherwise the result goes to ReportResult.
void CORVELImageEditorView::RunImageCommand(int minimumDpi, int kitFailureString,
                                            const std::function<int(CPageImage&)>& operation) {
    if (!CheckWorkCopyReady(wxGetApp().IsWorkCopyReady())) return;
    CPageStore* store = GetPageStore();
    CPageImage* image = GetCurrentImage();
    if (!store || !image || !image->HasBitmap()) return;
    // The selection is dropped before the resolution test, so it is gone even when that test
    // refuses the command.
    m_bSelectionShown = 0;
    if (m_pCanvas) m_pCanvas->Refresh();
    wxBusyCursor wait;
    // A minimum of 0 skips the test, 100 asks for Dpi100, and 200 or more asks for Dpi200. Only
    // the horizontal resolution is passed on.
    if (minimumDpi > 0 &&
        !CheckResolution(image->GetXResolution(),
                         minimumDpi >= SHARPEN_TEXT_MIN_DPI ? ResolutionLimit::Dpi200 : ResolutionLimit::Dpi100))
        return;
    DiscardRedo(false);
    // Without its undo step a change could not be taken back: it is not made.
    if (!m_pHistory->RecordStep(image, store->GetCurPage(), STEP_IMAGE, nullptr)) {
        ShowMessage(MSG_NO_MEMORY, CAPTION_ID, MB_ICONHAND);
        return;
    }
    if (kitFailureString > 0) {
        BurnStrokes(image, 0, 0);
        // For kit operations a result above 0 is success; 0 and negative values show the caller's
        // message.
        if (operation(*image) <= 0) {
            ShowMessage(kitFailureString, 0, MB_OK);
            // The step recorded above is still the last one here, so this removes that step and no
            // earlier one.
            m_pHistory->PopLastStep();
        }
    } else if (!ReportResult(operation(*image), *m_pHistory)) {
        BurnStrokes(image, 0, 0);
    }
    // A failed operation may have left the page changed too: it is shown as it is.
    ApplyZoom(m_fZoom, 1);
}

bool CORVELImageEditorView::IsMultiSelection() const {
    // While the thumbnail pane exists its own selection count decides; the application's flag is
    // asked only without a pane.
    if (const CThumbnailView* pane = GetThumbnailView()) return pane->GetSelectedItemCount() >= 2;
    return wxGetApp().IsMultiSelect();
}

// ---- Page navigation and moving -------------------------------------------

void CORVELImageEditorView::NavigatePages(int commandId) {
    CPageStore* store = GetPageStore();
    if (!store) return;
    wxBusyCursor wait;
    const int n = store->GetPageCount();
    // The question comes before any selection or target is touched, so answering No leaves the
    // current page and the pane as they were.
    if (!AgreeToLeavePastes()) return;
    if (CThumbnailView* pane = GetThumbnailView()) {
        const int s = pane->GetFirstSelectedItem();
        const int t = NavigationTarget(commandId, s, n);
        // The target was worked out from the store's page count, so it is checked against the
        // pane's own item count before it is used as an item index.
        if (t < 0 || t >= pane->GetItemCount()) return;
        const int states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        // The target must be set before the item states change, because the pane's selection
        // handling reacts to those changes and needs to find it.
        wxGetApp().SetThumbTargetPage(t);
        // The old item loses its selection first, so that the target ends up as the one selected
        // item in place of s.
        if (s >= 0) pane->SetItemState(s, 0, states);
        pane->SetItemState(t, states, states);
        pane->EnsureVisible(t);
        // The pane's selection handling makes the target current; when the
        // list reported no change (the item was selected already) it is done here.
        if (wxGetApp().GetThumbTargetPage() != -1) {
            // The target is cleared before the direct page change, so it cannot be taken up by a
            // later selection change.
            wxGetApp().SetThumbTargetPage(-1);
            // The item's data is the page's index in the store. The position t can differ from it
            // once pages have been moved.
            GoToPage(int(pane->GetItemData(t)));
        }
    } else if (CMainFrame* frame = GetMainFrame()) {
        const int t = NavigationTarget(commandId, frame->GetRememberedItem(), n);
        if (t < 0) return;
        // The remembered item is set first because the page to go to is then read back from the
        // frame.
        frame->SetRememberedItem(t);
        GoToPage(frame->GetRememberedPage());
    }
    // A command without a target has returned before this point, so the flag is not set by
    // pressing Next on the last page.
    if (commandId == ID_PAGE_NEXT || commandId == ID_PAGE_PREVIOUS) m_bSelectionStale = 1;
}

void CORVELImageEditorView::OnPageFirst(wxCommandEvent&) { NavigatePages(ID_PAGE_FIRST); }
void CORVELImageEditorView::OnPagePrevious(wxCommandEvent&) { NavigatePages(ID_PAGE_PREVIOUS); }
void CORVELImageEditorView::OnPageNext(wxCommandEvent&) { NavigatePages(ID_PAGE_NEXT); }
void CORVELImageEditorView::OnPageLast(wxCommandEvent&) { NavigatePages(ID_PAGE_LAST); }

void CORVELImageEditorView::OnPageMoveUp(wxCommandEvent&) {
    if (!AgreeToLeavePastes()) return;
    if (CThumbnailView* pane = GetThumbnailView()) {
        wxBusyCursor wait;
        // The argument gives the direction: 0 moves the focused page up, and OnPageMoveDown passes
        // 1. Without a pane neither command moves anything.
        pane->MoveFocusedPage(0);
    }
}

void CORVELImageEditorView::OnPageMoveDown(wxCommandEvent&) {
    if (!AgreeToLeavePastes()) return;
    if (CThumbnailView* pane = GetThumbnailView()) {
        wxBusyCursor wait;
        pane->MoveFocusedPage(1);
    }
}

// First and Previous share this rule, since both need a page before the current one. A position of
// -1, nothing selected, fails the same test as position 0.
void CORVELImageEditorView::OnUpdatePageFirstPrevious(wxUpdateUIEvent& event) {
    if (const CThumbnailView* pane = GetThumbnailView()) {
        event.Enable(pane->GetSelectedItemCount() == 1 && pane->GetFirstSelectedItem() > 0);
        return;
    }
    const CMainFrame* frame = GetMainFrame();
    event.Enable(!wxGetApp().IsMultiSelect() && frame && frame->GetRememberedItem() > 0);
}

void CORVELImageEditorView::OnUpdatePageNextLast(wxUpdateUIEvent& event) {
    const CPageStore* store = GetPageStore();
    const int n = store ? store->GetPageCount() : 0;
    if (const CThumbnailView* pane = GetThumbnailView()) {
        // With 5 items, positions 0 to 3 enable the commands and 4 does not. The count of exactly
        // 1 also rules out an empty selection, whose -1 would pass the comparison.
        event.Enable(pane->GetSelectedItemCount() == 1 && pane->GetFirstSelectedItem() < pane->GetItemCount() - 1);
        return;
    }
    const CMainFrame* frame = GetMainFrame();
    // Without a store n is 0, so a remembered item of 0 or -1 is not below n - 1 and the commands
    // are off.
    event.Enable(!wxGetApp().IsMultiSelect() && frame && frame->GetRememberedItem() < n - 1);
}

void CORVELImageEditorView::OnUpdatePageMoveUp(wxUpdateUIEvent& event) {
    const CThumbnailView* pane = GetThumbnailView();
    // Moving acts on the focused item, which need not be selected, so a selection of none is
    // accepted too. The test for 0 or more is needed because -1, no focus, would pass the test
    // against 0.
    event.Enable(pane && FocusedItem(*pane) >= 0 && pane->GetSelectedItemCount() <= 1 && FocusedItem(*pane) != 0);
}

void CORVELImageEditorView::OnUpdatePageMoveDown(wxUpdateUIEvent& event) {
    const CThumbnailView* pane = GetThumbnailView();
    event.Enable(pane && FocusedItem(*pane) >= 0 && pane->GetSelectedItemCount() <= 1 &&
                 FocusedItem(*pane) != pane->GetItemCount() - 1);
}

// ---- Delete ---------------------------------------------------------------

void CORVELImageEditorView::OnEditDeleteItem(wxCommandEvent&) {
    // A shown selection rectangle takes precedence: the key then erases its area through the erase
    // command, and the page is not deleted.
    if (m_bSelectionShown) {
        wxCommandEvent erase(wxEVT_MENU, ID_ERASE_SELECTION);
        ProcessEvent(erase);
        return;
    }
    if (!CheckWorkCopyReady(wxGetApp().IsWorkCopyReady())) return;
    CPageStore* store = GetPageStore();
    // A document keeps at least one page, so nothing is asked or deleted when only one is left.
    if (!store || store->GetPageCount() < 2) return;
    if (ShowMessage(MSG_CONFIRM_DELETE, CAPTION_ID, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    wxBusyCursor wait;
    // While this is set, AgreeToLeavePastes does not ask. Each return below has to clear it, or
    // later page changes would pass over pending paste windows without a question.
    m_bPageOperation = 1;
    const int c = store->GetCurPage();
    DropPasteWindows();
    // The page in memory is written to the store first, because the step recorded below is built
    // from the store.
    store->CommitCurrentPage(false, false, {});
    // The order is taken while page c is still in it, so that the step describes the document
    // before the deletion.
    const std::vector<int> order = GetDisplayOrder();
    // The paste windows were dropped above, so the steps that added them must go too.
    m_pHistory->RemoveStepsOfKind(STEP_PASTE_ADDED);
    DiscardRedo(false);
    if (!m_pHistory->RecordStep(nullptr, c, STEP_PAGES, store, order)) {
        // The copy failure has already been reported and ends the program.
        m_bPageOperation = 0;
        return;
    }
    if (store->DeletePage(c) != 0) {
        // The deletion did not happen, so its step is removed; otherwise Undo would offer to take
        // back a change that was never made.
        m_pHistory->PopLastStep();
        m_bPageOperation = 0;
        ShowMessage(MSG_PAGE_NOT_DELETED, CAPTION_ID, MB_ICONHAND);
        return;
    }
    if (CThumbnailView* pane = GetThumbnailView()) {
        pane->RemovePageThumbnail(c);
    } else if (CMainFrame* frame = GetMainFrame()) {
        std::vector<int> frameOrder;
        frame->GetPageOrder(frameOrder);
        // The frame removes by position, not by page index. For the order 2, 0, 1 and c = 0 the
        // position is 1.
        const auto at = std::find(frameOrder.begin(), frameOrder.end(), c);
        if (at != frameOrder.end()) frame->RemoveFromPageOrder(int(at - frameOrder.begin()));
        GoToPage(frame->GetRememberedPage());
    }
    // The flag is cleared only now, so that it also covers the page change made above.
    m_bPageOperation = 0;
    ApplyZoom(m_fZoom, 0);
}

void CORVELImageEditorView::OnUpdateEditDeleteItem(wxUpdateUIEvent& event) {
    const CPageStore* store = GetPageStore();
    const int n = store ? store->GetPageCount() : 0;
    // These are the handler's own conditions: a rectangle to erase, or at least two pages, here
    // with no more than one selected.
    event.Enable(m_bSelectionShown || (n >= 2 && !IsMultiSelection()));
}

// ---- Image commands -------------------------------------------------------

void CORVELImageEditorView::OnRotate(wxCommandEvent& event) {
    // This is tested ahead of the question below, because merging or dropping the paste windows
    // happens before RunImageCommand makes its own test.
    if (!CheckWorkCopyReady(wxGetApp().IsWorkCopyReady())) return;
    const int angle = event.GetId() == ID_ROTATE_RIGHT ? ROTATE_RIGHT_HUNDREDTHS
                      : event.GetId() == ID_ROTATE_LEFT ? ROTATE_LEFT_HUNDREDTHS
                                                        : ROTATE_180_HUNDREDTHS;
    if (HasPendingPasteWindows()) {
        if (ShowMessage(187, CAPTION_ID, MB_YESNO | MB_ICONQUESTION) == IDYES)
            MergePasteWindows(1);
        else
            DropPasteWindows();
        // This applies to both answers, since neither leaves a paste window that such a step could
        // refer to.
        m_pHistory->RemoveStepsOfKind(STEP_PASTE_ADDED);
    }
    // Readiness was checked above; the skeleton checks it again at no cost.
    RunImageCommand(0, MSG_ROTATE_FAILED, [angle](CPageImage& image) { return image.Rotate(angle); });
}

void CORVELImageEditorView::OnAutoDeskew(wxCommandEvent&) {
    RunImageCommand(LIBRARY_MIN_DPI, 0, [](CPageImage& image) { return image.AutoDeskew(); });
}

void CORVELImageEditorView::OnDocEnhance(wxCommandEvent& event) {
    const int id = event.GetId();
    // Commands ...1, ...2, ...3 hand the library levels 0, 1 and 2.
    switch (id) {
        case ID_DOC_ENHANCE_A1: case ID_DOC_ENHANCE_A2: case ID_DOC_ENHANCE_A3: {
            const int level = id == ID_DOC_ENHANCE_A1 ? 0 : id == ID_DOC_ENHANCE_A2 ? 1 : 2;
            RunImageCommand(LIBRARY_MIN_DPI, 0, [level](CPageImage& image) { return image.EnhanceDocA(level); });
            break;
        }
        case ID_DOC_ENHANCE_B1: case ID_DOC_ENHANCE_B2: case ID_DOC_ENHANCE_B3: {
            // B1 to B3 must be consecutive ids for this to give 0, 1 and 2, and so must C1 to C3
            // below. The A ids are compared singly and may have any values.
            const int level = id - ID_DOC_ENHANCE_B1;
            RunImageCommand(SHARPEN_TEXT_MIN_DPI, 0, [level](CPageImage& image) { return image.EnhanceDocB(level); });
            break;
        }
        case ID_DOC_ENHANCE_C1: case ID_DOC_ENHANCE_C2: case ID_DOC_ENHANCE_C3: {
            const int level = id - ID_DOC_ENHANCE_C1;
            RunImageCommand(LIBRARY_MIN_DPI, 0, [level](CPageImage& image) { return image.EnhanceDocC(level); });
            break;
        }
        // The combined enhancement has no case of its own; an id not listed above runs it.
        default:
            RunImageCommand(LIBRARY_MIN_DPI, 0, [](CPageImage& image) { return image.EnhanceDocCombined(); });
            break;
    }
}

void CORVELImageEditorView::OnPhotoAutoEnhance(wxCommandEvent&) {
    // The first 0 means no resolution limit, the second that ReportResult handles the outcome.
    RunImageCommand(0, 0, [](CPageImage& image) { return image.EnhancePhoto(0); });
}

void CORVELImageEditorView::OnKitFilter(wxCommandEvent& event) {
    // The non-zero number is the message for that filter's failure and also selects the kit path,
    // where the strokes are burnt in first.
    switch (event.GetId()) {
        case ID_IMAGE_FILTER_A: RunImageCommand(0, 213, [](CPageImage& image) { return image.KitFilterA(); }); break;
        case ID_IMAGE_FILTER_B: RunImageCommand(0, 216, [](CPageImage& image) { return image.KitFilterB(); }); break;
        case ID_IMAGE_FILTER_C: RunImageCommand(0, 217, [](CPageImage& image) { return image.KitFilterC(); }); break;
        default: RunImageCommand(0, 218, [](CPageImage& image) { return image.KitFilterD(); }); break;
    }
}

void CORVELImageEditorView::OnColorDepth(wxCommandEvent& event) {
    const int id = event.GetId();
    // Bilevel, gray and palette give 0, 1 and 2; an id that is none of these gives 3.
    const int mode = id == ID_COLOR_BILEVEL ? 0 : id == ID_COLOR_GRAY ? 1 : id == ID_COLOR_PALETTE ? 2 : 3;
    RunImageCommand(0, MSG_COLOR_FAILED, [mode](CPageImage& image) { return image.SetColorMode(mode); });
}

void CORVELImageEditorView::OnUpdateSingleSelection(wxUpdateUIEvent& event) { event.Enable(!IsMultiSelection()); }

void CORVELImageEditorView::OnUpdateColorBilevel(wxUpdateUIEvent& event) {
    const CPageStore* store = GetPageStore();
    // Case is ignored, so "scan.JPG" and "scan.jpg" both turn bilevel off. Without a document the
    // selection alone decides.
    const bool jpeg = store && IsJpegExtension(ExtensionOf(store->GetOriginalPath()), true);
    event.Enable(!IsMultiSelection() && !jpeg);
}

void CORVELImageEditorView::OnUpdateColorPalette(wxUpdateUIEvent& event) {
    const CPageStore* store = GetPageStore();
    // Case counts here: "scan.jpg" turns palette off, while "scan.JPG" leaves it on.
    const bool jpeg = store && IsJpegExtension(ExtensionOf(store->GetOriginalPath()), false);
    event.Enable(!IsMultiSelection() && !jpeg);
}
