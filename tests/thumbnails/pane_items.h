// What the thumbnail pane's list shows, as the tests read it back.
#pragma once

#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <vector>

// The selected items, first to last.
inline std::vector<int> SelectedItems(const wxListCtrl& list) {
    std::vector<int> items;
    for (long i = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = list.GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        items.push_back(int(i));
    return items;
}

// Clicks item's picture with the real mouse, the item brought into view
// first; settle runs the event loop after each step. False when the item has
// no picture on screen.
inline bool ClickItemPicture(wxListCtrl& list, int item, wxUIActionSimulator& sim,
                             const std::function<void()>& settle) {
    list.EnsureVisible(item);
    settle();
    wxRect icon;
    if (!list.GetItemRect(item, icon, wxLIST_RECT_ICON)) return false;
    wxWindow* items = list.GetTargetWindow();
    sim.MouseMove(items->ClientToScreen(wxPoint(icon.x + icon.width / 2, icon.y + icon.height / 2)));
    settle();
    sim.MouseClick();
    settle();
    return true;
}
