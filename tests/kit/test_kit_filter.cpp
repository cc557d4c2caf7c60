// Filters and tone adjustments of kit bitmaps: specks removed, inversion,
// smoothing and sharpening, tone operations on pixels and palettes, the gamma
// estimate, and parameter checks that leave the page unchanged.
#include "kit_draw.h"
#include "kit_filter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Averages the unrounded luminance over all pixels. The bitmap must not be empty, because the sum
// is divided by its area.
double MeanLuminance(const KitBitmap& b) {
    double sum = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const KitRgbQuad c = PixelAt(b, x, y);
            sum += 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
        }
    return sum / (double(b.width) * b.height);
}

const KitRgbQuad kWhite{255, 255, 255, 0}, kBlack{0, 0, 0, 0}, kMidGrey{128, 128, 128, 0};

TEST(KitDespeckle, RemovesSmallInkSpecksFromBilevelPages) {
    // The page is white and the shapes are black, so removing a speck means turning its pixels
    // white.
    auto page = MakeFlatPage(60, 40, 1, kWhite);
    KitDrawContext dc(*page);
    dc.SetColour(kBlack);
    dc.FillRect(KitRect{5, 5, 1, 1});     // lone pixel
    dc.FillRect(KitRect{20, 5, 2, 2});    // 2 x 2 speck
    dc.FillRect(KitRect{30, 10, 12, 3});  // a stroke
    // A line one pixel wide must survive because it is six tall. A plain 3 x 3 median would erase
    // it, as only three of nine pixels are black, so bilevel pages need a different rule.
    dc.FillRect(KitRect{10, 30, 1, 6});   // a thin vertical line
    ASSERT_EQ(KitDespeckle(*page), KIT_SUCCESS);
    EXPECT_EQ(PixelAt(*page, 5, 5), kWhite);
    EXPECT_EQ(PixelAt(*page, 20, 5), kWhite);
    // The far corner of the 2 x 2 speck is checked too, so that removing only part of it fails.
    EXPECT_EQ(PixelAt(*page, 21, 6), kWhite);
    EXPECT_EQ(PixelAt(*page, 35, 11), kBlack);
    EXPECT_EQ(PixelAt(*page, 10, 33), kBlack);
}

TEST(KitDespeckle, MedianRemovesALonePixelAtOtherDepths) {
    for (int bpp : {4, 8, 16, 24, 32}) {
        auto page = MakeFlatPage(20, 20, bpp, kWhite);
        // White is read back from the page, so the later comparison uses the value this depth
        // really stores.
        const KitRgbQuad white = PixelAt(*page, 0, 0);
        KitDrawContext dc(*page);
        dc.SetColour(kBlack);
        dc.FillRect(KitRect{9, 9, 1, 1});
        ASSERT_EQ(KitDespeckle(*page), KIT_SUCCESS);
        // One black pixel among nine sorts to the end of the list, so the median stays white.
        EXPECT_EQ(PixelAt(*page, 9, 9), white) << bpp;
        EXPECT_EQ(page->bitsPerPixel, bpp);
    }
}

TEST(KitDespeckle, GreyPagesGetTheThreeByThreeMedian) {
    auto page = MakePatternPage(31, 17, 8, 300);
    KitBitmap b = CopyOf(*page);
    ASSERT_EQ(KitDespeckle(b), KIT_SUCCESS);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x) {
            // The expected value is worked out independently from the nine neighbours. Coordinates
            // are clamped at the border, so x = 0 reads column 0 again in place of column -1 and
            // the list has nine entries at corners as well.
            std::vector<int> v;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    v.push_back(PixelAt(*page, std::clamp(x + dx, 0, 30), std::clamp(y + dy, 0, 16)).red);
            std::sort(v.begin(), v.end());
            // Index 4 is the middle of nine sorted values. Reading from the untouched page
            // matters, since a filter that read its own output would give other medians.
            ASSERT_EQ(PixelAt(b, x, y).red, v[4]) << x << "," << y;
        }
}

