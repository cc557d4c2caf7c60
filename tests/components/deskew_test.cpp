// Deskew library through its wrappers: accuracy on drawn text pages and on
// real scans turned across the whole range (skew measured independently by
// projection profiles), pages left alone when they hold no text lines or are
// straight, rotation by an angle, and refusals.
#include "mf_deskew.h"
#include "mf_record.h"
#include "mflib_deskew.h"
#include "real_scans.h"
#include "synthetic_pages.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One drawn page of the accuracy test: the skew in degrees, with the same sign as a turn by
// MfRotatePage, and whether the page is bilevel or grey.
struct SkewCase {
    double skewDeg;
    bool bilevel;
};

class DeskewAccuracy : public ::testing::TestWithParam<SkewCase> {};

// The drawn page is measured before the call as well as after it, so a badly drawn fixture fails
// on its own line and is not taken for a poor deskew.
TEST_P(DeskewAccuracy, StraightensTextPageWithinATenthOfADegree) {
    const SkewCase c = GetParam();
    KitBitmapPtr page = synthetic::TextPage(c.skewDeg, c.bilevel, 11);
    ASSERT_TRUE(page);
    // The second argument is above the angle expected: 12 for pages of up to 10 degrees here, 8
    // for 5.5 and 6 for 3 in the tests below.
    ASSERT_NEAR(synthetic::MeasureSkewDeg(*page, 12.0), c.skewDeg, 0.02) << "fixture skew";
    // Size and depth are copied out first because the call changes the page in place.
    const int width = page->width, height = page->height, bpp = page->bitsPerPixel;
    ASSERT_EQ(MfAutoDeskewPage(*page), 0);
    EXPECT_EQ(page->width, width);
    EXPECT_EQ(page->height, height);
    EXPECT_EQ(page->bitsPerPixel, bpp);
    EXPECT_EQ(page->xResolution, 300);
    EXPECT_NEAR(synthetic::MeasureSkewDeg(*page), 0.0, 0.1);
}

// Both signs and both depths are covered, from 0.3 degrees, which must still be corrected, up to
// 10.
INSTANTIATE_TEST_SUITE_P(Angles, DeskewAccuracy,
                         ::testing::Values(SkewCase{10.0, true}, SkewCase{-10.0, false}, SkewCase{0.3, true},
                                           SkewCase{-3.7, true}, SkewCase{2.2, false}, SkewCase{0.3, false}));

struct LinelessCase {
    synthetic::LinelessKind kind;
    bool bilevel;
};

class DeskewLeavesAlone : public ::testing::TestWithParam<LinelessCase> {};

// The result code shows that the library reported nothing to turn, the pixel comparison that it
// also wrote nothing.
TEST_P(DeskewLeavesAlone, PageWithoutTextLinesIsNotTurned) {
    KitBitmapPtr page = synthetic::LinelessPage(GetParam().kind, GetParam().bilevel, 5);
    ASSERT_TRUE(page);
    KitBitmap before;
    ASSERT_EQ(KitCopyBitmap(before, *page), KIT_SUCCESS);
    EXPECT_EQ(MfAutoDeskewPage(*page), MF_DESKEW_RESULT_UNCHANGED);
    EXPECT_TRUE(SamePixels(before, *page));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeskewLeavesAlone,
                         ::testing::Values(LinelessCase{synthetic::LinelessKind::Blank, true},
                                           LinelessCase{synthetic::LinelessKind::NearlyBlank, true},
                                           LinelessCase{synthetic::LinelessKind::Noise, true},
                                           LinelessCase{synthetic::LinelessKind::Photo, false},
                                           LinelessCase{synthetic::LinelessKind::Noise, false}));

