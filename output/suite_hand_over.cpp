// Hand-over of a file to the suite: the block made, sent and logged.
#include "suite_hand_over.h"

#include "display_string.h"
#include "message_box.h"
#include "message_ids.h"
#include "suite_texts.h"
#include "suite_window.h"

#include <wx/log.h>

#include <vector>

void HandOverToSuite(uint32_t dwData, const std::string& what, const std::string& filePath,
                     const std::string& baseName) {
    const wxString command = DisplayString(what), file = DisplayString(filePath);
    std::vector<uint8_t> block;
    if (!MakeCopyDataBlock(HandOverText(filePath, baseName), block)) {
        // A cut path would hand the suite a file that does not exist.
        wxLogError("%s: the path %s is too long to hand over", command, file);
        ShowMessage(MSG_HAND_OVER_TOO_LONG, CAPTION_APP, MB_OK | MB_ICONHAND);
        return;
    }
    const SuiteResult sent = SendCopyData(dwData, block, nullptr);
    if (sent == SuiteResult::Ok)
        wxLogMessage("%s: handed %s over to the suite as %s", command, file, DisplayString(baseName));
    else
        wxLogError("%s: handing %s over failed (%s)", command, file, SuiteResultName(sent));
}
