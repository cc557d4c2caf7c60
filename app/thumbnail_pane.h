// What the main frame needs of the thumbnail pane: a list control in the
// splitter's left column whose items show the pages in display order, each
// item's data being the page-store index of its page. The thumbnail pane
// derives from it and renders the pictures; the frame only reads and sets the
// order and the selection.
#pragma once

#include <wx/listctrl.h>

#include <vector>

class CThumbnailPaneBase : public wxListCtrl {
public:
    using wxListCtrl::wxListCtrl;

    // Page-store indices in display order (the item data, item by item).
    void GetDisplayOrder(std::vector<int>& order) const;
    // Shows the pages in the plain order 0, 1, 2, ... again (after a save
    // rewrote the file in display order).
    virtual void ResetDisplayOrder() = 0;

    // First selected item, -1 when none.
    int GetFirstSelectedItem() const;
    void SelectAllItems();
    // Sets the selected state of every selected item again (after the pane
    // was hidden, so the control shows it), then selects and focuses item.
    void RestoreSelection(int item);
};
