// Page store: page selection with write-back, page deletion, saving to the
// original, and the file-level operations that read (through page readers),
// write and rewrite the working file through the imaging kit.
#include "page_store.h"

#include "file_replace.h"
#include "kit_codecs.h"
#include "kit_formats.h"
#include "kit_tiff.h"
#include "kit_tiff_page_reader.h"
#include "temp_name.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// chain's pages in order (page indices, each once); false when order is not
// such a list.
bool ReorderChain(CPageChain& chain, const std::vector<int>& order) {
    if (order.size() != chain.offsets.size()) return false;
    std::vector<uint64_t> offsets;
    std::vector<bool> used(order.size());
    for (const int page : order) {
        if (page < 0 || size_t(page) >= order.size() || used[size_t(page)]) return false;
        used[size_t(page)] = true;
        offsets.push_back(chain.offsets[size_t(page)]);
    }
    chain.offsets = std::move(offsets);
    return true;
}

// Flushes a file written by name to the disk: false when it cannot be.
bool FlushFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// Page indices 0 .. count - 1.
std::vector<int> FirstPages(int count) {
    std::vector<int> pages(size_t(std::max(count, 0)));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

}  // namespace

CPageReader::CPageReader(const std::string& path, int pageCount)
    : m_strPath(path), m_nPageCount(pageCount), m_pTiff(std::make_unique<KitTiffPageReader>(path)) {}

CPageReader::CPageReader(CPageReader&&) noexcept = default;
CPageReader& CPageReader::operator=(CPageReader&&) noexcept = default;
CPageReader::~CPageReader() = default;

int CPageReader::ReadPage(int index, KitBitmap& bitmap) {
    if (index < 0 || index >= m_nPageCount) return PAGE_STORE_PAGE_UNREADABLE;
    int rc;
    if (m_pTiff->IsOpen()) {
        const std::vector<uint64_t>& offsets = m_pTiff->PageOffsets();
        if (size_t(index) >= offsets.size()) return PAGE_STORE_PAGE_UNREADABLE;
        rc = m_pTiff->LoadPage(offsets[size_t(index)], bitmap);
    } else {
        KitLoadOptions options;
        KitGetDefaultLoadOptions(options);
        options.pageNumber = index + 1;
        rc = KitLoadPage(m_strPath, bitmap, options);
    }
    return rc > 0 ? PAGE_STORE_OK : PAGE_STORE_PAGE_UNREADABLE;
}

CPageStore::CPageStore(IPageStoreHost& host) : m_host(host) {}

CPageStore::~CPageStore() = default;

bool CPageStore::CopyFrom(const CPageStore& other) {
    if (&other == this) return true;
    CopyBookkeepingFrom(other);
    if (!other.m_pPage) {
        m_pPage.reset();
        return true;
    }
    auto page = std::make_unique<CPageImage>();
    if (!page->CopyFrom(*other.m_pPage)) return false;
    page->SetModified(other.m_pPage->IsModified());
    m_pPage = std::move(page);
    return true;
}

void CPageStore::CopyBookkeepingFrom(const CPageStore& other) {
    if (&other == this) return;
    m_bModified = other.m_bModified;
    m_nCurPage = other.m_nCurPage;
    m_nPageCount = other.m_nPageCount;
    m_strOriginalPath = other.m_strOriginalPath;
    m_strWorkPath = other.m_strWorkPath;
    m_strSourcePath = other.m_strSourcePath;
    m_FileInfo = other.m_FileInfo;
    m_nFileFormat = other.m_nFileFormat;
    m_bThumbsStale = other.m_bThumbsStale;
}

void CPageStore::SetSourcePath(const std::string& path) {
    m_strOriginalPath = path;
    m_strSourcePath = path;
}

bool CPageStore::IsModified() const { return m_bModified != 0 || (m_pPage && m_pPage->IsModified()); }

int CPageStore::LoadDocument() {
    if (!ProbeFile(m_strOriginalPath, &m_FileInfo)) return PAGE_STORE_UNREADABLE;
    m_nPageCount = m_FileInfo.totalPages;
    m_nFileFormat = ReadFileFormat();
    // Compressed or not, pages are read from the original until the background
    // copy is there: a compressed page is replaced by appending it and
    // relinking the chain, so no document needs decoding into a working copy.
    m_strWorkPath = m_strOriginalPath;
    m_pPage = std::make_unique<CPageImage>();
    m_nCurPage = -1;
    return SelectPage(0, false) == PAGE_STORE_OK ? PAGE_STORE_OK : PAGE_STORE_FIRST_PAGE_UNREADABLE;
}

