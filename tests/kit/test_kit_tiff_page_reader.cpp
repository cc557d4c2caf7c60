// The TIFF page reader: bilevel pages of every strip layout and photometric
// the kit writes read as KitLoadPage reads them, through one handle in any
// order; other depths, foreign offsets, other files and damaged strips refused
// with a result code.
#include "kit_file.h"
#include "kit_formats.h"
#include "kit_tiff_page_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The general reader's view of the page at a directory offset.
KitBitmapPtr LoadAt(const std::string& path, uint64_t offset) {
    KitLoadOptions options;
    options.directoryOffset = offset;
    options.flags = KIT_LOAD_BY_OFFSET;
    auto bitmap = std::make_unique<KitBitmap>();
    return KitLoadPage(path, *bitmap, options) == KIT_SUCCESS ? std::move(bitmap) : nullptr;
}

std::vector<uint64_t> Offsets(const std::string& path) {
    std::vector<uint64_t> offsets;
    EXPECT_TRUE(KitTiffPageOffsets(path, offsets));
    return offsets;
}

// Same shape, palette, resolutions and bytes, the row padding included.
void ExpectSamePage(const KitBitmap& got, const KitBitmap& expected) {
    EXPECT_TRUE(SamePixels(got, expected));
    EXPECT_EQ(got.xResolution, expected.xResolution);
    EXPECT_EQ(got.yResolution, expected.yResolution);
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    EXPECT_EQ(std::memcmp(got.pixels.data(), expected.pixels.data(), got.pixels.size()), 0);
}

struct BilevelCase {
    const char* name;
    int format;
    int width, height;  // pixels
    bool whiteIsZero;   // palette white first: written min-is-white
};

// Uncompressed pages of 4000 rows take two strips; 1001 pixels leave a
// partial last byte.
const BilevelCase kBilevelCases[] = {
    {"g4", KIT_FMT_TIFF_CCITT_G4, 1001, 700, true},
    {"g3_2d", KIT_FMT_TIFF_CCITT_G3_2D, 640, 480, true},
    {"plain_two_strips", KIT_FMT_TIFF, 2481, 4000, false},
    {"lzw", KIT_FMT_TIFF_LZW, 1001, 300, false},
    {"packbits", KIT_FMT_TIFF_PACKBITS, 64, 64, true},
};

}  // namespace

TEST(TiffPageReader, BilevelPagesReadAsTheKitReadsThem) {
    TestDir dir;
    const std::string path = dir.File("bilevel.tif");
    int seed = 1;
    for (const BilevelCase& c : kBilevelCases) {
        KitBitmapPtr page = MakePatternPage(c.width, c.height, 1, 200 + seed, uint32_t(seed));
        ASSERT_TRUE(page);
        if (c.whiteIsZero) page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
        ASSERT_EQ(KitSavePage(path, *page, c.format, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS) << c.name;
        ++seed;
    }
    const std::vector<uint64_t> offsets = Offsets(path);
    ASSERT_EQ(offsets.size(), std::size(kBilevelCases));

    // Backwards, then forwards again: one handle, one bitmap reused across shapes.
    KitTiffPageReader reader(path);
    ASSERT_TRUE(reader.IsOpen());
    KitBitmap bitmap;
    for (const int pass : {0, 1})
        for (size_t n = 0; n < offsets.size(); ++n) {
            const size_t i = pass == 0 ? offsets.size() - 1 - n : n;
            SCOPED_TRACE(kBilevelCases[i].name);
            ASSERT_EQ(reader.LoadBilevel(offsets[i], bitmap), KIT_SUCCESS);
            const KitBitmapPtr expected = LoadAt(path, offsets[i]);
            ASSERT_TRUE(expected);
            ExpectSamePage(bitmap, *expected);
        }
}

TEST(TiffPageReader, OtherPagesOffsetsAndFilesAreRefused) {
    TestDir dir;
    const std::string path = dir.File("mixed.tif");
    for (const int bits : {8, 1, 24})
        ASSERT_EQ(KitSavePage(path, *MakePatternPage(50, 40, bits, 300), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND),
                  KIT_SUCCESS);
    const std::vector<uint64_t> offsets = Offsets(path);
    ASSERT_EQ(offsets.size(), 3u);
    KitTiffPageReader reader(path);
    KitBitmap bitmap;
    struct Case { uint64_t offset; int result; };
    const Case cases[] = {
        {offsets[0], KIT_ERR_BITS_PER_PIXEL},  // grey
        {offsets[2], KIT_ERR_BITS_PER_PIXEL},  // colour
        {offsets[1] + 2, KIT_ERR_PAGE_NOT_FOUND},
        {0, KIT_ERR_PAGE_NOT_FOUND},
        {offsets[1], KIT_SUCCESS},
    };
    for (const Case& c : cases) EXPECT_EQ(reader.LoadBilevel(c.offset, bitmap), c.result) << c.offset;

    const std::string text = dir.File("not.tif");
    WriteFileBytes(text, "not an image at all");
    for (const std::string& other : {text, dir.File("missing.tif")}) {
        std::vector<uint64_t> none;
        EXPECT_FALSE(KitTiffPageOffsets(other, none));
        KitTiffPageReader refused(other);
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_EQ(refused.LoadBilevel(8, bitmap), KIT_ERR_FILE_NOT_FOUND);
    }
}

// Strip bytes overwritten with noise: the reader fails where the kit fails
// and gives the same page where the decoder gets through. Rows the decoder
// gives up on are zero in both, never what the reused buffer held before.
TEST(TiffPageReader, DamagedStripsFailAsTheKitFails) {
    TestDir dir;
    const std::string path = dir.File("damaged.tif");
    ASSERT_EQ(KitSavePage(path, *MakePatternPage(800, 600, 1, 300), KIT_FMT_TIFF_CCITT_G4, 0, 2, 0), KIT_SUCCESS);
    const std::string intact = ReadFileBytes(path);
    const uint64_t offset = Offsets(path).at(0);
    for (const size_t at : {size_t(8), size_t(40), intact.size() / 3, size_t(offset) - 64}) {
        SCOPED_TRACE(at);
        std::string bytes = intact;
        for (size_t i = at; i < at + 48 && i < size_t(offset); ++i) bytes[i] = char(i * 37 + 11);
        WriteFileBytes(path, bytes);
        KitTiffPageReader reader(path);
        // A former page of the same shape, all ones, whose buffer the reader reuses.
        KitBitmap bitmap = CopyOf(*MakePatternPage(800, 600, 1, 300, 7));
        std::memset(bitmap.pixels.data(), 0xFF, bitmap.pixels.size());
        const int rc = reader.LoadBilevel(offset, bitmap);
        const KitBitmapPtr expected = LoadAt(path, offset);
        EXPECT_EQ(rc == KIT_SUCCESS, expected != nullptr);
        if (rc == KIT_SUCCESS && expected) {
            EXPECT_TRUE(SamePixels(bitmap, *expected));
        }
    }
}
