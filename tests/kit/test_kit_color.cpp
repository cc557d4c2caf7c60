// Colour depth of kit bitmaps: the greyscale test, conversion to 8-bit grey,
// and colour-resolution changes with their option bits, including the
// colour-palette bilevel page and mapping onto a given palette.
#include "kit_color.h"
#include "kit_draw.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The weights sum to 1000 and the added 500 rounds to the nearest level, so a grey pixel gives
// back its own value: 255 becomes 255500 / 1000 = 255.
int Lum(KitRgbQuad c) { return (c.red * 299 + c.green * 587 + c.blue * 114 + 500) / 1000; }

TEST(KitIsGray, TrueOnlyForGreyPalettes) {
    struct Case { int bpp; bool colourEntry; bool grey; };
    // The 16, 24 and 32 bpp cases expect false without a colour entry being planted, so grey is a
    // property of palette pages here.
    for (const Case c : {Case{1, false, true}, Case{4, false, true}, Case{8, false, true}, Case{8, true, false},
                         Case{1, true, false}, Case{16, false, false}, Case{24, false, false}, Case{32, false, false}}) {
        auto page = MakePatternPage(8, 8, c.bpp, 300);
        // The entry has unequal channels (blue 10, green 20, red 30). One such entry is enough for
        // the page to stop counting as grey.
        if (c.colourEntry) page->palette[0] = KitRgbQuad{10, 20, 30, 0};
        EXPECT_EQ(KitIsGray(*page), c.grey) << c.bpp;
    }
}

TEST(KitConvertToGray8, GivesTheLuminanceOfEveryPixel) {
    for (int bpp : {1, 4, 16, 24, 32}) {
        auto page = MakePatternPage(31, 17, bpp, 200);
        // The conversion works in place, so the copy receives the result while the page keeps the
        // source colours for the comparison.
        KitBitmap grey = CopyOf(*page);
        ASSERT_EQ(KitConvertToGray8(grey), KIT_SUCCESS);
        EXPECT_EQ(grey.bitsPerPixel, 8);
        EXPECT_EQ(grey.palette, KitGreyPalette(8));
        EXPECT_EQ(grey.xResolution, 200);
        // A width of 31 leaves the last byte of a row partly used at 1 and 4 bpp, which exercises
        // the end of the row. With a grey palette the red channel alone tells the level.
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 31; ++x) ASSERT_EQ(PixelAt(grey, x, y).red, Lum(PixelAt(*page, x, y))) << bpp;
    }
}

TEST(KitColorResolution, BilevelWithAColourPaletteIsConverted) {
    auto page = MakePatternPage(40, 20, 1, 300);
    // By Lum the first entry is 179 and the second 15, so they fall on opposite sides of the
    // threshold and must come out as white and black.
    page->palette = {KitRgbQuad{255, 255, 0, 0}, KitRgbQuad{128, 0, 0, 0}};  // cyan (light), dark blue
    ASSERT_FALSE(KitIsGray(*page));
    KitBitmap b = CopyOf(*page);
    // The page already has the requested depth, so returning early on equal depth alone would
    // leave the cyan and blue palette in place.
    ASSERT_EQ(KitColorResolution(b, 1, KIT_CR_THRESHOLD), KIT_SUCCESS);
    EXPECT_EQ(b.palette, KitGreyPalette(1));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool dark = Lum(PixelAt(*page, x, y)) < 128;
            ASSERT_EQ(PixelAt(b, x, y).red, dark ? 0 : 255);
        }
}

TEST(KitColorResolution, BilevelGreyPageIsLeftAlone) {
    auto page = MakePatternPage(40, 20, 1, 300);
    KitBitmap b = CopyOf(*page);
    // This is the same call as in the colour-palette test. Only the grey palette differs, and it
    // must keep the pixels from being changed.
    ASSERT_EQ(KitColorResolution(b, 1, KIT_CR_THRESHOLD), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(b, *page));
}

