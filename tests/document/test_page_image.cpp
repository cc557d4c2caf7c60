// Page image operations: geometry with its grey corners, colour-mode rules,
// display sizes and fitting, thumbnails, bookkeeping.
#include "page_image.h"
#include "screen_metrics.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

// Builds synthetic pages with MakePatternPage, hands them to a CPageImage through Attach and
// checks what an operation leaves in size, depth, resolution, pixels and modified flag. Where
// pixels must survive, a second page made from the same arguments is the reference, because Attach
// takes the first one by move. Success is 1 for Rotate, Resize and MakeThumbnailBitmap but 0 for
// ToDibSection, so results are compared with exact values. The display test sets the screen
// resolution itself, since its numbers hold at 96 dpi.
TEST(PageImage, QuarterTurnSwapsTheSidesAndTenDegreesLeavesGreyCorners) {
    CPageImage page;
    page.Attach(MakePatternPage(100, 200, 24, 300));
    ASSERT_EQ(page.Rotate(9000), 1);
    EXPECT_EQ(page.GetWidth(), 200);
    EXPECT_EQ(page.GetHeight(), 100);
    EXPECT_TRUE(page.IsModified());

    CPageImage tilted;
    tilted.Attach(MakePatternPage(100, 200, 24, 300));
    ASSERT_EQ(tilted.Rotate(1000), 1);
    EXPECT_GT(tilted.GetWidth(), 100);
    EXPECT_GT(tilted.GetHeight(), 200);
    // The tilted page's own corners lie inside the larger bounding box, so the outermost pixels
    // are fill and not page.
    const KitRgbQuad corner = PixelAt(*tilted.GetBitmap(), 0, 0);
    EXPECT_EQ(corner, (KitRgbQuad{221, 221, 221, 0}));
    const KitRgbQuad far = PixelAt(*tilted.GetBitmap(), tilted.GetWidth() - 1, tilted.GetHeight() - 1);
    EXPECT_EQ(far, (KitRgbQuad{221, 221, 221, 0}));
}

TEST(PageImage, ColourModeRules) {
    // A 1-bit page with a colour palette is converted; a grey one is left alone.
    auto colourBits = MakePatternPage(32, 32, 1, 200);
    colourBits->palette = {KitRgbQuad{0, 0, 255, 0}, KitRgbQuad{255, 255, 255, 0}};
    CPageImage a;
    a.Attach(std::move(colourBits));
    ASSERT_EQ(a.ToBilevel(), 1);
    EXPECT_TRUE(a.IsGray());
    EXPECT_EQ(a.GetBitsPerPixel(), 1);

    auto greyBits = MakePatternPage(32, 32, 1, 200);
    // The raw pointer outlives the move and shows that the grey page kept the very same bitmap,
    // not an equal copy.
    const KitBitmap* before = greyBits.get();
    auto copy = MakePatternPage(32, 32, 1, 200);
    CPageImage b;
    b.Attach(std::move(greyBits));
    ASSERT_EQ(b.ToBilevel(), 1);
    EXPECT_EQ(b.GetBitmap(), before);
    EXPECT_TRUE(SamePixels(*b.GetBitmap(), *copy));

    struct Case { int from; int mode; int bpp; bool grey; };
    const Case cases[] = {
        {24, 1, 8, true}, {24, 2, 8, false}, {8, 3, 24, false}, {1, 3, 24, false}, {24, 0, 1, true}, {4, 1, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " mode " << c.mode);
        CPageImage p;
        p.Attach(MakePatternPage(40, 30, c.from, 200));
        EXPECT_EQ(p.SetColorMode(c.mode), 1);
        EXPECT_EQ(p.GetBitsPerPixel(), c.bpp);
        EXPECT_EQ(p.IsGray(), c.grey);
        EXPECT_TRUE(p.IsModified());
    }

    CPageImage odd;
    odd.Attach(MakePatternPage(8, 8, 8, 200));
    // An unknown mode is refused with 0, yet the page counts as modified afterwards.
    EXPECT_EQ(odd.SetColorMode(7), 0);
    EXPECT_TRUE(odd.IsModified());
}

