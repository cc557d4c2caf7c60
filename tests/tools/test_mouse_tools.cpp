// The mouse tools in the running editor, driven by the real mouse: the
// selection band and its rectangle (every drag direction, the page edge, kept
// across zoom), the tool check marks, suspension off the page and panning,
// zoom clicks about the pointer, the straightening line with its angle rule
// and refusals, and the context menu.
#include "tool_fixture.h"

#include "edit_history.h"
#include "mouse_tool.h"
#include "page_image.h"
#include "tool_controller.h"

#include <X11/Xlib.h>
#include <wx/aui/auibar.h>

// XTest's button call (libXtst), for the wheel's buttons 4 and 5.
extern "C" int XTestFakeButtonEvent(Display* display, unsigned int button, Bool isPress, unsigned long delay);

namespace {

const KitRgbQuad kGrey{160, 160, 160, 0};
const FlatPage kScreenPage{600, 400, 96, kGrey};   // one image pixel per screen pixel at actual size

// The dotted frame's dots are black or nearly (the toolkit smooths their ends).
bool IsBandPixel(const wxImage& shot, int x, int y) {
    return shot.GetRed(x, y) < 40 && shot.GetGreen(x, y) < 40 && shot.GetBlue(x, y) < 40;
}

// Dark pixels on the row y between x0 and x1: a dotted frame has about every other one.
int BlackOnRow(const wxImage& shot, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += IsBandPixel(shot, x, y) ? 1 : 0;
    return n;
}

bool SameRect(const CSelectionRect& a, const CSelectionRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(ToolFixture, EveryDragDirectionGivesTheSameNormalisedRectangle) {
    Open({kScreenPage});
    Run(ID_TOOL_SELECT);
    EXPECT_TRUE(Checked(ID_TOOL_SELECT));
    EXPECT_FALSE(Checked(ID_TOOL_NONE));
    const wxPoint a(100, 80), b(300, 200);
    const struct {
        const char* name;
        wxPoint from, to;
    } drags[] = {{"down-right", a, b}, {"up-left", b, a}, {"down-left", {b.x, a.y}, {a.x, b.y}}, {"up-right", {a.x, b.y}, {b.x, a.y}}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        MoveTo(d.from);
        Press();
        MoveTo((d.from + d.to) / 2);
        MoveTo(d.to);
        // The band is on the screen while the button is held.
        const wxImage band = Grab();
        EXPECT_GT(BlackOnRow(band, a.y, a.x, b.x), (b.x - a.x) / 4);
        EXPECT_GT(BlackOnRow(band, b.y, a.x, b.x), (b.x - a.x) / 4);
        if (d.from == a) Keep(band, "band");
        Release();
        EXPECT_TRUE(SameRect(view->GetSelection(), CSelectionRect{a.x, a.y, b.x, b.y}));
        EXPECT_TRUE(view->IsSelectionShown());
        // The paint handler draws the finished rectangle.
        const wxImage shot = Grab();
        EXPECT_GT(BlackOnRow(shot, a.y, a.x, b.x), (b.x - a.x) / 4);
        EXPECT_EQ(BlackOnRow(shot, a.y - 3, a.x, b.x), 0);
    }
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(ToolFixture, TheBandStopsAtThePageEdgeAndTheSelectionStaysAcrossZoom) {
    Open({kScreenPage});
    Run(ID_TOOL_SELECT);
    // Off the page (on the grey around it) the band keeps its last corner on the page.
    MoveTo({500, 300});
    Press();
    MoveTo({590, 390});
    MoveTo({700, 480});
    const wxImage frozen = Grab();
    Keep(frozen, "band_at_edge");
    EXPECT_GT(BlackOnRow(frozen, 390, 500, 590), 20);
    EXPECT_EQ(BlackOnRow(frozen, 480, 500, 700), 0);
    Release();
    EXPECT_TRUE(SameRect(view->GetSelection(), CSelectionRect{500, 300, 590, 390}));

    // Ctrl + wheel over the page zooms about the pointer (as far as the
    // scroll range allows); the rectangle stays on the same part of the page.
    MoveTo({100, 100});
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    sim.KeyDown(WXK_CONTROL);
    for (float zoom : {1.5f, 2.0f}) {
        XTestFakeButtonEvent(display, 4, True, CurrentTime);
        XTestFakeButtonEvent(display, 4, False, CurrentTime);
        XFlush(display);
        ASSERT_TRUE(s.RunUntil([&] { return view->GetZoom() == zoom; }, 5000));
    }
    sim.KeyUp(WXK_CONTROL);
    XCloseDisplay(display);
    Settle();
    // At 1.5 the page fits (no scrolling); at 2.0 content (133, 133) is under the pointer.
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(33, 33));
    EXPECT_TRUE(SameRect(view->GetSelection(), CSelectionRect{500, 300, 590, 390}));
    const wxImage zoomed = Grab();
    Keep(zoomed, "selection_zoomed");
    EXPECT_GT(BlackOnRow(zoomed, 600 - 33, 1000 - 33, zoomed.GetWidth() - 1), 10);
    // Nothing is left where the rectangle lay before the zoom.
    EXPECT_EQ(BlackOnRow(zoomed, 300, 500, 590), 0);
}

namespace {

// Clicks the Image Tools toolbar's button for id and waits for its command.
void ClickTool(ToolFixture& f, wxAuiToolBar* bar, int id) {
    const wxRect r = bar->GetToolRect(id);
    ASSERT_FALSE(r.IsEmpty()) << id;
    f.sim.MouseMove(bar->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
    f.Settle();
    f.sim.MouseClick();
    ASSERT_TRUE(f.s.RunUntil([&] { return f.Checked(id); }, 5000)) << id;
    f.s.Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

}  // namespace

TEST_F(ToolFixture, CheckMarksFollowTheChosenToolWhichRestsOffThePage) {
    Open({kScreenPage});
    // The Image Tools bar starts hidden: View > Image Tools shows it.
    Run(ID_VIEW_SECONDARY_TOOLBAR);
    wxAuiToolBar* bar = s.Frame()->GetToolBar(IDR_TOOLBAR_SECONDARY);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(s.RunUntil([&] { return bar->IsShownOnScreen() && canvas->IsShownOnScreen(); }, 5000));
    WaitForStableLayout();
    EXPECT_TRUE(Checked(ID_TOOL_NONE));
    ClickTool(*this, bar, ID_TOOL_SELECT);
    for (int id : {ID_TOOL_NONE, ID_TOOL_PAN, ID_TOOL_DESKEW_LINE, ID_TOOL_ERASER, ID_TOOL_ZOOM_IN})
        EXPECT_FALSE(Checked(id)) << id;
    EXPECT_TRUE(bar->GetToolToggled(ID_TOOL_SELECT));

    MoveTo({200, 200});
    const wxCursor select = canvas->GetCursor();
    ASSERT_TRUE(select.IsOk());
    // Off the page the tool rests and the arrow shows; back on it, it returns.
    MoveTo({650, 200});
    EXPECT_EQ(view->GetToolController().GetTool(), TOOL_NONE);
    EXPECT_FALSE(canvas->GetCursor().IsOk());
    EXPECT_TRUE(Checked(ID_TOOL_SELECT));
    MoveTo({200, 200});
    EXPECT_EQ(view->GetToolController().GetTool(), TOOL_SELECT);
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(select));

    ClickTool(*this, bar, ID_TOOL_NONE);
    EXPECT_FALSE(Checked(ID_TOOL_SELECT));
    EXPECT_FALSE(bar->GetToolToggled(ID_TOOL_SELECT));
}

TEST_F(ToolFixture, PanDragsThePageWithTheGrabCursors) {
    Open({{1800, 1400, 96, kGrey}});
    Run(ID_TOOL_PAN);
    MoveTo({400, 300});
    const wxCursor open = canvas->GetCursor();
    ASSERT_TRUE(open.IsOk());
    Press();
    EXPECT_FALSE(canvas->GetCursor().IsSameAs(open));  // the closed hand while dragging
    MoveTo({350, 270});
    MoveTo({300, 250});
    Release();
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(100, 50));
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(open));
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(ToolFixture, ZoomClicksKeepTheClickedPointUnderThePointer) {
    Open({{1800, 1400, 96, kGrey}});
    Run(ID_TOOL_ZOOM_IN);  // one step at once: 1.0 to 1.5, scrolled to the top-left
    ASSERT_EQ(view->GetZoom(), 1.5f);
    EXPECT_TRUE(Checked(ID_TOOL_ZOOM_IN));
    Drag({300, 200}, {});
    EXPECT_EQ(view->GetZoom(), 2.0f);
    // Content point (300, 200) at 1.5 is (400, 266) at 2.0, still under the pointer.
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(100, 66));
    EXPECT_TRUE(Checked(ID_TOOL_ZOOM_IN));

    Run(ID_TOOL_ZOOM_OUT);
    ASSERT_EQ(view->GetZoom(), 1.5f);
    Drag({600, 400}, {});
    EXPECT_EQ(view->GetZoom(), 1.0f);
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(0, 0));
}

