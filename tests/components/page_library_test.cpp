// The page image's library operations: the depth rule applied before each
// call, results passed through, the page untouched and unmarked when a
// library refuses or finds nothing to turn, and success marking the page
// modified.
#include "mf_docenhance.h"
#include "mf_photoenhance.h"
#include "mflib_docenhance.h"
#include "page_image.h"
#include "synthetic_pages.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// The bitmap is taken by value and moved into the page, so a caller with a named pointer has to
// move it in and reads it afterwards through GetBitmap.
std::unique_ptr<CPageImage> PageOf(KitBitmapPtr bitmap) {
    auto page = std::make_unique<CPageImage>();
    page->Attach(std::move(bitmap));
    return page;
}

// One depth before the call and the depth and greyness expected after it; colourPalette asks for
// one palette entry to be made coloured.
struct DepthCase {
    const char* what;
    int bpp;
    bool colourPalette;
    int expectedBpp;
    bool expectedGrey;
};

class DepthRule : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthRule, PageIsBroughtToALibraryDepthBeforeTheCall) {
    const DepthCase c = GetParam();
    KitBitmapPtr bitmap = MakePatternPage(96, 64, c.bpp, 300);
    // Unequal components in a single entry are enough to make the whole palette count as colour.
    if (c.colourPalette) bitmap->palette[1] = KitRgbQuad{0, 0, 200, 0};
    auto page = PageOf(std::move(bitmap));
    // A turn by an angle changes every page; the automatic deskew keeps a
    // converted page only when it turned it (NothingToTurnLeavesThePageAsItWas).
    EXPECT_EQ(page->DeskewByAngle(2.0f), 0) << c.what;
    // The depth is read after a successful turn, so it shows the form in which the library got the
    // page.
    EXPECT_EQ(page->GetBitsPerPixel(), c.expectedBpp) << c.what;
    EXPECT_EQ(page->IsGray(), c.expectedGrey) << c.what;
    EXPECT_TRUE(page->IsModified());
}

// Grey pages stay at 1 or 8 bits and go from 4 to 8. Any colour palette, and 16 or 32 bits, leads
// to 24 bits.
INSTANTIATE_TEST_SUITE_P(Depths, DepthRule,
                         ::testing::Values(DepthCase{"4-bit grey", 4, false, 8, true},
                                           DepthCase{"4-bit colour palette", 4, true, 24, false},
                                           DepthCase{"8-bit colour palette", 8, true, 24, false},
                                           DepthCase{"1-bit colour palette", 1, true, 24, false},
                                           DepthCase{"16 bits", 16, false, 24, false},
                                           DepthCase{"32 bits", 32, false, 24, false},
                                           DepthCase{"1-bit grey", 1, false, 1, true},
                                           DepthCase{"8-bit grey", 8, false, 8, true},
                                           DepthCase{"24 bits", 24, false, 24, false}));

TEST(PageLibrary, DeskewResult22LeavesThePageUntouched) {
    // The page already has a depth the library takes, so the refusal is due to its size of 20 x 20
    // and not to a conversion.
    auto page = PageOf(MakePatternPage(20, 20, 8, 300));
    KitBitmap before;
    ASSERT_EQ(KitCopyBitmap(before, *page->GetBitmap()), KIT_SUCCESS);
    EXPECT_EQ(page->AutoDeskew(), 22);
    EXPECT_TRUE(SamePixels(before, *page->GetBitmap()));
    EXPECT_FALSE(page->IsModified());
}

// Operations that find nothing to change leave the page exactly as it was,
// its depth too (a page converted for the library is given back) and its
// modified flag.
TEST(PageLibrary, NothingToTurnLeavesThePageAsItWas) {
    // A straight text page whose palette is a colour one: the library gets it at 24 bits.
    KitBitmapPtr straight = synthetic::TextPage(0.0, true, 7, 150);
    // Entry 1 is given unequal components, which is the 1-bit colour case of DepthRule and forces
    // a conversion before each library call.
    straight->palette[1] = KitRgbQuad{120, 20, 10, 0};
    // Lambdas without captures convert to plain function pointers, so one table can hold calls
    // with different arguments. The units differ: DeskewByAngle takes degrees, while Rotate counts
    // hundredths, -36000 being one whole turn.
    const struct {
        const char* what;
        int (*operation)(CPageImage&);
    } cases[] = {
        {"automatic deskew", [](CPageImage& p) { return p.AutoDeskew(); }},
        {"deskew by 0", [](CPageImage& p) { return p.DeskewByAngle(0.0f); }},
        {"deskew by less than a tenth", [](CPageImage& p) { return p.DeskewByAngle(0.05f); }},
        {"rotation by 0", [](CPageImage& p) { return p.Rotate(0); }},
        {"rotation by a whole turn", [](CPageImage& p) { return p.Rotate(-36000); }},
    };
    for (const auto& c : cases) {
        // Each operation gets its own copy, so a page changed by one case cannot affect the next.
        auto page = PageOf(std::make_unique<KitBitmap>(CopyOf(*straight)));
        EXPECT_EQ(c.operation(*page), PAGE_UNCHANGED) << c.what;
        EXPECT_TRUE(SamePixels(*straight, *page->GetBitmap())) << c.what;
        // Depth and palette are compared besides the pixels, because a page left at 24 bits could
        // still show the same colours.
        EXPECT_EQ(page->GetBitsPerPixel(), 1) << c.what;
        EXPECT_EQ(page->GetBitmap()->palette, straight->palette) << c.what;
        EXPECT_FALSE(page->IsModified()) << c.what;
    }
    // The same page skewed is converted and turned.
    KitBitmapPtr skewed = synthetic::TextPage(3.0, true, 7, 150);
    // Only the skew differs from the page above, which shows that the unchanged results there did
    // not come from the palette or the depth.
    skewed->palette[1] = KitRgbQuad{120, 20, 10, 0};
    auto page = PageOf(std::move(skewed));
    EXPECT_EQ(page->AutoDeskew(), 0);
    EXPECT_EQ(page->GetBitsPerPixel(), 24);
    EXPECT_TRUE(page->IsModified());
}

