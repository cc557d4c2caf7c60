// What the main frame needs of the thumbnail pane: a list control in the
// splitter's left column whose item i shows the page at position i of the
// display order. The thumbnail pane derives from it and renders the pictures;
// the frame only reads and sets the selection.
#pragma once

#include <wx/listctrl.h>

class CThumbnailPaneBase : public wxListCtrl {
public:
    using wxListCtrl::wxListCtrl;

    // First selected item, -1 when none.
    int GetFirstSelectedItem() const;
    void SelectAllItems();
    // Sets the selected state of every selected item again (after the pane
    // was hidden, so the control shows it), then selects and focuses item.
    void RestoreSelection(int item);
};
