// Large documents in the real editor under Xvfb: what a Delete adds to the
// temporary folder, Delete and its undo and Ctrl+End on 500 fax pages, peak
// memory of a whole editing session on 100 colour pages, and a page moved to
// the end of 200 pages and back. Timed figures are medians after a warm-up.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "command_ids.h"
#include "edit_history.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "thumbnail_view.h"

#include <wx/uiaction.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

// Repetitions of each timed figure, after one warm-up.
constexpr int kRuns = 11;
// Sessions pooled by the step figures, and the Delete runs of each after its warm-up.
constexpr int kStepSessions = 3;
constexpr int kDeleteRuns = 21;
// Sessions of the memory figure.
constexpr int kSessions = 5;

void Run(EditorSession& s, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    s.Frame()->ProcessWindowEvent(event);
}

// Writes count pages made by page (seed i) to path in format, in a process of
// its own, so that the measuring process never holds the pages.
bool WriteDocument(const std::string& path, int count, int format, KitBitmapPtr (*page)(uint32_t)) {
    if (access(path.c_str(), F_OK) == 0) return true;
    const std::vector<double> done = MeasureInChildProcess([&] {
        const KitBitmapPtr a = page(5), b = page(9);
        for (int i = 0; i < count; ++i)
            if (KitSavePage(path, i % 2 ? *b : *a, format, 0, 2, KIT_SAVE_APPEND) != KIT_SUCCESS) return std::vector<double>{};
        return std::vector<double>{1};
    });
    return !done.empty();
}

// Bytes the files of folder take on the disk.
double FolderBytes(const std::string& folder) {
    double bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        struct stat st;
        if (stat(entry.path().c_str(), &st) == 0) bytes += double(st.st_blocks) * 512.0;
    }
    return bytes;
}

double PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

// Runs action, then the event loop until the view painted again; milliseconds.
double TimeToPaint(EditorSession& s, const std::function<void()>& action) {
    CORVELImageEditorView* view = s.View();
    const int painted = view->GetPaintCount();
    return ElapsedMs([&] {
        action();
        s.RunUntil([&] { return view->GetPaintCount() > painted; }, 20000);
    });
}

// Runs that gave two values each: the first values, and the second.
std::pair<std::vector<double>, std::vector<double>> SplitPairs(const std::vector<double>& runs) {
    std::pair<std::vector<double>, std::vector<double>> split;
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        split.first.push_back(runs[i]);
        split.second.push_back(runs[i + 1]);
    }
    return split;
}

std::string ColourDocument() {
    const std::string doc = BenchDir() + "/colour_100.tif";
    return WriteDocument(doc, 100, KIT_FMT_TIFF_JPEG, BenchColourPage) ? doc : std::string();
}

double FileBytes(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0;
}

}  // namespace

// Temporary folder growth of a Delete on 100 colour pages, against one
// page's stored size.
ORVEL_FIGURES(std::vector<std::string>({"delete_step_temp_vs_page"}), [] {
    const std::string doc = ColourDocument();
    if (doc.empty()) return std::vector<double>{};
    EditorSession s;
    MessageScript script;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    s.View()->GoToPage(50);
    const double before = FolderBytes(s.Temp());
    script.QueueAnswer(IDYES);
    Run(s, ID_EDIT_DELETE_ITEM);
    if (s.Store()->GetPageCount() != 99) return std::vector<double>{};
    const double growth = FolderBytes(s.Temp()) - before;
    s.Store()->SetModified(false);
    return std::vector<double>{std::max(growth, 0.0) / (FileBytes(doc) / 100.0)};
});

