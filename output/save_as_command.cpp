// Save As: the wait for the working copy, the working file in display order,
// the settings read and the hand-over to the suite, or on its own the file
// the user chooses, written atomically.
#include "save_as_command.h"

#include "atomic_file.h"
#include "file_replace.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_order.h"
#include "page_store.h"
#include "save_host.h"
#include "saved_order.h"
#include "string_table.h"
#include "suite_texts.h"
#include "suite_window.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copy-data kind of the hand-over.
constexpr uint32_t kSuiteSaveAs = 2;
// What Save As writes on its own: the working file, a TIFF.
constexpr const char* kTiffExtension = ".tif";
constexpr const char* kTiffWildcard = "TIFF (*.tif;*.tiff)|*.tif;*.tiff";
// While Save As waits for the working copy, the loop looks at it this often.
constexpr int kWorkCopyPollMs = 100;

}  // namespace

void CSaveAsCommand::CheckSettings() {
    switch (m_host.CheckImportPdfSetting()) {
        case SaveSettingCheck::KeyFailed: ShowMessage(MSG_SETTING_KEY_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND); break;
        case SaveSettingCheck::ValueFailed: ShowMessage(MSG_SETTING_VALUE_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND); break;
        case SaveSettingCheck::Ok: break;
    }
}

bool CSaveAsCommand::AskTarget(const std::string& documentPath, std::string& target) {
    const std::string folder = FolderOf(documentPath);
    std::string name = documentPath.substr(documentPath.find_last_of('/') + 1);
    // The edited document is a TIFF whatever it was opened from.
    const size_t dot = name.find_last_of('.');
    name = (dot == std::string::npos ? name : name.substr(0, dot)) + kTiffExtension;
    if (!AskSaveFileName(CAPTION_SAVE_AS_FILE, folder, name, kTiffWildcard, target)) return false;
    const size_t slash = target.find_last_of('/');
    if (target.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) target += kTiffExtension;
    return true;
}

void CSaveAsCommand::WriteTarget(const std::string& workPath, const std::string& target) {
    struct stat st;
    const bool isNew = stat(target.c_str(), &st) != 0;
    if (ReplaceFileAtomically(workPath, target, ReplaceMode::CopyBytes, int(getpid()))) {
        // A new file gets the permissions any new file of the user's gets.
        if (isNew) {
            const mode_t mask = umask(0);
            umask(mask);
            chmod(target.c_str(), 0666 & ~mask);
        }
        wxLogMessage("Save As: wrote %s", wxString::FromUTF8(target));
        return;
    }
    wxLogError("Save As: writing %s failed (%s)", wxString::FromUTF8(target), wxString::FromUTF8(std::strerror(errno)));
    ShowMessage(MSG_SAVE_AS_FILE_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND);
}

void CSaveAsCommand::ReportFailure(const CPageStore& store, int what) {
    const int error = store.GetLastWriteError();
    wxLogError("Save As: %s (%s); nothing was handed over", wxString::FromUTF8(LoadStringText(what)),
               wxString::FromUTF8(std::strerror(error)));
    ShowMessageWith(MSG_SAVE_AS_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND, {LoadStringText(what), std::strerror(error)});
}

void CSaveAsCommand::Run() {
    CPageStore* store = m_host.GetPageStore();
    if (!store) return;
    // On its own the editor asks for the file first: a cancel changes nothing.
    std::string target;
    if (IsStandaloneMode() && !AskTarget(store->GetOriginalPath(), target)) return;
    wxBusyCursor wait;
    // Until the background copy is there the working path names the document
    // file itself, which Save As must never rewrite: wait for the copy, with
    // the windows closed to input so that no command runs meanwhile.
    if (!m_host.IsWorkCopyReady()) {
        wxWindowDisabler noInput;
        while (!m_host.IsWorkCopyReady() && !m_host.IsCopyFailed()) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
                loop->DispatchTimeout(kWorkCopyPollMs);
                if (wxTheApp) wxTheApp->ProcessPendingEvents();
            } else {
                wxMilliSleep(kWorkCopyPollMs);
            }
        }
    }
    if (m_host.IsCopyFailed() || store->GetWorkPath() == store->GetOriginalPath()) return;

    // Strokes name their pages by place in the file: they go in before the pages move.
    m_host.BurnStrokesOfAllPages(false);
    if (store->GetPageCount() > 1) {
        CPageOrder& pageOrder = m_host.GetPageOrder();
        const std::vector<int> order = pageOrder.GetOrder();
        const int current = store->GetCurPage();
        // The current page goes back to its place before the pages move; while
        // it cannot, nothing moves and nothing is handed over.
        store->CommitCurrentPage(false, false, {});
        if (store->GetPage() && store->GetPage()->IsModified()) {
            ReportFailure(*store, STR_FAILED_PAGE_WRITE_BACK);
            return;
        }
        // Unless the file now stands in display order, the shown order still holds.
        if (store->ApplyPageOrder(order) == PAGE_STORE_OK) {
            ReselectAfterReorder(*store, order, current);
            pageOrder.MakePlain();
        }
    }
    const std::string documentPath = store->GetOriginalPath();
    const std::string workPath = store->GetWorkPath();
    m_host.MergePasteWindows(1);
    if (store->SaveCopyAs(workPath, 0) != PAGE_STORE_OK) {
        // Only a complete, flushed working file is handed over.
        ReportFailure(*store, STR_FAILED_WORKING_FILE);
        return;
    }
    m_host.ClearHistory();
    if (IsStandaloneMode()) {
        WriteTarget(workPath, target);
        return;
    }

    const std::string baseName = DocumentBaseName(documentPath, true);
    CheckSettings();
    if (!FindSuiteWindow()) {
        wxLogWarning("Save As: no suite is listening; %s was not handed over", wxString::FromUTF8(workPath));
        return;
    }
    std::vector<uint8_t> block;
    if (!MakeCopyDataBlock(HandOverText(workPath, baseName), block)) {
        // A cut path would hand the suite a file that does not exist.
        wxLogError("Save As: the path %s is too long to hand over", wxString::FromUTF8(workPath));
        ShowMessage(MSG_HAND_OVER_TOO_LONG, CAPTION_APP, MB_OK | MB_ICONHAND);
        return;
    }
    const SuiteResult sent = SendCopyData(kSuiteSaveAs, block, nullptr);
    if (sent == SuiteResult::Ok)
        wxLogMessage("Save As: handed %s over to the suite as %s", wxString::FromUTF8(workPath),
                     wxString::FromUTF8(baseName));
    else
        wxLogError("Save As: handing %s over failed (%s)", wxString::FromUTF8(workPath), SuiteResultName(sent));
}