TEST(KitInvert, TwiceIsTheIdentityAndOnceGivesTheNegative) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        auto page = MakePatternPage(23, 19, bpp, 300);
        KitBitmap b = CopyOf(*page);
        ASSERT_EQ(KitInvert(b), KIT_SUCCESS);
        EXPECT_EQ(b.bitsPerPixel, bpp);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 23; ++x) {
                const KitRgbQuad a = PixelAt(*page, x, y), n = PixelAt(b, x, y);
                // Shifting by 3 recovers the 5-bit level from the 8-bit channel: level 10 must
                // become 21. The widened 8-bit values are not compared for this depth.
                if (bpp == 16) {  // 5-bit channels: complement of the 5-bit level
                    ASSERT_EQ((n.red >> 3) + (a.red >> 3), 31);
                } else {
                    ASSERT_EQ(n.red + a.red, 255);
                    ASSERT_EQ(n.blue + a.blue, 255);
                }
            }
        // The second inversion is applied to the already inverted copy, so any loss in the first
        // one would show here.
        ASSERT_EQ(KitInvert(b), KIT_SUCCESS);
        EXPECT_TRUE(SamePixels(b, *page)) << bpp;
    }
}

TEST(KitInvert, ColourPalettesInvertTheirEntries) {
    auto page = MakePatternPage(10, 10, 8, 300);
    page->palette[3] = KitRgbQuad{10, 20, 30, 0};
    KitBitmap b = CopyOf(*page);
    ASSERT_EQ(KitInvert(b), KIT_SUCCESS);
    // Each channel becomes its distance from 255, so 10, 20, 30 turn into 245, 235, 225.
    EXPECT_EQ(b.palette[3], (KitRgbQuad{245, 235, 225, 0}));
    ASSERT_EQ(KitInvert(b), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(b, *page));
}

// Sum of squared differences between horizontal neighbours: high for sharp pages.
double Roughness(const KitBitmap& b) {
    // Squaring makes one abrupt step count for more than the same change spread out: a step of 10
    // adds 100, while ten steps of 1 add 10. Only the green channel is measured, and x starts at 1
    // because column 0 has no left neighbour.
    double s = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 1; x < b.width; ++x) {
            const int d = PixelAt(b, x, y).green - PixelAt(b, x - 1, y).green;
            s += d * d;
        }
    return s;
}

TEST(KitSmooth, StrengthBlendsTowardsTheBlur) {
    auto page = MakePatternPage(40, 40, 24, 300);
    KitBitmap none = CopyOf(*page), full = CopyOf(*page), half = CopyOf(*page);
    // Strength 0 must leave the pixels exactly as they were, 1000 gives the full effect, and 500
    // must land between the two in roughness.
    ASSERT_EQ(KitSmooth(none, 7, 0), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(none, *page));
    ASSERT_EQ(KitSmooth(full, 7, 1000), KIT_SUCCESS);
    ASSERT_EQ(KitSmooth(half, 7, 500), KIT_SUCCESS);
    EXPECT_LT(Roughness(full), Roughness(half));
    EXPECT_LT(Roughness(half), Roughness(*page));
    // Smoothing spreads tones among neighbours, so the mean luminance should hardly move.
    EXPECT_NEAR(MeanLuminance(full), MeanLuminance(*page), 4.0);
}

TEST(KitSmooth, BilevelPagesStayBilevel) {
    auto page = MakePatternPage(40, 40, 1, 300);
    // Averaging black and white produces greys in between, so the result has to be brought back to
    // one bit with the standard grey palette.
    ASSERT_EQ(KitSmooth(*page, 7, 1000), KIT_SUCCESS);
    EXPECT_EQ(page->bitsPerPixel, 1);
    EXPECT_EQ(page->palette, KitGreyPalette(1));
}

TEST(KitSharpen, PositiveSharpensNegativeBlurs) {
    auto page = MakePatternPage(40, 40, 24, 300);
    ASSERT_EQ(KitSmooth(*page, 3, 1000), KIT_SUCCESS);  // some room to sharpen into
    // The three copies are taken after the smoothing, so the comparisons below are against the
    // smoothed page and not the raw pattern.
    KitBitmap sharp = CopyOf(*page), soft = CopyOf(*page), same = CopyOf(*page);
    ASSERT_EQ(KitSharpen(sharp, 800), KIT_SUCCESS);
    // The sign selects the direction: a negative amount must lower the roughness, and 0 must
    // change nothing.
    ASSERT_EQ(KitSharpen(soft, -800), KIT_SUCCESS);
    ASSERT_EQ(KitSharpen(same, 0), KIT_SUCCESS);
    EXPECT_GT(Roughness(sharp), Roughness(*page));
    EXPECT_LT(Roughness(soft), Roughness(*page));
    EXPECT_TRUE(SamePixels(same, *page));
}