TEST(PageImage, ResizeToTheSameSizeOnlyChangesTheResolution) {
    CPageImage page;
    auto bmp = MakePatternPage(50, 40, 8, 300);
    auto copy = MakePatternPage(50, 40, 8, 300);
    page.Attach(std::move(bmp));
    ASSERT_EQ(page.Resize(50, 40, 150), 1);
    EXPECT_EQ(page.GetXResolution(), 150);
    EXPECT_EQ(page.GetYResolution(), 150);
    EXPECT_TRUE(SamePixels(*page.GetBitmap(), *copy));
    // A resolution of 0 keeps the current one, so the 150 set above survives a real change of
    // size.
    ASSERT_EQ(page.Resize(25, 20, 0), 1);
    EXPECT_EQ(page.GetWidth(), 25);
    EXPECT_EQ(page.GetXResolution(), 150);
}

TEST(PageImage, DisplaySizeAndFittingFollowTheResolution) {
    SetScreenDpi({96, 96});
    CPageImage page;
    page.Attach(MakePatternPage(2480, 3508, 1, 300));
    const CDisplaySize d = page.GetDisplaySize();
    // 2480 * 96 / 300 = 793.6 and 3508 * 96 / 300 = 1122.56.
    EXPECT_NEAR(d.cx, 793.6f, 0.01f);
    EXPECT_NEAR(d.cy, 1122.56f, 0.01f);
    EXPECT_TRUE(page.HitTestDisplay(793.0f, 0.0f));
    EXPECT_FALSE(page.HitTestDisplay(794.0f, 0.0f));
    // 120 x 120 box: scale min(120/1122, 120/793) from the truncated sizes.
    const CFitRect fit = page.FitInBox(120, 120);
    // The height is the limit: 120 / 1122 is about 0.107, less than 120 / 793, so the width is
    // int(84.8) = 84 and x is (120 - 84) / 2 = 18.
    EXPECT_EQ(fit.height, 120);
    EXPECT_EQ(fit.width, int(793.0f * (120.0f / 1122.0f)));
    EXPECT_EQ(fit.x, (120 - fit.width) / 2);
    EXPECT_EQ(fit.y, 0);
    // At zoom 1 the page shows pixel for pixel; at zoom k (0.32) at its true size.
    EXPECT_TRUE(page.HitTestView(10, 10, 2469, 0, 1.0f));
    // Point and offset add up: 10 + 2469 = 2479 is within the 2480 pixels, 12 + 2470 = 2482 is
    // not. At 0.32, 793 is within 793.6 and 794 is not.
    EXPECT_FALSE(page.HitTestView(12, 10, 2470, 0, 1.0f));
    EXPECT_TRUE(page.HitTestView(3, 0, 790, 0, 0.32f));
    EXPECT_FALSE(page.HitTestView(4, 0, 790, 0, 0.32f));
}

TEST(PageImage, ThumbnailIsSquareWhateverThePage) {
    CPageImage page;
    page.Attach(MakePatternPage(248, 351, 24, 30));
    wxBitmap thumb;
    ASSERT_EQ(page.MakeThumbnailBitmap(thumb), 1);
    EXPECT_EQ(thumb.GetWidth(), 100);
    EXPECT_EQ(thumb.GetHeight(), 100);
    wxBitmap full;
    ASSERT_EQ(page.ToDibSection(full), 0);
    EXPECT_EQ(full.GetWidth(), 248);
    CPageImage empty;
    EXPECT_EQ(empty.MakeThumbnailBitmap(thumb), -4);
    EXPECT_EQ(BitmapToDibSection(nullptr, full), 0);
}

TEST(PageImage, Bookkeeping) {
    CPageImage page;
    EXPECT_FALSE(page.HasBitmap());
    // The count stops at 0, so this early decrement does not eat into the two increments that
    // follow.
    page.DecEditCount();
    EXPECT_EQ(page.GetEditCount(), 0);
    page.IncEditCount();
    page.IncEditCount();
    page.DecEditCount();
    EXPECT_EQ(page.GetEditCount(), 1);
    page.Attach(nullptr);
    EXPECT_FALSE(page.HasBitmap());
    page.Attach(MakePatternPage(10, 10, 24, 100));
    CPageImage copy;
    ASSERT_TRUE(copy.CopyFrom(page));
    EXPECT_EQ(copy.GetEditCount(), 1);
    EXPECT_NE(copy.GetBitmap(), page.GetBitmap());
    EXPECT_TRUE(SamePixels(*copy.GetBitmap(), *page.GetBitmap()));
    EXPECT_FALSE(copy.IsModified());
}
