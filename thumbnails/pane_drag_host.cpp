// The thumbnail pane's side of drag reordering, carried out on the pane's
// list control and the editor's page-order model.
#include "pane_drag_host.h"

#include "page_order.h"
#include "page_store.h"
#include "thumbnail_host.h"
#include "thumbnail_view.h"

#include <algorithm>

wxWindow* CPaneDragHost::GetItemsWindow() { return m_pane.GetTargetWindow(); }

int CPaneDragHost::GetItemCount() { return m_pane.GetItemCount(); }

bool CPaneDragHost::GetItemBounds(int item, wxRect& bounds) {
    return item >= 0 && item < m_pane.GetItemCount() && m_pane.GetItemRect(item, bounds, wxLIST_RECT_BOUNDS);
}

bool CPaneDragHost::GetIconRect(int item, wxRect& icon) {
    wxRect cell;
    if (!GetItemBounds(item, cell)) return false;
    icon = m_pane.PictureRect(cell);
    return true;
}

int CPaneDragHost::HitItem(const wxPoint& point) {
    // The whole cell counts: the list's own hit test leaves out the space
    // between a picture and its caption.
    wxRect cell;
    for (int i = 0, n = m_pane.GetItemCount(); i < n; ++i)
        if (GetItemBounds(i, cell) && cell.Contains(point)) return i;
    return -1;
}

bool CPaneDragHost::CanScrollVertically() {
    const wxWindow* items = m_pane.GetTargetWindow();
    return items->GetVirtualSize().y > items->GetClientSize().y;
}

void CPaneDragHost::ScrollItems(int dy) {
    int unitX = 0, unitY = 0;
    m_pane.GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY <= 0) return;
    int x = 0, y = 0;
    m_pane.GetViewStart(&x, &y);
    const int steps = (dy + (dy >= 0 ? unitY / 2 : -unitY / 2)) / unitY;
    m_pane.Scroll(-1, std::max(0, y + steps));
}

void CPaneDragHost::MoveItem(int from, int to) {
    CPageOrder* order = m_editor.GetPageOrder();
    CPageStore* store = m_editor.GetPageStore();
    if (!order || !store || !m_editor.RecordPageMove(from, to)) return;
    // One neighbour at a time, as undo takes the page back.
    const int step = from < to ? 1 : -1;
    for (int i = from; i != to; i += step) order->Swap(i, i + step);
    store->SetModified(true);
    // The keys go to the list's inner window.
    m_pane.GetTargetWindow()->SetFocus();
}
