// The thumbnail pane's selection as the main frame sees it.
#include "thumbnail_pane.h"

int CThumbnailPaneBase::GetFirstSelectedItem() const {
    return int(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CThumbnailPaneBase::SelectAllItems() {
    for (int i = 0, n = GetItemCount(); i < n; ++i) SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CThumbnailPaneBase::ClearSelectionAndFocus() {
    const int states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, states); i >= 0; i = GetNextItem(i, wxLIST_NEXT_ALL, states))
        SetItemState(i, 0, states);
}

void CThumbnailPaneBase::RestoreSelection(int item, bool keepOthers) {
    // The page in view may have changed while the pane was hidden: only a
    // kept multiple selection stays beside it.
    const int state = keepOthers ? wxLIST_STATE_SELECTED : 0;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(i, state, wxLIST_STATE_SELECTED);
    if (item >= 0 && item < GetItemCount()) {
        SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(item);
    }
}
