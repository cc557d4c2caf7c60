// Straightening along a drawn line. The pending eraser strokes of the page go
// into it before it turns, so that they turn with it.
#include "deskew_line_command.h"

#include "edit_history.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_command_host.h"
#include "page_store.h"
#include "report_result.h"

#include <wx/utils.h>

#include <cmath>

namespace {

// Degrees per radian as the rule has it (not 57.2958).
constexpr float DEGREES_PER_RADIAN = 57.0f;

// The message for a result of the library's turn; 0 for none.
int LineFailureString(int result) {
    switch (result) {
        case 1: return MSG_SETTINGS_REFUSED;
        case 12: case 13: return MSG_PAGE_DATA_UNSUPPORTED;
        case 19: case 21: return MSG_NO_MEMORY;
        case 22: return MSG_PAGE_KIND_REFUSED;
        default: return 0;
    }
}

}  // namespace

float DeskewLineAngle(int dx, int dy) {
    return float(std::atan(double(dy) / double(dx))) * DEGREES_PER_RADIAN;
}

float NormaliseDeskewAngle(float a) {
    if (a >= 0 && a <= 45) return -a;
    if (a >= 46 && a <= 90) return 90 - a;
    if (a >= -45 && a <= 0) return -a;
    if (a >= -90 && a <= -46) return -(a + 90);
    return a;
}

DeskewLineOutcome CDeskewLineCommand::Run(int dx, int dy) {
    if (dx == 0 || dy == 0) {
        ShowMessage(MSG_NOTHING_TO_STRAIGHTEN, CAPTION_APP, MB_ICONHAND);
        m_host.Relayout(true);
        return DeskewLineOutcome::Refused;
    }
    if (ShowMessage(MSG_CONFIRM_STRAIGHTEN_LINE, CAPTION_APP, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return DeskewLineOutcome::Cancelled;
    const float angle = NormaliseDeskewAngle(DeskewLineAngle(dx, dy));
    CPageStore* store = m_host.GetPageStore();
    CPageImage* image = store ? store->GetPage() : nullptr;
    if (!image || !image->HasBitmap()) return DeskewLineOutcome::Refused;
    wxBusyCursor wait;
    if (!CheckResolution(image->GetXResolution(), ResolutionLimit::Dpi100)) {
        m_host.Relayout(false);
        return DeskewLineOutcome::Refused;
    }
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    if (!history.RecordStep(image, store->GetCurPage(), STEP_IMAGE, nullptr)) {
        ShowMessage(MSG_NO_MEMORY, CAPTION_APP, MB_ICONHAND);
        return DeskewLineOutcome::Refused;
    }
    m_host.BurnStrokes(image, 0, 0);
    if (const int text = LineFailureString(image->DeskewByAngle(angle))) {
        ShowMessage(text, CAPTION_APP, MB_ICONHAND);
        history.PopLastStep();
    }
    m_host.Relayout(true);
    return DeskewLineOutcome::Done;
}
