// The running editor with a document of flat pages, the real mouse over its
// image view (the toolkit's input simulator), the message boxes answered by
// script, and screen grabs of the canvas. Each mouse step waits until the
// canvas has seen it.
#pragma once

#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_store.h"
#include "test_support.h"
#include "thumbnail_view.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

struct FlatPage {
    int width, height, dpi;
    KitRgbQuad colour;  // blue-green-red
};

struct ToolFixture : ::testing::Test {
    EditorSession s;
    MessageScript script;
    wxUIActionSimulator sim;
    CORVELImageEditorView* view = nullptr;
    wxScrolledCanvas* canvas = nullptr;
    wxPoint lastMotion{-1, -1};
    int presses = 0, releases = 0;

    // Closing must not ask to save the edits of a test.
    void TearDown() override {
        if (wxWindow* captured = wxWindow::GetCapture()) captured->ReleaseMouse();
        if (CPageStore* store = s.Store()) {
            store->SetModified(false);
            if (store->GetPage()) store->GetPage()->SetModified(false);
        }
    }

    void Open(const std::vector<FlatPage>& pages) {
        const std::string path = s.Doc("doc.tif");
        for (size_t i = 0; i < pages.size(); ++i) {
            const KitBitmapPtr page = MakeFlatPage(pages[i].width, pages[i].height, 24, pages[i].colour, pages[i].dpi);
            ASSERT_EQ(KitSavePage(path, *page, KIT_FMT_TIFF, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
        }
        OpenFile(path);
    }

    // Starts the editor on the document at path and waits until it shows it.
    void ShowFile(const std::string& path) {
        ASSERT_TRUE(s.Open(path));
        ASSERT_TRUE(s.RunUntil([&] {
            view = s.View();
            CThumbnailView* pane = Pane();
            return view && s.App().IsWorkCopyReady() && view->GetCanvas()->IsShownOnScreen() &&
                   view->GetPaintCount() > 0 && (!pane || !pane->HasPendingThumbnails());
        }));
        canvas = view->GetCanvas();
    }
    // The same, with the test's own view of the mouse over the canvas.
    void OpenFile(const std::string& path) {
        ShowFile(path);
        if (!canvas) return;
        // The test's own view of the mouse: the canvas's handlers run as well.
        canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { lastMotion = e.GetPosition(); e.Skip(); });
        canvas->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { ++presses; e.Skip(); });
        // A quick second press comes as a double click.
        canvas->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { ++presses; e.Skip(); });
        canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { ++releases; e.Skip(); });
        // Every test starts with the pointer away from the page.
        MoveTo(wxPoint(canvas->GetClientSize().x - 5, canvas->GetClientSize().y - 5));
    }

    CThumbnailView* Pane() {
        return s.Frame()->AreThumbnailsShown() ? dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailPane()) : nullptr;
    }

    // A command as the menu gives it: through the main frame.
    void Run(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(s.Frame());
        s.Frame()->ProcessWindowEvent(event);
        Settle();
    }
    bool Checked(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(s.Frame());
        s.Frame()->ProcessWindowEvent(event);
        return event.GetChecked();
    }
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(s.Frame());
        s.Frame()->ProcessWindowEvent(event);
        return event.GetEnabled();
    }

    // Lets queued events (repaints, idle updates) run.
    void Settle() { s.RunUntil([n = 0]() mutable { return ++n > 10; }); }

    // Waits until the canvas has kept its place on the screen for a while
    // (after bars are shown or hidden the frame lays itself out anew).
    void WaitForStableLayout() {
        wxRect last;
        int still = 0;
        ASSERT_TRUE(s.RunUntil([&] {
            const wxRect now(canvas->GetScreenPosition(), canvas->GetClientSize());
            still = now == last ? still + 1 : 0;
            last = now;
            return still > 20;
        }, 5000));
    }

    // The mouse, in client pixels of the canvas. Other tests share the virtual
    // screen and may map a window over this one: the frame is raised and the
    // move made again then.
    void MoveTo(const wxPoint& client) {
        for (int attempt = 0; attempt < 3 && lastMotion != client; ++attempt) {
            if (attempt > 0) s.Frame()->Raise();
            sim.MouseMove(canvas->ClientToScreen(client));
            s.RunUntil([&] { return lastMotion == client; }, 2000);
        }
        ASSERT_EQ(lastMotion, client) << client.x << "," << client.y;
    }
    void Press() {
        const int before = presses;
        sim.MouseDown();
        ASSERT_TRUE(s.RunUntil([&] { return presses > before; }, 5000));
    }
    void Release() {
        const int before = releases;
        sim.MouseUp();
        ASSERT_TRUE(s.RunUntil([&] { return releases > before; }, 5000));
        Settle();
    }
    // Press at from, move through the points, release at the last one.
    void Drag(const wxPoint& from, const std::vector<wxPoint>& through) {
        MoveTo(from);
        Press();
        for (const wxPoint& p : through) MoveTo(p);
        Release();
    }

    // What the X server shows of the canvas once it has painted, read by
    // ImageMagick's import from the root window (the toolkit's own screen
    // reads can lag behind its frame clock).
    wxImage Grab() { return GrabWindow(canvas); }
    // The grab is in the screen's own pixels: at a content scale of 2, twice
    // the window's size.
    wxImage GrabWindow(wxWindow* window) {
        window->Update();
        Settle();
        const double scale = window->GetContentScaleFactor();
        const wxPoint at = window->GetScreenPosition();
        const wxSize client = window->GetClientSize();
        const wxPoint origin(int(at.x * scale), int(at.y * scale));
        const wxSize size(int(client.x * scale), int(client.y * scale));
        const std::string file = s.Doc("grab.png");
        const std::string command = "import -window root -crop " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                                    "+" + std::to_string(origin.x) + "+" + std::to_string(origin.y) + " +repage " + file;
        EXPECT_EQ(RunCommand(command), 0);
        wxImage shot;
        EXPECT_TRUE(shot.LoadFile(file, wxBITMAP_TYPE_PNG));
        return shot;
    }
    // Keeps a screen grab for a person to look at when ORVEL_SHOT_DIR names a folder.
    static void Keep(const wxImage& image, const std::string& name) {
        if (const char* dir = std::getenv("ORVEL_SHOT_DIR"))
            image.SaveFile(std::string(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
};

inline KitRgbQuad RgbAt(const wxImage& image, int x, int y) {
    return KitRgbQuad{image.GetBlue(x, y), image.GetGreen(x, y), image.GetRed(x, y), 0};
}

inline bool SameRgb(KitRgbQuad a, KitRgbQuad b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
