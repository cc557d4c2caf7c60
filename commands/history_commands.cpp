// Undo and Redo commands over the edit history, with their failure messages.
#include "history_commands.h"

#include "edit_history.h"
#include "message_box.h"
#include "message_ids.h"

#include <wx/utils.h>

namespace {

// Results of zero or more (done, empty, no document) stay silent, and so does a lost step.
void ReportHistoryResult(int rc) {
    // Tested first because -31 is negative too; -3 or -17 falls through to the page message.
    if (rc == HISTORY_NO_MEMORY)
        ShowMessage(MSG_NO_MEMORY, CAPTION_APP, MB_ICONHAND);
    else if (rc < 0 && rc != HISTORY_STEP_LOST)
        ShowMessage(MSG_HISTORY_PAGE_FAILED, CAPTION_APP, MB_ICONHAND);
}

}  // namespace

void CHistoryCommands::Undo() {
    wxBusyCursor wait;
    ReportHistoryResult(m_history.Undo());
}

void CHistoryCommands::Redo() {
    wxBusyCursor wait;
    ReportHistoryResult(m_history.Redo());
}

// True only means a step is held; Undo may still restore nothing.
bool CHistoryCommands::CanUndo() const { return m_history.CanUndo(); }

bool CHistoryCommands::CanRedo() const { return m_history.CanRedo(); }
