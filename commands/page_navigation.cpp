// Page navigation and page moving on the page-order model and the selection
// of pages: the target position, its enabling rules, the move's undo step.
#include "page_navigation.h"

#include "command_ids.h"
#include "edit_history.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_command_host.h"
#include "page_order.h"
#include "page_store.h"

#include <wx/utils.h>

namespace {

// The position a navigation command goes to from position (the selected
// one) among count pages; -1 for none.
int NavigationTarget(int commandId, int position, int count) {
    // ID_PAGE_FIRST has no case of its own: it takes the default and gives 0, as does an id not
    // listed here. With count 0, Last gives -1, which Navigate turns down.
    switch (commandId) {
        case ID_PAGE_LAST: return count - 1;
        // With five pages, position 3 gives 4 and position 4 gives -1; a negative position gives
        // -1 too, instead of stepping to 0.
        case ID_PAGE_NEXT: return position >= 0 && position < count - 1 ? position + 1 : -1;
        case ID_PAGE_PREVIOUS: return position > 0 ? position - 1 : -1;
        default: return 0;
    }
}

}  // namespace

bool CPageNavigation::AgreeToLeavePastes() {
    // With no paste windows open, or during a page operation, consent is taken as given and no
    // question appears.
    if (!m_host.HasPendingPasteWindows() || m_host.IsPageOperation()) return true;
    // The second button is the default, so pressing Enter declines; an answer other than Yes stops
    // the caller before it changes anything.
    if (ShowMessage(MSG_LEAVE_PASTE_WINDOWS, 0, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
    m_host.SetMergeAgreed();
    return true;
}

void CPageNavigation::Navigate(int commandId) {
    CPageStore* store = m_host.GetPageStore();
    if (!store) return;
    wxBusyCursor wait;
    if (!AgreeToLeavePastes()) return;
    const CPageOrder& order = m_host.GetPageOrder();
    const int from = m_host.GetFirstSelected();
    const int to = NavigationTarget(commandId, from, store->GetPageCount());
    // The target is computed from the store's page count but looked up in the page order, so it is
    // checked against the order's own length before PageAt uses it.
    if (to < 0 || to >= order.GetCount()) return;
    m_host.MoveSelection(from, to);
    // The selection moves by display position, while GoToPage takes the page found at that
    // position; the two numbers differ once pages have been moved.
    m_host.GoToPage(order.PageAt(to));
    if (commandId == ID_PAGE_NEXT || commandId == ID_PAGE_PREVIOUS) m_host.SetSelectionStale();
}

bool CPageNavigation::CanGoBack() const {
    return m_host.GetSelectedCount() == 1 && m_host.GetFirstSelected() > 0;
}

bool CPageNavigation::CanGoForward() const {
    const CPageStore* store = m_host.GetPageStore();
    const int count = store ? store->GetPageCount() : 0;
    // Without a store the count is 0 and the bound -1, so a selected position of 0 or more gives
    // false.
    return m_host.GetSelectedCount() == 1 && m_host.GetFirstSelected() < count - 1;
}

void CPageNavigation::MoveFocusedPage(int direction) {
    if (!AgreeToLeavePastes() || !CanMove(direction)) return;
    CPageStore* store = m_host.GetPageStore();
    if (!store) return;
    wxBusyCursor wait;
    const int from = m_host.GetFocused();
    const int to = direction == 1 ? from + 1 : from - 1;
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    // The step is recorded before the swap, so a refused step leaves the page order as it was.
    // Moving position 2 forward records {2, 3}.
    if (!history.RecordStep(nullptr, store->GetCurPage(), STEP_PAGE_MOVE, nullptr, {from, to})) return;
    m_host.GetPageOrder().Swap(from, to);
    store->SetModified(true);
}

bool CPageNavigation::CanMove(int direction) const {
    const int focused = m_host.GetFocused();
    if (focused < 0 || m_host.GetSelectedCount() > 1) return false;
    // Only the end in the direction of travel blocks the move: the last position for 1, position 0
    // for any other value.
    return direction == 1 ? focused != m_host.GetPageOrder().GetCount() - 1 : focused != 0;
}
