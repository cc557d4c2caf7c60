// The image view's side of the commands, carried out on the view, its
// document and its shell. Without a shell (no frame yet) the answers are those
// of a program that is not ready and shows no pages.
#include "view_command_host.h"

#include "command_ids.h"
#include "desktop_clipboard.h"
#include "edit_history.h"
#include "image_view.h"
#include "message_box.h"
#include "mouse_tool.h"
#include "page_order.h"
#include "page_store.h"
#include "paste_windows.h"
#include "report_result.h"
#include "save_as_compact_pdf.h"
#include "tool_controller.h"
#include "view_shell.h"

#include <wx/event.h>
#include <wx/scrolwin.h>

// Passes the commands' calls on to the view, or to the history, clipboard, paste windows or shell
// that the view hands out. The host keeps no state but its reference to the view, and fetches
// those objects anew on each call. Page store, shell and canvas can be missing, so they are tested
// before the host uses them itself. Beyond plain forwarding, it records the undo step when a paste
// window is removed, brings the display order up to date after pages are appended, and burns
// strokes when a result calls for it.
CPageStore* CViewCommandHost::GetPageStore() { return m_view.GetPageStore(); }

CPageOrder& CViewCommandHost::GetPageOrder() { return m_view.GetPageOrder(); }

void CViewCommandHost::MergePasteWindows(int flag) { m_view.MergePasteWindows(flag); }

void CViewCommandHost::BurnStrokes(CPageImage* image, int firstOnly, int remove) {
    m_view.BurnStrokes(image, firstOnly, remove);
}

void CViewCommandHost::BurnStrokesOfAllPages(bool remove) { m_view.BurnStrokesOfAllPages(remove); }

bool CViewCommandHost::IsWorkCopyReady() {
    IViewShell* shell = m_view.GetShell();
    return shell && shell->IsWorkCopyReady();
}

CEditHistory& CViewCommandHost::GetHistory() { return m_view.GetHistory(); }

// Setting the zoom already in force again is what lays the page out anew, so the factor itself
// does not change.
void CViewCommandHost::Relayout(bool thumbnailSync) { m_view.ApplyZoom(m_view.GetZoom(), thumbnailSync ? 1 : 0); }

void CViewCommandHost::GoToPage(int page) { m_view.GoToPage(page); }

bool CViewCommandHost::IsSelectionShown() { return m_view.IsSelectionShown(); }

CSelectionRect CViewCommandHost::GetSelection() { return m_view.GetSelection(); }

// Tells which tool is chosen, not whether a rectangle is on screen; IsSelectionShown answers that.
bool CViewCommandHost::IsSelectToolChosen() { return m_view.GetToolController().GetChosenTool() == TOOL_SELECT; }

void CViewCommandHost::HideSelection() { m_view.SetSelectionShown(false); }

// Sends the menu command's own event, so whatever handles ID_ERASE_SELECTION does the work.
// ProcessEvent runs the handler at once instead of queueing it, so it has finished when this
// returns.
void CViewCommandHost::EraseSelection() {
    wxCommandEvent erase(wxEVT_MENU, ID_ERASE_SELECTION);
    m_view.ProcessEvent(erase);
}

void CViewCommandHost::GetScrollPosition(int& x, int& y) {
    // Both are set first so that a caller gets 0, 0 when there is no canvas. GetViewStart counts
    // in scroll units, not pixels.
    x = y = 0;
    if (wxScrolledCanvas* canvas = m_view.GetCanvas()) canvas->GetViewStart(&x, &y);
}

void CViewCommandHost::SetScrollPosition(int x, int y) { m_view.ScrollToClamped(x, y); }

void CViewCommandHost::ShowProgress(const std::string& text) { m_view.ShowProgress(text); }

bool CViewCommandHost::HasPendingPasteWindows() { return m_view.HasPendingPasteWindows(); }

void CViewCommandHost::DropPasteWindows() { m_view.DropPasteWindows(); }

bool CViewCommandHost::IsPageOperation() { return m_view.IsPageOperation(); }

void CViewCommandHost::SetPageOperation(bool active) { m_view.SetPageOperation(active); }

void CViewCommandHost::SetMergeAgreed() { m_view.SetMergeAgreed(true); }

void CViewCommandHost::SetSelectionStale() { m_view.SetSelectionStale(); }

int CViewCommandHost::GetSelectedCount() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->GetSelectedCount() : 0;
}

// Without a shell the answer is -1, since 0 is a real position, the first in the display order.
int CViewCommandHost::GetFirstSelected() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->GetFirstSelected() : -1;
}

int CViewCommandHost::GetFocused() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->GetFocused() : -1;
}

std::vector<int> CViewCommandHost::GetSelectedPositions() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->GetSelectedPositions() : std::vector<int>();
}

void CViewCommandHost::MoveSelection(int from, int to) {
    if (IViewShell* shell = m_view.GetShell()) shell->MoveSelection(from, to);
}

bool CViewCommandHost::IsMultiSelection() { return m_view.IsMultiSelection(); }

void CViewCommandHost::DisableCutCopy() { m_view.DisableCutCopy(); }

void CViewCommandHost::ClearHistory() { m_view.GetHistory().ClearHistory(); }

// The form without an argument keeps the thumbnails in step too: it ends in ApplyZoom with the
// current zoom and 1.
void CViewCommandHost::Relayout() { Relayout(true); }

