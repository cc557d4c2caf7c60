// The sizing rule: physical size on the printer, proportional shrinking into
// the printable area, never enlarged, and invalid inputs; and the pages handed
// to printing without a dialog at the size it gives.
#include "print_layout.h"

#include "page_image.h"
#include "print_test_env.h"
#include "screen_metrics.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// Checks how a page's pixels and resolution become a size in printer pixels. The table feeds
// single calls to ComputePrintSize; the later tests reach the same rule over arbitrary areas,
// through a page image without a resolution, and through a page source turned into print bitmaps.
// Expected sizes are literal numbers, so a change in rounding shows as a failed case.
struct SizingCase {
    const char* what;
    int w, h, xDpi, printerDpi, rw, rh;
    CPrintSize expected;
};

class SizingRule : public ::testing::TestWithParam<SizingCase> {};

TEST_P(SizingRule, GivesThePrintedSize) {
    const SizingCase& c = GetParam();
    // The page scales by printer dpi over image dpi, then shrinks by its tighter side: 1500 x 2000
    // at 200 dpi becomes 4500 x 6000 at 600 dpi, and an area of 2250 x 4000 halves that to 2250 x
    // 3000.
    EXPECT_EQ(ComputePrintSize(c.w, c.h, c.xDpi, c.printerDpi, c.rw, c.rh), c.expected) << c.what;
}

// A4 at 600 dpi with 1/6 inch margins is 4760 x 6814 printer pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizingRule,
    ::testing::Values(
        SizingCase{"200 dpi page on a 600 dpi printer prints at 3x", 1500, 2000, 200, 600, 4760, 6814, {4500, 6000}},
        SizingCase{"300 dpi page on a 600 dpi printer prints at 2x", 2000, 3000, 300, 600, 4760, 6814, {4000, 6000}},
        SizingCase{"too wide: both sides halve", 1500, 2000, 200, 600, 2250, 4000, {2250, 3000}},
        SizingCase{"too tall: both sides halve", 1500, 2000, 200, 600, 4000, 3000, {2250, 3000}},
        SizingCase{"exactly the printable area is kept", 1500, 2000, 200, 600, 4500, 6000, {4500, 6000}},
        SizingCase{"small page is not enlarged to the area", 100, 50, 300, 300, 5000, 5000, {100, 50}},
        SizingCase{"lower printer resolution reduces", 300, 600, 300, 150, 5000, 5000, {150, 300}},
        SizingCase{"target truncates", 7, 11, 300, 200, 5000, 5000, {4, 7}},
        SizingCase{"x resolution scales both axes", 100, 100, 200, 400, 5000, 5000, {200, 200}},
        SizingCase{"huge target shrinks without overflow", 65535, 65535, 1, 2400, 4960, 7016, {4960, 4960}},
        SizingCase{"target below one pixel prints nothing", 1, 1, 600, 300, 5000, 5000, {}},
        SizingCase{"no image resolution", 100, 100, 0, 600, 5000, 5000, {}},
        SizingCase{"no printer resolution", 100, 100, 200, 0, 5000, 5000, {}},
        SizingCase{"no printable area", 100, 100, 200, 600, 0, 5000, {}},
        SizingCase{"empty image", 0, 100, 200, 600, 5000, 5000, {}}));

TEST(SizingRule, ShrinkingKeepsTheAspectRatio) {
    // Arbitrary areas: the printed page keeps its proportions to within the
    // one pixel the truncation may take.
    const int w = 1653, h = 2338;  // A4 at 200 dpi
    // At 600 dpi the page wants 4959 x 7014, so each of these areas forces shrinking. The first
    // and last are limited by their width, the middle one by its height.
    for (const auto& [rw, rh] : {std::pair{4000, 7000}, std::pair{4960, 3000}, std::pair{1234, 5678}}) {
        const CPrintSize s = ComputePrintSize(w, h, 200, 600, rw, rh);
        EXPECT_TRUE(s.width <= rw && s.height <= rh);
        EXPECT_TRUE(s.width >= rw - 1 || s.height >= rh - 1) << "one side fills the area";
        // The casts avoid integer division. Losing less than one pixel on a side of this portrait
        // page moves the ratio by less than one over the shorter printed side.
        EXPECT_NEAR(double(s.width) / s.height, double(w) / h, 1.0 / std::min(s.width, s.height));
    }
}

TEST(SizingRule, PageWithoutResolutionPrintsAtScreenResolution) {
    CPageImage page;
    page.Attach(MakeFlatPage(96, 48, 8, KitRgbQuad{}, 0));
    page.GetBitmap()->xResolution = page.GetBitmap()->yResolution = 0;
    // Nothing set the screen's resolution: 96 dpi, so 600 / 96 printer pixels per image pixel.
    ASSERT_EQ(GetScreenDpi().x, 96.0f);
    EXPECT_EQ(ComputePagePrintSize(page, 600, 5000, 5000), (CPrintSize{600, 300}));
}

TEST(PrintBitmaps, EachPageGoesWithTheSizeTheRuleGivesOnTheFrame) {
    CPrintPageSource pages = MakePageSource({{400, 200, 24, 200}, {400, 200, 24, 200}});
    const auto inner = pages.getPage;
    // The original function is copied into inner first, because a lambda that called pages.getPage
    // would call itself once it is assigned there.
    pages.getPage = [inner](int i) { return i == 1 ? nullptr : inner(i); };
    const CPrintBitmapSource bitmaps = PrintBitmapsOf(pages);
    // An unreadable page still counts; it shows up only when it is asked for.
    ASSERT_EQ(bitmaps.count, 2);
    CPrintPageFrame frame;
    frame.resolutionDpi = 600;
    frame.printableWidth = 900;
    frame.printableHeight = 5000;
    const CPrintPage first = bitmaps.getPage(0, frame);
    ASSERT_TRUE(first.bitmap);
    EXPECT_EQ(first.bitmap->width, 400) << "the page's own pixels";
    // 400 x 200 at 200 dpi wants 1200 x 600 at 600 dpi, and the width of 900 takes both sides down
    // to three quarters.
    EXPECT_EQ(first.size, (CPrintSize{900, 450})) << "three times, shrunk to the printable width";
    EXPECT_FALSE(bitmaps.getPage(1, frame).bitmap) << "an unreadable page";
    EXPECT_FALSE(PrintBitmapsOf(CPrintPageSource{}).getPage) << "no pages to ask for";
}

}  // namespace