TEST(KitTone, BrightnessContrastGammaMoveTheTonesTheRightWay) {
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        auto page = MakePatternPage(32, 32, bpp, 300);
        // The mean is taken before the adjustments and serves as the common reference for the
        // three copies.
        const double mean = MeanLuminance(*page);
        KitBitmap brighter = CopyOf(*page), darker = CopyOf(*page), gamma = CopyOf(*page);
        ASSERT_EQ(KitAdjustBrightness(brighter, 400), KIT_SUCCESS);
        ASSERT_EQ(KitAdjustBrightness(darker, -400), KIT_SUCCESS);
        EXPECT_GT(MeanLuminance(brighter), mean + 20);
        EXPECT_LT(MeanLuminance(darker), mean - 20);
        // Gamma values are in hundredths, with 100 as neutral, so 200 must brighten the page.
        ASSERT_EQ(KitAdjustGamma(gamma, 200), KIT_SUCCESS);
        EXPECT_GT(MeanLuminance(gamma), mean + 10);
    }
    auto grey = MakeFlatPage(8, 8, 24, KitRgbQuad{100, 100, 100, 0});
    KitDrawContext dc(*grey);
    dc.SetColour(KitRgbQuad{160, 160, 160, 0});
    // Columns 0 to 3 stay at 100 and columns 4 to 7 become 160. Raising contrast must push the two
    // tones apart, darkening the first and lightening the second.
    dc.FillRect(KitRect{4, 0, 4, 8});
    ASSERT_EQ(KitAdjustContrast(*grey, 500), KIT_SUCCESS);
    EXPECT_LT(PixelAt(*grey, 0, 0).red, 100);
    EXPECT_GT(PixelAt(*grey, 7, 0).red, 160);
}

TEST(KitTone, NeutralValuesAreTheIdentity) {
    // The neutral value is 100 for gamma, 0 for brightness, contrast and saturation, and a factor
    // of 1.0 for channels. A new tone operation can be covered by adding its neutral call here.
    const std::function<int(KitBitmap&)> neutral[] = {
        [](KitBitmap& b) { return KitAdjustGamma(b, 100); },
        [](KitBitmap& b) { return KitAdjustBrightness(b, 0); },
        [](KitBitmap& b) { return KitAdjustContrast(b, 0); },
        [](KitBitmap& b) { return KitAdjustSaturation(b, 0); },
        [](KitBitmap& b) { return KitAdjustChannels(b, 1.0, 1.0, 1.0); },
    };
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (size_t i = 0; i < std::size(neutral); ++i) {
            auto page = MakePatternPage(21, 13, bpp, 300);
            KitBitmap b = CopyOf(*page);
            ASSERT_EQ(neutral[i](b), KIT_SUCCESS);
            // Equality is exact, so a neutral call may not introduce rounding, even at 16 bpp with
            // its coarse channels.
            EXPECT_TRUE(SamePixels(b, *page)) << bpp << " bpp, operation " << i;
        }
}

TEST(KitTone, PalettePagesChangeTheirPaletteNotTheirPixels) {
    auto page = MakePatternPage(16, 16, 8, 300);
    KitBitmap b = CopyOf(*page);
    ASSERT_EQ(KitAdjustBrightness(b, 300), KIT_SUCCESS);
    EXPECT_NE(b.palette, page->palette);
    // The pixel bytes are palette indices and must be identical. The change in brightness has to
    // come from the palette alone.
    EXPECT_EQ(0, std::memcmp(b.pixels.data(), page->pixels.data(), page->pixels.size()));
    auto bilevel = MakePatternPage(16, 16, 1, 300);
    KitBitmap c = CopyOf(*bilevel);
    ASSERT_EQ(KitAdjustBrightness(c, 300), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(c, *bilevel));  // bilevel pages stay black and white
}

