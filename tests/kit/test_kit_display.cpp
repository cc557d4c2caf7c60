// Display conversion of kit bitmaps: unscaled images, area-averaged
// reduction, bilevel smoothing by display mode, nearest enlargement, partial
// renders matching the whole (as RGB and as screen words), and the round trip
// through a toolkit image.
#include "kit_display.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Packs the pixel in the blue, green, red order of KitRgbQuad with a zero last field, so it can be
// compared directly with what PixelAt returns.
KitRgbQuad At(const wxImage& image, int x, int y) {
    return KitRgbQuad{image.GetBlue(x, y), image.GetGreen(x, y), image.GetRed(x, y), 0};
}

// A page whose pixels alternate black and white like a chessboard.
KitBitmapPtr Checkerboard(int width, int height, int bpp) {
    // Only cells with odd x + y are written. The others keep what KitAllocBitmap left, so the
    // pattern depends on fresh pixels being zero and showing as black.
    auto b = std::make_unique<KitBitmap>();
    // EXPECT is used because an ASSERT macro returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_EQ(KitAllocBitmap(*b, width, height, bpp), KIT_SUCCESS);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) & 1) {
                // The leftmost pixel sits in the highest bit: x = 10 sets bit 0x20 of byte 1.
                if (bpp == 1) b->Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
                else for (int c = 0; c < bpp / 8; ++c) b->Row(y)[x * (bpp / 8) + c] = 255;
            }
    return b;
}

// Restores the process-wide display mode at the end of a test.
struct DisplayModeGuard {
    // The mode is read when the guard is constructed, so declare it before the first
    // KitSetDisplayMode of a test. The destructor also runs when an ASSERT leaves the test early,
    // which keeps the mode from leaking into later tests.
    uint32_t saved = KitGetDisplayMode();
    // The first argument selects the bits to change and the second gives their values, so a full
    // mask puts the whole saved mode back.
    ~DisplayModeGuard() { KitSetDisplayMode(0xffffffffu, saved); }
};

TEST(KitToWxImage, ShowsEveryPixelAtEveryDepth) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        auto page = MakePatternPage(37, 21, bpp, 300);
        wxImage image;
        ASSERT_EQ(KitToWxImage(*page, image), KIT_SUCCESS);
        ASSERT_EQ(image.GetWidth(), 37);
        ASSERT_EQ(image.GetHeight(), 21);
        // The image must show palette pages through their palette, since colours rather than
        // stored indices are compared.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x) ASSERT_EQ(At(image, x, y), PixelAt(*page, x, y)) << bpp;
    }
}

TEST(KitRenderScaled, ReductionAveragesColourPages) {
    for (int bpp : {8, 24}) {
        auto page = Checkerboard(64, 48, bpp);
        wxImage image;
        ASSERT_EQ(KitRenderScaled(*page, 32, 24, image), KIT_SUCCESS);
        // Halving both sides puts two black and two white pixels under each target pixel. Their
        // mean is 127.5, so 127 and 128 are both accepted.
        for (int y = 0; y < 24; y += 5)
            for (int x = 0; x < 32; x += 5) EXPECT_NEAR(image.GetRed(x, y), 128, 1) << bpp;
    }
}

TEST(KitRenderScaled, BilevelReductionIsGreyOnlyWithSmoothing) {
    DisplayModeGuard guard;
    auto page = Checkerboard(80, 60, 1);
    wxImage smooth, sampled;
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    ASSERT_EQ(KitRenderScaled(*page, 40, 30, smooth), KIT_SUCCESS);
    // The mask names the smoothing bit and the value is 0, so this clears that bit and leaves the
    // other mode bits as they were.
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, 0);
    EXPECT_EQ(KitGetDisplayMode() & KIT_DISPLAY_SMOOTH_BITONAL, 0u);
    ASSERT_EQ(KitRenderScaled(*page, 40, 30, sampled), KIT_SUCCESS);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // With smoothing, each 2 x 2 block averages to about 128. Without it, a target pixel
            // must be plain black or white, so no averaging may take place.
            EXPECT_NEAR(smooth.GetRed(x, y), 128, 1);
            const int v = sampled.GetRed(x, y);
            EXPECT_TRUE(v == 0 || v == 255) << v;
        }
}

TEST(KitRenderScaled, EnlargementRepeatsPixels) {
    auto page = MakePatternPage(10, 7, 24, 300);
    wxImage image;
    ASSERT_EQ(KitRenderScaled(*page, 30, 21, image), KIT_SUCCESS);
    // The factor is exactly 3 both ways, so target column 7 must show source column 2.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(At(image, x, y), PixelAt(*page, x / 3, y / 3));
}

