// Undo and redo history: recording steps with their page chains (or private
// copies), the undo limit, and the exchange of the document's state with a
// step's on undo and redo. Undo and redo never copy a working file: they
// relink its chain, or swap ownership of a private copy.
#include "edit_history.h"

#include "file_replace.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_order.h"
#include "temp_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Copies source to a fresh, exclusively created temporary file; copy names it.
// Nothing is left on the disk when it fails.
bool CopyToPrivateFile(const std::string& source, IPageStoreHost& files, std::string& copy) {
    std::string path;
    const int out = CreateTempFile(files.GetTempPath(), files.GetProcessId(), path);
    if (out < 0 || !CopyFileToNew(source, out, path)) return false;
    copy = path;
    return true;
}

// Moves the bitmap and the edit counter of from into to without copying pixels.
void MovePicture(CPageImage& from, CPageImage& to) {
    KitBitmapPtr bitmap = from.Detach();
    to.CopyFrom(from);  // from holds no bitmap now: only its edit counter is copied
    to.Attach(std::move(bitmap));
}

// The page a Delete took out comes back into order (undo), or goes again
// (redo), so that the thumbnail pane changes that item alone. false when
// target is not order with page in it or out of it; order is then as before.
bool PutBackOrTakeOut(CPageOrder& order, int page, const std::vector<int>& target) {
    if (page < 0) return false;
    if (target.size() == size_t(order.GetCount()) + 1) {
        const auto at = std::find(target.begin(), target.end(), page);
        std::vector<int> expected = order.GetOrder();
        for (int& p : expected)
            if (p >= page) ++p;
        if (at == target.end()) return false;
        expected.insert(expected.begin() + (at - target.begin()), page);
        return expected == target && order.InsertPage(int(at - target.begin()), page);
    }
    if (target.size() + 1 == size_t(order.GetCount())) {
        std::vector<int> expected = order.GetOrder();
        std::erase(expected, page);
        for (int& p : expected)
            if (p > page) --p;
        return expected == target && order.RemovePage(page) >= 0;
    }
    return false;
}

}  // namespace

CHistoryStep::~CHistoryStep() {
    if (ownedWorkFile.empty()) return;
    if (store && ownedWorkFile == store->GetOriginalPath()) return;
    unlink(ownedWorkFile.c_str());
}

CEditHistory::CEditHistory(IPageStoreHost& files, IHistoryHost& view) : m_files(files), m_view(view) {}

CEditHistory::~CEditHistory() {
    // The store may be gone already: only the steps and their copies go.
    m_undo.clear();
    m_redo.clear();
}

bool CEditHistory::RecordStep(const CPageImage* image, int page, int kind, const CPageStore* store,
                              const std::vector<int>& numbers, std::unique_ptr<IHistoryPayload> payload) {
    if (kind < STEP_IMAGE || kind > STEP_PAGE_MOVE) return false;
    if ((kind == STEP_IMAGE && !image) || (kind == STEP_PAGES && !store) ||
        (kind == STEP_PAGE_MOVE && numbers.size() != 2))
        return false;
    auto step = std::make_unique<CHistoryStep>();
    step->page = page;
    step->kind = kind;
    if (image) {
        step->image = std::make_unique<CPageImage>();
        if (!step->image->CopyFrom(*image)) return false;
    }
    if (store && store->GetWorkPath() != store->GetOriginalPath() && store->GetPageChain(step->chain)) {
        // The pages stay in the working file: the chain is all it takes.
        step->store = std::make_unique<CPageStore>(m_files);
        step->store->CopyBookkeepingFrom(*store);
    } else if (store) {
        step->chain = {};
        step->store = std::make_unique<CPageStore>(m_files);
        if (!step->store->CopyFrom(*store)) return false;
        std::string copy;
        if (!CopyToPrivateFile(store->GetWorkPath(), m_files, copy)) {
            // Without its undo copy the command does not run; nothing is lost.
            ShowMessageWith(MSG_UNDO_COPY_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND,
                            {m_files.GetTempPath(), std::strerror(errno)});
            return false;
        }
        step->store->SetWorkPath(copy);
        step->ownedWorkFile = copy;
    }
    step->numbers = numbers;
    step->payload = std::move(payload);
    // The oldest step goes only once the new one is complete: a failed
    // recording costs nothing that could still be undone.
    PushUndo(std::move(step));
    StepsChanged();
    return true;
}

