// The image view's side of the undo history. Paste steps move a window with
// its bitmap between the open list and the hidden lists of the view's paste
// windows; stroke steps move their stroke between the view's stroke list and
// its undone strokes.
#include "view_history_host.h"

#include "image_view.h"
#include "page_store.h"
#include "paste_windows.h"
#include "stroke_list.h"
#include "view_shell.h"

#include <wx/window.h>

CPageStore* CViewHistoryHost::GetPageStore() { return m_view.GetPageStore(); }

void CViewHistoryHost::ApplyZoom() { m_view.ApplyZoom(m_view.GetZoom(), 1); }

void CViewHistoryHost::GoToPage(int page) { m_view.GoToPage(page); }

bool CViewHistoryHost::AreThumbnailsShown() {
    IViewShell* shell = m_view.GetShell();
    return shell && shell->AreThumbnailsShown();
}

void CViewHistoryHost::ShowThumbnails() {
    if (IViewShell* shell = m_view.GetShell()) shell->ShowThumbnails();
}

CPageOrder& CViewHistoryHost::GetPageOrder() { return m_view.GetPageOrder(); }

void CViewHistoryHost::SelectThumbnail(int position, bool exclusive) {
    if (IViewShell* shell = m_view.GetShell()) shell->SelectThumbnail(position, exclusive);
}

// The restored picture is the page's own (the history made it current): the
// strokes it lacks are that page's newest, whatever the other pages hold.
void CViewHistoryHost::MarkFirstStrokesPending(int count) {
    if (CPageStore* store = m_view.GetPageStore()) m_view.GetStrokes().MarkNewestPending(store->GetCurPage(), count);
}

void CViewHistoryHost::MarkAllStrokesBurnt() {
    if (CPageStore* store = m_view.GetPageStore()) m_view.GetStrokes().MarkAllBurnt(store->GetCurPage());
}

bool CViewHistoryHost::ApplySideStep(int kind, bool undo, IHistoryPayload* payload) {
    CPasteWindows& windows = m_view.GetPasteWindows();
    if (kind == STEP_PASTE_ADDED) return undo ? windows.UndoAdd() : windows.RedoAdd();
    if (kind == STEP_PASTE_DELETED) return undo ? windows.UndoRemove() : windows.RedoRemove();
    const auto* stroke = dynamic_cast<const CStrokeStepPayload*>(payload);
    if (kind != STEP_STROKE || !stroke) return false;
    CStrokeList& strokes = m_view.GetStrokes();
    const bool moved = undo ? strokes.TakeBack(stroke->GetStrokeId()) : strokes.PutBack(stroke->GetStrokeId());
    if (moved && m_view.GetCanvas()) m_view.GetCanvas()->Refresh();
    return moved;
}

void CViewHistoryHost::DiscardUndoneSideData() {
    m_view.GetStrokes().DiscardUndone();
    m_view.GetPasteWindows().DiscardUndone();
}

// Nothing can be undone any more: strokes already in their pages go, and
// every paste window.
void CViewHistoryHost::DiscardAllSideData() {
    m_view.GetStrokes().DropBurnt();
    m_view.GetPasteWindows().DiscardAll();
}
