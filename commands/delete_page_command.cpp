// Delete of the current page: the question, the page-set undo step, the page
// store's deletion, the order model's, and the follower made current.
#include "delete_page_command.h"

#include "edit_history.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_command_host.h"
#include "page_order.h"
#include "page_store.h"
#include "report_result.h"

#include <wx/utils.h>

void CDeletePageCommand::Run() {
    if (m_host.IsSelectionShown()) {
        m_host.EraseSelection();
        return;
    }
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    CPageStore* store = m_host.GetPageStore();
    if (!store || store->GetPageCount() < 2) return;
    if (ShowMessage(MSG_CONFIRM_DELETE_PAGE, CAPTION_APP, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    DeleteCurrentPage();
}

bool CDeletePageCommand::DeleteCurrentPage() {
    CPageStore* store = m_host.GetPageStore();
    if (!store || store->GetPageCount() < 2) return false;
    wxBusyCursor wait;
    CEditHistory& history = m_host.GetHistory();
    CPageOrder& order = m_host.GetPageOrder();
    m_host.SetPageOperation(true);
    const int current = store->GetCurPage();
    m_host.DropPasteWindows();
    // Strokes name their pages by place in the file, which the deletion moves.
    m_host.BurnStrokesOfAllPages(false);
    store->CommitCurrentPage(false, false, {});
    history.RemoveStepsOfKind(STEP_PASTE_ADDED);
    history.DiscardRedo();
    if (!history.RecordStep(nullptr, current, STEP_PAGES, store, order.GetOrder())) {
        // The copy failure has been reported; nothing changed.
        m_host.SetPageOperation(false);
        return false;
    }
    history.SetLastStepRemovedPage(current);
    if (store->DeletePage(current) != PAGE_STORE_OK) {
        history.PopLastStep();
        m_host.SetPageOperation(false);
        ShowMessage(MSG_PAGE_NOT_DELETED, CAPTION_APP, MB_ICONHAND);
        return false;
    }
    const int position = order.RemovePage(current);
    // The page after the deleted one takes its place; after the last, the one before.
    int follower = position < 0 ? 0 : position;
    if (follower >= order.GetCount()) follower = order.GetCount() - 1;
    if (follower >= 0) {
        m_host.MoveSelection(-1, follower);
        m_host.GoToPage(order.PageAt(follower));
    }
    m_host.SetPageOperation(false);
    m_host.Relayout(false);
    return true;
}

bool CDeletePageCommand::CanRun() const {
    const CPageStore* store = m_host.GetPageStore();
    const int count = store ? store->GetPageCount() : 0;
    return m_host.IsSelectionShown() || (count >= 2 && !m_host.IsMultiSelection());
}
