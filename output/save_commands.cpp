// Save and Save As of the image view, and the suite's closing notification.
// Save merges pending edits, writes the pages over the document file (atomically,
// compacted) in display order; Save As rewrites the working file and hands it
// to the suite as a 520-byte copy-data block (dwData 2).
#include "image_view.h"

#include "command_ids.h"
#include "command_line.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_store.h"
#include "registry_key.h"
#include "suite_texts.h"
#include "suite_window.h"
#include "thumbnail_view.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Copy-data kinds of the suite's messages.
constexpr uint32_t kSuiteClosingNotice = 1;
constexpr uint32_t kSuiteSaveAs = 2;

// String ids.
constexpr int kCaptionApp = 184;
constexpr int kMsgSettingKeyFailed = 149;
constexpr int kMsgSettingValueFailed = 172;
constexpr int kMsgNoSuite = 195;
constexpr int kMsgDocumentGone = 197;
constexpr int kMsgHandOverTooLong = 240;

constexpr const char* kGeneralTabKey = "Software\\Talverin\\Harrowdene\\HRD\\General Tab";
constexpr const char* kImportPdfValue = "Import PDF and Original";
// The value is read into a buffer of 520 bytes: 260 UTF-16 characters.
constexpr size_t kImportPdfValueChars = 260;

// While Save As waits for the working copy, the loop looks at it this often.
constexpr int kWorkCopyPollMs = 100;

bool OrderChanged(const std::vector<int>& order) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != int(i)) return true;
    return false;
}

// After the working file was rewritten in order, the page in memory (formerly
// at index current) stands at a new index; it is read from there so that the
// store's current index and the page shown agree again.
void ReselectAfterReorder(CPageStore& store, const std::vector<int>& order, int current) {
    const auto at = std::find(order.begin(), order.end(), current);
    if (at != order.end()) store.SelectPage(int(at - order.begin()), true);
}

}  // namespace

void CORVELImageEditorView::OnUpdateFileSave(wxUpdateUIEvent& event) {
    CPageStore* store = GetPageStore();
    event.Enable(wxGetApp().GetDocNumber() < DOC_NUMBER_NO_SAVE && store && store->IsModified());
}

void CORVELImageEditorView::OnFileSave(wxCommandEvent&) {
    CPageStore* store = GetPageStore();
    if (!store) return;
    m_bCanCut = 0;
    m_bCanCopy = 0;
    int result = 0;
    {
        wxBusyCursor wait;
        MergePasteWindows(1);
        BurnStrokes(GetCurrentImage(), 0, 1);

        CThumbnailView* pane = GetThumbnailView();
        const std::vector<int> order = GetDisplayOrder();
        const bool orderChanged = OrderChanged(order);
        const int current = store->GetCurPage();
        result = store->SaveToOriginal(true, orderChanged, order);
        if (orderChanged) ReselectAfterReorder(*store, order, current);
        if (pane)
            pane->ResetDisplayOrder();
        else if (CMainFrame* frame = GetMainFrame())
            frame->SetThumbResetPending();
        try {
            ApplyZoom(m_fZoom, 1);
        } catch (...) {
            // The relayout is redone by the next paint or command.
        }
        ClearHistory();
        DiscardRedo(true);
        if (pane) {
            try {
                if (orderChanged)
                    pane->RebuildThumbnails();
                else
                    pane->RefreshAllThumbnails();
            } catch (...) {
                // Pictures that failed stay as they were; the pages are saved.
            }
        }
    }
    // After a failed copy the program is ending (message 192 was shown): no hand-over then.
    if (result == -1 && wxGetApp().GetExitCode() < 0) {
        ShowMessage(kMsgDocumentGone, kCaptionApp, MB_OK | MB_ICONHAND);
        wxCommandEvent saveAs(wxEVT_MENU, ID_FILE_SAVE_AS);
        OnFileSaveAs(saveAs);
    }
    if (CORVELImageEditorDoc* document = GetImageDocument()) {
        const std::string title = TitleFromPath(store->GetOriginalPath());
        document->SetTitle(wxString::FromUTF8(title));
        if (CMainFrame* frame = GetMainFrame()) frame->SetTitle(wxString::FromUTF8(title + " - " + ApplicationTitle()));
    }
    if (m_bFormatChanged) m_bSavedAfterFormatChange = 1;
}

