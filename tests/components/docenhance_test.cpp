// Document enhancement library through its wrapper: background cleaning
// keeps faint strokes, speck removal keeps dots of text, stroke contrast
// sharpens edges and fills pinholes, the combination, and parameter refusals.
#include "mf_docenhance.h"
#include "mflib_docenhance.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int W = 600, H = 400;  // pixels at 300 dpi

// Grey page: paper from 150 (left) to 215 (right), dark text bars, a faint
// stroke 40 levels under the paper.
KitBitmapPtr UnevenGreyPage() {
    auto page = std::make_unique<KitBitmap>();
    KitAllocBitmap(*page, W, H, 8, false);
    page->xResolution = page->yResolution = 300;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Integer steps give 150 at x = 0, 182 at x = 300 and 214 at the last column.
            const int paper = 150 + 65 * x / W;
            int v = paper;
            if (y >= 100 && y < 104 && x >= 50 && x < 550) v = 25;           // dark text line
            // The stroke follows the paper: at x = 540 it is 208 - 40 = 168, lighter than the bare
            // paper of 150 at the left edge. One fixed threshold for the whole page therefore
            // cannot pass this test.
            if (y >= 200 && y < 203 && x >= 50 && x < 550) v = paper - 40;   // faint pencil line
            page->Row(y)[x] = uint8_t(v);
        }
    return page;
}

int Grey(const KitBitmap& page, int x, int y) { return page.Row(y)[x]; }

TEST(DocEnhance, BackgroundCleaningWhitensPaperAndKeepsFaintStrokes) {
    for (int level : {0, 1, 2}) {
        // The call works in place, so each level starts from a new page.
        KitBitmapPtr page = UnevenGreyPage();
        ASSERT_EQ(MfEnhanceDocPage(*page, MfDocMode::A, level), 0) << level;
        int white = 0, paper = 0;
        for (int y = 0; y < H; y += 3)
            for (int x = 0; x < W; x += 3) {
                // The bands around the two strokes are left out, so that soft edges beside them do
                // not count as paper that failed to turn white.
                if ((y >= 95 && y < 110) || (y >= 195 && y < 208)) continue;
                ++paper;
                white += Grey(*page, x, y) >= 250;
            }
        // Every third row and column is sampled. 124 rows of 200 samples remain, 24800 in all, of
        // which more than 23560 must be white.
        EXPECT_GT(white, paper * 95 / 100) << level;
        // Left, middle and right are probed because the paper level differs there. A faint stroke
        // must stay below 235, clear of the 250 that counts as white.
        for (int x : {60, 300, 540}) {
            EXPECT_LT(Grey(*page, x, 101), 60) << level << " text at " << x;
            EXPECT_LT(Grey(*page, x, 201), 235) << level << " faint stroke at " << x;
        }
    }
}

TEST(DocEnhance, StrongerCleaningDarkensTheFaintStrokeLess) {
    KitBitmapPtr gentle = UnevenGreyPage(), strong = UnevenGreyPage();
    ASSERT_EQ(MfEnhanceDocPage(*gentle, MfDocMode::A, 0), 0);
    ASSERT_EQ(MfEnhanceDocPage(*strong, MfDocMode::A, 2), 0);
    // Both pages start with 142 at this pixel, so the difference comes from the level alone.
    EXPECT_GT(Grey(*strong, 300, 201), Grey(*gentle, 300, 201));
}

// Bilevel page with 2 x 2 specks, full stops of 6 x 6 and text bars.
KitBitmapPtr SpeckledBilevelPage(int dpi) {
    auto page = std::make_unique<KitBitmap>();
    KitAllocBitmap(*page, W, H, 1, true);
    // Index 0 is white and index 1 black, so a set bit is ink.
    page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    page->xResolution = page->yResolution = dpi;
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
    auto set = [&](int x, int y) { page->Row(y)[x / 8] |= uint8_t(0x80 >> (x % 8)); };
    // The four values of d make a 2 x 2 square, d % 2 the column and d / 2 the row. The specks lie
    // in rows 300 to 355.
    for (int i = 0; i < 50; ++i)
        for (int d = 0; d < 4; ++d) set(20 + i * 11 + d % 2, 300 + (i % 7) * 9 + d / 2);
    // Ten stops of 36 pixels in rows 150 to 155 make the 360 black pixels expected below.
    for (int i = 0; i < 10; ++i)
        for (int d = 0; d < 36; ++d) set(40 + i * 50 + d % 6, 150 + d / 6);
    for (int x = 40; x < 560; ++x)
        for (int y = 60; y < 64; ++y) set(x, y);
    return page;
}

// The right and bottom limits are exclusive, so W and H can be passed as they are.
int BlackIn(const KitBitmap& page, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += PixelAt(page, x, y).red == 0;
    return n;
}

TEST(DocEnhance, SpeckRemovalKeepsFullStopsAndText) {
    for (int level : {0, 1, 2}) {
        KitBitmapPtr page = SpeckledBilevelPage(300);
        ASSERT_EQ(MfEnhanceDocPage(*page, MfDocMode::B, level), 0);
        EXPECT_EQ(BlackIn(*page, 0, 290, W, 370), 0) << level;
        // An exact count in these rows fails both when a stop loses pixels and when it gains some.
        EXPECT_EQ(BlackIn(*page, 0, 150, W, 156), 360) << level;
        EXPECT_EQ(BlackIn(*page, 0, 60, W, 64), 520 * 4) << level;
    }
}

