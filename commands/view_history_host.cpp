// The image view's side of the undo history. The view keeps no paste windows
// and no eraser strokes yet, so the steps about them find nothing to move.
#include "view_history_host.h"

#include "image_view.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "thumbnail_view.h"

CThumbnailView* CViewHistoryHost::Pane() { return m_view.GetThumbnailView(); }

CPageStore* CViewHistoryHost::GetPageStore() { return m_view.GetPageStore(); }

// Passes the view its present zoom again, so the scale stays the same while the zoom is applied
// anew.
void CViewHistoryHost::ApplyZoom() { m_view.ApplyZoom(m_view.GetZoom(), 1); }

void CViewHistoryHost::GoToPage(int page) { m_view.GoToPage(page); }

bool CViewHistoryHost::AreThumbnailsShown() {
    CMainFrame* frame = m_view.GetMainFrame();
    // Without a main frame the thumbnails count as not shown.
    return frame && frame->AreThumbnailsShown();
}

void CViewHistoryHost::ShowThumbnails() {
    if (CMainFrame* frame = m_view.GetMainFrame()) frame->ShowThumbnails();
}

std::vector<int> CViewHistoryHost::GetDisplayOrder() { return m_view.GetDisplayOrder(); }

void CViewHistoryHost::RebuildThumbnailsInOrder(const std::vector<int>& order) {
    if (CThumbnailView* pane = Pane()) pane->RebuildThumbnailsInOrder(order);
}

void CViewHistoryHost::SwapThumbnails(int first, int second) {
    if (CThumbnailView* pane = Pane()) pane->SwapThumbnails(first, second);
}

int CViewHistoryHost::GetPageAtPosition(int position) {
    CThumbnailView* pane = Pane();
    // Without a pane, or for a position outside the list, the position itself is returned, as if
    // pages stood in their stored order.
    if (!pane || position < 0 || position >= pane->GetItemCount()) return position;
    // Each item carries its page number as item data, so the lookup still holds after thumbnails
    // have changed places.
    return int(pane->GetItemData(position));
}

void CViewHistoryHost::SelectThumbnail(int position, bool exclusive) {
    CThumbnailView* pane = Pane();
    if (!pane || position < 0 || position >= pane->GetItemCount()) return;
    const int states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // An exclusive selection first clears both the selected and the focused state of every item,
    // so that one item alone ends up with them.
    if (exclusive)
        for (int i = 0, n = pane->GetItemCount(); i < n; ++i) pane->SetItemState(i, 0, states);
    // The target is stored before the item is selected, so code that runs in response to the state
    // change already finds the new position.
    wxGetApp().SetThumbTargetPage(position);
    // The mask limits which states are touched: a non-exclusive call adds the selection and leaves
    // the item's focus state alone.
    pane->SetItemState(position, exclusive ? states : wxLIST_STATE_SELECTED, exclusive ? states : wxLIST_STATE_SELECTED);
    pane->EnsureVisible(position);
}

void CViewHistoryHost::MarkFirstStrokesPending(int) {}

void CViewHistoryHost::MarkAllStrokesBurnt() {}

// False for every kind: no side step is applied here, and the payload is left untouched.
bool CViewHistoryHost::ApplySideStep(int, bool, IHistoryPayload*) { return false; }

void CViewHistoryHost::DiscardUndoneSideData() {}

void CViewHistoryHost::DiscardAllSideData() {}
