// Save over the document file, and the hand-over when the file has gone.
#include "save_command.h"

#include "display_string.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_doc.h"
#include "page_order.h"
#include "page_store.h"
#include "save_as_command.h"
#include "save_host.h"
#include "saved_order.h"
#include "string_table.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <cstring>

// Run repeats only the null-store test, so the document number and the modified flag count only
// where a caller asks here first.
bool CSaveCommand::CanRun() const {
    CPageStore* store = m_host.GetPageStore();
    return m_host.GetDocNumber() < DOC_NUMBER_NO_SAVE && store && store->IsModified();
}

void CSaveCommand::Run() {
    CPageStore* store = m_host.GetPageStore();
    if (!store) return;
    m_host.DisableCutCopy();
    int result = 0;
    bool failed = false;
    std::vector<std::string> reason;
    {
        wxBusyCursor wait;
        // Pending edits must be in the pages before SaveToOriginal writes them; passing true drops
        // the strokes once drawn, so a retry after a failed save doesn't draw them again.
        m_host.MergePasteWindows(1);
        m_host.BurnStrokesOfAllPages(true);

        CPageOrder& pageOrder = m_host.GetPageOrder();
        // Order, flag and current index are taken before the save, because the lookup afterwards
        // needs the old positions and orderChanged is still read after MakePlain.
        const std::vector<int> order = pageOrder.GetOrder();
        const bool orderChanged = pageOrder.IsChanged();
        const int current = store->GetCurPage();
        m_host.ShowProgress(FormatStringText(MSG_SAVE_PROGRESS, {std::to_string(store->GetPageCount())}));
        result = store->SaveToOriginal(true, orderChanged, order);
        m_host.ShowProgress(std::string());
        if (result == PAGE_STORE_PAGE_NOT_WRITTEN || result == PAGE_STORE_NOT_SAVED) {
            // Nothing was saved and nothing is lost: the order, the history and
            // the changes stay, so that Save can be tried again.
            const int error = store->GetLastWriteError();
            wxLogError("saving %s failed (result %d: %s)", DisplayString(store->GetOriginalPath()), result,
                       DisplayString(std::strerror(error)));
            failed = true;
            const int what = result == PAGE_STORE_PAGE_NOT_WRITTEN ? STR_FAILED_PAGE_WRITE_BACK : STR_FAILED_DOCUMENT_FILE;
            reason = {LoadStringText(what), std::strerror(error)};
        } else {
            // Any other non-zero result also comes through here with failed still false, so the
            // order becomes plain and the history is cleared below.
            if (result == 0)
                wxLogMessage("saved %s", DisplayString(store->GetOriginalPath()));
            else
                wxLogError("saving %s failed (result %d)", DisplayString(store->GetOriginalPath()), result);
            // With order {2, 0, 1} and current 0, the old index is found at position 1, so page 1
            // is selected.
            if (orderChanged) ReselectAfterReorder(*store, order, current);
            pageOrder.MakePlain();
        }
        // Runs after a failed save too; catching here lets the history step and the failure
        // message still follow.
        try {
            m_host.Relayout();
        } catch (...) {
            // The relayout is redone by the next paint or command.
        }
        if (!failed) {
            m_host.ClearHistory();
            try {
                if (orderChanged)
                    m_host.RebuildThumbnails();
                else
                    m_host.RefreshAllThumbnails();
            } catch (...) {
                // Pictures that failed stay as they were; the pages are saved.
            }
        }
    }
    // Shown outside the block above, so the busy cursor has ended; returning skips the title and
    // NoteSaved.
    if (failed) {
        ShowMessageWith(MSG_SAVE_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND, reason);
        return;
    }
    // A negative exit code means the program isn't ending; at 0 or above, neither message nor Save
    // As follows.
    if (result == PAGE_STORE_FAILED && m_host.GetExitCode() < 0) {
        ShowMessage(MSG_DOCUMENT_GONE, CAPTION_APP, MB_OK | MB_ICONHAND);
        m_saveAs.Run();
    }
    m_host.ShowDocumentTitle(store->GetOriginalPath());
    m_host.NoteSaved();
}