int CPageStore::ReloadFromWorkFile() {
    if (!CurrentPageWritten()) return PAGE_STORE_PAGE_NOT_WRITTEN;
    KitFileInfo info;
    if (!ProbeFile(m_strWorkPath, &info)) return PAGE_STORE_UNREADABLE;
    m_strSourcePath = m_strWorkPath;
    m_FileInfo = info;
    m_nPageCount = info.totalPages;
    m_nFileFormat = info.format;
    m_bThumbsStale = 1;
    m_nCurPage = -1;
    return PAGE_STORE_OK;
}

bool CPageStore::WriteBackCurrent() {
    if (!m_pPage || !m_pPage->HasBitmap() || !m_pPage->IsModified() || m_nCurPage < 0) return false;
    // A failed write-back keeps the page's changes in memory (flag left set) so
    // that the next write-back or save tries again.
    if (WritePage(m_nCurPage, *m_pPage->GetBitmap()) != PAGE_STORE_OK) return false;
    m_pPage->SetModified(false);
    // The working file now holds a change the document file does not.
    m_bModified = 1;
    return true;
}

bool CPageStore::CurrentPageWritten() {
    const bool pending = m_pPage && m_pPage->HasBitmap() && m_pPage->IsModified() && m_nCurPage >= 0;
    return !pending || WriteBackCurrent();
}

int CPageStore::SelectPage(int index, bool force) {
    if (index == m_nCurPage && !force) return PAGE_STORE_OK;
    int k = std::max(index, 0);
    k = std::min(k, m_nPageCount - 1);
    const bool modified = m_pPage && m_pPage->HasBitmap() && m_pPage->IsModified();
    bool wroteBack = false;
    if (modified && k == m_nCurPage) {
        // A forced re-read of the current page must come back with its changes.
        if (!WriteBackCurrent()) return PAGE_STORE_PAGE_NOT_WRITTEN;
        wroteBack = true;
        m_bModified = 1;
    }
    auto bitmap = std::make_unique<KitBitmap>();
    if (ReadPage(k, *bitmap) != PAGE_STORE_OK) return PAGE_STORE_PAGE_UNREADABLE;
    if (modified && k != m_nCurPage) {
        // The page change waits while the changed page cannot be written back:
        // leaving it would lose its edits.
        if (!WriteBackCurrent()) return PAGE_STORE_PAGE_NOT_WRITTEN;
        wroteBack = true;
    }
    if (!m_pPage) m_pPage = std::make_unique<CPageImage>();
    m_pPage->Attach(std::move(bitmap));
    m_pPage->SetModified(false);
    m_nCurPage = k;
    if (wroteBack) m_bModified = 1;
    return PAGE_STORE_OK;
}

std::unique_ptr<CPageImage> CPageStore::GetPageCopy(int index) {
    auto copy = std::make_unique<CPageImage>();
    if (index == m_nCurPage && m_pPage && m_pPage->HasBitmap()) {
        if (!copy->CopyFrom(*m_pPage)) return nullptr;
        copy->SetModified(m_pPage->IsModified());
        return copy;
    }
    auto bitmap = std::make_unique<KitBitmap>();
    if (ReadPage(index, *bitmap) != PAGE_STORE_OK) return nullptr;
    copy->Attach(std::move(bitmap));
    return copy;
}

int CPageStore::DeletePage(int index) {
    m_bThumbsStale = 1;
    // Changes of another current page are kept before the page set changes;
    // while they cannot be, nothing is deleted.
    if (index != m_nCurPage && !CurrentPageWritten()) return PAGE_STORE_PAGE_NOT_DELETED;
    KitSaveOptions options;
    KitGetDefaultSaveOptions(options);
    if (KitDeletePage(m_strWorkPath, index + 1, &options) != KIT_SUCCESS) return PAGE_STORE_PAGE_NOT_DELETED;
    --m_nPageCount;
    m_nCurPage = std::max(0, std::min(m_nCurPage, m_nPageCount - 1));
    if (m_pPage) m_pPage->SetModified(false);
    SelectPage(m_nCurPage, true);
    m_bModified = 1;
    return PAGE_STORE_OK;
}

bool CPageStore::CommitCurrentPage(bool apply, bool orderChanged, const std::vector<int>& order) {
    // Pages moved while the current page's changes are only in memory would
    // put them back at the wrong place.
    if (!CurrentPageWritten()) return false;
    if (apply && orderChanged && !order.empty()) ApplyPageOrder(order);
    return true;
}