TEST(KitColorResolution, ThresholdAtMidGreyAndDitherKeepsTheMean) {
    // Column x holds grey level x in each row, so the 256 columns cover each level once, and the
    // 64 rows give the dither an area to average over.
    KitBitmap ramp;
    ASSERT_EQ(KitAllocBitmap(ramp, 256, 64, 24), KIT_SUCCESS);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = ramp.Row(y) + 3 * x;
            p[0] = p[1] = p[2] = uint8_t(x);
        }
    KitBitmap b = CopyOf(ramp);
    ASSERT_EQ(KitColorResolution(b, 1, KIT_CR_THRESHOLD), KIT_SUCCESS);
    // Level 127 must turn black and 128 white. One row is enough because the rows of the ramp are
    // identical.
    for (int x = 0; x < 256; ++x) ASSERT_EQ(PixelAt(b, x, 10).red, x < 128 ? 0 : 255) << x;
    KitBitmap d = CopyOf(ramp);
    ASSERT_EQ(KitColorResolution(d, 1, KIT_CR_DITHER), KIT_SUCCESS);
    for (int band = 0; band < 256; band += 64) {  // the share of white follows the grey level
        long sum = 0, n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = band; x < band + 64; ++x, ++n) sum += PixelAt(d, x, y).red;
        // A band holds the levels from band to band + 63, whose mean is band + 31.5. Dithered
        // pixels are 0 or 255, so the first band needs about 12% white to reach 31.5.
        EXPECT_NEAR(double(sum) / n, band + 31.5, 12.0) << band;
    }
}

TEST(KitColorResolution, OptimisedPaletteStaysCloseToTheColours) {
    auto page = MakePatternPage(64, 64, 24, 300);
    for (int bpp : {8, 4}) {
        KitBitmap b = CopyOf(*page);
        ASSERT_EQ(KitColorResolution(b, bpp, KIT_CR_OPTIMIZED_PALETTE | KIT_CR_DITHER), KIT_SUCCESS);
        EXPECT_EQ(b.bitsPerPixel, bpp);
        // The palette must have its full size for the depth, 256 or 16 entries, however many
        // colours were chosen.
        EXPECT_EQ(b.palette.size(), size_t(1) << bpp);
        EXPECT_EQ(b.xResolution, 300);
    }
    // Few colours come through almost unchanged.
    KitBitmap few;
    ASSERT_EQ(KitAllocBitmap(few, 60, 60, 24), KIT_SUCCESS);
    // The fields run blue, green, red, so these are pure red, pure green, pure blue and a mix with
    // red 200, green 90 and blue 40.
    const KitRgbQuad colours[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {40, 90, 200, 0}};
    KitDrawContext dc(few);
    for (int i = 0; i < 4; ++i) {
        dc.SetColour(colours[i]);
        // Four stripes of 15 columns fill the width of 60 exactly, so no background colour remains
        // as a fifth colour.
        dc.FillRect(KitRect{i * 15, 0, 15, 60});
    }
    ASSERT_EQ(KitColorResolution(few, 8, KIT_CR_OPTIMIZED_PALETTE | KIT_CR_DITHER), KIT_SUCCESS);
    for (int i = 0; i < 4; ++i) {
        // The samples are taken at columns 7, 22, 37 and 52, the middle of each stripe, away from
        // the borders between colours.
        const KitRgbQuad got = PixelAt(few, i * 15 + 7, 30);
        // The limit is on the summed error of the three channels, for example 8 in each.
        EXPECT_LE(std::abs(got.red - colours[i].red) + std::abs(got.green - colours[i].green) +
                      std::abs(got.blue - colours[i].blue), 24) << i;
    }
}

