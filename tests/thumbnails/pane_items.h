// What the thumbnail pane's list shows, as the tests read it back.
#pragma once

#include <wx/listctrl.h>

#include <vector>

// The selected items, first to last.
inline std::vector<int> SelectedItems(const wxListCtrl& list) {
    std::vector<int> items;
    for (long i = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = list.GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        items.push_back(int(i));
    return items;
}