void CORVELImageEditorView::OnFileSaveAs(wxCommandEvent&) {
    CPageStore* store = GetPageStore();
    if (!store) return;
    wxBusyCursor wait;
    // Until the background copy is there the working path names the document
    // file itself, which Save As must never rewrite: wait for the copy, with
    // the windows closed to input so that no command runs meanwhile.
    if (!wxGetApp().IsWorkCopyReady()) {
        wxWindowDisabler noInput;
        while (!wxGetApp().IsWorkCopyReady()) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
                loop->DispatchTimeout(kWorkCopyPollMs);
                wxTheApp->ProcessPendingEvents();
            } else {
                wxMilliSleep(kWorkCopyPollMs);
            }
        }
    }
    if (wxGetApp().IsCopyFailed() || store->GetWorkPath() == store->GetOriginalPath()) return;

    if (store->GetPageCount() > 1) {
        const std::vector<int> order = GetDisplayOrder();
        const int current = store->GetCurPage();
        // The current page goes back to its place before the pages move.
        store->CommitCurrentPage(false, false, {});
        // Unless the file now stands in display order, the pane's order still holds.
        if (store->ApplyPageOrder(order) == 0) {
            ReselectAfterReorder(*store, order, current);
            if (CThumbnailView* pane = GetThumbnailView())
                pane->ResetDisplayOrder();
            else if (CMainFrame* frame = GetMainFrame())
                frame->SetThumbResetPending();
        }
    }
    const std::string documentPath = store->GetOriginalPath();
    const std::string workPath = store->GetWorkPath();
    MergePasteWindows(1);
    BurnStrokes(GetCurrentImage(), 0, 0);
    store->SaveCopyAs(workPath, 0);
    ClearHistory();
    DiscardRedo(true);

    const std::string baseName = DocumentBaseName(documentPath, true);
    {
        CRegistryKey key;
        bool created = false;
        if (!key.Open(REG_ROOT_CURRENT_USER, kGeneralTabKey, &created)) {
            ShowMessage(kMsgSettingKeyFailed, kCaptionApp, MB_OK | MB_ICONHAND);
        } else if (!created) {
            std::string value;
            if (!key.ReadString(value, kImportPdfValue, false, kImportPdfValueChars))
                ShowMessage(kMsgSettingValueFailed, kCaptionApp, MB_OK | MB_ICONHAND);
        }
    }
    if (!FindSuiteWindow()) return;
    std::vector<uint8_t> block;
    if (!MakeCopyDataBlock(HandOverText(workPath, baseName), block)) {
        // A cut path would hand the suite a file that does not exist.
        ShowMessage(kMsgHandOverTooLong, kCaptionApp, MB_OK | MB_ICONHAND);
        return;
    }
    SendCopyData(kSuiteSaveAs, block, nullptr);
}

void CORVELImageEditorView::NotifySuiteFiles(const std::vector<std::string>& paths) {
    const bool suiteFound = FindSuiteWindow();
    const int docNumber = wxGetApp().GetDocNumber();
    if (docNumber == DOC_NUMBER_NO_SAVE) return;
    std::vector<uint8_t> data;
    if (suiteFound &&
        MakeCopyDataText(ClosingNotificationText(docNumber, wxGetApp().GetFilePath(), paths), data) &&
        SendCopyData(kSuiteClosingNotice, data, nullptr) == SuiteResult::Ok)
        return;
    // The suite was not there, or it went away before it took the message.
    ShowMessage(kMsgNoSuite, 0, MB_OK | MB_ICONHAND);
}

void CORVELImageEditorView::NotifyClosing(const std::string& documentPath) {
    if (IsFormatChangeSaved()) NotifySuiteFiles({documentPath});
}
