// Geometry of kit bitmaps: exact quarter and half turns at every depth, free
// rotation with an enlarged canvas and filled corners, resizing, trimming and
// mirroring.
#include "kit_draw.h"
#include "kit_geometry.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const int kDepths[] = {1, 4, 8, 16, 24, 32};

// The same page stored bottom-up, to catch code that ignores Row(y).
KitBitmap BottomUp(const KitBitmap& b) {
    // Source row y is copied to storage row height - 1 - y, so in a page of three rows, row 0
    // lands at the end of the buffer. With the order flag set to match, Row(y) still returns the
    // same pixels and only the layout in memory differs.
    KitBitmap c = CopyOf(b);
    for (int y = 0; y < b.height; ++y)
        std::memcpy(c.pixels.data() + size_t(b.height - 1 - y) * b.bytesPerRow, b.Row(y), b.bytesPerRow);
    c.order = KitRowOrder::BottomUp;
    return c;
}

// The parameter is the bit depth, so each TEST_P below runs once for each entry of kDepths.
class QuarterTurns : public ::testing::TestWithParam<int> {};

TEST_P(QuarterTurns, FourTurnsGiveBackTheOriginalBitForBit) {
    // The sides differ and neither is a multiple of 8, so turns at 1 and 4 bpp must cope with
    // partly used bytes at the end of a row.
    auto page = MakePatternPage(37, 23, GetParam(), 300);
    KitBitmap b = CopyOf(*page);
    // Angles are in hundredths of a degree, so 9000 is a quarter turn. The size goes from 37 x 23
    // to 23 x 37 and back twice.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(KitRotate(b, 9000, KIT_ROTATE_RESIZE, KitRgbQuad{}), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(b, *page));
    for (int i = 0; i < 2; ++i) ASSERT_EQ(KitRotate(b, 18000, 0, KitRgbQuad{}), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(b, *page));
    // These quarter turns come without KIT_ROTATE_RESIZE, yet the pair must restore the page. The
    // sides therefore have to swap regardless of the flag, because keeping 37 x 23 would cut
    // pixels off.
    ASSERT_EQ(KitRotate(b, 27000, 0, KitRgbQuad{}), KIT_SUCCESS);
    ASSERT_EQ(KitRotate(b, -27000, 0, KitRgbQuad{}), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(b, *page));
}

TEST_P(QuarterTurns, EveryPixelLandsWhereTheTurnPutsIt) {
    const int W = 100, H = 200;
    auto page = MakePatternPage(W, H, GetParam(), 300);
    struct Case { int angle; int width; int height; };
    // -9000 is the same turn as 27000 and shares its expected positions in the last branch below.
    for (const Case c : {Case{9000, H, W}, Case{27000, H, W}, Case{-9000, H, W}, Case{18000, W, H}}) {
        for (bool bottomUp : {false, true}) {
            KitBitmap b = bottomUp ? BottomUp(*page) : CopyOf(*page);
            ASSERT_EQ(KitRotate(b, c.angle, KIT_ROTATE_RESIZE, KitRgbQuad{}), KIT_SUCCESS);
            ASSERT_EQ(b.width, c.width);
            ASSERT_EQ(b.height, c.height);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Positive angles turn clockwise. The top left pixel goes to 199,0 for 9000,
                    // to 99,199 for 18000, and to 0,99 for 27000.
                    int dx = 0, dy = 0;
                    if (c.angle == 9000) { dx = H - 1 - y; dy = x; }
                    else if (c.angle == 18000) { dx = W - 1 - x; dy = H - 1 - y; }
                    else { dx = y; dy = W - 1 - x; }
                    ASSERT_EQ(PixelAt(b, dx, dy), PixelAt(*page, x, y))
                        << "angle " << c.angle << " pixel " << x << "," << y << (bottomUp ? " bottom-up" : "");
                }
        }
    }
}

// Without this line the parameterised tests above would have no values to run with.
INSTANTIATE_TEST_SUITE_P(AllDepths, QuarterTurns, ::testing::ValuesIn(kDepths));

TEST(KitRotate, QuarterTurnsSwapResolution) {
    auto page = MakePatternPage(40, 30, 24, 300);
    // Unequal resolutions make the swap visible. A quarter turn must exchange them, and the half
    // turn that follows must leave them as they are.
    page->yResolution = 200;
    ASSERT_EQ(KitRotate(*page, 9000, KIT_ROTATE_RESIZE, KitRgbQuad{}), KIT_SUCCESS);
    EXPECT_EQ(page->xResolution, 200);
    EXPECT_EQ(page->yResolution, 300);
    ASSERT_EQ(KitRotate(*page, 18000, KIT_ROTATE_RESIZE, KitRgbQuad{}), KIT_SUCCESS);
    EXPECT_EQ(page->xResolution, 200);
    EXPECT_EQ(page->yResolution, 300);
}

