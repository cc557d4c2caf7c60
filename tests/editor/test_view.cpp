// The image view in the real window: actual size, explicit and fit zooms with
// their limits and steps, refitting on resize, scrolling keys, and a
// screenshot showing the page where and as large as the zoom says.
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_store.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/settings.h>

namespace {

// A page of one flat colour (blue-green-red) at the given size and resolution.
std::string WriteFlatPage(const std::string& path, int width, int height, int dpi, KitRgbQuad colour) {
    KitBitmap page;
    EXPECT_EQ(KitAllocBitmap(page, width, height, 24, false), KIT_SUCCESS);
    page.xResolution = page.yResolution = dpi;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes per pixel, blue first. As every pixel is the same, the result does not
            // depend on which way up the rows are stored.
            uint8_t* p = page.Row(y) + 3 * x;
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
        }
    EXPECT_EQ(KitSavePage(path, page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
    return path;
}

// Each test calls OpenPage first; view is null until then. It points into the session's window and
// is not owned here.
struct ViewFixture : ::testing::Test {
    EditorSession s;
    CORVELImageEditorView* view = nullptr;

    // The colour is given as blue, green, red, so the default is a plain red of 200.
    void OpenPage(int width, int height, int dpi, KitRgbQuad colour = {0, 0, 200, 0}) {
        const std::string doc = WriteFlatPage(s.Doc("page.tif"), width, height, dpi, colour);
        ASSERT_TRUE(s.Open(doc));
        view = s.View();
        ASSERT_NE(view, nullptr);
        // Waiting for the canvas to be on screen matters as much as the copy, since the tests go
        // on to use its client size and position.
        ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady() && view->GetCanvas()->IsShownOnScreen(); }));
    }
};

}  // namespace

TEST_F(ViewFixture, OpensAtActualSizeAndRefusesExplicitZoomsOutsideTheLimits) {
    OpenPage(600, 400, 300);
    EXPECT_EQ(view->GetZoomMode(), ZOOM_ACTUAL_SIZE);
    // 96 dpi of the screen over 300 dpi of the page is 0.32, which turns 600 x 400 pixels into 192
    // x 128.
    EXPECT_NEAR(view->GetZoom(), 0.32f, 1e-5f);
    EXPECT_EQ(view->ContentSize(view->GetZoom()), wxSize(192, 128));

    struct Case { float asked; float result; };
    // The order counts, as a refused value leaves the previous zoom: 7.0 and 0.05 lie outside 0.1
    // to 5.0 and keep 0.32. Both limits themselves are accepted. The mode becomes explicit even
    // when the value is refused.
    const Case cases[] = {{7.0f, 0.32f}, {0.05f, 0.32f}, {2.5f, 2.5f}, {5.0f, 5.0f}, {0.1f, 0.1f}};
    for (const Case& c : cases) {
        view->SetZoomFromToolbar(c.asked);
        EXPECT_FLOAT_EQ(view->GetZoom(), c.result) << c.asked;
        EXPECT_EQ(view->GetZoomMode(), ZOOM_EXPLICIT);
    }
    // Steps stop at the ends of the preset list.
    view->SetZoomFromToolbar(5.0f);
    view->ZoomStep(true);
    EXPECT_FLOAT_EQ(view->GetZoom(), 5.0f);
    view->SetZoomFromToolbar(0.1f);
    view->ZoomStep(false);
    EXPECT_FLOAT_EQ(view->GetZoom(), 0.1f);
    view->SetZoomFromToolbar(1.0f);
    view->ZoomStep(true);
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.5f);
    view->ZoomStep(false);
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.0f);
    view->ZoomStep(false);
    EXPECT_FLOAT_EQ(view->GetZoom(), 0.75f);
}

