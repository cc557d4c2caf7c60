// The status bar of the running editor: the current page of n, the zoom, the
// page's size, resolution and colour depth, following real keys (Ctrl+PgDn,
// Del) and the real wheel (Ctrl + buttons 4 and 5 about the pointer); and the
// progress line of a save while it runs.
#include "tool_fixture.h"

#include "status_fields.h"
#include "view_listener.h"

#include <X11/Xlib.h>
#include <wx/statusbr.h>

// XTest's button call (libXtst), for the wheel's buttons 4 and 5.
extern "C" int XTestFakeButtonEvent(Display* display, unsigned int button, Bool isPress, unsigned long delay);

namespace {

std::vector<std::string> PageFields(CMainFrame& frame) {
    std::vector<std::string> texts;
    wxStatusBar* bar = frame.GetStatusBar();
    for (int field = STATUS_PAGE; field < STATUS_FIELD_COUNT; ++field)
        texts.push_back(bar->GetStatusText(field).utf8_string());
    return texts;
}

// One notch of the real wheel with Ctrl held, over the canvas point.
void CtrlWheel(ToolFixture& f, const wxPoint& client, unsigned button) {
    f.MoveTo(client);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    f.sim.KeyDown(WXK_CONTROL);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    f.Settle();
    f.sim.KeyUp(WXK_CONTROL);
    XCloseDisplay(display);
}

// Records the progress lines announced, with what the status bar showed then.
struct ProgressWatch : IViewListener {
    CMainFrame* frame = nullptr;
    std::vector<std::string> announced, shown;
    void OnZoomChanged(float, int) override {}
    void OnPageChanged(int, bool) override {}
    void OnSelectionChanged(bool) override {}
    void OnProgress(const std::string& text) override {
        announced.push_back(text);
        shown.push_back(frame->GetStatusBar()->GetStatusText(STATUS_HELP).utf8_string());
    }
};

}  // namespace

TEST_F(ToolFixture, TheStatusBarFollowsPagesKeysAndTheWheel) {
    const std::string path = s.Doc("two.tif");
    ASSERT_EQ(KitSavePage(path, *MakeFlatPage(600, 400, 24, {40, 160, 200, 0}, 96), KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
    ASSERT_EQ(KitSavePage(path, *MakeFlatPage(4000, 2500, 1, {0, 0, 0, 0}, 200), KIT_FMT_TIFF_CCITT_G4, 0, 2,
                          KIT_SAVE_APPEND),
              KIT_SUCCESS);
    OpenFile(path);
    CMainFrame& frame = *s.Frame();
    EXPECT_EQ(PageFields(frame), (std::vector<std::string>{"Page 1 of 2", "Zoom 100%", "600 × 400 pixels", "96 dpi",
                                                           "24-bit colour"}));
    // Every field is wide enough for its text.
    wxStatusBar* bar = frame.GetStatusBar();
    for (int field = STATUS_PAGE; field < STATUS_FIELD_COUNT; ++field) {
        wxRect r;
        ASSERT_TRUE(bar->GetFieldRect(field, r));
        EXPECT_GE(r.width, bar->GetTextExtent(bar->GetStatusText(field)).x) << field;
    }

    canvas->SetFocus();
    Settle();
    sim.KeyDown(WXK_PAGEDOWN, wxMOD_CONTROL);
    sim.KeyUp(WXK_PAGEDOWN, wxMOD_CONTROL);
    ASSERT_TRUE(s.RunUntil([&] { return s.Store()->GetCurPage() == 1; }, 5000));
    Settle();
    // At actual size a 200 dpi page on a 96 dpi screen shows at 48 %.
    EXPECT_EQ(PageFields(frame), (std::vector<std::string>{"Page 2 of 2", "Zoom 48%", "4000 × 2500 pixels", "200 dpi",
                                                           "1-bit black and white"}));

    // Ctrl + wheel: down a preset step, then up again, about the pointer.
    const struct {
        unsigned button;
        float zoom;
        const char* text;
    } notches[] = {{5, 0.25f, "Zoom 25%"}, {4, 0.5f, "Zoom 50%"}, {4, 0.75f, "Zoom 75%"}};
    for (const auto& n : notches) {
        SCOPED_TRACE(n.text);
        CtrlWheel(*this, {100, 80}, n.button);
        ASSERT_TRUE(s.RunUntil([&] { return view->GetZoom() == n.zoom; }, 5000));
        EXPECT_EQ(bar->GetStatusText(STATUS_ZOOM).utf8_string(), n.text);
        EXPECT_EQ(bar->GetStatusText(STATUS_PAGE).utf8_string(), "Page 2 of 2");
    }
    // The page point under the pointer stays there: content (100, 80) at 0.25
    // is (200, 160) at 0.5 and (300, 240) at 0.75 (the page is 3000 x 1875
    // content pixels then, so the scroll is not held back).
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(200, 160));

    // Del deletes the current page once the question is answered Yes: one page is left.
    script.QueueAnswer(IDYES);
    canvas->SetFocus();
    Settle();
    sim.KeyDown(WXK_DELETE);
    sim.KeyUp(WXK_DELETE);
    ASSERT_TRUE(s.RunUntil([&] { return s.Store()->GetPageCount() == 1; }, 5000));
    Settle();
    EXPECT_EQ(bar->GetStatusText(STATUS_PAGE).utf8_string(), "Page 1 of 1");
    EXPECT_EQ(bar->GetStatusText(STATUS_SIZE).utf8_string(), "600 × 400 pixels");
    EXPECT_EQ(bar->GetStatusText(STATUS_DEPTH).utf8_string(), "24-bit colour");
}

TEST_F(ToolFixture, ASaveShowsItsProgressInTheStatusBarAndClearsIt) {
    Open({{600, 400, 96, {40, 160, 200, 0}}, {600, 400, 96, {200, 40, 40, 0}}, {600, 400, 96, {40, 200, 40, 0}}});
    ProgressWatch watch;
    watch.frame = s.Frame();
    view->AddListener(watch);
    canvas->SetFocus();
    Settle();
    // A turn makes the document changed; Ctrl+S saves it.
    sim.KeyDown('R', wxMOD_CONTROL);
    sim.KeyUp('R', wxMOD_CONTROL);
    ASSERT_TRUE(s.RunUntil([&] { return s.Store()->IsModified(); }, 5000));
    sim.KeyDown('S', wxMOD_CONTROL);
    sim.KeyUp('S', wxMOD_CONTROL);
    ASSERT_TRUE(s.RunUntil([&] { return !s.Store()->IsModified() && !watch.announced.empty(); }, 10000));
    view->RemoveListener(watch);
    ASSERT_EQ(watch.announced.size(), 2u);
    EXPECT_EQ(watch.announced[0], "Saving the document: 3 pages");
    EXPECT_EQ(watch.shown[0], "Saving the document: 3 pages");
    EXPECT_EQ(watch.announced[1], "");
    EXPECT_EQ(s.Frame()->GetStatusBar()->GetStatusText(STATUS_HELP), "");
}