// Delete of page 250 of 500 fax pages from the Yes to the follower painted,
// and its undo to the page painted again.
ORVEL_FIGURES(std::vector<std::string>({"delete_500_ms", "undo_delete_500_ms"}), [] {
    const std::string doc = BenchDir() + "/g4_500.tif";
    if (!WriteDocument(doc, 500, KIT_FMT_TIFF_CCITT_G4, BenchTextPage)) return std::vector<double>{};
    // A single Delete ranges over a third of its median: the median of every
    // run of several sessions.
    const std::vector<double> runs = PoolSessions(kStepSessions, [&] {
        EditorSession s;
        MessageScript script;
        if (!OpenAndSettle(s, doc)) return std::vector<double>{};
        auto* pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
        std::vector<double> times;  // a Delete's, then its undo's, run after run
        for (int i = 0; i <= kDeleteRuns; ++i) {
            s.View()->GoToPage(250);
            // Settled: the picture the last undo brought back is rendered.
            s.RunUntil([&] { return pane && !pane->HasPendingThumbnails(); }, 20000);
            script.QueueAnswer(IDYES);
            const double d = TimeToPaint(s, [&] { Run(s, ID_EDIT_DELETE_ITEM); });
            const double u = TimeToPaint(s, [&] { Run(s, ID_EDIT_UNDO); });
            if (s.Store()->GetPageCount() != 500) return std::vector<double>{};
            if (i == 0) continue;  // warm-up
            times.push_back(d);
            times.push_back(u);
        }
        s.Store()->SetModified(false);
        return times;
    });
    if (runs.empty()) return std::vector<double>{};
    const auto [deletes, undos] = SplitPairs(runs);
    return std::vector<double>{MedianOf(deletes), MedianOf(undos)};
});

// Ctrl+End pressed in the thumbnail pane of 500 fax pages, to the last page painted.
ORVEL_FIGURES(std::vector<std::string>({"jump_end_500_ms"}), [] {
    const std::string doc = BenchDir() + "/g4_500.tif";
    if (!WriteDocument(doc, 500, KIT_FMT_TIFF_CCITT_G4, BenchTextPage)) return std::vector<double>{};
    EditorSession s;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    wxWindow* pane = s.Frame()->GetThumbnailView();
    if (!pane) return std::vector<double>{};
    wxUIActionSimulator keys;
    CORVELImageEditorView* view = s.View();
    // The toolkit's input simulator spends some 60 ms of its own pressing and
    // releasing the keys, and returns before the editor has seen any of them
    // (the editor's loop does not run meanwhile): the time counts from its
    // return, when the keys wait in the editor's queue as a user's press would.
    const auto press = [&](int key) {
        pane->SetFocus();
        s.RunUntil([] { return false; }, 30);
        const int painted = view->GetPaintCount();
        keys.Char(key, wxMOD_CONTROL);
        if (view->GetPaintCount() != painted) return -1.0;
        return TimeToPaint(s, [] {});
    };
    std::vector<double> ends;
    for (int i = 0; i <= kRuns; ++i) {
        const double end = press(WXK_END);
        if (end < 0 || s.Store()->GetCurPage() != 499) return std::vector<double>{};
        press(WXK_HOME);
        if (s.Store()->GetCurPage() != 0) return std::vector<double>{};
        if (i > 0) ends.push_back(end);
    }
    return std::vector<double>{MedianOf(ends)};
});

// Peak resident memory of a whole session on 100 colour pages (open, three
// pages turned, a Delete, its undo and redo, Save), against one decoded page.
ORVEL_FIGURES(std::vector<std::string>({"session_rss_100_color_vs_page"}), [] {
    const std::string doc = ColourDocument();
    if (doc.empty()) return std::vector<double>{};
    const std::string copy = BenchDir() + "/colour_100_session.tif";
    const double pageBytes = double(BENCH_A4_WIDTH) * 3.0 * double(BENCH_A4_HEIGHT);
    // The peak of one session hangs on when the thumbnail workers happen to
    // decode: the median of several sessions, each a process of its own.
    const std::vector<double> peaks = PoolSessions(kSessions, [&] {
        // Each session saves its own fresh copy of the document.
        std::filesystem::copy_file(doc, copy, std::filesystem::copy_options::overwrite_existing);
        EditorSession s;
        MessageScript script;
        if (!OpenAndSettle(s, copy)) return std::vector<double>{};
        for (int page : {10, 40, 70}) {
            s.View()->GoToPage(page);
            Run(s, ID_ROTATE_RIGHT);
        }
        script.QueueAnswer(IDYES);
        Run(s, ID_EDIT_DELETE_ITEM);
        Run(s, ID_EDIT_UNDO);
        Run(s, ID_EDIT_REDO);
        Run(s, ID_FILE_SAVE);
        s.RunUntil([&] { return !s.Store()->IsModified(); }, 60000);
        if (s.Store()->GetPageCount() != 99) return std::vector<double>{};
        return std::vector<double>{PeakResidentBytes() / pageBytes};
    });
    if (peaks.empty()) return std::vector<double>{};
    return std::vector<double>{MedianOf(peaks)};
});

