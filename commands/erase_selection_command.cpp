// Erasing the selection rectangle on one, the selected or all pages. A form
// that changes no page (the rectangle misses every page) records no undo step
// and leaves the document unchanged.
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
#include <string>

namespace {

const KitRgbQuad kWhite{255, 255, 255, 0};

// The page store's code of a changed page that could not be written back.
constexpr int STORE_PAGE_NOT_WRITTEN = -17;

// Screen pixels per image pixel on one axis (a missing resolution counts as the screen's).
float ScreenToPageRatio(float screenDpi, int pageDpi) { return pageDpi > 0 ? screenDpi / float(pageDpi) : 1.0f; }

// The progress text in the status bar, cleared on every path.
class ProgressLine {
public:
    explicit ProgressLine(IPageCommandHost& host) : m_host(host) {}
    ~ProgressLine() { m_host.ShowProgress(std::string()); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void Show(size_t page, size_t count) {
        m_host.ShowProgress(FormatStringText(MSG_ERASE_PROGRESS, {std::to_string(page), std::to_string(count)}));
    }

private:
    IPageCommandHost& m_host;
};

// The selection's image pixels on the page, clipped to it; false when none.
bool SelectionOnPage(const CPageImage& image, const CSelectionRect& selection, KitRect& pixels) {
    const KitBitmap* bitmap = image.GetBitmap();
    if (!bitmap || !selection.IsValid()) return false;
    const CScreenDpi screen = GetScreenDpi();
    const float fx = ScreenToPageRatio(screen.x, bitmap->xResolution);
    const float fy = ScreenToPageRatio(screen.y, bitmap->yResolution);
    const int left = int(float(selection.left) / fx), top = int(float(selection.top) / fy);
    const int right = int(float(selection.right) / fx) + 1, bottom = int(float(selection.bottom) / fy) + 1;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(right, int(bitmap->width)), y1 = std::min(bottom, int(bitmap->height));
    if (x1 <= x0 || y1 <= y0) return false;
    pixels = KitRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

bool EraseSelectionOnPage(CPageImage& image, const CSelectionRect& selection) {
    KitRect pixels;
    if (!SelectionOnPage(image, selection, pixels)) return false;
    KitDrawContext dc(*image.GetBitmap());
    dc.SetColour(kWhite);
    dc.FillRect(pixels);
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
    if (!SelectionOnPage(*image, selection, pixels)) return;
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

void CEraseSelectionCommand::EraseOnPages(const std::vector<int>& pages, int current, const CSelectionRect& selection,
                                          bool& changed) {
    CPageStore& store = *m_host.GetPageStore();
    ProgressLine progress(m_host);
    int rc = 0;
    for (size_t i = 0; i < pages.size() && rc == 0; ++i) {
        progress.Show(i + 1, pages.size());
        rc = store.SelectPage(pages[i], false);
        if (rc == 0 && EraseSelectionOnPage(*store.GetPage(), selection)) changed = true;
    }
    // The page that was current comes back from the file, erased there already
    // when it was among the pages; it is erased (again) all the same.
    const int back = store.SelectPage(current, true);
    if (back == 0 && EraseSelectionOnPage(*store.GetPage(), selection)) changed = true;
    if (rc == 0) rc = back;
    if (rc != 0) ShowMessage(rc == STORE_PAGE_NOT_WRITTEN ? MSG_PAGE_NOT_WRITTEN : MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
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
    m_host.BurnStrokesOfAllPages(false);
    store->CommitCurrentPage(false, false, {});
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    if (!history.RecordStep(nullptr, store->GetCurPage(), STEP_PAGES, store)) return;
    int x = 0, y = 0;
    m_host.GetScrollPosition(x, y);
    bool changed = false;
    EraseOnPages(pages, store->GetCurPage(), selection, changed);
    if (!changed) history.PopLastStep();
    m_host.Relayout(true);
    m_host.SetScrollPosition(x, y);
    if (changed) m_host.RefreshAllThumbnails();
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
    const int current = store->GetCurPage();
    m_host.BurnStrokesOfAllPages(false);
    store->CommitCurrentPage(false, false, {});
    int x = 0, y = 0;
    m_host.GetScrollPosition(x, y);
    CEditHistory& history = m_host.GetHistory();
    history.DiscardRedo();
    if (!history.RecordStep(nullptr, current, STEP_PAGES, store)) return;
    std::vector<int> pages;
    for (int i = 0; i < count; ++i) pages.push_back(i);
    bool changed = false;
    EraseOnPages(pages, current, selection, changed);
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
