// Clipboard figures in the real editor under Xvfb: one mouse move while a
// 1000 x 1000 pixel paste window is dragged over a 300 dpi A4 colour page at
// fit-page zoom (the move and the repaint it asks for), and Paste Page into a
// 200-page bilevel document against appending the same page to the working
// file with the kit alone.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "command_ids.h"
#include "desktop_clipboard.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "mouse_tool.h"
#include "page_store.h"
#include "paste_windows.h"
#include "test_support.h"
#include "tool_controller.h"

#include <chrono>
#include <filesystem>
#include <vector>

ORVEL_FIGURES(std::vector<std::string>({"paste_drag_move_ms"}), [] {
    const std::string doc = BenchDir() + "/paste.tif";
    KitSavePage(doc, *BenchColourPage(5), KIT_FMT_TIFF, 0, 2, 0);
    const std::vector<double> moves = PoolSessions(3, [&] {
        EditorSession s;
        if (!OpenAndSettle(s, doc)) return std::vector<double>{};
        CORVELImageEditorView* view = s.View();
        RunMenuCommand(s, ID_VIEW_FIT_PAGE);
        if (!view->GetClipboard().PutImage(*MakePatternPage(1000, 1000, 24, 300, 7))) return std::vector<double>{};
        RunMenuCommand(s, ID_EDIT_PASTE);
        s.RunUntil([n = 0]() mutable { return ++n > 20; });
        if (view->GetPasteWindows().GetOpen().size() != 1) return std::vector<double>{};
        CPasteWindow* window = view->GetPasteWindows().GetOpen()[0];
        wxWindow* canvas = view->GetCanvas();
        const wxPoint grip = window->GetPosition() + wxPoint(10, 10);
        SendCanvasMouse(canvas, wxEVT_LEFT_DOWN, grip, true);
        canvas->Update();
        std::vector<double> moves;
        for (int i = 1; i <= 100; ++i) {
            const wxPoint at = grip + wxPoint(i, i * 2);
            const auto a = std::chrono::steady_clock::now();
            SendCanvasMouse(canvas, wxEVT_MOTION, at, true);
            canvas->Update();
            window->Update();
            const auto b = std::chrono::steady_clock::now();
            moves.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        }
        SendCanvasMouse(canvas, wxEVT_LEFT_UP, grip + wxPoint(100, 200), false);
        const bool moved = window->GetPosition() == wxPoint(5 + 100, 5 + 200);
        s.Store()->GetPage()->SetModified(false);
        view->GetHistory().ClearHistory();
        return moved ? moves : std::vector<double>{};
    });
    return moves.empty() ? std::vector<double>{} : std::vector<double>{MedianOf(moves)};
});

ORVEL_FIGURES(std::vector<std::string>({"paste_page_200_vs_append"}), [] {
    constexpr int kPages = 200;
    const std::string doc = BenchDir() + "/paste_g4.tif";
    const KitBitmapPtr page = BenchTextPage(11);
    for (int i = 0; i < kPages; ++i) KitSavePage(doc, *page, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND);
    // The kit alone: the page appended to a copy of the document's file.
    const std::string plain = BenchDir() + "/append_g4.tif";
    std::filesystem::copy_file(doc, plain);
    constexpr int kRuns = 11;
    const double appendMs = MedianMs(kRuns, [&] { KitSavePage(plain, *page, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND); });

    EditorSession s;
    MessageScript script;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    CPageStore* store = s.Store();
    RunMenuCommand(s, ID_EDIT_COPY_PAGE);
    const double pasteMs = MedianMs(kRuns, [&] { RunMenuCommand(s, ID_EDIT_PASTE_PAGE); });
    const bool pasted = store->GetPageCount() == kPages + kRuns && script.Shown().empty();
    store->SetModified(false);
    store->GetPage()->SetModified(false);
    return pasted ? std::vector<double>{pasteMs / appendMs} : std::vector<double>{};
});