TEST(DocEnhance, SpeckRemovalOnGreyPaintsSpecksWithPaper) {
    KitBitmapPtr page = std::make_unique<KitBitmap>();
    ASSERT_EQ(KitAllocBitmap(*page, W, H, 8, false), KIT_SUCCESS);
    page->xResolution = page->yResolution = 300;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) page->Row(y)[x] = 230;
    // The specks spread over five rows, 300 to 340, and never touch each other. The check below
    // visits the same positions by the same formula.
    for (int i = 0; i < 40; ++i) page->Row(300 + i % 5 * 10)[30 + i * 13] = 20;  // one-pixel specks
    for (int y = 60; y < 66; ++y)
        for (int x = 40; x < 560; ++x) page->Row(y)[x] = 20;  // a stroke
    ASSERT_EQ(MfEnhanceDocPage(*page, MfDocMode::B, 1), 0);
    for (int i = 0; i < 40; ++i) EXPECT_GT(page->Row(300 + i % 5 * 10)[30 + i * 13], 200) << i;
    EXPECT_LT(page->Row(62)[300], 40);
}

TEST(DocEnhance, StrokeContrastSteepensEdges) {
    KitBitmapPtr page = std::make_unique<KitBitmap>();
    ASSERT_EQ(KitAllocBitmap(*page, W, H, 8, false), KIT_SUCCESS);
    page->xResolution = page->yResolution = 300;
    // A soft vertical edge from 200 to 60 over 8 pixels around x = 300.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) page->Row(y)[x] = uint8_t(std::clamp(200 - (x - 296) * 140 / 8, 60, 200));
    // The ramp gives 148 at x = 299 and 113 at x = 301, a step of 35 that has to grow.
    const int before = page->Row(200)[299] - page->Row(200)[301];
    ASSERT_EQ(MfEnhanceDocPage(*page, MfDocMode::C, 1), 0);
    EXPECT_GT(page->Row(200)[299] - page->Row(200)[301], before);
    // Both probes lie on flat areas far from the edge, where the page held exactly 60 and 200, so
    // an unchanged page fails.
    EXPECT_LT(page->Row(200)[400], 60);   // ink darker
    EXPECT_GT(page->Row(200)[100], 200);  // paper lighter
}

TEST(DocEnhance, StrokeContrastFillsPinholesOfBilevelStrokes) {
    KitBitmapPtr page = SpeckledBilevelPage(300);
    // Pixel 100 is bit 0x08 of byte 12. Row 61 is inside the bar of rows 60 to 63, so the hole has
    // ink on every side.
    page->Row(61)[100 / 8] &= uint8_t(~(0x80 >> (100 % 8)));  // a white pinhole in the bar
    ASSERT_EQ(MfEnhanceDocPage(*page, MfDocMode::C, 0), 0);
    EXPECT_EQ(PixelAt(*page, 100, 61).red, 0);
}

TEST(DocEnhance, CombinedIsCleaningThenContrast) {
    KitBitmapPtr combined = UnevenGreyPage(), stepwise = UnevenGreyPage();
    // The level passed here is 0, yet the page must equal cleaning at level 0 followed by contrast
    // at level 1.
    ASSERT_EQ(MfEnhanceDocPage(*combined, MfDocMode::Combined, 0), 0);
    ASSERT_EQ(MfEnhanceDocPage(*stepwise, MfDocMode::A, 0), 0);
    ASSERT_EQ(MfEnhanceDocPage(*stepwise, MfDocMode::C, 1), 0);
    EXPECT_TRUE(SamePixels(*combined, *stepwise));
}

TEST(DocEnhance, LibraryRefusesBadParametersAndLeavesTheRecord) {
    uint8_t* rows = static_cast<uint8_t*>(std::calloc(64 * 64, 1));
    MfImageRecord record{64, 64, 64, 300, 300, 8, 1, 0, MF_KIND_GREY, 0, 0, 0, rows};
    // The entries are all zeros, p1 of 2, p1 with p2 of 0 or 4, p2 without p1, p3 of 4, and a
    // negative p4.
    const MfEnhanceParams bad[] = {{0, 0, 0, 0}, {2, 1, 0, 0}, {1, 0, 0, 0}, {1, 4, 0, 0},
                                   {0, 1, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, -1}};
    for (const MfEnhanceParams& p : bad) {
        EXPECT_EQ(MfEnhanceDocImage(&record, &p, 0, 0), MF_ENH_BAD_PARAMETERS)
            << p.p1 << " " << p.p2 << " " << p.p3 << " " << p.p4;
        // The same pointer must come back, since the test still owns the buffer and frees it
        // below.
        EXPECT_EQ(record.rows, rows);
    }
    const MfEnhanceParams modeC{0, 0, 1, 0};
    // Only p3 is set in these parameters; the refusal expected here is for the 1 passed as third
    // argument.
    EXPECT_EQ(MfEnhanceDocImage(&record, &modeC, 1, 0), MF_ENH_BAD_PARAMETERS);
    EXPECT_EQ(MfEnhanceDocImage(&record, nullptr, 0, 0), MF_ENH_BAD_PARAMETERS);
    // Only the kind changes, to one that is not taken in this mode, and the answer has its own
    // code instead of the one for parameters.
    record.kind = MF_KIND_COLOR;
    EXPECT_EQ(MfEnhanceDocImage(&record, &modeC, 0, 0), MF_ENH_CANNOT_HANDLE);
    EXPECT_EQ(record.rows, rows);
    std::free(rows);
}

}  // namespace