TEST_F(ViewFixture, FitZoomsFollowTheWindowAndMayGoBelowTenPercent) {
    // A very long strip: fitting it whole needs less than 10 %.
    OpenPage(300, 30000, 300);
    wxCommandEvent fitPage(wxEVT_MENU, ID_VIEW_FIT_PAGE);
    view->ProcessEvent(fitPage);
    EXPECT_EQ(view->GetZoomMode(), ZOOM_FIT_PAGE);
    // At 10 % the strip would still be 3000 pixels high, more than the window offers.
    EXPECT_LT(view->GetZoom(), 0.1f);
    const wxSize client = view->GetCanvas()->GetClientSize();
    // The fit may have been worked out without a horizontal scroll bar that now takes room, so one
    // bar's height is allowed on top.
    EXPECT_LE(view->ContentSize(view->GetZoom()).y, client.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y));
    // A step in after such a fit goes to 25 %.
    view->ZoomStep(true);
    EXPECT_FLOAT_EQ(view->GetZoom(), 0.25f);

    wxCommandEvent fitWidth(wxEVT_MENU, ID_VIEW_FIT_WIDTH);
    view->ProcessEvent(fitWidth);
    const float wide = view->GetZoom();
    EXPECT_EQ(view->GetZoomMode(), ZOOM_FIT_WIDTH);
    // Resizing the window refits in a fit mode ...
    wxFrame* frame = s.Frame();
    // A maximised window may ignore a new size, so it is restored first. At most 700 pixels for a
    // page 300 wide gives a zoom of about 2.33 or less.
    frame->Maximize(false);
    frame->SetSize(wxSize(700, 600));
    ASSERT_TRUE(s.RunUntil([&] { return view->GetZoom() < wide; }, 10000));
    // ... and changes nothing in an explicit one.
    view->SetZoomFromToolbar(1.5f);
    frame->SetSize(wxSize(900, 700));
    // The result is left unchecked: the wait only gives the resize time to arrive before the zoom
    // is compared.
    s.RunUntil([&] { return view->GetCanvas()->GetClientSize().x > 700; }, 5000);
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.5f);
}

TEST_F(ViewFixture, KeysScrollByTenPixelsAndByAClientHeight) {
    OpenPage(3000, 4000, 96);
    view->SetZoomFromToolbar(1.0f);
    view->ScrollToClamped(0, 0);
    const int page = view->GetCanvas()->GetClientSize().y;
    struct Step { int key; wxPoint expect; };
    // Each step starts where the one before ended, so their order matters. The second Up and the
    // second Left start at 0 and must stay there.
    const Step steps[] = {
        {WXK_DOWN, {0, 10}}, {WXK_RIGHT, {10, 10}}, {WXK_PAGEDOWN, {10, 10 + page}},
        {WXK_PAGEUP, {10, 10}}, {WXK_UP, {10, 0}}, {WXK_UP, {10, 0}}, {WXK_LEFT, {0, 0}}, {WXK_LEFT, {0, 0}},
    };
    for (const Step& st : steps) {
        // The event goes straight to the canvas, so the test does not depend on keyboard focus.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = st.key;
        view->GetCanvas()->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(view->GetCanvas()->GetViewStart(), st.expect) << st.key;
    }
}

TEST_F(ViewFixture, ScreenshotShowsThePageAtItsPhysicalSize) {
    // 600 x 400 pixels at 300 dpi on a 96 dpi screen: 192 x 128 screen pixels.
    OpenPage(600, 400, 300, KitRgbQuad{30, 60, 200, 0});
    wxWindow* canvas = view->GetCanvas();
    canvas->Refresh();
    canvas->Update();
    // The condition is never true, so this simply runs the event loop for 300 ms to let the
    // painted window reach the screen.
    s.RunUntil([] { return false; }, 300);
    const wxPoint origin = canvas->GetScreenPosition();
    wxScreenDC screen;
    wxBitmap shot(260, 180, 24);
    {
        // The inner block releases the bitmap from the drawing context before it is converted to
        // an image.
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, 260, 180, &screen, origin.x, origin.y);
    }
    const wxImage image = shot.ConvertToImage();
    auto isPage = [&](int x, int y) {
        return image.GetRed(x, y) == 200 && image.GetGreen(x, y) == 60 && image.GetBlue(x, y) == 30;
    };
    auto isGrey = [&](int x, int y) {
        return image.GetRed(x, y) == 221 && image.GetGreen(x, y) == 221 && image.GetBlue(x, y) == 221;
    };
    // The page covers x 0 to 191 and y 0 to 127, so 191,127 is its last pixel, while 192 and 128
    // are the first grey column and row.
    EXPECT_TRUE(isPage(0, 0));
    EXPECT_TRUE(isPage(191, 127));
    EXPECT_TRUE(isGrey(192, 10));
    EXPECT_TRUE(isGrey(10, 128));
    EXPECT_TRUE(isGrey(250, 170));
    shot.SaveFile(s.Doc("screenshot.png"), wxBITMAP_TYPE_PNG);
}
