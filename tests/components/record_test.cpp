// Pages into the libraries' image record and back: the record's fields and
// byte layout, the bit-for-bit round trip of each depth the record takes,
// the resolution's trip through pels per metre, and the depths refused.
#include "mf_deskew.h"
#include "mf_record.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageRecord, FieldsFollowTheLayout) {
    struct Case {
        int bpp;
        uint8_t bitsPerSample, samplesPerPixel, kind;
        int32_t bytesPerRow;  // for a 37-pixel row
    };
    for (const Case c : {Case{1, 1, 1, MF_KIND_BILEVEL, 8}, Case{8, 8, 1, MF_KIND_GREY, 40},
                         Case{24, 8, 3, MF_KIND_COLOR, 112}}) {
        KitBitmapPtr page = MakePatternPage(37, 5, c.bpp, 300);
        page->yResolution = 150;
        CMfRecord record;
        ASSERT_TRUE(record.FromPage(*page)) << c.bpp;
        const MfImageRecord& r = record.record();
        EXPECT_EQ(r.width, 37);
        EXPECT_EQ(r.height, 5);
        EXPECT_EQ(r.bytesPerRow, c.bytesPerRow) << c.bpp;
        EXPECT_EQ(r.xDpi, 300);
        EXPECT_EQ(r.yDpi, 150);
        EXPECT_EQ(r.bitsPerSample, c.bitsPerSample);
        EXPECT_EQ(r.samplesPerPixel, c.samplesPerPixel);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.reserved18 | r.reserved20 | r.reserved21, 0);
    }
}

TEST(ImageRecord, ColourRowsAreRedGreenBlueTopRowFirst) {
    KitBitmapPtr page = MakePatternPage(4, 3, 24, 300);
    uint8_t* top = page->Row(0);
    top[0] = 10, top[1] = 20, top[2] = 30;  // blue, green, red in the kit
    CMfRecord record;
    ASSERT_TRUE(record.FromPage(*page));
    EXPECT_EQ(record.record().rows[0], 30);
    EXPECT_EQ(record.record().rows[1], 20);
    EXPECT_EQ(record.record().rows[2], 10);
}

// Bilevel bits mean black when set, whichever palette order the page has.
TEST(ImageRecord, BilevelOneMeansBlackForEitherPaletteOrder) {
    for (bool whiteFirst : {true, false}) {
        KitBitmap page;
        ASSERT_EQ(KitAllocBitmap(page, 8, 1, 1, true), KIT_SUCCESS);
        const KitRgbQuad white{255, 255, 255, 0}, black{0, 0, 0, 0};
        page.palette = whiteFirst ? std::vector{white, black} : std::vector{black, white};
        page.Row(0)[0] = 0xF0;  // left half index 1
        CMfRecord record;
        ASSERT_TRUE(record.FromPage(page));
        EXPECT_EQ(record.record().rows[0], whiteFirst ? 0xF0 : 0x0F);
        KitBitmap back;
        ASSERT_EQ(record.ToPage(back), 0);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(back, x, 0), PixelAt(page, x, 0)) << x;
    }
}

// The record gives the page back exactly; and a rotation by less than a tenth
// is no turn: the library says so and the page is not touched.
TEST(ImageRecord, RoundTripIsBitForBit) {
    for (int bpp : {1, 8, 24}) {
        KitBitmapPtr page = MakePatternPage(123, 77, bpp, 300);
        if (bpp == 1) page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
        KitBitmap original;
        ASSERT_EQ(KitCopyBitmap(original, *page), KIT_SUCCESS);
        CMfRecord record;
        ASSERT_TRUE(record.FromPage(*page));
        KitBitmap direct;
        ASSERT_EQ(record.ToPage(direct), 0);
        EXPECT_TRUE(SamePixels(original, direct)) << bpp;
        ASSERT_EQ(MfRotatePage(*page, 0.9f), MF_DESKEW_RESULT_UNCHANGED) << bpp;
        EXPECT_TRUE(SamePixels(original, *page)) << bpp;
        EXPECT_EQ(page->xResolution, 300);
    }
}

TEST(ImageRecord, ResolutionSurvivesPelsPerMetre) {
    for (int dpi : {1, 72, 96, 150, 200, 240, 300, 400, 600, 1200, 2400}) {
        KitBitmapPtr page = MakePatternPage(8, 8, 8, dpi);
        CMfRecord record;
        ASSERT_TRUE(record.FromPage(*page));
        EXPECT_EQ(record.record().xDpi, dpi);
        KitBitmap back;
        ASSERT_EQ(record.ToPage(back), 0);
        EXPECT_EQ(back.xResolution, dpi);
        EXPECT_EQ(back.yResolution, dpi);
    }
    EXPECT_EQ(MfPelsPerMetreFromDpi(300), 11811);
    EXPECT_EQ(MfPelsPerMetreFromDpi(72), 2834);
}

TEST(ImageRecord, RefusesDepthsItCannotHold) {
    KitBitmap colourPalette;
    ASSERT_EQ(KitAllocBitmap(colourPalette, 8, 8, 8, true), KIT_SUCCESS);
    colourPalette.palette[3] = KitRgbQuad{0, 0, 255, 0};
    struct Case {
        const char* what;
        KitBitmapPtr page;
    };
    Case cases[] = {{"4 bits", MakePatternPage(8, 8, 4, 300)},
                    {"16 bits", MakePatternPage(8, 8, 16, 300)},
                    {"32 bits", MakePatternPage(8, 8, 32, 300)},
                    {"empty", std::make_unique<KitBitmap>()}};
    for (const Case& c : cases) {
        CMfRecord record;
        EXPECT_FALSE(record.FromPage(*c.page)) << c.what;
        EXPECT_EQ(record.record().rows, nullptr) << c.what;
    }
    CMfRecord record;
    EXPECT_FALSE(record.FromPage(colourPalette));
}

TEST(ImageRecord, MalformedRecordDoesNotComeBack) {
    KitBitmapPtr page = MakePatternPage(16, 4, 8, 300);
    CMfRecord record;
    ASSERT_TRUE(record.FromPage(*page));
    record.get()->bytesPerRow = 3;  // shorter than a row
    KitBitmap target;
    ASSERT_EQ(KitCopyBitmap(target, *page), KIT_SUCCESS);
    EXPECT_EQ(record.ToPage(target), MF_ERR_RECORD);
    EXPECT_TRUE(SamePixels(target, *page));
}

}  // namespace
