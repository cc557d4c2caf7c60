// Actual size and the toolbar art at the screen's scale: GTK told the screen
// has scale 2 (GDK_SCALE, with the dark Adwaita theme) and scale 1. A page of
// 1-pixel stripes, 2 x 1 inches, shows 2 x 1 inches of the screen at actual
// size, in the screen's own pixels at scale 2 (each stripe one screen pixel);
// the zoom bar's "1:1" art is drawn for scale 2 and stands out on the dark bar.
#include "tool_fixture.h"

#include <wx/aui/auibar.h>

#include <cstdlib>

namespace {

constexpr int kStripeDpi = 192;
constexpr int kWidth = 2 * kStripeDpi, kHeight = kStripeDpi;  // 2 x 1 inches

// Black and white columns, one page pixel each.
void WriteStripePage(const std::string& path) {
    KitBitmapPtr page = MakeFlatPage(kWidth, kHeight, 24, {255, 255, 255, 0}, kStripeDpi);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; x += 2)
            std::fill_n(page->pixels.data() + size_t(y) * page->bytesPerRow + size_t(x) * 3, 3, 0);
    ASSERT_EQ(KitSavePage(path, *page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
}

int Luminance(const wxImage& image, int x, int y) {
    return (image.GetRed(x, y) * 30 + image.GetGreen(x, y) * 59 + image.GetBlue(x, y) * 11) / 100;
}

bool IsBackground(const wxImage& shot, int x, int y) {
    return shot.GetRed(x, y) == 221 && shot.GetGreen(x, y) == 221 && shot.GetBlue(x, y) == 221;
}

// The page's extent on the screen, in screen pixels, from the canvas's top
// left (the view is scrolled to the origin at actual size).
wxSize PageExtent(const wxImage& shot) {
    int w = 0, h = 0;
    while (w < shot.GetWidth() && !IsBackground(shot, w, 10)) ++w;
    while (h < shot.GetHeight() && !IsBackground(shot, 10, h)) ++h;
    return {w, h};
}

struct ScaleFixture : ToolFixture {
    void StartAtScale(int scale, const char* theme) {
        setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
        if (theme) setenv("GTK_THEME", theme, 1);
        WriteStripePage(s.Doc("stripes.tif"));
        ShowFile(s.Doc("stripes.tif"));
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(canvas->GetContentScaleFactor(), double(scale));
        ASSERT_EQ(view->GetZoomMode(), ZOOM_ACTUAL_SIZE);
        WaitForStableLayout();
    }
};

}  // namespace

TEST_F(ScaleFixture, AtScaleOneActualSizeIsTheInchesOfTheScreen) {
    StartAtScale(1, nullptr);
    const wxImage shot = Grab();
    Keep(shot, "actual_size_scale1");
    // 96 screen pixels to the inch.
    EXPECT_EQ(PageExtent(shot), wxSize(192, 96));
}

TEST_F(ScaleFixture, AtScaleTwoActualSizeIsPhysicalAndShowsEveryPagePixel) {
    StartAtScale(2, "Adwaita:dark");
    const wxImage shot = Grab();
    Keep(shot, "actual_size_scale2");
    // Twice the screen pixels to the inch; the stripes are one screen pixel each.
    ASSERT_EQ(PageExtent(shot), wxSize(kWidth, kHeight));
    int changes = 0;
    for (int x = 1; x < kWidth; ++x) changes += (Luminance(shot, x, 50) < 128) != (Luminance(shot, x - 1, 50) < 128);
    EXPECT_GE(changes, kWidth - 4);
    EXPECT_EQ(view->GetZoom() * 100.0f, 50.0f);  // 96 window pixels to the inch, over 192 dpi
}

TEST_F(ScaleFixture, AtScaleTwoOnADarkThemeTheOneToOneArtIsDrawnForTheScaleAndStandsOut) {
    StartAtScale(2, "Adwaita:dark");
    wxAuiToolBar* bar = s.Frame()->GetToolBar(IDR_TOOLBAR_ZOOM);
    ASSERT_NE(bar, nullptr);
    const wxImage shot = GrabWindow(bar);
    Keep(shot, "zoom_bar_scale2_dark");
    // The bar itself is dark, as the theme has it.
    const int background = Luminance(shot, shot.GetWidth() - 3, shot.GetHeight() / 2);
    EXPECT_LT(background, 100);
    const wxRect tool = bar->GetToolRect(ID_VIEW_ACTUAL_SIZE);
    ASSERT_FALSE(tool.IsEmpty());
    const wxRect r(tool.x * 2, tool.y * 2, tool.width * 2, tool.height * 2);  // screen pixels
    ASSERT_TRUE(wxRect(wxPoint(0, 0), shot.GetSize()).Contains(r));
    // Stands out: a good part of the button is far lighter or darker than the bar.
    int distinct = 0;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x) distinct += std::abs(Luminance(shot, x, y) - background) > 100;
    EXPECT_GT(distinct, r.width * r.height / 4);
    // Drawn for the scale: doubled 24-pixel art makes every 2 x 2 block of
    // screen pixels one colour; the 48-pixel art has the edges of its ink on
    // the sheet inside blocks.
    int edgeBlocks = 0;
    for (int y = r.y; y + 1 < r.GetBottom(); y += 2)
        for (int x = r.x; x + 1 < r.GetRight(); x += 2) {
            bool light = false, dark = false;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const int l = Luminance(shot, x + dx, y + dy);
                light = light || l > 200;
                dark = dark || l < 110;
            }
            edgeBlocks += light && dark;
        }
    EXPECT_GE(edgeBlocks, 8);
}