// A grey text page is widened to three bytes a pixel, deskewed in colour, and one channel is taken
// back out for the measurement.
TEST(DeskewLibrary, ColourPageIsStraightenedToo) {
    KitBitmapPtr grey = synthetic::TextPage(-4.0, false, 3, 150);
    ASSERT_TRUE(grey);
    KitBitmap colour;
    ASSERT_EQ(KitAllocBitmap(colour, grey->width, grey->height, 24, false), KIT_SUCCESS);
    colour.xResolution = colour.yResolution = 150;
    for (int y = 0; y < grey->height; ++y)
        for (int x = 0; x < grey->width; ++x) {
            const uint8_t v = grey->Row(y)[x];
            uint8_t* p = colour.Row(y) + 3 * x;
            // Integer arithmetic lowers the middle channel alone: paper of 255 becomes 255, 229,
            // 255. Channel 0 keeps the grey value, which is why it can be read back below.
            p[0] = v, p[1] = uint8_t(v * 9 / 10), p[2] = v;  // a slightly tinted page
        }
    ASSERT_EQ(MfAutoDeskewPage(colour), 0);
    ASSERT_EQ(colour.bitsPerPixel, 24);
    // Channel 0 sits at byte 3 * x of each row; copying it gives an 8-bit page like the one the
    // test started from.
    KitBitmap back;
    ASSERT_EQ(KitAllocBitmap(back, colour.width, colour.height, 8, false), KIT_SUCCESS);
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) back.Row(y)[x] = colour.Row(y)[3 * x];
    EXPECT_NEAR(synthetic::MeasureSkewDeg(back, 6.0), 0.0, 0.15);
}

TEST(DeskewLibrary, RotationTurnsClockwiseForPositiveTenths) {
    KitBitmapPtr page = synthetic::TextPage(0.0, true, 2, 150);
    ASSERT_TRUE(page);
    ASSERT_EQ(MfRotatePage(*page, 55.9f), 0);  // truncated to 5.5 degrees
    // The turned page keeps its width, so the canvas does not grow with the angle.
    EXPECT_EQ(page->width, synthetic::A4_WIDTH_300 / 2);
    EXPECT_NEAR(synthetic::MeasureSkewDeg(*page, 8.0), 5.5, 0.05);
    // The uncovered corner is white.
    EXPECT_EQ(PixelAt(*page, page->width - 2, 1).red, 255);
}

TEST(DeskewLibrary, RotationOfGreyPageInterpolates) {
    KitBitmapPtr page = synthetic::TextPage(0.0, false, 4, 150);
    ASSERT_TRUE(page);
    // The argument counts tenths of a degree, so -30 is the turn of -3 degrees measured below.
    ASSERT_EQ(MfRotatePage(*page, -30.0f), 0);
    EXPECT_NEAR(synthetic::MeasureSkewDeg(*page, 6.0), -3.0, 0.05);
    // Edges of turned strokes get intermediate greys, not only paper and ink.
    int between = 0;
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x) between += page->Row(y)[x] > 80 && page->Row(y)[x] < 190;
    EXPECT_GT(between, 10000);
}

TEST(DeskewLibrary, RotationByLessThanATenthOrWholeTurnsChangesNothing) {
    // A value of -0.5 is cut to 0 tenths, and 3600 tenths are 360 degrees, so all four leave
    // nothing to turn.
    for (const float tenths : {0.0f, -0.5f, 3600.0f, -3600.0f}) {
        KitBitmapPtr page = MakePatternPage(64, 48, 8, 300);
        KitBitmap before;
        ASSERT_EQ(KitCopyBitmap(before, *page), KIT_SUCCESS);
        EXPECT_EQ(MfRotatePage(*page, tenths), MF_DESKEW_RESULT_UNCHANGED) << tenths;
        EXPECT_TRUE(SamePixels(before, *page)) << tenths;
    }
}

TEST(DeskewLibrary, RefusedRotationLeavesPageAsItWas) {
    KitBitmapPtr page = MakePatternPage(64, 48, 8, 300);
    KitBitmap before;
    ASSERT_EQ(KitCopyBitmap(before, *page), KIT_SUCCESS);
    // One tenth past the whole turn accepted above is an error, not a wrapped turn of 0.1 degree.
    EXPECT_EQ(MfRotatePage(*page, 3601.0f), MF_ERR_RECORD);
    EXPECT_TRUE(SamePixels(before, *page));
}

// A page of 20 x 20 pixels gets a result of its own, distinct from the one for a page with nothing
// to turn.
TEST(DeskewLibrary, TinyPageCannotBeHandled) {
    KitBitmapPtr page = MakePatternPage(20, 20, 1, 300);
    KitBitmap before;
    ASSERT_EQ(KitCopyBitmap(before, *page), KIT_SUCCESS);
    EXPECT_EQ(MfAutoDeskewPage(*page), MF_DESKEW_RESULT_CANNOT_HANDLE);
    EXPECT_TRUE(SamePixels(before, *page));
}

