// Save As: the wait for the working copy, the working file in display order,
// the settings read and the hand-over to the suite, or on its own the file
// the user chooses, written atomically.
#include "save_as_command.h"

#include "atomic_file.h"
#include "display_string.h"
#include "event_wait.h"
#include "file_replace.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_order.h"
#include "page_store.h"
#include "save_host.h"
#include "saved_order.h"
#include "string_table.h"
#include "suite_hand_over.h"
#include "suite_texts.h"
#include "suite_window.h"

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
        wxLogMessage("Save As: wrote %s", DisplayString(target));
        return;
    }
    wxLogError("Save As: writing %s failed (%s)", DisplayString(target), DisplayString(std::strerror(errno)));
    ShowMessage(MSG_SAVE_AS_FILE_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND);
}

void CSaveAsCommand::ReportFailure(const CPageStore& store, int what) {
    const int error = store.GetLastWriteError();
    wxLogError("Save As: %s (%s); nothing was handed over", DisplayString(LoadStringText(what)),
               DisplayString(std::strerror(error)));
    ShowMessageWith(MSG_SAVE_AS_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND, {LoadStringText(what), std::strerror(error)});
}

bool CSaveAsCommand::WaitForWorkCopy() {
    CPageStore* store = m_host.GetPageStore();
    if (!store) return false;
    if (!m_host.IsWorkCopyReady()) {
        wxWindowDisabler noInput;
        DispatchEventsUntil([this] { return m_host.IsWorkCopyReady() || m_host.IsCopyFailed(); }, kWorkCopyPollMs);
    }
    return !m_host.IsCopyFailed() && store->GetWorkPath() != store->GetOriginalPath();
}

bool CSaveAsCommand::MergeEdits(OrderRewrite rewrite) {
    CPageStore* store = m_host.GetPageStore();
    // Strokes name their pages by place in the file: they go in before the pages move.
    m_host.BurnStrokesOfAllPages(false);
    if (store->GetPageCount() > 1 && (rewrite == OrderRewrite::Always || m_host.GetPageOrder().IsChanged())) {
        CPageOrder& pageOrder = m_host.GetPageOrder();
        const std::vector<int> order = pageOrder.GetOrder();
        const int current = store->GetCurPage();
        // The current page goes back to its place before the pages move; while
        // it cannot, nothing moves and nothing is handed over.
        store->CommitCurrentPage(false, false, {});
        if (store->GetPage() && store->GetPage()->IsModified()) {
            ReportFailure(*store, STR_FAILED_PAGE_WRITE_BACK);
            return false;
        }
        // Unless the file now stands in display order, the shown order still holds.
        if (store->ApplyPageOrder(order) == PAGE_STORE_OK) {
            ReselectAfterReorder(*store, order, current);
            pageOrder.MakePlain();
        }
    }
    m_host.MergePasteWindows(1);
    return true;
}

int CSaveAsCommand::WriteEditedCopy(const std::string& suffix, OrderRewrite rewrite, std::string& target) {
    CPageStore* store = m_host.GetPageStore();
    if (!MergeEdits(rewrite)) return PAGE_STORE_PAGE_NOT_WRITTEN;
    target = store->GetWorkPath() + suffix;
    const int written = store->SaveCopyAs(target, 0);
    // A copy that failed keeps the history: nothing was handed over or lost.
    if (written != PAGE_STORE_OK) {
        ReportFailure(*store, STR_FAILED_WORKING_FILE);
        return written;
    }
    m_host.ClearHistory();
    return written;
}

void CSaveAsCommand::Run() {
    CPageStore* store = m_host.GetPageStore();
    if (!store) return;
    // On its own the editor asks for the file first: a cancel changes nothing.
    std::string target;
    if (IsStandaloneMode() && !AskTarget(store->GetOriginalPath(), target)) return;
    wxBusyCursor wait;
    if (!WaitForWorkCopy()) return;
    const std::string documentPath = store->GetOriginalPath();
    std::string workPath;
    // Only a complete, flushed working file is handed over.
    if (WriteEditedCopy("", OrderRewrite::Always, workPath) != PAGE_STORE_OK) return;
    if (IsStandaloneMode()) {
        WriteTarget(workPath, target);
        return;
    }

    const std::string baseName = DocumentBaseName(documentPath, true);
    CheckSettings();
    if (!FindSuiteWindow()) {
        wxLogWarning("Save As: no suite is listening; %s was not handed over", DisplayString(workPath));
        return;
    }
    HandOverToSuite(kSuiteSaveAs, "Save As", workPath, baseName);
}