void CViewCommandHost::RebuildThumbnails() {
    if (IViewShell* shell = m_view.GetShell()) shell->RebuildThumbnails();
}

void CViewCommandHost::RefreshAllThumbnails() {
    if (IViewShell* shell = m_view.GetShell()) shell->RefreshAllThumbnails();
}

void CViewCommandHost::ShowDocumentTitle(const std::string& path) {
    if (IViewShell* shell = m_view.GetShell()) shell->ShowDocumentTitle(path);
}

void CViewCommandHost::NoteSaved() { m_view.NoteSaved(); }

bool CViewCommandHost::IsCopyFailed() {
    IViewShell* shell = m_view.GetShell();
    // The test is turned round from IsWorkCopyReady: a missing shell counts as a failed copy, so
    // that the two answers agree.
    return !shell || shell->IsCopyFailed();
}

int CViewCommandHost::GetExitCode() {
    IViewShell* shell = m_view.GetShell();
    // A negative code means that the program is not ending, so a missing shell does not look like
    // an exit.
    return shell ? shell->GetExitCode() : -1;
}

int CViewCommandHost::GetDocNumber() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->GetDocNumber() : 0;
}

std::string CViewCommandHost::GetFilePath() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->GetFilePath() : std::string();
}

SaveSettingCheck CViewCommandHost::CheckImportPdfSetting() {
    IViewShell* shell = m_view.GetShell();
    return shell ? shell->CheckImportPdfSetting() : SaveSettingCheck::Ok;
}

bool CViewCommandHost::AreThumbnailsShown() {
    IViewShell* shell = m_view.GetShell();
    return shell && shell->AreThumbnailsShown();
}

void CViewCommandHost::ShowThumbnails() {
    if (IViewShell* shell = m_view.GetShell()) shell->ShowThumbnails();
}

char CViewCommandHost::GetPageMark() { return m_view.GetClipboard().GetPageMark(); }

bool CViewCommandHost::PutPageMark(char mark) { return m_view.GetClipboard().PutPageMark(mark); }

void CViewCommandHost::EmptyClipboard() { m_view.GetClipboard().Empty(); }

// Deletes the active paste window as a step that can be undone. False means that there was no page
// store or no focused window, and then the history is left untouched.
bool CViewCommandHost::RemoveFocusedPasteWindow() {
    CPasteWindows& windows = m_view.GetPasteWindows();
    CPageStore* store = m_view.GetPageStore();
    if (!store || !windows.IsActiveFocused()) return false;
    CEditHistory& history = m_view.GetHistory();
    // A new step starts a new line of history, so the steps that could be redone go before it is
    // recorded.
    history.DiscardRedo();
    // No picture or payload goes with the step: the window waits in the paste windows' hidden
    // list, and undo brings it back through CViewHistoryHost::ApplySideStep, which calls
    // UndoRemove for this kind.
    history.RecordStep(nullptr, store->GetCurPage(), STEP_PASTE_DELETED, nullptr);
    windows.RemoveActive();
    return true;
}

void CViewCommandHost::RunSave() { m_view.RunSave(); }

void CViewCommandHost::SetFormatChanged() { m_view.SetFormatChanged(); }

// Brings the display order up to the store's page count, then selects the position target. Without
// a store or a shell it returns false before the order is touched.
bool CViewCommandHost::ShowAppendedPagesAndSelect(int target) {
    CPageStore* store = m_view.GetPageStore();
    IViewShell* shell = m_view.GetShell();
    if (!store || !shell) return false;
    // The pane keeps the pictures it has and gets one to come for each new
    // page, instead of drawing every picture in view again.
    CPageOrder& order = m_view.GetPageOrder();
    if (order.GetCount() <= store->GetPageCount()) {
        order.MakePlain();
        // Position and page are the same number, as new pages stand at the end. With 3 pages in
        // the order and 5 in the store, this inserts 3 at 3 and 4 at 4; with equal counts it
        // inserts nothing.
        for (int page = order.GetCount(); page < store->GetPageCount(); ++page) order.InsertPage(page, page);
    } else {
        // An order longer than the store cannot be brought level by appending, so it is set up
        // afresh for the store's count.
        order.Reset(store->GetPageCount());
    }
    // Comes last, because target may be one of the positions just added. True clears every other
    // selected item.
    shell->SelectThumbnail(target, true);
    return true;
}

bool CViewCommandHost::IsCutCopyAllowed() { return m_view.IsCutCopyAllowed(); }

float CViewCommandHost::GetZoom() { return m_view.GetZoom(); }

CDesktopClipboard& CViewCommandHost::GetClipboard() { return m_view.GetClipboard(); }

CPasteWindows& CViewCommandHost::GetPasteWindows() { return m_view.GetPasteWindows(); }

bool CViewCommandHost::RunCompactPdfDialog(const std::string& defaultName, const std::string& typeText,
                                           std::string& path) {
    CSaveAsCompactPDF dialog(defaultName, typeText, nullptr);
    // On cancel path keeps what the caller had in it, so it may be read only after true.
    if (dialog.RunModal() != IDOK) return false;
    path = dialog.GetPath();
    return true;
}

void CViewCommandHost::ReportResult(int result) {
    // The leading :: picks the free function; without it the name would find this one-argument
    // member. Only when that function returns false are the strokes burnt into the current image.
    if (!::ReportResult(result, m_view.GetHistory())) m_view.BurnStrokes(m_view.GetCurrentImage(), 0, 0);
}