int CPageStore::SaveToOriginal(bool save, bool orderChanged, const std::vector<int>& order) {
    if (!CurrentPageWritten()) return PAGE_STORE_PAGE_NOT_WRITTEN;
    if (!save) return PAGE_STORE_OK;
    // A TIFF working file's pages go to the document in display order straight
    // from it, and the working file is relinked in that order once the
    // document holds them. Other working files are first written in order to a
    // new file, which becomes the working file once the document holds it. A
    // failed save changes nothing either way.
    const bool reorder = orderChanged && !order.empty();
    const bool reorderTiff = reorder && KitIsTiffFile(m_strWorkPath);
    std::string ordered;
    if (reorder && !reorderTiff && WriteInOrder(order, ordered) != PAGE_STORE_OK) return PAGE_STORE_NOT_SAVED;
    if (!Exists(m_strOriginalPath)) {
        if (!ordered.empty()) ReplaceWorkFile(ordered);
        m_bModified = 0;
        return PAGE_STORE_FAILED;
    }
    std::string target = m_strOriginalPath;
    if (m_nFileFormat == KIT_FMT_TIFF) {
        const std::string& path = m_strOriginalPath;
        const size_t slash = path.find_last_of('/');
        const size_t dot = path.find_last_of('.');
        const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                    ? std::string() : Lower(path.substr(dot + 1));
        if (ext != "tif" && ext != "tiff") {
            const size_t dollar = path.find_last_of('$');
            std::string base;
            if (dollar != std::string::npos && (slash == std::string::npos || dollar > slash))
                base = path.substr(0, dollar);
            else if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                base = path.substr(0, dot);
            else
                base = path;
            target = base + ".tif";
            for (int n = 2; Exists(target); ++n) target = base + "_" + std::to_string(n) + ".tif";
        }
    }
    // Written beside the original and renamed over it: a crash leaves the old or
    // the new file, never a half-written one. TIFFs are compacted on the way.
    if (!ReplaceFileAtomically(ordered.empty() ? m_strWorkPath : ordered, target, ReplaceMode::CompactTiffPages,
                               m_host.GetProcessId(), reorderTiff ? &order : nullptr)) {
        m_nLastWriteError = errno;
        if (!ordered.empty()) unlink(ordered.c_str());
        return PAGE_STORE_NOT_SAVED;
    }
    if (!ordered.empty()) ReplaceWorkFile(ordered);
    if (reorderTiff && ApplyPageOrder(order) != PAGE_STORE_OK) {
        // The document is saved; the working file must follow it, or the next
        // page read would find another page in each place.
        std::string copy;
        const int fd = CreateTempFile(m_host.GetTempPath(), m_host.GetProcessId(), copy);
        if (fd < 0 || !CopyFileToNew(target, fd, copy)) return PAGE_STORE_FAILED;
        ReplaceWorkFile(copy);
    }
    m_strOriginalPath = target;
    m_bModified = 0;
    return PAGE_STORE_OK;
}

bool CPageStore::ProbeFile(const std::string& path, KitFileInfo* info) const {
    KitFileInfo record;
    KitLoadOptions options;
    KitGetDefaultLoadOptions(options);
    if (KitGetFileInfo(path, record, KIT_INFO_TOTAL_PAGES, &options) < 0) return false;
    if (info) *info = record;
    return true;
}

int CPageStore::ReadFileFormat() const {
    if (m_strOriginalPath.empty()) return PAGE_FORMAT_NO_DOCUMENT;
    KitFileInfo info;
    if (KitGetFileInfo(m_strOriginalPath, info, 0) < 0) return PAGE_FORMAT_UNREADABLE;
    return info.format;
}

int CPageStore::GetPageFormat(int index) const {
    if (m_strOriginalPath.empty() || index < 0 || index >= m_nPageCount) return PAGE_FORMAT_NO_DOCUMENT;
    KitFileInfo info;
    return PageInfo(m_strOriginalPath, index, info) ? info.format : PAGE_FORMAT_UNREADABLE;
}

bool CPageStore::PageInfo(const std::string& file, int index, KitFileInfo& info) const {
    KitLoadOptions options;
    KitGetDefaultLoadOptions(options);
    options.pageNumber = index + 1;
    return KitGetFileInfo(file, info, 0, &options) >= 0;
}

int CPageStore::ReadPage(int index, KitBitmap& bitmap) const { return OpenPageReader().ReadPage(index, bitmap); }