TEST(KitRotate, TenDegreesGrowsThePageAndFillsTheCornersWithTheNearestColour) {
    const KitRgbQuad fill{221, 221, 221, 0};
    const KitRgbQuad red{0, 0, 200, 0};
    const double rad = 10.0 * M_PI / 180.0;
    for (int bpp : {1, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        const int W = 200, H = 100;
        auto page = MakeFlatPage(W, H, bpp, bpp == 1 ? KitRgbQuad{} : bpp == 8 ? KitRgbQuad{60, 60, 60, 0} : red, 150);
        // The stored colour is read back before the turn, since a palette page may hold an entry
        // near the requested colour rather than the colour itself.
        const KitRgbQuad inside = PixelAt(*page, 0, 0);
        ASSERT_EQ(KitRotate(*page, 1000, KIT_ROTATE_RESIZE, fill), KIT_SUCCESS);
        EXPECT_EQ(page->bitsPerPixel, bpp);
        EXPECT_EQ(page->xResolution, 150);
        // This is the bounding box of the turned page: 200 x 0.985 + 100 x 0.174 gives a width of
        // about 214.3, and the height is about 133.2. The checks below accept 214 to 216 and 133
        // to 135.
        const double bw = W * std::cos(rad) + H * std::sin(rad), bh = W * std::sin(rad) + H * std::cos(rad);
        EXPECT_GE(page->width, int(std::floor(bw)));
        EXPECT_LE(page->width, int(std::ceil(bw)) + 1);
        EXPECT_GE(page->height, int(std::floor(bh)));
        EXPECT_LE(page->height, int(std::ceil(bh)) + 1);
        // A palette page can only show colours from its palette, so the corners must get the entry
        // nearest to the fill. Deeper pages must hold the fill exactly.
        const KitRgbQuad expected =
            bpp <= 8 ? page->palette[size_t(KitNearestPaletteIndex(page->palette, fill))] : fill;
        // After a ten degree turn the canvas corners lie outside the turned page, so they must
        // show the fill.
        for (auto [x, y] : {std::pair{0, 0}, {page->width - 1, 0}, {0, page->height - 1}, {page->width - 1, page->height - 1}})
            EXPECT_EQ(PixelAt(*page, x, y), expected) << x << "," << y;
        // The turn is about the centre, so the middle pixel must still show the page's own colour.
        EXPECT_EQ(PixelAt(*page, page->width / 2, page->height / 2), inside);
    }
}

TEST(KitRotate, WithoutResizeKeepsTheSize) {
    auto page = MakePatternPage(120, 80, 24, 300);
    // The angle is minus 4.5 degrees. Without the resize flag the canvas stays at 120 x 80.
    ASSERT_EQ(KitRotate(*page, -450, 0, KitRgbQuad{221, 221, 221, 0}), KIT_SUCCESS);
    EXPECT_EQ(page->width, 120);
    EXPECT_EQ(page->height, 80);
}

TEST(KitRotate, RefusesAnEmptyBitmap) {
    KitBitmap empty;
    EXPECT_LT(KitRotate(empty, 9000, 0, KitRgbQuad{}), 0);
    // Both a quarter turn and a free angle are tried, so a guard in only one of the two cases
    // would be noticed.
    EXPECT_LT(KitRotate(empty, 1000, 0, KitRgbQuad{}), 0);
}

TEST(KitResize, GivesTheRequestedSizeAndKeepsDepthPaletteAndResolution) {
    for (int bpp : kDepths)
        for (int method : {KIT_RESIZE_NEAREST, KIT_RESIZE_RESAMPLE, KIT_RESIZE_BICUBIC})
            for (auto [w, h] : {std::pair{100, 100}, {13, 7}, {250, 91}}) {
                SCOPED_TRACE(testing::Message() << bpp << " bpp, method " << method << ", " << w << "x" << h);
                auto page = MakePatternPage(120, 90, bpp, 240);
                // The palette is copied first because the resize changes the page in place.
                const auto palette = page->palette;
                ASSERT_EQ(KitResize(*page, w, h, method), KIT_SUCCESS);
                EXPECT_EQ(page->width, w);
                EXPECT_EQ(page->height, h);
                EXPECT_EQ(page->bitsPerPixel, bpp);
                EXPECT_EQ(page->palette, palette);
                EXPECT_EQ(page->xResolution, 240);
                EXPECT_EQ(page->yResolution, 240);
            }
}

TEST(KitResize, FlatColourStaysFlatAndNearestRepeatsPixels) {
    const KitRgbQuad colour{30, 140, 220, 0};
    for (int method : {KIT_RESIZE_RESAMPLE, KIT_RESIZE_BICUBIC}) {
        auto page = MakeFlatPage(300, 200, 24, colour);
        ASSERT_EQ(KitResize(*page, 100, 100, method), KIT_SUCCESS);
        // On a flat page the interpolation weights must add up to exactly one, or the colour would
        // drift. Checking every ninth pixel in both directions covers the page at low cost.
        for (int y = 0; y < 100; y += 9)
            for (int x = 0; x < 100; x += 9) ASSERT_EQ(PixelAt(*page, x, y), colour);
    }
    auto page = MakePatternPage(20, 10, 24, 300);
    KitBitmap big = CopyOf(*page);
    ASSERT_EQ(KitResize(big, 40, 20, KIT_RESIZE_NEAREST), KIT_SUCCESS);
    // At twice the size, source pixel x covers columns 2x and 2x + 1. The second of the pair is
    // checked, so source column 3 is looked up at 7.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(PixelAt(big, 2 * x + 1, 2 * y + 1), PixelAt(*page, x, y));
}

TEST(KitResize, RefusesBadSizesAndLeavesThePage) {
    auto page = MakePatternPage(30, 20, 8, 300);
    KitBitmap before = CopyOf(*page);
    EXPECT_EQ(KitResize(*page, 0, 10, KIT_RESIZE_RESAMPLE), KIT_ERR_INVALID_PARAMETER);
    // An oversized side has its own error code, distinct from that of a zero side or an unknown
    // method.
    EXPECT_EQ(KitResize(*page, 70000, 10, KIT_RESIZE_RESAMPLE), KIT_ERR_TOO_LARGE);
    EXPECT_EQ(KitResize(*page, 10, 10, 3), KIT_ERR_INVALID_PARAMETER);
    // The three refused calls work on the same page, so one comparison at the end covers them
    // together.
    EXPECT_TRUE(SamePixels(*page, before));
}

TEST(KitTrim, ClipsTheRectangleToThePage) {
    struct Case { KitRect rect; KitRect kept; };
    // The kept part is the overlap with the 53 x 30 page. A rectangle from -4,-2 of size 10 x 8
    // ends at 6,6 and keeps 6 x 6, and one starting at 40,25 keeps 53 - 40 = 13 by 30 - 25 = 5.
    const Case cases[] = {
        {{5, 3, 10, 8}, {5, 3, 10, 8}},
        {{-4, -2, 10, 8}, {0, 0, 6, 6}},
        {{40, 25, 100, 100}, {40, 25, 13, 5}},
        {{0, 0, 53, 30}, {0, 0, 53, 30}},
    };
    for (int bpp : kDepths)
        for (const Case& c : cases) {
            auto page = MakePatternPage(53, 30, bpp, 300);
            KitBitmap b = CopyOf(*page);
            ASSERT_EQ(KitTrim(b, c.rect), KIT_SUCCESS);
            ASSERT_EQ(b.width, c.kept.width);
            ASSERT_EQ(b.height, c.kept.height);
            EXPECT_EQ(b.xResolution, 300);
            // Starting at column 5 falls inside a byte at 1 and 4 bpp, so the trim must shift bits
            // there rather than copy whole bytes.
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x)
                    ASSERT_EQ(PixelAt(b, x, y), PixelAt(*page, c.kept.left + x, c.kept.top + y)) << bpp;
        }
}