bool CEditHistory::RecordImageStep(std::unique_ptr<CPageImage> picture, int page) {
    if (!picture) return false;
    auto step = std::make_unique<CHistoryStep>();
    step->page = page;
    step->kind = STEP_IMAGE;
    step->image = std::move(picture);
    PushUndo(std::move(step));
    StepsChanged();
    return true;
}

void CEditHistory::StepsChanged() {
    CPageStore* store = m_view.GetPageStore();
    if (!store) return;
    const auto keeps = [](const std::unique_ptr<CHistoryStep>& s) { return !s->chain.offsets.empty(); };
    store->SetKeepReplacedPages(std::any_of(m_undo.begin(), m_undo.end(), keeps) ||
                                std::any_of(m_redo.begin(), m_redo.end(), keeps));
}

void CEditHistory::PushUndo(std::unique_ptr<CHistoryStep> step) {
    if (m_undo.size() >= HISTORY_UNDO_LIMIT) m_undo.erase(m_undo.begin(), m_undo.end() - (HISTORY_UNDO_LIMIT - 1));
    m_undo.push_back(std::move(step));
}

void CEditHistory::PopLastStep() {
    if (!m_undo.empty()) m_undo.pop_back();
    StepsChanged();
}

void CEditHistory::SetLastStepRemovedPage(int page) {
    if (!m_undo.empty() && m_undo.back()->kind == STEP_PAGES) m_undo.back()->removedPage = page;
}

void CEditHistory::RemoveStepsOfKind(int kind) {
    std::erase_if(m_undo, [kind](const std::unique_ptr<CHistoryStep>& s) { return s->kind == kind; });
    StepsChanged();
}

void CEditHistory::ClearUndo() {
    m_undo.clear();
    StepsChanged();
}

void CEditHistory::ClearRedo() {
    m_redo.clear();
    StepsChanged();
}

void CEditHistory::DiscardRedo() {
    ClearRedo();
    m_view.DiscardUndoneSideData();
}

void CEditHistory::ClearHistory() {
    ClearUndo();
    ClearRedo();
    m_view.DiscardAllSideData();
}

int CEditHistory::Undo() { return Apply(true); }

int CEditHistory::Redo() { return Apply(false); }

int CEditHistory::Apply(bool undo) {
    Steps& from = undo ? m_undo : m_redo;
    if (from.empty()) return HISTORY_EMPTY;
    CPageStore* store = m_view.GetPageStore();
    if (!store || !store->GetPage()) return HISTORY_NO_DOCUMENT;
    CHistoryStep& s = *from.back();
    auto r = std::make_unique<CHistoryStep>();
    int rc = HISTORY_DONE;
    switch (s.kind) {
        case STEP_IMAGE: rc = ExchangeImage(*store, s, *r, undo); break;
        case STEP_PAGES: rc = ExchangePages(*store, s, *r); break;
        case STEP_PAGE_MOVE: rc = MovePage(s, *r, undo); break;
        default: rc = ApplySide(*store, s, *r, undo); break;
    }
    if (rc == HISTORY_STEP_LOST) {
        from.pop_back();
        StepsChanged();
    }
    if (rc != HISTORY_DONE) return rc;
    r->page = s.page;
    r->kind = s.kind;
    from.pop_back();
    if (undo)
        m_redo.push_back(std::move(r));
    else
        PushUndo(std::move(r));
    StepsChanged();
    return HISTORY_DONE;
}

int CEditHistory::ExchangeImage(CPageStore& store, CHistoryStep& s, CHistoryStep& r, bool undo) {
    const int current = store.GetCurPage();
    const bool elsewhere = s.page != current;
    if (elsewhere) {
        const int rc = store.SelectPage(s.page, true);
        if (rc != PAGE_STORE_OK) return rc;
    }
    CPageImage& page = *store.GetPage();
    r.image = std::make_unique<CPageImage>();
    MovePicture(page, *r.image);
    MovePicture(*s.image, page);
    page.SetModified(true);
    if (undo)
        m_view.MarkFirstStrokesPending(page.GetEditCount());
    else
        m_view.MarkAllStrokesBurnt();
    m_view.ApplyZoom();
    if (elsewhere) {
        // Writes the restored page back into the working file on the way.
        store.SelectPage(current, true);
        m_view.ApplyZoom();
    }
    return HISTORY_DONE;
}