TEST(KitRenderScaledPart, MatchesTheSameAreaOfTheWholeRender) {
    DisplayModeGuard guard;
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    for (int bpp : {1, 8, 24}) {
        auto page = MakePatternPage(301, 203, bpp, 300);
        // The first size reduces the 301 x 203 page and the second enlarges it. Neither factor is
        // a whole number, so a part scaled from its own corner instead of the whole page's grid
        // would show different pixels.
        for (auto [w, h] : {std::pair{97, 61}, {700, 450}}) {
            wxImage whole, part;
            ASSERT_EQ(KitRenderScaled(*page, w, h, whole), KIT_SUCCESS);
            // For the 97 x 61 render this is a 48 x 30 part at 32,15, which starts away from the
            // corner and lies wholly inside.
            const KitRect clip{w / 3, h / 4, w / 2, h / 2};
            ASSERT_EQ(KitRenderScaledPart(*page, w, h, clip, part), KIT_SUCCESS);
            ASSERT_EQ(part.GetWidth(), clip.width);
            ASSERT_EQ(part.GetHeight(), clip.height);
            // The same part as screen words, in rows longer than the part.
            const size_t stride = size_t(clip.width) * 4 + 12;
            // For a part 48 pixels wide a row takes 192 bytes and the stride is 204. Code that
            // packed its rows tightly would drift 12 bytes further off with each row.
            std::vector<uint8_t> words(stride * size_t(clip.height));
            ASSERT_EQ(KitRenderScaledPartInto(*page, w, h, clip, KitPixelTarget{words.data(), stride, KIT_PIXELS_XRGB32}),
                      KIT_SUCCESS);
            for (int y = 0; y < clip.height; ++y)
                for (int x = 0; x < clip.width; ++x) {
                    const KitRgbQuad expected = At(whole, clip.left + x, clip.top + y);
                    ASSERT_EQ(At(part, x, y), expected) << bpp << " at " << x << "," << y;
                    uint32_t word;
                    // Copying the bytes reads the word in the machine's own byte order without
                    // casting a byte pointer to a wider type.
                    std::memcpy(&word, &words[size_t(y) * stride + size_t(x) * 4], 4);
                    // The top byte must be 0xff, followed by red, green and blue: red 1, green 2,
                    // blue 3 gives 0xff010203.
                    ASSERT_EQ(word, 0xff000000u | uint32_t(expected.red) << 16 | uint32_t(expected.green) << 8 |
                                        expected.blue) << bpp << " at " << x << "," << y;
                }
        }
    }
}

TEST(KitRenderScaled, RefusesEmptyTargets) {
    auto page = MakePatternPage(10, 10, 24, 300);
    wxImage image;
    EXPECT_EQ(KitRenderScaled(*page, 0, 10, image), KIT_ERR_INVALID_PARAMETER);
    // The part starts at 20,20 on a 10 x 10 render, so nothing of it lies inside.
    EXPECT_EQ(KitRenderScaledPart(*page, 10, 10, KitRect{20, 20, 5, 5}, image), KIT_ERR_INVALID_PARAMETER);
    // A target is never written beyond the part it was made for.
    std::vector<uint8_t> words(10 * 10 * 4);
    const KitPixelTarget target{words.data(), 40, KIT_PIXELS_XRGB32};
    // Columns 5 to 10 run one past the last column, 9. The call must be refused rather than
    // quietly clipped.
    EXPECT_EQ(KitRenderScaledPartInto(*page, 10, 10, KitRect{5, 5, 6, 5}, target), KIT_ERR_INVALID_PARAMETER);
    // Ten pixels of four bytes need 40 bytes, so a stride of 36 would make the rows overlap.
    EXPECT_EQ(KitRenderScaledPartInto(*page, 10, 10, KitRect{0, 0, 10, 10}, KitPixelTarget{words.data(), 36, KIT_PIXELS_XRGB32}),
              KIT_ERR_INVALID_PARAMETER);
    // The exact fit must succeed, which shows that a stride equal to the row length is allowed.
    EXPECT_EQ(KitRenderScaledPartInto(*page, 10, 10, KitRect{0, 0, 10, 10}, target), KIT_SUCCESS);
    KitBitmap empty;
    EXPECT_LT(KitToWxImage(empty, image), 0);
    EXPECT_LT(KitFromWxImage(wxImage(), *page), 0);
}

TEST(KitFromWxImage, RoundTripsA24BitPage) {
    auto page = MakePatternPage(45, 17, 24, 300);
    wxImage image;
    ASSERT_EQ(KitToWxImage(*page, image), KIT_SUCCESS);
    KitBitmap back;
    ASSERT_EQ(KitFromWxImage(image, back), KIT_SUCCESS);
    // The page was made at 300, but the bitmap built from the toolkit image must report a
    // resolution of 0.
    EXPECT_EQ(back.xResolution, 0);
    EXPECT_TRUE(SamePixels(back, *page));
}

}  // namespace
