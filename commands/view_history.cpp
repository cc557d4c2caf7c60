// The image view's history commands: Undo and Redo with their enabling, and
// the operations the other commands use to end the redo branch, clear the
// history and deal with open paste windows and pending eraser strokes. The
// view keeps no paste windows and no eraser strokes yet, so merging, dropping
// and burning them finds nothing to do.
#include "image_view.h"

#include "message_box.h"

#include <wx/utils.h>

namespace {

constexpr int CAPTION_ID = 184;
constexpr int MSG_NO_MEMORY = 177;
constexpr int MSG_HISTORY_PAGE_FAILED = 230;

// A step that could not be applied stays where it was; the user is told why.
void ReportHistoryResult(int rc) {
    if (rc == HISTORY_NO_MEMORY)
        ShowMessage(MSG_NO_MEMORY, CAPTION_ID, MB_ICONHAND);
    else if (rc < 0 && rc != HISTORY_STEP_LOST)
        ShowMessage(MSG_HISTORY_PAGE_FAILED, CAPTION_ID, MB_ICONHAND);
}

}  // namespace

void CORVELImageEditorView::DiscardRedo(bool) {
    // The redo steps' private working files always go with them: kept, they
    // would be whole-document copies nobody can reach any more.
    m_pHistory->DiscardRedo();
}

void CORVELImageEditorView::ClearHistory() { m_pHistory->ClearHistory(); }

void CORVELImageEditorView::DropPasteWindows() {
    m_bSelectionShown = 0;
    if (m_pCanvas) m_pCanvas->Refresh();
    DiscardRedo(true);
}

bool CORVELImageEditorView::HasPendingPasteWindows() const { return false; }

void CORVELImageEditorView::MergePasteWindows(int) {}

void CORVELImageEditorView::BurnStrokes(CPageImage*, int, int) {}

void CORVELImageEditorView::OnEditUndo(wxCommandEvent&) {
    wxBusyCursor wait;
    ReportHistoryResult(m_pHistory->Undo());
}

void CORVELImageEditorView::OnEditRedo(wxCommandEvent&) {
    wxBusyCursor wait;
    ReportHistoryResult(m_pHistory->Redo());
}

void CORVELImageEditorView::OnUpdateEditUndo(wxUpdateUIEvent& event) { event.Enable(m_pHistory->CanUndo()); }

void CORVELImageEditorView::OnUpdateEditRedo(wxUpdateUIEvent& event) { event.Enable(m_pHistory->CanRedo()); }
