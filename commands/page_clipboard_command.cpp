// Cut Page, Copy Page and Paste Page over the page clipboard file and the
// clipboard's mark: the question for a single-page format, the merge and save
// of pending paste windows, the undo step, the append, the reload and the
// reselection of the new last page.
#include "page_clipboard_command.h"

#include "delete_page_command.h"
#include "edit_history.h"
#include "kit_codecs.h"
#include "kit_formats.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_doc.h"
#include "page_clipboard_host.h"
#include "page_command_host.h"
#include "page_order.h"
#include "page_store.h"
#include "report_result.h"

#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// File formats that hold several pages: a one-page document in any other
// format becomes a multi-page TIFF when a page is pasted into it.
bool IsMultiPageFormat(int format) {
    switch (format) {
        case KIT_FMT_TIFF: case KIT_FMT_TIFF_LZW: case KIT_FMT_TIFF_CCITT_MH:
        case KIT_FMT_TIFF_CCITT_G3_1D: case KIT_FMT_TIFF_CCITT_G3_2D: case KIT_FMT_TIFF_CCITT_G4:
            return true;
        default:
            return false;
    }
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

std::string CPageClipboardCommand::GetClipboardFile() {
    const CPageStore* store = m_commands.GetPageStore();
    if (!store || store->GetWorkPath().empty() || store->GetWorkPath() == store->GetOriginalPath()) return {};
    return (fs::path(store->GetWorkPath()).parent_path() / "Temporary" / "Temporary.tiff").string();
}

bool CPageClipboardCommand::PutCurrentPage(char mark) {
    CPageStore* store = m_commands.GetPageStore();
    const std::string file = GetClipboardFile();
    if (!store || file.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    fs::remove(file, ec);
    if (ec || store->AppendPageTo(file, store->GetCurPage()) != PAGE_STORE_OK) {
        // Nothing is cut that the clipboard does not hold.
        fs::remove(file, ec);
        ShowMessage(MSG_PAGE_CLIPBOARD_NOT_WRITTEN, CAPTION_APP, MB_ICONHAND);
        return false;
    }
    struct stat written {};
    if (stat(file.c_str(), &written) == 0) {
        m_nFileDevice = written.st_dev;
        m_nFileInode = written.st_ino;
    }
    if (!m_host.PutPageMark(mark)) {
        OnMarkGone();
        ShowMessage(MSG_CLIPBOARD_UNAVAILABLE, CAPTION_APP, MB_ICONHAND);
        return false;
    }
    return true;
}

void CPageClipboardCommand::CutPage() {
    if (!CheckWorkCopyReady(m_commands.IsWorkCopyReady())) return;
    wxBusyCursor wait;
    if (!PutCurrentPage(PAGE_MARK_CUT)) return;
    // With a paste window focused, only that window goes.
    if (m_host.RemoveFocusedPasteWindow()) return;
    m_delete.DeleteCurrentPage();
}

void CPageClipboardCommand::CopyPage() {
    if (!CheckWorkCopyReady(m_commands.IsWorkCopyReady())) return;
    wxBusyCursor wait;
    PutCurrentPage(PAGE_MARK_COPIED);
}

bool CPageClipboardCommand::ConvertWorkFileToTiff() {
    CPageStore* store = m_commands.GetPageStore();
    const std::string work = store->GetWorkPath();
    const std::string temp = (fs::path(work).parent_path() / "tempfile").string();
    std::error_code ec;
    fs::remove(temp, ec);
    if (store->WriteAllPagesAsTiff(temp, store->GetPageCount()) != PAGE_STORE_OK) {
        fs::remove(temp, ec);
        return false;
    }
    // The working copy is replaced at once: there is never a moment without it.
    fs::rename(temp, work, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

void CPageClipboardCommand::PastePage() {
    const bool ready = m_commands.IsWorkCopyReady();
    CPageStore* store = m_commands.GetPageStore();
    if (ready && store) {
        wxBusyCursor wait;
        if (!m_host.AreThumbnailsShown()) m_host.ShowThumbnails();
        bool formatChange = false;
        if (store->GetPageCount() == 1 && !IsMultiPageFormat(store->GetFileFormat())) {
            if (ShowMessage(MSG_PASTE_PAGE_TO_TIFF, 0, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
            formatChange = true;
        }
        if (m_commands.HasPendingPasteWindows() && !m_commands.IsPageOperation()) {
            if (ShowMessage(MSG_MERGE_BEFORE_PASTE_PAGE, 0, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES ||
                m_host.GetDocNumber() >= DOC_NUMBER_NO_SAVE)
                return;
            m_host.RunSave();
        }
        // Without the page clipboard's file there is nothing to paste (nor to undo).
        const std::string file = GetClipboardFile();
        if (!FileExists(file)) return;
        if (formatChange) m_host.SetFormatChanged();
        // The page in memory is part of what the undo step and the append
        // keep; while it cannot be written nothing is pasted.
        if (!store->CommitCurrentPage(false, false, {})) {
            ShowMessage(MSG_PAGE_NOT_WRITTEN, CAPTION_APP, MB_ICONHAND);
            return;
        }
        CEditHistory& history = m_commands.GetHistory();
        CPageOrder& order = m_commands.GetPageOrder();
        history.RemoveStepsOfKind(STEP_PASTE_ADDED);
        history.DiscardRedo();
        if (!history.RecordStep(nullptr, store->GetCurPage(), STEP_PAGES, store, order.GetOrder())) return;
        if (order.IsChanged() && store->ApplyPageOrder(order.GetOrder()) != PAGE_STORE_OK) {
            history.PopLastStep();
            ShowMessage(MSG_PAGE_NOT_WRITTEN, CAPTION_APP, MB_ICONHAND);
            return;
        }
        if (!KitIsTiffFile(store->GetWorkPath()) && !ConvertWorkFileToTiff()) {
            history.PopLastStep();
            ShowMessage(MSG_PAGE_NOT_WRITTEN, CAPTION_APP, MB_ICONHAND);
            return;
        }
        {
            CPageStore clip(store->GetHost());
            clip.SetSourcePath(file);
            clip.SetWorkPath(file);
            if (clip.LoadDocument() != PAGE_STORE_OK)
                ShowMessage(MSG_PAGE_CLIPBOARD_UNREADABLE, 0, MB_OK);
            else if (clip.AppendAllPagesTo(store->GetWorkPath()) != PAGE_STORE_OK)
                ShowMessage(MSG_PAGE_CLIPBOARD_UNREADABLE, 0, MB_OK);
        }
        // The document again from its working file (which now describes its
        // pages), the new last page current.
        if (store->ReloadFromWorkFile() != PAGE_STORE_OK) ShowMessage(MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
        const int last = store->GetPageCount() - 1;
        if (!m_host.ShowAppendedPagesAndSelect(last)) ShowMessage(MSG_THUMBNAILS_FAILED, 0, MB_OK);
        store->SetModified(true);
        // The new pages' pictures follow at idle time, with the others in view.
        m_commands.GoToPage(last);
        m_commands.Relayout(false);
    } else if (!ready) {
        CheckWorkCopyReady(false);
    }
    // A cut page is pasted once.
    if (m_host.GetPageMark() == PAGE_MARK_CUT) m_host.EmptyClipboard();
}

bool CPageClipboardCommand::CanCutPage() {
    const CPageStore* store = m_commands.GetPageStore();
    const int count = store ? store->GetPageCount() : 0;
    if (m_host.AreThumbnailsShown()) return count > 1 && m_commands.GetSelectedCount() == 1;
    return count >= 2 && !m_commands.IsMultiSelection();
}

bool CPageClipboardCommand::CanCopyPage() {
    if (!m_commands.GetPageStore()) return false;
    return m_host.AreThumbnailsShown() ? m_commands.GetSelectedCount() == 1 : !m_commands.IsMultiSelection();
}

bool CPageClipboardCommand::CanPastePage() {
    const char mark = m_host.GetPageMark();
    if (mark == PAGE_MARK_CUT || mark == PAGE_MARK_COPIED) return FileExists(GetClipboardFile());
    OnMarkGone();
    return false;
}

void CPageClipboardCommand::OnMarkGone() {
    if (m_nFileInode == 0) return;
    const std::string file = GetClipboardFile();
    struct stat now {};
    if (!file.empty() && stat(file.c_str(), &now) == 0 && now.st_dev == m_nFileDevice && now.st_ino == m_nFileInode)
        unlink(file.c_str());
    m_nFileDevice = m_nFileInode = 0;
}
