// Regions, rectangle copies, combining and drawing on kit bitmaps: clipping
// at every edge, sub-byte offsets, depth checks and nearest palette colours.
#include "kit_draw.h"
#include "kit_region.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// A region keeps only the part of the rectangle that lies on the page. On the 50 by 40 page, {-5,
// 30, 20, 20} spans x -5..14 and y 30..49, which clips to left 0, top 30, width 15, height 10. A
// rectangle wholly off the page is refused, and a page without a region makes the bounds call
// return false.
TEST(KitRegion, RectangleIsClippedAndCleared) {
    auto page = MakePatternPage(50, 40, 8, 300);
    KitRect bounds;
    EXPECT_FALSE(KitGetRegionBounds(*page, bounds));
    ASSERT_EQ(KitSetRectRegion(*page, KitRect{-5, 30, 20, 20}), KIT_SUCCESS);
    ASSERT_TRUE(KitGetRegionBounds(*page, bounds));
    EXPECT_EQ(bounds, (KitRect{0, 30, 15, 10}));
    EXPECT_EQ(KitSetRectRegion(*page, KitRect{60, 0, 5, 5}), KIT_ERR_INVALID_PARAMETER);
    KitClearRegion(*page);
    EXPECT_FALSE(KitGetRegionBounds(*page, bounds));
}

TEST(KitCopyRect, CopiesTheClippedRectangleAtAnyBitOffset) {
    // A left edge of 3 falls inside a byte at 1 and 4 bits per pixel, so whole-byte copying would
    // give wrong pixels there. The other rectangles overhang the top left and bottom right
    // corners: {30, 20, 50, 50} on a 41 by 27 page leaves 11 by 7 pixels.
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (const KitRect r : {KitRect{3, 2, 17, 9}, KitRect{-3, -1, 10, 10}, KitRect{30, 20, 50, 50}}) {
            auto page = MakePatternPage(41, 27, bpp, 200);
            KitBitmap part;
            ASSERT_EQ(KitCopyRect(part, *page, r), KIT_SUCCESS);
            const int left = std::max(r.left, 0), top = std::max(r.top, 0);
            EXPECT_EQ(part.width, std::min(r.left + r.width, 41) - left);
            EXPECT_EQ(part.height, std::min(r.top + r.height, 27) - top);
            EXPECT_EQ(part.palette, page->palette);
            EXPECT_EQ(part.xResolution, 200);
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) ASSERT_EQ(PixelAt(part, x, y), PixelAt(*page, left + x, top + y)) << bpp;
        }
}

TEST(KitCombine, PlacesTheSourceClippedToTheDestination) {
    for (int bpp : {1, 4, 8, 24}) {
        auto dst = MakePatternPage(30, 20, bpp, 300, 1);
        auto src = MakePatternPage(12, 9, bpp, 300, 2);
        // Each offset starts from a new copy of dst, so results don't build up. At {-4, -2} the 12
        // by 9 source covers x 0..7 and y 0..6. At {-20, 0} it ends left of the page, which still
        // counts as success and changes no pixel.
        for (auto [ox, oy] : {std::pair{5, 3}, {-4, -2}, {25, 15}, {-20, 0}}) {
            KitBitmap d = CopyOf(*dst);
            ASSERT_EQ(KitCombine(d, ox, oy, *src, KIT_COMBINE_COPY), KIT_SUCCESS);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x) {
                    const bool inside = x >= ox && x < ox + 12 && y >= oy && y < oy + 9;
                    ASSERT_EQ(PixelAt(d, x, y), inside ? PixelAt(*src, x - ox, y - oy) : PixelAt(*dst, x, y))
                        << bpp << " offset " << ox << "," << oy << " pixel " << x << "," << y;
                }
        }
    }
}

TEST(KitCombine, DifferentDepthsAreRefused) {
    auto dst = MakePatternPage(10, 10, 8, 300);
    auto src = MakePatternPage(4, 4, 24, 300);
    // The refusal has to come before any write, so the page is compared with a copy taken
    // beforehand.
    KitBitmap before = CopyOf(*dst);
    EXPECT_EQ(KitCombine(*dst, 0, 0, *src, KIT_COMBINE_COPY), KIT_ERR_BITS_PER_PIXEL);
    EXPECT_TRUE(SamePixels(*dst, before));
}

TEST(KitFillRect, FillsTheClippedRectangleWithTheNearestColour) {
    const KitRgbQuad colour{0, 0, 200, 0};  // dark red
    for (int bpp : {1, 4, 8, 24, 32}) {
        auto page = MakePatternPage(20, 20, bpp, 300);
        KitBitmap before = CopyOf(*page);
        // The rectangle spans x 15..24 and y -3..4, so 5 by 5 pixels remain in the top right
        // corner.
        ASSERT_EQ(KitFillRect(*page, KitRect{15, -3, 10, 8}, colour), KIT_SUCCESS);
        // Indexed pages can only show a palette entry, so the test looks up the same nearest entry
        // that the fill should pick. Above 8 bits the colour is stored as it is.
        const KitRgbQuad expected =
            bpp <= 8 ? page->palette[size_t(KitNearestPaletteIndex(page->palette, colour))] : colour;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(PixelAt(*page, x, y), (x >= 15 && y < 5) ? expected : PixelAt(before, x, y)) << bpp;
    }
}

