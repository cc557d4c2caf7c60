// The image view's side of the undo history. The view keeps no paste windows
// and no eraser strokes yet, so the steps about them find nothing to move.
#include "view_history_host.h"

#include "image_view.h"
#include "view_shell.h"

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

void CViewHistoryHost::MarkFirstStrokesPending(int) {}

void CViewHistoryHost::MarkAllStrokesBurnt() {}

bool CViewHistoryHost::ApplySideStep(int, bool, IHistoryPayload*) { return false; }

void CViewHistoryHost::DiscardUndoneSideData() {}

void CViewHistoryHost::DiscardAllSideData() {}
