// Result reporting of the page commands: the failure table, the readiness
// check and the resolution limits, all shown through the message-box seam.
#include "report_result.h"

#include "edit_history.h"
#include "message_box.h"
#include "message_ids.h"

namespace {


// The string shown for a failure code of a library operation; 0 for a result
// that is not reported.
int FailureString(int result) {
    switch (result) {
        case 1: return 173;
        case 11: return 212;
        case 12: return 174;
        case 13: return 181;
        case 19: return 176;
        case 21: return 177;
        case 22: return 178;
        case 1003: return 176;
        case 3001: return 181;
        case 3004: return 211;
        case 3005: return 181;
        case 4001: return 181;
        case 5004: return 211;
        case 6000: return 181;
        case 7000: return 181;
        default: return 0;
    }
}

}  // namespace

bool ReportResult(int result, CEditHistory& history) {
    const int text = FailureString(result);
    if (text == 0) return false;
    ShowMessage(text, CAPTION_APP, MB_ICONHAND);
    history.PopLastStep();
    return true;
}

bool CheckWorkCopyReady(bool ready) {
    if (!ready) ShowMessage(MSG_WORK_COPY_NOT_READY, CAPTION_APP, MB_ICONEXCLAMATION);
    return ready;
}

bool CheckResolution(int xResolutionDpi, ResolutionLimit limit) {
    const bool dpi200 = limit == ResolutionLimit::Dpi200;
    if (xResolutionDpi >= (dpi200 ? 200 : 100)) return true;
    ShowMessage(dpi200 ? MSG_RESOLUTION_BELOW_200 : MSG_RESOLUTION_BELOW_100, CAPTION_APP, MB_ICONHAND);
    return false;
}