TEST(KitColorResolution, MapsOntoAGivenPalette) {
    const std::vector<KitRgbQuad> target = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
    auto page = MakePatternPage(30, 30, 24, 300);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Pixels take their colours from the target itself, so an exact match exists for each
            // one and dithering has no error to spread. That is why exact equality can be asked
            // for below.
            const KitRgbQuad c = target[size_t((x + y) % 4)];
            uint8_t* p = page->Row(y) + 3 * x;
            p[0] = c.blue; p[1] = c.green; p[2] = c.red;
        }
    // The second set also asks for an optimised palette and dithering. The given palette must
    // still decide the colours.
    for (uint32_t options : {KIT_CR_USE_TARGET_PALETTE, KIT_CR_USE_TARGET_PALETTE | KIT_CR_OPTIMIZED_PALETTE | KIT_CR_DITHER}) {
        KitBitmap b = CopyOf(*page);
        ASSERT_EQ(KitColorResolution(b, 8, options, &target), KIT_SUCCESS);
        EXPECT_EQ(b.bitsPerPixel, 8);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelAt(b, x, y), PixelAt(*page, x, y));
    }
}

TEST(KitColorResolution, ExpansionsAreExact) {
    for (int from : {1, 4, 8}) {
        auto page = MakePatternPage(33, 9, from, 300);
        for (int to : {4, 8, 24, 32}) {
            // Only equal or greater depths are tried, since narrowing may lose colours. From 4
            // bpp, for instance, the targets are 4, 8, 24 and 32.
            if (to < from) continue;
            KitBitmap b = CopyOf(*page);
            ASSERT_EQ(KitColorResolution(b, to, KIT_CR_FULL_COLOR), KIT_SUCCESS);
            EXPECT_EQ(b.bitsPerPixel, to);
            // Colours are compared rather than stored indices, so a conversion may number its
            // palette differently and still pass.
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 33; ++x) ASSERT_EQ(PixelAt(b, x, y), PixelAt(*page, x, y)) << from << "->" << to;
        }
    }
    auto sixteen = MakePatternPage(33, 9, 16, 300);
    KitBitmap b = CopyOf(*sixteen);
    ASSERT_EQ(KitColorResolution(b, 24, KIT_CR_FULL_COLOR), KIT_SUCCESS);
    ASSERT_EQ(KitColorResolution(b, 32, 0), KIT_SUCCESS);
    // Going from 16 to 24 to 32 and back to 16 bits must restore the page, so widening has to keep
    // each channel level recoverable.
    ASSERT_EQ(KitColorResolution(b, 16, 0), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(b, *sixteen));
}

TEST(KitColorResolution, GreyToFourBitsUsesTheNearestGreyLevel) {
    auto page = MakePatternPage(40, 40, 8, 300);
    KitBitmap b = CopyOf(*page);
    ASSERT_EQ(KitColorResolution(b, 4, 0), KIT_SUCCESS);
    EXPECT_EQ(b.palette, KitGreyPalette(4));
    // Sixteen even grey levels from 0 to 255 lie 17 apart, so the nearest is at most 8 away: 8
    // goes to 0 and 9 goes to 17.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_LE(std::abs(PixelAt(b, x, y).red - PixelAt(*page, x, y).red), 8);
}

TEST(KitColorResolution, FailuresLeaveTheBitmapUnchanged) {
    auto page = MakePatternPage(20, 20, 24, 300);
    KitBitmap b = CopyOf(*page);
    EXPECT_EQ(KitColorResolution(b, 7, 0), KIT_ERR_BITS_PER_PIXEL);
    EXPECT_EQ(KitColorResolution(b, 8, KIT_CR_USE_TARGET_PALETTE, nullptr), KIT_ERR_INVALID_PARAMETER);
    // An 8-bit index reaches 256 entries, so 300 cannot be addressed.
    const std::vector<KitRgbQuad> tooMany(300);
    EXPECT_EQ(KitColorResolution(b, 8, KIT_CR_USE_TARGET_PALETTE, &tooMany), KIT_ERR_INVALID_PARAMETER);
    // The same bitmap went through the three refused calls, so this one check catches a change
    // made by any of them.
    EXPECT_TRUE(SamePixels(b, *page));
    KitBitmap empty;
    // For an empty bitmap only a negative result is required, not a particular error code.
    EXPECT_LT(KitColorResolution(empty, 8, 0), 0);
    EXPECT_LT(KitConvertToGray8(empty), 0);
}

}  // namespace
