// The demo's sample document reads like a scan: a fax letter whose ink is
// thousands of letter shapes (not a few hundred bars), a grey page set askew
// by 2.5 degrees, and a colour page holding a photograph's many colours.
#include "kit_file.h"
#include "kit_formats.h"
#include "kit_pix.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <set>

namespace {

KitBitmap LoadPage(const std::string& path, int page) {
    KitLoadOptions options;
    KitGetDefaultLoadOptions(options);
    options.pageNumber = page;
    KitBitmap bitmap;
    EXPECT_EQ(KitLoadPage(path, bitmap, options), KIT_SUCCESS) << page;
    return bitmap;
}

}  // namespace

TEST(SampleDocument, ReadsLikeAScanOfALetterAReportAskewAndAPhotograph) {
    TestDir dir;
    const std::string path = dir.File("sample.tif");
    ASSERT_EQ(RunCommand("'" ORVEL_MAKE_SAMPLE "' '" + path + "' >/dev/null"), 0);
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES), 0);
    ASSERT_EQ(info.totalPages, 3);
    const int depths[] = {1, 8, 24};
    for (int i = 0; i < 3; ++i) {
        const KitBitmap page = LoadPage(path, i + 1);
        SCOPED_TRACE(i);
        EXPECT_EQ(page.width, 2480);
        EXPECT_EQ(page.height, 3508);
        EXPECT_EQ(page.bitsPerPixel, depths[i]);
        EXPECT_EQ(page.xResolution, 300);
    }

    // The letter: its ink falls apart into letter shapes, each narrower than
    // a word and about as tall as a line of 11-point type (30 to 60 pixels
    // with ascenders), besides specks of dust.
    const KitPixPtr letter = KitToPix(LoadPage(path, 1), KitPixForm::Natural);
    ASSERT_TRUE(letter);
    Boxa* boxes = pixConnCompBB(letter.get(), 8);
    ASSERT_NE(boxes, nullptr);
    int letters = 0;
    for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        letters += w >= 3 && w <= 55 && h >= 15 && h <= 80;
    }
    boxaDestroy(&boxes);
    EXPECT_GT(letters, 600);

    // The report: lines of text turned by 2.5 degrees.
    const KitPixPtr report = KitToPix(LoadPage(path, 2), KitPixForm::Grey8);
    ASSERT_TRUE(report);
    Pix* binary = pixThresholdToBinary(report.get(), 128);
    ASSERT_NE(binary, nullptr);
    l_float32 angle = 0, confidence = 0;
    EXPECT_EQ(pixFindSkewSweepAndSearch(binary, &angle, &confidence, 4, 2, 7.0f, 1.0f, 0.01f), 0);
    pixDestroy(&binary);
    EXPECT_NEAR(std::fabs(angle), 2.5, 0.2);

    // The photograph page: far more colours than a page of text.
    const KitBitmap colour = LoadPage(path, 3);
    std::set<uint32_t> colours;
    for (int y = 0; y < colour.height; y += 3)
        for (int x = 0; x < colour.width; x += 3) {
            const uint8_t* p = colour.Row(y) + 3 * x;
            colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    EXPECT_GT(colours.size(), 20000u);
}