// Page 1 of 200 uncompressed fax pages moved to the end (as a drag records it:
// its step, then the order's change, the page made current) and back by undo,
// against writing one page; and the two orders applied to the working file.
ORVEL_FIGURES(std::vector<std::string>({"order_change_200_vs_page", "apply_order_200_vs_page"}), [] {
    const std::string doc = BenchDir() + "/bilevel_200.tif";
    if (!WriteDocument(doc, 200, KIT_FMT_TIFF, BenchTextPage)) return std::vector<double>{};
    const KitBitmapPtr page = BenchTextPage(5);
    const std::string written = BenchDir() + "/one_page.tif";
    const auto writeOnePage = [&] {
        unlink(written.c_str());
        KitSavePage(written, *page, KIT_FMT_TIFF, 0, 2, 0);
    };
    const std::vector<double> runs = PoolSessions(kStepSessions, [&] {
        EditorSession s;
        if (!OpenAndSettle(s, doc)) return std::vector<double>{};
        CORVELImageEditorView* view = s.View();
        CPageOrder& order = view->GetPageOrder();
        CEditHistory& history = view->GetHistory();
        const int last = order.GetCount() - 1;
        std::vector<int> moved(size_t(order.GetCount()));
        for (int p = 0; p < last; ++p) moved[size_t(p)] = p + 1;
        moved[size_t(last)] = 0;
        std::vector<int> back(moved.size());
        for (size_t p = 0; p < moved.size(); ++p) back[size_t(moved[p])] = int(p);
        // Each run writes one page, then (another page shown first, as when
        // the user starts a drag) times the move and its undo, then the two
        // orders applied to the working file: the ratios are taken within the run.
        std::vector<double> ratios;  // a run's change, then its orders applied
        for (int i = 0; i <= kRuns; ++i) {
            const double one = ElapsedMs(writeOnePage);
            view->GoToPage(order.PageAt(7));
            s.RunUntil([] { return false; }, 20);
            // The step, the order's change and the moved page made current
            // (read, not painted: painting a page is the jump's figure), then its undo.
            const double change = ElapsedMs([&] {
                history.DiscardRedo();
                history.RecordStep(nullptr, s.Store()->GetCurPage(), STEP_PAGE_MOVE, nullptr, {0, last});
                order.Move(0, last);
                view->GoToPage(order.PageAt(last));
                Run(s, ID_EDIT_UNDO);
            });
            if (order.PageAt(0) != 0 || s.Store()->GetCurPage() != 0) return std::vector<double>{};
            const double apply = ElapsedMs([&] {
                s.Store()->ApplyPageOrder(moved);
                s.Store()->ApplyPageOrder(back);
            });
            if (i == 0 || one <= 0) continue;  // warm-up
            ratios.push_back(change / one);
            ratios.push_back(apply / one);
        }
        s.Store()->SetModified(false);
        return ratios;
    });
    if (runs.empty()) return std::vector<double>{};
    const auto [changes, applies] = SplitPairs(runs);
    return std::vector<double>{MedianOf(changes), MedianOf(applies)};
});
