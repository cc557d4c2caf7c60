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
    // Clears the selected and focused state of every item that has one,
    // touching only those: a jump costs the same on 5 pages as on 500.
    void ClearSelectionAndFocus();
    // After the pane was hidden: selects and focuses item, the only one
    // selected unless keepOthers (a multiple selection was kept), in which
    // case the selected items are marked again so that the control shows them.
    void RestoreSelection(int item, bool keepOthers);
};
