// Page store: the document's pages on disk in a multi-page working file, with
// only the current page in memory. Writes a changed page back when another page
// becomes current; page-set changes rewrite the working file. The original file
// is written only by SaveToOriginal.
#pragma once

#include "kit_file.h"
#include "page_image.h"
#include "page_store_host.h"

#include <memory>
#include <string>
#include <vector>

// Results of the page store's operations.
enum PageStoreResult : int {
    PAGE_STORE_OK = 0,
    PAGE_STORE_FIRST_PAGE_UNREADABLE = 1,  // LoadDocument: the document opened, its first page did not read
    PAGE_STORE_FAILED = -1,                // a file could not be written, copied or rewritten
    PAGE_STORE_UNREADABLE = -2,            // the document cannot be opened
    PAGE_STORE_PAGE_UNREADABLE = -3,       // a page cannot be read
    PAGE_STORE_PAGE_NOT_WRITTEN = -17,     // a page cannot be written (back)
    PAGE_STORE_PAGE_NOT_DELETED = -18,
    PAGE_STORE_NOT_SAVED = -19,            // Save: the document file could not be written; it and the
                                           // working file are as they were, every change still held
};

// Answers of the format queries besides the kit's format codes.
inline constexpr int PAGE_FORMAT_NO_DOCUMENT = -1;  // no document path, or a page outside the document
inline constexpr int PAGE_FORMAT_UNREADABLE = 0;    // the file or page cannot be read

class KitTiffPageReader;

// The pages of a TIFF working file as its directory chain links them: where
// each page's directory starts, in page order, and which file that is. A
// page-set undo step keeps the chain it replaced; relinking the file to it
// brings those pages back, as long as none of them was overwritten since.
struct CPageChain {
    std::vector<uint64_t> offsets;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Reads the pages of the working file as it stood when the reader was made
// (CPageStore::OpenPageReader); a TIFF through one open handle, one directory
// lookup per page. A reader belongs to one thread: readers share nothing with
// each other or with the store, so several threads may read at once.
class CPageReader {
public:
    CPageReader(CPageReader&&) noexcept;
    CPageReader& operator=(CPageReader&&) noexcept;
    ~CPageReader();

    // Page index (from 0) into bitmap, whose pixels are reused when they fit:
    // OK, or PAGE_UNREADABLE with bitmap unusable.
    int ReadPage(int index, KitBitmap& bitmap);

private:
    friend class CPageStore;
    CPageReader(const std::string& path, int pageCount);

    std::string m_strPath;
    int m_nPageCount;
    std::unique_ptr<KitTiffPageReader> m_pTiff;  // open when the file is a TIFF
};

class CPageStore {
public:
    explicit CPageStore(IPageStoreHost& host);
    ~CPageStore();
    CPageStore(const CPageStore&) = delete;
    CPageStore& operator=(const CPageStore&) = delete;

    // Copies the bookkeeping and a deep copy of the current page (undo history).
    bool CopyFrom(const CPageStore& other);
    // Copies the bookkeeping alone; the current page object stays as it is.
    void CopyBookkeepingFrom(const CPageStore& other);

    void SetOriginalPath(const std::string& path) { m_strOriginalPath = path; }
    void SetWorkPath(const std::string& path) { m_strWorkPath = path; }
    void SetSourcePath(const std::string& path);

    // OK, UNREADABLE or FIRST_PAGE_UNREADABLE (PageStoreResult, as every int result here).
    int LoadDocument();
    // Pages were appended to the working file (its current page written
    // first): the document is read again from it, which now describes its
    // pages and format, without decoding a page; no page is current until
    // one is selected. OK, UNREADABLE, or PAGE_NOT_WRITTEN when the changed
    // current page could not be written first (nothing changed then).
    int ReloadFromWorkFile();
    // OK; PAGE_UNREADABLE; PAGE_NOT_WRITTEN when a changed current page cannot
    // be written back (the current page then stays, with its changes).
    int SelectPage(int index, bool force);
    std::unique_ptr<CPageImage> GetPageCopy(int index);  // null when unreadable
    // OK or PAGE_NOT_DELETED (also when the changed current page could not be
    // written back first: nothing changed then).
    int DeletePage(int index);
    // Writes the current page back; the order is applied only once it is
    // written. false when the page's changes could not be written (they stay).
    bool CommitCurrentPage(bool apply, bool orderChanged, const std::vector<int>& order);
    // OK; PAGE_NOT_WRITTEN (the current page's changes could not be written
    // back), NOT_SAVED (the document file could not be written), or FAILED
    // (the document file is gone). Until it succeeds nothing counts as saved:
    // the document file, the working file and the modified state stay.
    int SaveToOriginal(bool save, bool orderChanged, const std::vector<int>& order);
    // The system's error (errno) of the last write that failed, 0 for none known.
    int GetLastWriteError() const { return m_nLastWriteError; }
    bool IsModified() const;
    void SetModified(bool modified) { m_bModified = modified ? 1 : 0; }

