// The thumbnail pane's side of drag reordering: the geometry of its items as
// the pane paints them, its scrolling, and the drop carried out on the
// document's page-order model with its undo step.
#pragma once

#include "thumbnail_drag.h"

class CThumbnailView;
class IThumbnailHost;

class CPaneDragHost : public IThumbnailDragHost {
public:
    CPaneDragHost(CThumbnailView& pane, IThumbnailHost& editor) : m_pane(pane), m_editor(editor) {}

    wxWindow* GetItemsWindow() override;
    int GetItemCount() override;
    bool GetItemBounds(int item, wxRect& bounds) override;
    bool GetIconRect(int item, wxRect& icon) override;
    int HitItem(const wxPoint& point) override;
    bool CanScrollVertically() override;
    // In the list's whole scroll steps, the nearest to dy pixels.
    void ScrollItems(int dy) override;
    // Records the undo step, exchanges the page with its neighbours in the
    // page-order model (the pane follows each exchange by swapping two
    // pictures), marks the document changed and gives the pane the focus.
    void MoveItem(int from, int to) override;

private:
    CThumbnailView& m_pane;     // owns this host
    IThumbnailHost& m_editor;   // the main frame; outlives the pane
};