TEST(KitNearestPaletteIndex, PicksTheClosestEntry) {
    const std::vector<KitRgbQuad> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
    EXPECT_EQ(KitNearestPaletteIndex(palette, KitRgbQuad{20, 10, 30, 0}), 0);
    // Each channel is 34 away from white but 221 away from black, so entry 1 wins.
    EXPECT_EQ(KitNearestPaletteIndex(palette, KitRgbQuad{221, 221, 221, 0}), 1);
    EXPECT_EQ(KitNearestPaletteIndex(palette, KitRgbQuad{10, 40, 200, 0}), 2);
    // With an empty palette there is no entry to choose, and the result is -1. Callers must rule
    // that out before using the result as an index.
    EXPECT_EQ(KitNearestPaletteIndex({}, KitRgbQuad{}), -1);
    const auto grey = KitGreyPalette(8);
    EXPECT_EQ(KitNearestPaletteIndex(grey, KitRgbQuad{221, 221, 221, 0}), 221);
}

// Pixels drawn in a white 1-bit or 24-bit page, as a set of "x,y" marks.
int CountInk(const KitBitmap& b) {
    int n = 0;
    // Testing red alone is enough because the pages counted here hold only black and white.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) n += PixelAt(b, x, y).red == 0;
    return n;
}

TEST(KitDrawContext, WideLinesHaveSquareEndsAndSquaresAreCentred) {
    for (int bpp : {1, 8, 24}) {
        KitBitmap page;
        ASSERT_EQ(KitAllocBitmap(page, 40, 40, bpp), KIT_SUCCESS);
        // The context draws straight into page, and its colour stays set until the next SetColour.
        // The white fill gives every depth a known background before ink is counted.
        KitDrawContext dc(page);
        dc.SetColour(KitRgbQuad{255, 255, 255, 0});
        dc.FillRect(KitRect{0, 0, 40, 40});
        dc.SetColour(KitRgbQuad{0, 0, 0, 0});
        dc.Line(10, 20, 29, 20, 3);  // covers x 9..30, y 19..21
        EXPECT_EQ(CountInk(page), 22 * 3) << bpp;
        EXPECT_EQ(PixelAt(page, 9, 19).red, 0);
        EXPECT_EQ(PixelAt(page, 30, 21).red, 0);
        EXPECT_EQ(PixelAt(page, 8, 20).red, 255);
        EXPECT_EQ(PixelAt(page, 20, 22).red, 255);
        dc.SetColour(KitRgbQuad{255, 255, 255, 0});
        dc.FillRect(KitRect{0, 0, 40, 40});
        dc.SetColour(KitRgbQuad{0, 0, 0, 0});
        // An even side has no middle pixel: side 4 reaches two pixels before the centre and one
        // after it, 5 - 2 = 3 to 5 + 1 = 6.
        dc.Square(5, 5, 4);  // x, y 3..6
        EXPECT_EQ(CountInk(page), 16);
        EXPECT_EQ(PixelAt(page, 3, 3).red, 0);
        EXPECT_EQ(PixelAt(page, 6, 6).red, 0);
        // An even width covers as many rows as a square of that side: 4, not 5.
        dc.SetColour(KitRgbQuad{255, 255, 255, 0});
        dc.FillRect(KitRect{0, 0, 40, 40});
        dc.SetColour(KitRgbQuad{0, 0, 0, 0});
        // The ends grow by the same uneven split as the square: 10 - 2 = 8 to 29 + 1 = 30 makes 23
        // columns, and 20 - 2 = 18 to 20 + 1 = 21 makes 4 rows.
        dc.Line(10, 20, 29, 20, 4);  // covers x 8..30, y 18..21
        EXPECT_EQ(CountInk(page), 23 * 4) << bpp;
        EXPECT_EQ(PixelAt(page, 8, 18).red, 0);
        EXPECT_EQ(PixelAt(page, 30, 21).red, 0);
        EXPECT_EQ(PixelAt(page, 20, 22).red, 255);
        EXPECT_EQ(PixelAt(page, 31, 20).red, 255);
        dc.Line(0, 39, 39, 0, 1);  // a diagonal clipped nowhere: its ends are drawn
        EXPECT_EQ(PixelAt(page, 0, 39).red, 0);
        EXPECT_EQ(PixelAt(page, 39, 0).red, 0);
        EXPECT_EQ(PixelAt(page, 20, 19).red, 0);
        dc.Line(-100, -100, 100, 100, 5);  // far outside the page: clipped, no fault
    }
}

}  // namespace