    int GetCurPage() const { return m_nCurPage; }
    int GetPageCount() const { return m_nPageCount; }
    CPageImage* GetPage() { return m_pPage.get(); }
    int GetFileFormat() const { return m_nFileFormat; }
    std::string GetOriginalPath() const { return m_strOriginalPath; }
    std::string GetWorkPath() const { return m_strWorkPath; }
    bool AreThumbsStale() const { return m_bThumbsStale != 0; }
    void ClearThumbsStale() { m_bThumbsStale = 0; }
    const KitFileInfo& GetFileInfo() const { return m_FileInfo; }
    // The temporary folder and process id its copies are named from.
    IPageStoreHost& GetHost() const { return m_host; }

    // File-level operations.
    bool ProbeFile(const std::string& path, KitFileInfo* info) const;
    int ReadFileFormat() const;              // a format code, PAGE_FORMAT_NO_DOCUMENT or _UNREADABLE
    int GetPageFormat(int index) const;      // as ReadFileFormat, for one page
    int ReadPage(int index, KitBitmap& bitmap) const;   // OK or PAGE_UNREADABLE, from the working file
    // A reader of the working file for one thread (the current page's changes
    // in memory are not in it).
    CPageReader OpenPageReader() const;
    int WritePage(int index, const KitBitmap& bitmap);  // OK or PAGE_NOT_WRITTEN
    static void GetSaveParams(int& format, int& qualityFactor);
    // GetSaveParams for a page of bitmap's shape: a TIFF scheme that cannot
    // hold it (CCITT for a grey page, JPEG for a bilevel one) gives LZW.
    static void GetWriteBack(const KitBitmap& bitmap, int& format, int& qualityFactor);
    int ApplyPageOrder(const std::vector<int>& order);  // OK or FAILED

    // The working file's page chain: false when it is not a TIFF (or cannot
    // be read). Writes nothing.
    bool GetPageChain(CPageChain& chain) const;
    // Relinks the working file to chain (the page count follows it): OK, or
    // FAILED with the file as it was when chain is not of this working file.
    int RestorePageChain(const CPageChain& chain);
    // While set, a written-back page is appended and relinked, never written
    // over its old strips, so that every chain kept for undo stays readable.
    void SetKeepReplacedPages(bool keep) { m_bKeepReplaced = keep; }
    bool GetKeepReplacedPages() const { return m_bKeepReplaced; }
    // Append to path every page (each in its own format as the source file
    // gives it), one page as TIFF, or the first count pages as TIFF: OK or the
    // first failure as AppendPages reports it (AppendPageTo: OK or FAILED).
    int AppendAllPagesTo(const std::string& path);
    int AppendPageTo(const std::string& path, int index);
    int WriteAllPagesAsTiff(const std::string& path, int count);
    // OK or FAILED; the target is replaced only by a complete, flushed file,
    // and a changed current page that cannot be written back fails it.
    int SaveCopyAs(const std::string& target, int index);

private:
    // AppendPages' format for writing each page in its own format.
    static constexpr int kEachPagesFormat = 0;

    // Page index's information in file (0-based index).
    bool PageInfo(const std::string& file, int index, KitFileInfo& info) const;
    // Appends pages (0-based, in list order) to path, each as the document has
    // it (the current page from memory, every other one from the working file)
    // in format (kEachPagesFormat: the page's own format in infoFile) written
    // back as GetSaveParams says, at the page's depth in infoFile. The first
    // page that cannot be read or written ends the loop: OK, PAGE_UNREADABLE
    // or PAGE_NOT_WRITTEN.
    int AppendPages(const std::string& path, const std::vector<int>& pages, const std::string& infoFile,
                    int format) const;
    // Replaces the working file by a new one and deletes the old one unless it
    // is the original.
    void ReplaceWorkFile(const std::string& newPath);
    // Writes the current page back when it is modified; true when it wrote.
    bool WriteBackCurrent();
    // True when the current page holds no changes that are not in the working
    // file (written back now if need be).
    bool CurrentPageWritten();
    // Writes the working file's pages in order into a new temporary file: OK
    // (target names it) or FAILED (nothing left behind).
    int WriteInOrder(const std::vector<int>& order, std::string& target);

    IPageStoreHost& m_host;
    int m_nCurPage = -1;
    bool m_bKeepReplaced = false;
    int m_bThumbsStale = 0;
    int m_bModified = 0;
    int m_nFileFormat = 0;
    int m_nPageCount = 0;
    int m_nLastWriteError = 0;
    std::string m_strOriginalPath;
    std::string m_strWorkPath;
    std::string m_strSourcePath;
    KitFileInfo m_FileInfo;
    std::unique_ptr<CPageImage> m_pPage;
};