TEST(PageLibrary, SpeckRemovalBelow200DpiIsRefusedByTheLibrary) {
    // At 150 dpi the page is under the limit for speck removal; its depth of 1 bit needs no
    // conversion.
    auto page = PageOf(MakePatternPage(200, 100, 1, 150));
    KitBitmap before;
    ASSERT_EQ(KitCopyBitmap(before, *page->GetBitmap()), KIT_SUCCESS);
    EXPECT_EQ(page->EnhanceDocB(1), MF_ENH_LOW_RESOLUTION);
    EXPECT_TRUE(SamePixels(before, *page->GetBitmap()));
    // The flag must still be clear here, since the same page goes on to the next operation.
    EXPECT_FALSE(page->IsModified());
    // Modes A and C take the same page->
    EXPECT_EQ(page->EnhanceDocC(1), 0);
    // The refused call left the flag clear, so it was the contrast step that set it.
    EXPECT_TRUE(page->IsModified());
}

TEST(PageLibrary, DeskewByAngleTurnsByDegrees) {
    auto page = PageOf(synthetic::TextPage(0.0, true, 9, 150));
    // The page operation takes degrees, whereas MfRotatePage takes tenths: -2.5 here corresponds
    // to -25 there.
    ASSERT_EQ(page->DeskewByAngle(-2.5f), 0);
    EXPECT_NEAR(synthetic::MeasureSkewDeg(*page->GetBitmap(), 4.0), -2.5, 0.05);
    EXPECT_TRUE(page->IsModified());
}

TEST(PageLibrary, EveryOperationWithoutABitmapFailsTheDepthRule) {
    // No bitmap is attached, so each operation has to stop before it reads a depth, and all of
    // them give the same code.
    CPageImage page;
    EXPECT_EQ(page.AutoDeskew(), -10);
    EXPECT_EQ(page.DeskewByAngle(1.0f), -10);
    EXPECT_EQ(page.EnhanceDocA(0), -10);
    EXPECT_EQ(page.EnhanceDocB(0), -10);
    EXPECT_EQ(page.EnhanceDocC(0), -10);
    EXPECT_EQ(page.EnhanceDocCombined(), -10);
    EXPECT_EQ(page.EnhancePhoto(0), -10);
    EXPECT_FALSE(page.IsModified());
}

TEST(PageLibrary, PhotoEnhancementBringsThePageTo24Bits) {
    // An 8-bit page is used so that the 24 bits found afterwards prove a conversion. The
    // resolution has to survive it.
    auto page = PageOf(MakePatternPage(64, 48, 8, 300));
    EXPECT_EQ(page->EnhancePhoto(3), 0);
    EXPECT_EQ(page->GetBitsPerPixel(), 24);
    EXPECT_EQ(page->GetXResolution(), 300);
    EXPECT_TRUE(page->IsModified());
}

TEST(PageLibrary, UnknownSceneFailsWithThePageUntouched) {
    for (int scene : {-1, 6, 100}) {
        // The page is at 24 bits already, so the failure can only come from the scene number and
        // not from the depth.
        auto page = PageOf(MakePatternPage(64, 48, 24, 300));
        KitBitmap before;
        ASSERT_EQ(KitCopyBitmap(before, *page->GetBitmap()), KIT_SUCCESS);
        EXPECT_EQ(page->EnhancePhoto(scene), MF_ERR_PHOTO) << scene;
        EXPECT_TRUE(SamePixels(before, *page->GetBitmap())) << scene;
        EXPECT_FALSE(page->IsModified()) << scene;
    }
}

TEST(PageLibrary, PhotoWrapperRefusesPagesNot24Bits) {
    KitBitmapPtr bitmap = MakePatternPage(16, 16, 8, 300);
    // Calling the wrapper directly skips the conversion done by CPageImage, so the 8-bit page
    // reaches the depth check.
    EXPECT_EQ(MfEnhancePhotoPage(*bitmap, 0), MF_ERR_PHOTO_DEPTH);
    EXPECT_EQ(bitmap->bitsPerPixel, 8);
}

TEST(PageLibrary, DocumentWrapperGivesTheModesCodeForPagesItCannotHold) {
    const std::pair<MfDocMode, int> cases[] = {{MfDocMode::A, MF_ERR_DOC_A}, {MfDocMode::B, MF_ERR_DOC_B},
                                               {MfDocMode::C, MF_ERR_DOC_C},
                                               {MfDocMode::Combined, MF_ERR_DOC_COMBINED}};
    for (const auto& [mode, code] : cases) {
        // CPageImage would bring 16 bits to 24 first; the wrapper alone does not, and each mode
        // answers with its own code.
        KitBitmapPtr bitmap = MakePatternPage(16, 16, 16, 300);
        EXPECT_EQ(MfEnhanceDocPage(*bitmap, mode, 0), code);
    }
}

}  // namespace