TEST(KitTrim, ARectangleOutsideThePageFailsAndChangesNothing) {
    auto page = MakePatternPage(20, 20, 1, 300);
    KitBitmap before = CopyOf(*page);
    // Column 25 is past the right edge of a 20 pixel page, so the overlap is empty. The next call
    // has an empty rectangle although it lies inside the page.
    EXPECT_LT(KitTrim(*page, KitRect{25, 0, 5, 5}), 0);
    EXPECT_LT(KitTrim(*page, KitRect{0, 0, 0, 5}), 0);
    EXPECT_TRUE(SamePixels(*page, before));
}

TEST(KitMirror, FlipsEveryPixelAcrossTheAxis) {
    for (int bpp : kDepths)
        for (bool horizontal : {true, false}) {
            auto page = MakePatternPage(29, 11, bpp, 300);
            KitBitmap b = CopyOf(*page);
            ASSERT_EQ(KitMirror(b, horizontal), KIT_SUCCESS);
            // Column x must move to 28 - x for a horizontal flip, or row y to 10 - y for a
            // vertical one. Both sides are odd, so the middle column 14 or row 5 stays in place.
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 29; ++x)
                    ASSERT_EQ(PixelAt(b, horizontal ? 28 - x : x, horizontal ? y : 10 - y), PixelAt(*page, x, y)) << bpp;
            // A second flip along the same axis must undo the first exactly.
            ASSERT_EQ(KitMirror(b, horizontal), KIT_SUCCESS);
            EXPECT_TRUE(SamePixels(b, *page));
        }
}

}  // namespace
