// The closing notification sent to the suite, or the message that it is not there.
#include "suite_notice.h"

#include "message_box.h"
#include "message_ids.h"
#include "orvel_doc.h"
#include "save_host.h"
#include "suite_texts.h"
#include "suite_window.h"

#include <wx/log.h>

namespace {

constexpr uint32_t kSuiteClosingNotice = 1;

}  // namespace

void CSuiteNotice::NotifySuiteFiles(const std::vector<std::string>& paths) {
    // On its own the editor has no suite to tell.
    if (IsStandaloneMode()) return;
    const bool suiteFound = FindSuiteWindow();
    const int docNumber = m_host.GetDocNumber();
    if (docNumber == DOC_NUMBER_NO_SAVE) return;
    std::vector<uint8_t> data;
    const SuiteResult sent =
        !suiteFound ? SuiteResult::NotFound
        : MakeCopyDataText(ClosingNotificationText(docNumber, m_host.GetFilePath(), paths), data)
            ? SendCopyData(kSuiteClosingNotice, data, nullptr)
            : SuiteResult::TooLarge;
    if (sent == SuiteResult::Ok) {
        wxLogMessage("closing notice for document number %d sent to the suite", docNumber);
        return;
    }
    // The suite was not there, or it went away before it took the message.
    wxLogError("closing notice for document number %d not sent (%s)", docNumber, SuiteResultName(sent));
    ShowMessage(MSG_NO_SUITE, 0, MB_OK | MB_ICONHAND);
}
