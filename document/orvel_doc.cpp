// Document: page store ownership, open, the close question and the closing
// notification.
#include "orvel_doc.h"

#include "command_ids.h"
#include "message_box.h"
#include "message_ids.h"
#include "string_table.h"

#include <wx/utils.h>

// Opens a document through a page store and leads it through closing. The toolkit can create the
// object without arguments, so Configure leaves the host, number and path in file-level variables,
// which must be set before the open. On closing, changes are saved through the view's hooks, and
// the same hooks are then told that the document closes.
wxIMPLEMENT_DYNAMIC_CLASS(CORVELImageEditorDoc, wxDocument);

namespace {

IPageStoreHost* s_pHost = nullptr;
int s_nDocNumber = -1;
std::string s_strFilePath;

}  // namespace

IPageStoreHost* CORVELImageEditorDoc::GetPageStoreHost() { return s_pHost; }

void CORVELImageEditorDoc::Configure(IPageStoreHost* host, int docNumber, const std::string& filePath) {
    s_pHost = host;
    s_nDocNumber = docNumber;
    s_strFilePath = filePath;
}

CORVELImageEditorDoc::CORVELImageEditorDoc() { SetTitle(wxString::FromUTF8(LoadStringText(CAPTION_APP))); }

CORVELImageEditorDoc::~CORVELImageEditorDoc() = default;

bool CORVELImageEditorDoc::OnOpenDocument(const wxString& path) {
    if (!s_pHost) return false;
    auto store = std::make_unique<CPageStore>(*s_pHost);
    store->SetOriginalPath(s_strFilePath.empty() ? path.utf8_string() : s_strFilePath);
    if (store->LoadDocument() != PAGE_STORE_OK) return false;
    // The store is handed over only after a successful load, so a failed open keeps the previous
    // store and page order.
    m_pPageStore = std::move(store);
    m_pageOrder.Reset(m_pPageStore->GetPageCount());
    SetFilename(path, true);
    Modify(false);
    UpdateAllViews();
    return true;
}

bool CORVELImageEditorDoc::IsModified() const { return m_pPageStore && m_pPageStore->IsModified(); }

bool CORVELImageEditorDoc::OnSaveModified() {
    if (s_nDocNumber >= DOC_NUMBER_NO_SAVE) return true;
    // The toolkit asks again while it takes the views down: one answer counts.
    if (m_bCloseAnswered) return true;
    if (IsModified() && !m_bDiscardOnClose) {
        const int answer = ShowMessage(MSG_SAVE_CHANGES, 0, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel returns before the answered flag is set, so the next attempt to close asks again.
        if (answer == IDCANCEL) return false;
        if (answer == IDYES && m_pCloseHooks) {
            wxBusyCursor wait;
            m_pCloseHooks->RunSave();
            // A save that failed has said so; closing now would lose the changes.
            if (IsModified()) return false;
        }
    }
    m_bCloseAnswered = true;
    // Reached after "no", a discard or an unmodified document too, not just after a save.
    if (m_pCloseHooks && m_pPageStore) {
        wxBusyCursor wait;
        m_pCloseHooks->NotifyClosing(m_pPageStore->GetOriginalPath());
    }
    return true;
}

void CORVELImageEditorDoc::PrintDirect() {
    wxView* view = GetFirstView();
    if (!view) return;
    wxCommandEvent event(wxEVT_MENU, ID_FILE_PRINT_DIRECT);
    // The handler runs before this call returns.
    view->ProcessEvent(event);
}