namespace {

// A pattern page whose every pixel differs from its neighbours, so that the
// turned page shows the angle it was turned by, to the tenth of a degree.
struct LineFixture : ToolFixture {
    KitBitmap original;

    void OpenPattern(int dpi) {
        const std::string path = s.Doc("line.tif");
        const KitBitmapPtr page = MakePatternPage(900, 700, 24, dpi, 7);
        original = CopyOf(*page);
        ASSERT_EQ(KitSavePage(path, *page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
        OpenFile(path);
    }

    // The original page turned by angle degrees through the same library.
    KitBitmap TurnedBy(float angle) {
        CPageImage copy;
        copy.Attach(std::make_unique<KitBitmap>(CopyOf(original)));
        EXPECT_EQ(copy.DeskewByAngle(angle), 0);
        return CopyOf(*copy.GetBitmap());
    }
};

}  // namespace

TEST_F(LineFixture, TheLineTurnsThePageByTheNormalisedAngle) {
    OpenPattern(100);
    // dx, dy of the drag and the angle the rule gives for the line's slope.
    const struct {
        int dx, dy;
        float angle;
    } lines[] = {{400, 231, -29.85f}, {200, 346, 30.31f}, {400, 407, 45.27f}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.angle);
        EXPECT_NEAR(NormaliseDeskewAngle(DeskewLineAngle(l.dx, l.dy)), l.angle, 0.05f);
        Run(ID_TOOL_DESKEW_LINE);
        ASSERT_TRUE(Checked(ID_TOOL_DESKEW_LINE));
        script.QueueAnswer(IDOK);
        const size_t shownBefore = script.Shown().size();
        const wxPoint from(40, 40), to(40 + l.dx, 40 + l.dy);
        MoveTo(from);
        Press();
        MoveTo(from + wxPoint(l.dx / 2, l.dy / 2));
        MoveTo(to);
        if (l.dx == 400 && l.dy == 231) Keep(Grab(), "deskew_line");
        Release();
        ASSERT_EQ(script.Shown().size(), shownBefore + 1);
        EXPECT_EQ(script.Shown().back().textId, 136);
        EXPECT_EQ(script.Shown().back().flags, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), TurnedBy(l.angle)));
        EXPECT_TRUE(Checked(ID_TOOL_NONE));
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        // One undo step brings the page back as it was.
        Run(ID_EDIT_UNDO);
        EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), original));
    }
}