int CEditHistory::ExchangePages(CPageStore& store, CHistoryStep& s, CHistoryStep& r) {
    if (!s.chain.offsets.empty()) return ExchangeChains(store, s, r);
    const int current = store.GetCurPage();
    // The working file that r takes over holds every change up to now.
    store.CommitCurrentPage(false, false, {});
    r.store = std::make_unique<CPageStore>(m_files);
    if (!r.store->CopyFrom(store)) return HISTORY_NO_MEMORY;
    if (!store.CopyFrom(*s.store)) {
        // The fields are assigned before the page copy fails: put them back.
        store.CopyFrom(*r.store);
        return HISTORY_NO_MEMORY;
    }
    r.ownedWorkFile = r.store->GetWorkPath();
    s.ownedWorkFile.clear();
    ShowPageSet(store, current, s, r);
    return HISTORY_DONE;
}

int CEditHistory::ExchangeChains(CPageStore& store, CHistoryStep& s, CHistoryStep& r) {
    const int current = store.GetCurPage();
    // The chain that r keeps holds every change up to now.
    store.CommitCurrentPage(false, false, {});
    r.store = std::make_unique<CPageStore>(m_files);
    r.store->CopyBookkeepingFrom(store);
    if (!store.GetPageChain(r.chain)) return HISTORY_NO_MEMORY;
    if (store.GetWorkPath() != s.store->GetWorkPath() || store.RestorePageChain(s.chain) != PAGE_STORE_OK) {
        // The working file was replaced since (a save rewrote it): what the
        // step linked is gone.
        ShowMessage(MSG_PAGE_SET_STEP_LOST, CAPTION_APP, MB_ICONHAND);
        return HISTORY_STEP_LOST;
    }
    store.CopyBookkeepingFrom(*s.store);
    ShowPageSet(store, current, s, r);
    return HISTORY_DONE;
}

void CEditHistory::ShowPageSet(CPageStore& store, int current, const CHistoryStep& s, CHistoryStep& r) {
    if (!m_view.AreThumbnailsShown()) m_view.ShowThumbnails();
    CPageOrder& order = m_view.GetPageOrder();
    r.numbers = order.GetOrder();
    // Without a stored order the pages themselves changed (erasing on several
    // pages): their pictures are rendered afresh in the order shown.
    r.removedPage = s.removedPage;
    if (s.numbers.empty())
        order.SetOrder(r.numbers);
    else if (!PutBackOrTakeOut(order, s.removedPage, s.numbers))
        order.SetOrder(s.numbers);
    if (current >= store.GetPageCount()) current = 0;
    store.SelectPage(current, true);
    // The item that shows the current page, and it alone.
    m_view.SelectThumbnail(order.PositionOf(current), true);
    store.SetModified(true);
    m_view.ApplyZoom();
}

int CEditHistory::MovePage(const CHistoryStep& s, CHistoryStep& r, bool undo) {
    // Undo brings the moved item from its new place back to its old one; redo
    // moves it again.
    const int from = undo ? s.numbers[1] : s.numbers[0];
    const int to = undo ? s.numbers[0] : s.numbers[1];
    r.numbers = s.numbers;
    if (!m_view.AreThumbnailsShown()) m_view.ShowThumbnails();
    CPageOrder& order = m_view.GetPageOrder();
    const int count = order.GetCount();
    if (from < 0 || to < 0 || from >= count || to >= count) return HISTORY_STEP_LOST;
    // One change for the whole way: the pane moves one picture, and the page
    // is read once, at the end.
    order.Move(from, to);
    m_view.SelectThumbnail(to, true);
    m_view.GoToPage(order.PageAt(to));
    return HISTORY_DONE;
}

int CEditHistory::ApplySide(CPageStore& store, CHistoryStep& s, CHistoryStep& r, bool undo) {
    if (!m_view.ApplySideStep(s.kind, undo, s.payload.get())) {
        if (s.kind == STEP_PASTE_ADDED || s.kind == STEP_PASTE_DELETED) ShowMessage(MSG_PASTE_STEP_LOST, CAPTION_APP, MB_ICONHAND);
        return HISTORY_STEP_LOST;
    }
    if (s.kind == STEP_STROKE) {
        if (undo)
            store.GetPage()->DecEditCount();
        else
            store.GetPage()->IncEditCount();
    }
    r.payload = std::move(s.payload);
    return HISTORY_DONE;
}
