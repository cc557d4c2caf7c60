// The thumbnail pane's order and selection as the main frame sees them.
#include "thumbnail_pane.h"

// Replaces what order held. Items with the data 2, 0, 1 give {2, 0, 1}: the index is the display
// place, the value the page.
void CThumbnailPaneBase::GetDisplayOrder(std::vector<int>& order) const {
    order.clear();
    const int count = GetItemCount();
    order.reserve(size_t(count));
    for (int i = 0; i < count; ++i) order.push_back(int(GetItemData(i)));
}

// The search begins after the given item, so -1 includes item 0.
int CThumbnailPaneBase::GetFirstSelectedItem() const {
    return int(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CThumbnailPaneBase::SelectAllItems() {
    for (int i = 0, n = GetItemCount(); i < n; ++i) SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CThumbnailPaneBase::RestoreSelection(int item) {
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // An item out of range, such as the -1 of GetFirstSelectedItem, adds no selection; items
    // already selected stay so either way.
    if (item >= 0 && item < GetItemCount()) {
        SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(item);
    }
}
