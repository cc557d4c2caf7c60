// Page command figures in the real editor under Xvfb: Delete on a 200-page
// bilevel document (its page-set undo step with the working-file copy
// included) and its undo, that copy against cp of the same file, and the
// memory ten page-picture undo steps hold.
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

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kPages = 200;

void Run(EditorSession& s, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    s.Frame()->ProcessWindowEvent(event);
}

// Resident size now, in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Peak resident size of this process so far, in bytes.
double PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"delete_200_ms", "undo_delete_200_ms", "pages_step_copy_vs_cp"}), [] {
    const std::string doc = BenchDir() + "/delete_g4.tif";
    {
        const KitBitmapPtr page = BenchTextPage(5);
        for (int i = 0; i < kPages; ++i) KitSavePage(doc, *page, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND);
    }
    EditorSession s;
    MessageScript script;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    CORVELImageEditorView* view = s.View();
    CPageStore* store = s.Store();
    // Page 100 is current: the deletion relinks pages on both sides.
    view->GoToPage(100);

    script.QueueAnswer(IDYES);
    const double deleteMs = ElapsedMs([&] { Run(s, ID_EDIT_DELETE_ITEM); });
    const double undoMs = ElapsedMs([&] { Run(s, ID_EDIT_UNDO); });
    if (store->GetPageCount() != kPages) return std::vector<double>{};

    // The step's copy alone, against cp of the same working file.
    const std::string work = store->GetWorkPath();
    const std::vector<int> order = view->GetPageOrder().GetOrder();
    CEditHistory& history = view->GetHistory();
    const std::string copy = BenchDir() + "/cp-copy.tif";
    const std::string command = "cp '" + work + "' '" + copy + "'";
    const double stepVsCp = MedianRatio(21, [&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
        unlink(copy.c_str());
    }, [&] {
        history.RecordStep(nullptr, store->GetCurPage(), STEP_PAGES, store, order);
        history.PopLastStep();
    });
    store->SetModified(false);
    return std::vector<double>{deleteMs, undoMs, stepVsCp};
});

// Peak resident growth over ten rotations of a 24-bit A4 page (ten page
// copies in the undo steps), against ten times the decoded page size.
ORVEL_FIGURES(std::vector<std::string>({"undo10_rss_vs_pages"}), [] {
    const std::string doc = BenchDir() + "/undo_colour.tif";
    double pageBytes = 0;
    {
        const KitBitmapPtr page = BenchColourPage(6);
        pageBytes = double(page->pixels.size());
        KitSavePage(doc, *page, KIT_FMT_TIFF, 0, 2, 0);
    }
    EditorSession s;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    const double before = ResidentBytes();
    for (int i = 0; i < 10; ++i) Run(s, ID_ROTATE_RIGHT);
    if (s.View()->GetHistory().GetUndoSteps().size() != 10) return std::vector<double>{};
    const double growth = PeakResidentBytes() - before;
    s.Store()->SetModified(false);
    s.Store()->GetPage()->SetModified(false);
    return std::vector<double>{growth / (10.0 * pageBytes)};
});