TEST_F(LineFixture, RefusalsLeaveThePageAndFreeThePointer) {
    OpenPattern(96);
    // A 96 dpi page: the question, then 164; nothing is recorded.
    Run(ID_TOOL_DESKEW_LINE);
    script.QueueAnswer(IDOK);
    Drag({40, 40}, {{200, 100}, {300, 160}});
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].textId, 164);
    EXPECT_EQ(script.Shown()[1].flags, MB_ICONHAND);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(view->GetHistory().CanUndo());
    EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), original));
    EXPECT_TRUE(Checked(ID_TOOL_NONE));
    // The pointer is free: a click on the page reaches the view as a click.
    const int before = presses;
    sim.MouseMove(canvas->ClientToScreen(wxPoint(120, 120)));
    sim.MouseClick();
    ASSERT_TRUE(s.RunUntil([&] { return presses > before && releases == presses; }, 5000));

    // A horizontal line: 199 at once, no question. Cancel keeps the tool.
    Run(ID_TOOL_DESKEW_LINE);
    Drag({40, 40}, {{300, 40}});
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[2].textId, 199);
    EXPECT_TRUE(Checked(ID_TOOL_NONE));
    Run(ID_TOOL_DESKEW_LINE);
    script.QueueAnswer(IDCANCEL);
    Drag({40, 40}, {{300, 200}});
    EXPECT_EQ(script.Shown().back().textId, 136);
    EXPECT_TRUE(Checked(ID_TOOL_DESKEW_LINE));
    EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), original));
}

TEST_F(ToolFixture, RightClickOpensTheViewMenuOnThePageOnly) {
    Open({kScreenPage});
    int opened = 0;
    s.Frame()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        if (e.IsPopup()) {
            ++opened;
            s.Frame()->CallAfter([this] { sim.Char(WXK_ESCAPE); });
        }
        e.Skip();
    });
    // Off the page (the grey beyond its right edge): no menu.
    MoveTo({700, 100});
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    Settle();
    MoveTo({300, 100});
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(s.RunUntil([&] { return opened > 0; }, 5000));
    Settle();
    EXPECT_EQ(opened, 1);
}
