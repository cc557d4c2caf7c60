// Erasing the selection rectangle on one, the selected or all pages. A form
// that changes no page (the rectangle misses every page) records no undo step
// and leaves the document unchanged. The multi-page forms read the other
// pages on helper threads a few pages ahead, each through a reader made on
// this thread before its page is written (the undo step keeps every page's
// old bytes, so the reads never meet a write), and write the erased pages
// into the working file in order on this thread; the current page is erased
// where it is, in memory.
#include "erase_selection_command.h"

#include "edit_history.h"
#include "kit_draw.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_order.h"
#include "page_store.h"
#include "report_result.h"
#include "screen_metrics.h"
#include "string_table.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <system_error>

namespace {

const KitRgbQuad kWhite{255, 255, 255, 0};

// The page store's codes of a page that could not be read or written back.
constexpr int STORE_PAGE_NOT_READ = -3;
constexpr int STORE_PAGE_NOT_WRITTEN = -17;

// Pages read ahead of the one being written. Reads wait on the disk as much as
// on a processor: four keep two processors busy (measured on two and on many).
constexpr size_t kPagesAhead = 4;
// The status bar is told at most this often, which costs a repaint each time.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Screen pixels per image pixel on one axis (a missing resolution counts as the screen's).
float ScreenToPageRatio(float screenDpi, int pageDpi) { return pageDpi > 0 ? screenDpi / float(pageDpi) : 1.0f; }

// The selection's image pixels on the page, clipped to it; false when none.
bool SelectionOnBitmap(const KitBitmap& bitmap, const CSelectionRect& selection, KitRect& pixels) {
    if (!bitmap.IsAllocated() || !selection.IsValid()) return false;
    const CScreenDpi screen = GetScreenDpi();
    const float fx = ScreenToPageRatio(screen.x, bitmap.xResolution);
    const float fy = ScreenToPageRatio(screen.y, bitmap.yResolution);
    const int left = int(float(selection.left) / fx), top = int(float(selection.top) / fy);
    const int right = int(float(selection.right) / fx) + 1, bottom = int(float(selection.bottom) / fy) + 1;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(right, int(bitmap.width)), y1 = std::min(bottom, int(bitmap.height));
    if (x1 <= x0 || y1 <= y0) return false;
    pixels = KitRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool EraseSelectionOnBitmap(KitBitmap& bitmap, const CSelectionRect& selection) {
    KitRect pixels;
    if (!SelectionOnBitmap(bitmap, selection, pixels)) return false;
    KitDrawContext dc(bitmap);
    dc.SetColour(kWhite);
    dc.FillRect(pixels);
    return true;
}

// The progress text in the status bar, at most every kProgressInterval, cleared on every path.
class ProgressLine {
public:
    explicit ProgressLine(IPageCommandHost& host) : m_host(host) {}
    ~ProgressLine() { m_host.ShowProgress(std::string()); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void Show(size_t page, size_t count) {
        const auto now = std::chrono::steady_clock::now();
        if (m_bShown && now - m_last < kProgressInterval) return;
        m_bShown = true;
        m_last = now;
        m_host.ShowProgress(FormatStringText(MSG_ERASE_PROGRESS, {std::to_string(page), std::to_string(count)}));
    }

private:
    IPageCommandHost& m_host;
    bool m_bShown = false;
    std::chrono::steady_clock::time_point m_last;
};

// A page read through its own reader and erased there.
struct ErasedPage {
    int rc = 0;               // 0, or the store's code of a page it could not read
    bool changed = false;     // the rectangle covered part of it
    KitBitmap bitmap;
};

ErasedPage ReadAndErase(CPageReader& reader, int page, const CSelectionRect& selection) {
    ErasedPage result;
    result.rc = reader.ReadPage(page, result.bitmap);
    if (result.rc == 0) result.changed = EraseSelectionOnBitmap(result.bitmap, selection);
    return result;
}

// The read of page on a helper thread, or here when no thread can be had.
std::future<ErasedPage> StartReading(const CPageStore& source, int page, const CSelectionRect& selection) {
    auto reader = std::make_shared<CPageReader>(source.OpenPageReader());
    try {
        return std::async(std::launch::async, [reader, page, selection] { return ReadAndErase(*reader, page, selection); });
    } catch (const std::system_error&) {
        std::promise<ErasedPage> done;
        done.set_value(ReadAndErase(*reader, page, selection));
        return done.get_future();
    }
}

}  // namespace

bool EraseSelectionOnPage(CPageImage& image, const CSelectionRect& selection) {
    KitBitmap* bitmap = image.GetBitmap();
    if (!bitmap || !EraseSelectionOnBitmap(*bitmap, selection)) return false;
    image.SetModified(true);
    return true;
}

bool CEraseSelectionCommand::HasErasableSelection(const CSelectionRect& selection) {
    if (selection.IsValid() && m_host.IsSelectToolChosen()) return true;
    ShowMessage(MSG_NO_SELECTION_TO_ERASE, CAPTION_APP, MB_ICONHAND);
    return false;
}

void CEraseSelectionCommand::EraseOnCurrentPage() {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    const CSelectionRect selection = m_host.GetSelection();
    if (!HasErasableSelection(selection)) return;
    if (!m_bNoConfirm &&
        ShowMessage(MSG_CONFIRM_ERASE_SELECTION, CAPTION_APP, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    EraseCurrent(selection);
}

void CEraseSelectionCommand::EraseCurrent(const CSelectionRect& selection) {
    CPageStore* store = m_host.GetPageStore();
    CPageImage* image = store ? store->GetPage() : nullptr;
    m_bNoConfirm = false;
    if (!image || !image->HasBitmap()) return;
    m_host.HideSelection();
    KitRect pixels;
    if (!SelectionOnBitmap(*image->GetBitmap(), selection, pixels)) return;
    wxBusyCursor wait;
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    if (!history.RecordStep(image, store->GetCurPage(), STEP_IMAGE, nullptr)) {
        ShowMessage(MSG_NO_MEMORY, CAPTION_APP, MB_ICONHAND);
        return;
    }
    m_host.BurnStrokes(image, 0, 0);
    EraseSelectionOnPage(*image, selection);
    m_host.Relayout(true);
}

void CEraseSelectionCommand::EraseOnPages(const std::vector<int>& pages, const CSelectionRect& selection, bool& changed) {
    CPageStore& store = *m_host.GetPageStore();
    // A step with a private copy of the working file reads from it; one that
    // keeps the page chain reads the working file, whose old pages stay.
    const CHistoryStep& step = *m_host.GetHistory().GetUndoSteps().back();
    const CPageStore& source = step.ownedWorkFile.empty() ? store : *step.store;
    const int current = store.GetCurPage();
    // The current page is erased in memory, whether or not it is among the pages.
    if (EraseSelectionOnPage(*store.GetPage(), selection)) changed = true;
    std::vector<int> others;
    for (int page : pages)
        if (page != current && std::find(others.begin(), others.end(), page) == others.end()) others.push_back(page);

    ProgressLine progress(m_host);

    std::deque<std::future<ErasedPage>> reading;
    size_t next = 0;
    int rc = 0;
    for (size_t i = 0; i < others.size() && rc == 0; ++i) {
        while (next < others.size() && reading.size() < kPagesAhead)
            reading.push_back(StartReading(source, others[next++], selection));
        progress.Show(i + 1, others.size());
        ErasedPage erased = reading.front().get();
        reading.pop_front();
        rc = erased.rc;
        if (rc == 0 && erased.changed) {
            rc = store.WritePage(others[i], erased.bitmap);
            changed = true;
        }
    }
    // Reads still under way finish before their source may go.
    for (auto& r : reading) r.wait();
    if (changed) store.SetModified(true);
    if (rc == STORE_PAGE_NOT_WRITTEN) ShowMessage(MSG_PAGE_NOT_WRITTEN, CAPTION_APP, MB_ICONHAND);
    if (rc == STORE_PAGE_NOT_READ) ShowMessage(MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
}

void CEraseSelectionCommand::EraseOnSelectedPages() {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    CPageStore* store = m_host.GetPageStore();
    if (!store || !store->GetPage()) return;
    const CSelectionRect selection = m_host.GetSelection();
    wxBusyCursor wait;
    if (!HasErasableSelection(selection)) return;
    if (ShowMessage(MSG_CONFIRM_ERASE_SELECTED_PAGES, CAPTION_APP, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_host.HideSelection();
    const std::vector<int> positions = m_host.GetSelectedPositions();
    if (positions.size() < 2) {
        EraseCurrent(selection);
        return;
    }
    // The pages the selected thumbnails show, whatever the display order.
    std::vector<int> pages;
    const CPageOrder& order = m_host.GetPageOrder();
    for (int position : positions)
        if (order.PageAt(position) >= 0) pages.push_back(order.PageAt(position));
    EraseOnPageSet(pages, selection);
}

void CEraseSelectionCommand::EraseOnAllPages() {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    CPageStore* store = m_host.GetPageStore();
    if (!store || !store->GetPage()) return;
    const CSelectionRect selection = m_host.GetSelection();
    m_host.HideSelection();
    wxBusyCursor wait;
    if (!HasErasableSelection(selection)) return;
    if (ShowMessage(MSG_CONFIRM_ERASE_ALL_PAGES, CAPTION_APP, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    const int count = store->GetPageCount();
    if (count == 1) {
        // One page: the question was asked; the erase on it asks nothing more.
        m_bNoConfirm = true;
        EraseCurrent(selection);
        return;
    }
    std::vector<int> pages;
    for (int i = 0; i < count; ++i) pages.push_back(i);
    EraseOnPageSet(pages, selection);
}

void CEraseSelectionCommand::EraseOnPageSet(const std::vector<int>& pages, const CSelectionRect& selection) {
    CPageStore& store = *m_host.GetPageStore();
    // Pending strokes go into their pages first, so that the rectangle covers them.
    m_host.BurnStrokesOfAllPages(false);
    store.CommitCurrentPage(false, false, {});
    int x = 0, y = 0;
    m_host.GetScrollPosition(x, y);
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    if (!history.RecordStep(nullptr, store.GetCurPage(), STEP_PAGES, &store)) return;
    bool changed = false;
    EraseOnPages(pages, selection, changed);
    if (!changed) history.PopLastStep();
    m_host.Relayout(true);
    m_host.SetScrollPosition(x, y);
    if (changed) m_host.RefreshAllThumbnails();
}

bool CEraseSelectionCommand::CanEraseOnCurrentPage() {
    const CSelectionRect selection = m_host.GetSelection();
    return m_host.IsSelectionShown() && selection.top != selection.bottom && !m_host.IsMultiSelection();
}

bool CEraseSelectionCommand::CanEraseOnSelectedPages() {
    const CPageStore* store = m_host.GetPageStore();
    const CSelectionRect selection = m_host.GetSelection();
    return store && store->GetPageCount() > 1 && m_host.IsMultiSelection() && m_host.IsSelectionShown() &&
           selection.top != selection.bottom;
}

bool CEraseSelectionCommand::CanEraseOnAllPages() {
    const CPageStore* store = m_host.GetPageStore();
    const CSelectionRect selection = m_host.GetSelection();
    return store && store->GetPageCount() > 1 && selection.top != selection.bottom;
}
