// Document: owns the page store and gives the toolkit the open and close
// protocol. It never serialises itself: pages are read and written only
// through the page store, and saving is the view's business.
#pragma once

#include "page_order.h"
#include "page_store.h"

#include <wx/docview.h>

#include <memory>
#include <string>

// Document numbers at or above this may not be saved.
inline constexpr int DOC_NUMBER_NO_SAVE = 10000000;

class CORVELImageEditorDoc : public wxDocument {
public:
    CORVELImageEditorDoc();
    ~CORVELImageEditorDoc() override;

    bool OnOpenDocument(const wxString& path) override;
    // The close question (message 146) and the closing notification.
    bool OnSaveModified() override;
    // Closing then asks nothing and saves nothing: the close on a signal.
    void DiscardChangesOnClose() { m_bDiscardOnClose = true; }
    bool IsModified() const override;
    // The toolkit's own save paths are never used.
    bool DoSaveDocument(const wxString&) override { return false; }

    CPageStore* GetPageStore() const { return m_pPageStore.get(); }
    // The display order of the pages, plain once the document is open.
    CPageOrder& GetPageOrder() { return m_pageOrder; }
    // Sends ID_FILE_PRINT_DIRECT to the first image view (print mode).
    void PrintDirect();

    // What the document needs of the application: the page store's host and
    // the suite's document number (10000000 and above: never saved).
    // filePath: the document file's name as bytes; the toolkit's text form of
    // it, which the open receives, cannot hold a name that is not UTF-8.
    static void Configure(IPageStoreHost* host, int docNumber, const std::string& filePath);
    static IPageStoreHost* GetPageStoreHost();
    // The view's part of the close protocol: its save handler (set by the view).
    struct CloseHooks {
        virtual ~CloseHooks() = default;
        virtual void RunSave() = 0;
        // Closing: tells the suite about the document file (documentPath)
        // when its format changed and was saved.
        virtual void NotifyClosing(const std::string& documentPath) = 0;
    };
    void SetCloseHooks(CloseHooks* hooks) { m_pCloseHooks = hooks; }

private:
    std::unique_ptr<CPageStore> m_pPageStore;
    CPageOrder m_pageOrder;
    CloseHooks* m_pCloseHooks = nullptr;  // not owned
    bool m_bCloseAnswered = false;        // closing went past the question (answered, or none needed)
    bool m_bDiscardOnClose = false;       // closing answers "no" without asking
    wxDECLARE_DYNAMIC_CLASS(CORVELImageEditorDoc);
};