TEST(KitTone, SaturationAndChannels) {
    auto page = MakeFlatPage(4, 4, 24, KitRgbQuad{40, 120, 220, 0});
    KitBitmap grey = CopyOf(*page), noRed = CopyOf(*page);
    // The lowest saturation removes the colour entirely, so the three channels must end up equal.
    ASSERT_EQ(KitAdjustSaturation(grey, -1000), KIT_SUCCESS);
    const KitRgbQuad g = PixelAt(grey, 1, 1);
    EXPECT_EQ(g.red, g.green);
    EXPECT_EQ(g.green, g.blue);
    ASSERT_EQ(KitAdjustChannels(noRed, 0.0, 1.0, 0.5), KIT_SUCCESS);
    // The factors are given as red, green, blue, while the quad lists blue first: blue 40 x 0.5 is
    // 20, green stays 120, and red 220 x 0 is 0.
    EXPECT_EQ(PixelAt(noRed, 0, 0), (KitRgbQuad{20, 120, 0, 0}));
}

TEST(KitAutoLevels, StretchesANarrowRangeToTheFullRange) {
    auto page = MakePatternPage(64, 64, 8, 300);
    // Squeezing the palette narrows the tones without touching the pixels: 0 becomes 100 and 255
    // becomes 100 + 51 = 151.
    for (auto& c : page->palette) c.red = c.green = c.blue = uint8_t(100 + c.red / 5);  // 100..151
    ASSERT_EQ(KitAutoLevels(*page), KIT_SUCCESS);
    int lo = 255, hi = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            lo = std::min<int>(lo, PixelAt(*page, x, y).red);
            hi = std::max<int>(hi, PixelAt(*page, x, y).red);
        }
    // Five levels of slack at either end leave room for rounding or for a stretch that does not
    // reach the extremes exactly.
    EXPECT_LE(lo, 5);
    EXPECT_GE(hi, 250);
}

TEST(KitEstimateGamma, BringsTheMeanToMidGrey) {
    // A page already at mid grey needs no correction, so the estimate must be near the neutral
    // 100.
    EXPECT_NEAR(KitEstimateGamma(*MakeFlatPage(10, 10, 8, kMidGrey)), 100, 2);
    auto dark = MakePatternPage(50, 50, 8, 300);
    for (auto& c : dark->palette) c.red = c.green = c.blue = uint8_t(c.red / 4);  // mean about 32
    const int v = KitEstimateGamma(*dark);
    EXPECT_GT(v, 100);
    EXPECT_LE(v, 500);
    // The estimate is in the same units that KitAdjustGamma takes, so it can be passed on directly
    // and should bring the dark page close to 128.
    ASSERT_EQ(KitAdjustGamma(*dark, v), KIT_SUCCESS);
    EXPECT_NEAR(MeanLuminance(*dark), 128, 30);
    // Gamma cannot move pure black or pure white, so the estimate must stop at the ends of the
    // accepted range, 500 and 10.
    EXPECT_EQ(KitEstimateGamma(*MakeFlatPage(10, 10, 24, kBlack)), 500);
    EXPECT_EQ(KitEstimateGamma(*MakeFlatPage(10, 10, 24, kWhite)), 10);
}

TEST(KitFilters, OutOfRangeParametersFailAndChangeNothing) {
    auto page = MakePatternPage(12, 12, 24, 300);
    KitBitmap b = CopyOf(*page);
    // The values lie outside the accepted ranges, several by a single step: 1001 for brightness, 9
    // and 501 for gamma. This pins the limits as well as the refusal.
    EXPECT_EQ(KitAdjustBrightness(b, 1001), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitAdjustContrast(b, -1001), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitAdjustGamma(b, 9), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitAdjustGamma(b, 501), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitAdjustSaturation(b, 2000), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitAdjustChannels(b, 2.5, 1, 1), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitSharpen(b, -1001), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitSmooth(b, 0, 500), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitSmooth(b, 7, 1001), KIT_ERR_INVALID_PARAMETER);
    // One comparison after the whole series is enough, because a change made by any refused call
    // would still be in the bitmap.
    EXPECT_TRUE(SamePixels(b, *page));
    KitBitmap empty;
    EXPECT_LT(KitDespeckle(empty), 0);
    EXPECT_LT(KitInvert(empty), 0);
    EXPECT_LT(KitAutoLevels(empty), 0);
}

}  // namespace