CPageReader CPageStore::OpenPageReader() const { return CPageReader(m_strWorkPath, m_nPageCount); }

int CPageStore::WritePage(int index, const KitBitmap& bitmap) {
    KitFileInfo info;
    if (!PageInfo(m_strWorkPath, index, info)) return PAGE_STORE_PAGE_NOT_WRITTEN;
    KitSaveOptions options;
    KitGetDefaultSaveOptions(options);
    options.pageNumber = index + 1;
    options.flags = KIT_SAVE_REPLACE | (m_bKeepReplaced ? KIT_SAVE_KEEP_REPLACED : 0);
    int format = info.format, quality = 0;
    GetWriteBack(bitmap, format, quality);
    const KitFormatEntry* entry = KitFindFormat(info.format);
    const int bits = entry && entry->writeBack.bitsPerPixel ? entry->writeBack.bitsPerPixel : bitmap.bitsPerPixel;
    errno = 0;
    const int rc = KitSavePage(m_strWorkPath, bitmap, format, bits, quality, 0, &options);
    if (rc > 0) return PAGE_STORE_OK;
    m_nLastWriteError = errno;
    return PAGE_STORE_PAGE_NOT_WRITTEN;
}

void CPageStore::GetWriteBack(const KitBitmap& bitmap, int& format, int& qualityFactor) {
    GetSaveParams(format, qualityFactor);
    // A page whose depth the document's scheme cannot hold (a fax page turned
    // to colour) is kept without loss.
    if (KitIsTiffFamily(format) && !KitTiffCanHold(format, bitmap)) {
        format = KIT_FMT_TIFF_LZW;
        qualityFactor = 0;
    }
}

void CPageStore::GetSaveParams(int& format, int& qualityFactor) {
    const KitFormatEntry* entry = KitFindFormat(format);
    if (!entry) {
        qualityFactor = 0;
        return;
    }
    format = entry->writeBack.code;
    qualityFactor = entry->writeBack.qualityFactor;
    if (entry->container == KitContainer::Jpeg2000) KitSetJ2kOptions(KIT_J2K_RATIO_FROM_FACTOR);
}

void CPageStore::ReplaceWorkFile(const std::string& newPath) {
    if (m_strWorkPath != m_strOriginalPath) unlink(m_strWorkPath.c_str());
    m_strWorkPath = newPath;
}

bool CPageStore::GetPageChain(CPageChain& chain) const {
    struct stat st;
    if (stat(m_strWorkPath.c_str(), &st) != 0 || !KitTiffPageOffsets(m_strWorkPath, chain.offsets)) return false;
    chain.device = uint64_t(st.st_dev);
    chain.inode = uint64_t(st.st_ino);
    return true;
}

int CPageStore::RestorePageChain(const CPageChain& chain) {
    struct stat st;
    // Never the original: its bytes change only by Save.
    if (chain.offsets.empty() || m_strWorkPath == m_strOriginalPath || stat(m_strWorkPath.c_str(), &st) != 0 ||
        uint64_t(st.st_dev) != chain.device || uint64_t(st.st_ino) != chain.inode)
        return PAGE_STORE_FAILED;
    if (KitTiffRelink(m_strWorkPath, chain.offsets) != KIT_SUCCESS) return PAGE_STORE_FAILED;
    m_nPageCount = int(chain.offsets.size());
    m_bThumbsStale = 1;
    return PAGE_STORE_OK;
}

int CPageStore::ApplyPageOrder(const std::vector<int>& order) {
    if (order.empty()) return PAGE_STORE_OK;
    if (m_strWorkPath != m_strOriginalPath && KitIsTiffFile(m_strWorkPath)) {
        // The pages stay where they are: the chain is relinked in the new
        // order, a pointer per page, and Save's compaction writes them in it.
        CPageChain chain;
        if (GetPageChain(chain) && ReorderChain(chain, order) && RestorePageChain(chain) == PAGE_STORE_OK)
            return PAGE_STORE_OK;
    }
    std::string target;
    if (WriteInOrder(order, target) != PAGE_STORE_OK) return PAGE_STORE_FAILED;
    ReplaceWorkFile(target);
    return PAGE_STORE_OK;
}

