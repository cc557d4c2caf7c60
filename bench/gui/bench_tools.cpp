// Mouse tool figures in the real editor under Xvfb: one mouse move of the
// eraser while a 200-point stroke is drawn on a 300 dpi A4 colour page at
// fit-page zoom (the move's handling and the repaint it asks for), burning ten
// strokes into such a page, and erasing a rectangle on every page of a
// 200-page bilevel document against visiting the same pages without erasing.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "mouse_tool.h"
#include "orvel_app.h"
#include "page_store.h"
#include "stroke_list.h"
#include "thumbnail_view.h"
#include "tool_controller.h"

#include <cmath>
#include <vector>

namespace {

// Point i of a wavy path across the page, client pixels.
wxPoint PathPoint(int i) { return wxPoint(40 + i * 3, 200 + int(60.0 * std::sin(i / 15.0))); }


}  // namespace

// The slow stretches of a shared core outlast one pass of these strokes.
ORVEL_FIGURES_BEST_OF_PASSES(std::vector<std::string>({"stroke_move_ms"}), [] {
    const std::string doc = BenchDir() + "/stroke.tif";
    KitSavePage(doc, *BenchColourPage(3), KIT_FMT_TIFF, 0, 2, 0);
    const std::vector<double> moves = PoolSessions(3, [&] {
        EditorSession s;
        if (!OpenAndSettle(s, doc)) return std::vector<double>{};
        CORVELImageEditorView* view = s.View();
        RunMenuCommand(s, ID_VIEW_FIT_PAGE);
        RunMenuCommand(s, ID_TOOL_ERASER);
        wxWindow* canvas = view->GetCanvas();
        s.RunUntil([n = 0]() mutable { return ++n > 20; });
        // The move's handling and the repaint of what it covers, done at once;
        // each stroke gives its mean move, and the strokes span several seconds.
        constexpr int kStrokes = 10;
        std::vector<double> strokeMeans;
        const int paintsBefore = view->GetPaintCount();
        for (int stroke = 0; stroke < kStrokes; ++stroke) {
            SendCanvasMouse(canvas, wxEVT_LEFT_DOWN, PathPoint(0), true);
            canvas->Update();
            // Each move adds two points: 100 moves give the stroke its 200 points.
            strokeMeans.push_back(ElapsedMs([&] {
                for (int i = 1; i <= 100; ++i) {
                    SendCanvasMouse(canvas, wxEVT_MOTION, PathPoint(i), true);
                    canvas->Update();
                }
            }) / 100.0);
            SendCanvasMouse(canvas, wxEVT_LEFT_UP, PathPoint(100), false);
            // Each stroke is drawn over a clean page, not over the ones before it.
            if (stroke + 1 < kStrokes) RunMenuCommand(s, ID_EDIT_UNDO);
        }
        // Every move was painted within its own measurement.
        const bool drawn =
            view->GetStrokes().GetCount() == 1 && view->GetPaintCount() - paintsBefore >= 100 * kStrokes;
        s.Store()->GetPage()->SetModified(false);
        return drawn ? strokeMeans : std::vector<double>{};
    });
    return moves.empty() ? std::vector<double>{} : std::vector<double>{BestOf(moves)};
});

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"burn_strokes_ms"}), [] {
    CPageImage page;
    page.Attach(BenchColourPage(4));
    // Ten strokes of 200 points each at the default size, in image pixels.
    CStrokeList strokes;
    for (int s = 0; s < 10; ++s) {
        CEraserStroke& stroke = strokes.BeginStroke();
        for (int i = 0; i < 200; ++i)
            stroke.AddPoint(100 + i * 10, 300 + 300 * s + int(150.0 * std::sin(i / 20.0)), ERASER_DEFAULT_COLOR,
                            ERASER_DEFAULT_SIZE, 0, 0);
        strokes.FinishStroke();
    }
    // A hundred and one burns in each of three processes: one process can run
    // faster or slower than the next.
    const std::vector<double> burns = PoolSessions(3, [&] {
        return TimesMs(101, [&] {
            strokes.MarkNewestPending(0, 10);
            strokes.Burn(page, 0, false, false);
        });
    });
    return burns.empty() ? std::vector<double>{} : std::vector<double>{BestOf(burns)};
});

ORVEL_FIGURES(std::vector<std::string>({"erase_all_200_vs_visit"}), [] {
    constexpr int kPages = 200;
    const std::string doc = BenchDir() + "/erase_g4.tif";
    {
        const KitBitmapPtr page = BenchTextPage(9);
        for (int i = 0; i < kPages; ++i) KitSavePage(doc, *page, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND);
    }
    EditorSession s;
    MessageScript script;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    CORVELImageEditorView* view = s.View();
    CPageStore* store = s.Store();
    // Visiting every page and coming back, as the erase walks them.
    const double visitMs = ElapsedMs([&] {
        for (int i = 0; i < kPages; ++i) store->SelectPage(i, false);
        store->SelectPage(0, true);
    });
    view->GetToolController().SetTool(TOOL_SELECT);
    view->SetSelection(CSelectionRect{100, 100, 400, 300});
    script.QueueAnswer(IDYES);
    const double eraseMs = ElapsedMs([&] { RunMenuCommand(s, ID_ERASE_SELECTION_ALL_PAGES); });
    const bool erased = view->GetHistory().CanUndo() && script.Shown().size() == 1;
    // Closing must not ask to save.
    store->SetModified(false);
    store->GetPage()->SetModified(false);
    return erased ? std::vector<double>{eraseMs / visitMs} : std::vector<double>{};
});