// Records the library does not take come back with 22 and untouched.
TEST(DeskewLibrary, MalformedRecordsAreRefusedUntouched) {
    // 64 bilevel pixels fill 8 bytes, so 64 rows take 512. The test frees the buffer itself at the
    // end, which relies on a refusing library neither freeing nor replacing it.
    uint8_t* rows = static_cast<uint8_t*>(std::calloc(64 * 8, 1));
    struct Bad {
        const char* what;
        MfImageRecord record;
    };
    const MfImageRecord good{64, 64, 8, 300, 300, 1, 1, 0, MF_KIND_BILEVEL, 0, 0, 0, rows};
    // Each case copies the good record and then has one field spoiled by index, so the order of
    // the labels must match the assignments below.
    std::vector<Bad> cases = {{"row length", good}, {"kind", good}, {"samples", good}, {"no rows", good},
                              {"width", good}};
    cases[0].record.bytesPerRow = 9;
    cases[1].record.kind = 7;
    cases[2].record.samplesPerPixel = 3;
    cases[3].record.rows = nullptr;
    cases[4].record.width = 0;
    for (Bad& b : cases) {
        // The copy is taken after the field was spoiled; comparing whole records then also shows a
        // changed rows pointer.
        const MfImageRecord before = b.record;
        EXPECT_EQ(MfDeskewImage(&b.record, 1, 0, 0), MF_DESKEW_CANNOT_HANDLE) << b.what;
        EXPECT_EQ(MfRotateImage(&b.record, 50, 0, 1, 0, 0), MF_DESKEW_CANNOT_HANDLE) << b.what;
        EXPECT_EQ(std::memcmp(&before, &b.record, sizeof before), 0) << b.what;
    }
    // Here the record is good and one argument is wrong: 0 where the loop passed 1, then 2 where
    // it passed 0.
    MfImageRecord r = good;
    EXPECT_EQ(MfDeskewImage(&r, 0, 0, 0), MF_DESKEW_CANNOT_HANDLE) << "fill argument";
    EXPECT_EQ(MfRotateImage(&r, 50, 2, 1, 0, 0), MF_DESKEW_CANNOT_HANDLE) << "enlarge argument";
    EXPECT_EQ(r.rows, rows);
    std::free(rows);
}

// Real scans, bilevel, grey and colour, each turned by every skew of the
// table: at least 95 % come out within half a degree, at the ends of the range
// as in its middle, and the pages turned straight come back byte for byte.
TEST(DeskewRealScans, TurnedPagesComeOutWithinHalfADegree) {
    using namespace realscans;
    const TextRun run = RunTextPages();
    ASSERT_EQ(run.unreadable, "");
    // The measurement has to agree with the known skew of each unturned page before the results
    // that rest on it are judged.
    for (size_t p = 0; p < run.ownSkews.size(); ++p)
        ASSERT_NEAR(run.checkSkews[p], run.ownSkews[p], 0.15) << "the measurement on " << NameOf(kTextPages[p]);
    // A page that could not be made stops the test, as it would otherwise distort the shares
    // below.
    for (const TextCase& c : run.cases) ASSERT_TRUE(c.made) << NameOf(kTextPages[c.page]) << " at " << c.skewDeg;
    const Tally t = TallyOf(run);
    // The cast keeps the division from being done in integers, where any share below 1 would be 0.
    // With it 19 of 20 passes and 18 of 20 fails.
    EXPECT_GE(double(t.within) / t.turned, 0.95) << t.within << " of " << t.turned << ":" << t.misses;
    // The ends of the range are counted apart, so that misses at 14 and 15 degrees cannot hide
    // among the easier angles.
    EXPECT_GE(double(t.atEndsWithin) / t.atEnds, 0.95) << t.atEndsWithin << " of " << t.atEnds << " at 14 and 15";
    EXPECT_EQ(t.straightUntouched, t.straight);
}

// Pages without text lines, turned or not, come back byte for byte: a real
// picture in colour and grey, and blank, nearly blank and noise pages.
TEST(DeskewRealScans, PicturesAndBlankPagesAreLeftAsTheyAre) {
    std::vector<KitBitmapPtr> pages = realscans::LinelessPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        // The pointer is checked before it is dereferenced for the copy; the index serves as the
        // label.
        ASSERT_TRUE(pages[i]) << i;
        KitBitmap before;
        ASSERT_EQ(KitCopyBitmap(before, *pages[i]), KIT_SUCCESS);
        EXPECT_EQ(MfAutoDeskewPage(*pages[i]), MF_DESKEW_RESULT_UNCHANGED) << i;
        EXPECT_TRUE(realscans::SamePage(before, *pages[i])) << i;
    }
}

}  // namespace