int CPageStore::WriteInOrder(const std::vector<int>& order, std::string& target) {
    const int fd = CreateTempFile(m_host.GetTempPath(), m_host.GetProcessId(), target);
    if (fd < 0) {
        m_nLastWriteError = errno;
        return PAGE_STORE_FAILED;
    }
    bool written;
    if (KitIsTiffFile(m_strWorkPath)) {
        // TIFF pages move as stored: no decoding, and the dead space of
        // replaced pages is dropped on the way.
        written = KitCopyTiffPages(m_strWorkPath, order, fd) == KIT_SUCCESS && fsync(fd) == 0;
        close(fd);
    } else {
        close(fd);
        written = AppendPages(target, order, m_strWorkPath, kEachPagesFormat) == PAGE_STORE_OK;
    }
    if (!written) {
        m_nLastWriteError = errno;
        unlink(target.c_str());
        return PAGE_STORE_FAILED;
    }
    return PAGE_STORE_OK;
}

int CPageStore::AppendAllPagesTo(const std::string& path) {
    return AppendPages(path, FirstPages(m_nPageCount), m_strSourcePath, kEachPagesFormat);
}

int CPageStore::AppendPageTo(const std::string& path, int index) {
    const int rc = AppendPages(path, {index}, m_strWorkPath, KIT_FMT_TIFF);
    return rc == PAGE_STORE_OK ? PAGE_STORE_OK : PAGE_STORE_FAILED;
}

int CPageStore::WriteAllPagesAsTiff(const std::string& path, int count) {
    return AppendPages(path, FirstPages(count), m_strWorkPath, KIT_FMT_TIFF);
}

int CPageStore::AppendPages(const std::string& path, const std::vector<int>& pages, const std::string& infoFile,
                            int format) const {
    CPageReader reader = OpenPageReader();
    KitBitmap read;
    for (const int index : pages) {
        KitFileInfo info;
        if (!PageInfo(infoFile, index, info)) return PAGE_STORE_PAGE_UNREADABLE;
        const bool inMemory = index == m_nCurPage && m_pPage && m_pPage->HasBitmap();
        if (!inMemory && reader.ReadPage(index, read) != PAGE_STORE_OK) return PAGE_STORE_PAGE_UNREADABLE;
        const KitBitmap& page = inMemory ? *m_pPage->GetBitmap() : read;
        int written = format == kEachPagesFormat ? info.format : format, quality = 0;
        GetWriteBack(page, written, quality);
        if (KitSavePage(path, page, written, page.bitsPerPixel, quality, KIT_SAVE_APPEND) != KIT_SUCCESS)
            return PAGE_STORE_PAGE_NOT_WRITTEN;
    }
    return PAGE_STORE_OK;
}

int CPageStore::SaveCopyAs(const std::string& target, int index) {
    auto c = GetPageCopy(index);
    KitFileInfo workInfo;
    if (!c || !c->HasBitmap() || KitGetFileInfo(m_strWorkPath, workInfo, 0) < 0) return PAGE_STORE_FAILED;
    const int format = workInfo.format;
    // Written back whether changed or not; only changes that stay out of the
    // working file stop the copy, which would hand over the page without them.
    if (m_pPage && m_pPage->HasBitmap()) {
        if (WritePage(m_nCurPage, *m_pPage->GetBitmap()) == PAGE_STORE_OK) m_pPage->SetModified(false);
        else if (m_pPage->IsModified()) return PAGE_STORE_FAILED;
    }

    std::string temporary;
    const int fd = CreateTempFile(m_host.GetTempPath(), m_host.GetProcessId(), temporary);
    if (fd < 0) {
        m_nLastWriteError = errno;
        return PAGE_STORE_FAILED;
    }
    bool written = true;
    if (KitIsTiffFile(m_strWorkPath)) {
        // Every page as stored: untouched pages keep their bytes, edited ones
        // the scheme they were written back in.
        written = KitCopyTiffPages(m_strWorkPath, FirstPages(m_nPageCount), fd) == KIT_SUCCESS && fsync(fd) == 0;
        close(fd);
    } else if (m_nPageCount == 1) {
        close(fd);
        int outFormat = format, quality = 0;
        GetSaveParams(outFormat, quality);
        written = KitConvertFile(m_strWorkPath, temporary, outFormat, c->GetBitsPerPixel(), quality) == KIT_SUCCESS &&
                  FlushFile(temporary);
    } else {
        close(fd);
        written = AppendPages(temporary, {index}, m_strWorkPath, kEachPagesFormat) == PAGE_STORE_OK &&
                  FlushFile(temporary);
    }
    if (!written || !MoveFileOver(temporary, target, m_host.GetProcessId())) {
        m_nLastWriteError = errno;
        unlink(temporary.c_str());
        return PAGE_STORE_FAILED;
    }
    return PAGE_STORE_OK;
}
