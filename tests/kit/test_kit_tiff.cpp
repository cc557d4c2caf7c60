// TIFF pages through the kit: multi-page files of mixed depths, every
// compression the kit writes, replacement in place and by relinking, deletion,
// compact copies (classic and BigTIFF) and malformed files.
#include "kit_file.h"
#include "kit_formats.h"
#include "kit_tiff.h"
#include "kit_tiff_chain.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Selects a page by its number in the chain, counted from 1. The other options keep their
// defaults.
KitLoadOptions Page(int n) {
    KitLoadOptions o;
    o.pageNumber = n;
    return o;
}

// Any failure becomes a null pointer and the result code is lost, so a test that cares about the
// code calls KitLoadPage itself.
KitBitmapPtr Load(const std::string& path, int page) {
    auto bmp = std::make_unique<KitBitmap>();
    if (KitLoadPage(path, *bmp, Page(page)) != KIT_SUCCESS) return nullptr;
    return bmp;
}

// KitGetFileInfo signals failure by a negative value, hence the test for >= 0. The -1 returned
// here can't be mistaken for a real page count.
int PageCount(const std::string& path) {
    KitFileInfo info;
    return KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES) >= 0 ? info.totalPages : -1;
}

// A file that can't be examined gives 0, the same as an empty one.
uint64_t SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// tiffinfo's count of directories: an independent reader's view of the file.
int TiffinfoDirectories(const std::string& path, std::string* out = nullptr) {
    // Standard error is merged into the text, so messages from tiffinfo show up in a failed test's
    // output. The path is put in single quotes for the shell and so must not contain one itself.
    // When the command fails the result is -1 and out is left as it was.
    std::string text;
    if (RunCommand("tiffinfo '" + path + "' 2>&1", &text) != 0) return -1;
    if (out) *out = text;
    int n = 0;
    // Each search starts one character past the last match, otherwise the same heading would be
    // found forever.
    for (size_t at = text.find("TIFF Directory at offset"); at != std::string::npos;
         at = text.find("TIFF Directory at offset", at + 1))
        ++n;
    return n;
}

// Three pattern pages (seeds 1 to 3) of one shape, uncompressed.
void WriteThreePages(const std::string& file, int w, int h, int bpp, int dpi) {
    // The first append creates the file. Page p comes from seed p, so tests can rebuild the
    // expected pixels of any page instead of keeping them. A failed assertion here leaves only
    // this helper, not the calling test.
    for (uint32_t s = 1; s <= 3; ++s)
        ASSERT_EQ(KitSavePage(file, *MakePatternPage(w, h, bpp, dpi, s), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND),
                  KIT_SUCCESS);
}

// Replaces page (from 1) of file by bitmap, uncompressed, with the given save-option flags.
int ReplacePage(const std::string& file, const KitBitmap& bitmap, int page, uint32_t flags) {
    // The replace mode and page number travel in the save options, while the plain flags argument
    // of KitSavePage stays 0.
    KitSaveOptions so;
    so.pageNumber = page;
    so.flags = flags;
    return KitSavePage(file, bitmap, KIT_FMT_TIFF, 0, 2, 0, &so);
}

// Gives the pattern page a palette that is not grey, so a reader that ignored the stored colours
// would fail the comparison. The products wrap at 256: entry 100 gets 300 - 256 = 44, 155 and 700
// - 512 = 188. The middle channel differs for every entry, so no two colours are equal.
KitBitmapPtr PalettePage(int w, int h, int bpp) {
    auto bmp = MakePatternPage(w, h, bpp, 200, 7);
    for (size_t i = 0; i < bmp->palette.size(); ++i)
        bmp->palette[i] = KitRgbQuad{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7), 0};
    return bmp;
}

}  // namespace

// Depth, size and resolution differ from page to page, so a value carried over from a neighbouring
// page would show. Each page is read twice, by its number and by the directory offset reported for
// it, and both ways must give the saved pixels.
TEST(KitTiff, MultiPageOfMixedDepthsReadsBackExactly) {
    TestDir dir;
    const std::string file = dir.File("mixed.tif");
    std::vector<KitBitmapPtr> pages;
    pages.push_back(MakePatternPage(123, 77, 1, 300, 1));
    pages.push_back(MakePatternPage(64, 50, 4, 150, 2));
    pages.push_back(MakePatternPage(99, 61, 8, 200, 3));
    pages.push_back(PalettePage(40, 30, 8));
    pages.push_back(MakePatternPage(101, 33, 24, 72, 5));
    for (auto& p : pages) ASSERT_EQ(KitSavePage(file, *p, KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);

    EXPECT_EQ(PageCount(file), 5);
    EXPECT_EQ(TiffinfoDirectories(file), 5);
    std::vector<uint64_t> offsets;
    for (int i = 0; i < 5; ++i) {
        KitFileInfo info;
        KitLoadOptions lo = Page(i + 1);
        ASSERT_GE(KitGetFileInfo(file, info, 0, &lo), 0);
        EXPECT_EQ(info.format, KIT_FMT_TIFF);
        EXPECT_EQ(info.bitsPerPixel, pages[size_t(i)]->bitsPerPixel);
        EXPECT_EQ(info.xResolution, pages[size_t(i)]->xResolution);
        EXPECT_EQ(info.width, pages[size_t(i)]->width);
        offsets.push_back(info.directoryOffset);

        auto byNumber = Load(file, i + 1);
        ASSERT_TRUE(byNumber);
        EXPECT_TRUE(SamePixels(*byNumber, *pages[size_t(i)])) << "page " << i;
        EXPECT_EQ(byNumber->xResolution, pages[size_t(i)]->xResolution);

        KitLoadOptions at;
        // This flag makes the reader go by directoryOffset instead of the page number.
        at.flags = KIT_LOAD_BY_OFFSET;
        at.directoryOffset = info.directoryOffset;
        KitBitmap byOffset;
        ASSERT_EQ(KitLoadPage(file, byOffset, at), KIT_SUCCESS);
        EXPECT_TRUE(SamePixels(byOffset, *pages[size_t(i)]));
    }
    // std::unique only finds equal neighbours, so the offsets are sorted first. If it returns the
    // end, nothing was removed and every page has a directory of its own.
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(std::unique(offsets.begin(), offsets.end()), offsets.end());
}

TEST(KitTiff, EveryWrittenCompressionReadsBackWithItsCode) {
    // The expected code and the tiffinfo name check different things. Both Group 3 variants share
    // one name, as do the JPEG variants, so only the code reported by KitGetFileInfo tells them
    // apart.
    struct Case { int code; int bpp; bool lossless; const char* tiffinfoName; };
    const Case cases[] = {
        {KIT_FMT_TIFF_LZW, 24, true, "LZW"},
        {KIT_FMT_TIFF_PACKBITS, 8, true, "PackBits"},
        {KIT_FMT_TIFF_DEFLATE, 8, true, "AdobeDeflate"},
        {KIT_FMT_TIFF_CCITT_MH, 1, true, "CCITT RLE"},
        {KIT_FMT_TIFF_CCITT_G3_1D, 1, true, "CCITT Group 3"},
        {KIT_FMT_TIFF_CCITT_G3_2D, 1, true, "CCITT Group 3"},
        {KIT_FMT_TIFF_CCITT_G4, 1, true, "CCITT Group 4"},
        {KIT_FMT_TIFF_JPEG, 24, false, "JPEG"},
        {KIT_FMT_TIFF_JPEG_420, 24, false, "JPEG"},
        {KIT_FMT_TIFF_JPEG_422, 24, false, "JPEG"},
        {KIT_FMT_TIFF_JPEG, 8, false, "JPEG"},
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The depth is part of the name because plain JPEG occurs at both 24 and 8 bits. Depths
        // stay below 100, so different pairs of code and depth can't give the same number.
        std::string name = std::to_string(c.code * 100 + c.bpp);  // one file a case
        name += ".tif";
        const std::string file = dir.File(name);
        // Smooth content for JPEG, the noisy pattern for the lossless codecs.
        auto page = MakePatternPage(96, 64, c.bpp, 300, 9);
        // On 96 by 64 pixels the three channels peak at 95 + 63 = 158, 2 * 63 + 10 = 136 and 200,
        // and the last falls no lower than 200 - 95 = 105. Nothing wraps in a byte, so there are
        // no hard edges for JPEG to blur. An 8-bit page uses the first formula only.
        if (!c.lossless)
            for (int y = 0; y < page->height; ++y)
                for (int x = 0; x < page->width; ++x)
                    for (int ch = 0; ch < c.bpp / 8; ++ch)  // gentle gradients, no wrap-around edges
                        page->Row(y)[x * (c.bpp / 8) + ch] = uint8_t(ch == 0 ? x + y : ch == 1 ? 2 * y + 10 : 200 - x);
        ASSERT_EQ(KitSavePage(file, *page, c.code, 0, 2, 0), KIT_SUCCESS);
        KitFileInfo info;
        ASSERT_GE(KitGetFileInfo(file, info, KIT_INFO_TOTAL_PAGES), 0);
        EXPECT_EQ(info.format, c.code);
        std::string text;
        ASSERT_EQ(TiffinfoDirectories(file, &text), 1);
        EXPECT_NE(text.find(c.tiffinfoName), std::string::npos) << text;
        auto back = Load(file, 1);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->bitsPerPixel, c.bpp);
        if (c.lossless) {
            EXPECT_TRUE(SamePixels(*back, *page));
        } else {
            // JPEG doesn't return exact values, so the largest error of any channel of any pixel
            // is kept. One pixel that is off by 24 or more fails the case.
            int worst = 0;
            for (int y = 0; y < page->height; ++y)
                for (int x = 0; x < page->width; ++x) {
                    const KitRgbQuad a = PixelAt(*page, x, y), b = PixelAt(*back, x, y);
                    worst = std::max({worst, std::abs(a.red - b.red), std::abs(a.green - b.green),
                                      std::abs(a.blue - b.blue)});
                }
            EXPECT_LT(worst, 24);
        }
    }
}

// The CCITT codings describe runs of black and white and can't hold grey levels. The save has to
// report the depth rather than convert the page to two levels silently.
TEST(KitTiff, CcittRefusesPagesThatAreNotBilevel) {
    TestDir dir;
    auto page = MakePatternPage(32, 32, 8, 300);
    EXPECT_EQ(KitSavePage(dir.File("g4.tif"), *page, KIT_FMT_TIFF_CCITT_G4, 0, 2, 0), KIT_ERR_BITS_PER_PIXEL);
}

TEST(KitTiff, ReplaceSameShapeOverwritesStripsInPlace) {
    TestDir dir;
    const std::string file = dir.File("r.tif");
    WriteThreePages(file, 300, 200, 24, 300);
    const uint64_t before = SizeOf(file);
    // Seed 42 differs from the seeds of the three existing pages, so old rows left in the strips
    // would not match.
    auto fresh = MakePatternPage(300, 200, 24, 300, 42);
    ASSERT_EQ(ReplacePage(file, *fresh, 2, KIT_SAVE_REPLACE), KIT_SUCCESS);
    // The rows land in the page's own strips: the file does not grow.
    EXPECT_EQ(SizeOf(file), before);
    EXPECT_EQ(TiffinfoDirectories(file), 3);
    EXPECT_TRUE(SamePixels(*Load(file, 2), *fresh));
    EXPECT_TRUE(SamePixels(*Load(file, 1), *MakePatternPage(300, 200, 24, 300, 1)));
    EXPECT_TRUE(SamePixels(*Load(file, 3), *MakePatternPage(300, 200, 24, 300, 3)));
}

// In a TIFF file the header points to the first directory and each directory points to the next.
// Replacing page 1 therefore changes the header, replacing page 2 or 3 changes the link in the
// page before it, and the links that follow must survive. Each round builds a new file, so one
// position can't affect another.
TEST(KitTiff, ReplaceOtherShapeRelinksThePageIntoItsPlace) {
    // Every position: first, middle and last page of the chain.
    for (int target = 1; target <= 3; ++target) {
        SCOPED_TRACE(target);
        TestDir dir;
        const std::string file = dir.File("r.tif");
        for (uint32_t s = 1; s <= 3; ++s)
            ASSERT_EQ(KitSavePage(file, *MakePatternPage(80, 60, 8, 200, s), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND),
                      KIT_SUCCESS);
        // Width, height and depth all change: a row takes 8 bytes instead of 80, so the old
        // directory can't describe the new page.
        auto turned = MakePatternPage(60, 80, 1, 200, 99);
        KitSaveOptions so;
        so.pageNumber = target;
        so.flags = KIT_SAVE_REPLACE;
        ASSERT_EQ(KitSavePage(file, *turned, KIT_FMT_TIFF, 0, 2, 0, &so), KIT_SUCCESS);
        EXPECT_EQ(PageCount(file), 3);
        EXPECT_EQ(TiffinfoDirectories(file), 3);
        for (int p = 1; p <= 3; ++p) {
            auto got = Load(file, p);
            ASSERT_TRUE(got);
            const KitBitmapPtr want = p == target ? MakePatternPage(60, 80, 1, 200, 99)
                                                  : MakePatternPage(80, 60, 8, 200, uint32_t(p));
            EXPECT_TRUE(SamePixels(*got, *want));
        }
    }
}

// Directory offsets noted at the start remain usable as long as nothing overwrites the old pages.
// The kept replacement appends its data and the deletion only changes links, so relinking the
// noted offsets brings back the first three pages with their pixels intact.
TEST(KitTiff, AKeptReplacementAndARelinkBringBackEveryEarlierChain) {
    TestDir dir;
    const std::string file = dir.File("k.tif");
    WriteThreePages(file, 50, 40, 24, 200);
    KitFileInfo info;
    std::vector<uint64_t> before;
    for (int p = 1; p <= 3; ++p) {
        KitLoadOptions lo = Page(p);
        ASSERT_GE(KitGetFileInfo(file, info, 0, &lo), 0);
        before.push_back(info.directoryOffset);
    }
    const std::string bytes = ReadFileBytes(file);
    // Same shape and scheme, yet appended: the old page stays where it was.
    const KitBitmapPtr fresh = MakePatternPage(50, 40, 24, 200, 42);
    ASSERT_EQ(ReplacePage(file, *fresh, 2, KIT_SAVE_REPLACE | KIT_SAVE_KEEP_REPLACED), KIT_SUCCESS);
    // Growth shows that the new page was appended. Without the keep flag, a page of the same shape
    // would go into the old strips and the earlier pixels would be lost.
    EXPECT_GT(SizeOf(file), bytes.size());
    EXPECT_TRUE(SamePixels(*Load(file, 2), *fresh));
    ASSERT_EQ(KitDeletePage(file, 1), KIT_SUCCESS);

    // Back to the first chain, then to the pages in another order.
    ASSERT_EQ(KitTiffRelink(file, before), KIT_SUCCESS);
    EXPECT_EQ(TiffinfoDirectories(file), 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(SamePixels(*Load(file, p), *MakePatternPage(50, 40, 24, 200, uint32_t(p)))) << p;
    // The order of the list becomes the page order, and a directory left out drops from the chain.
    // Here pages 3 and 1 remain, as pages 1 and 2.
    ASSERT_EQ(KitTiffRelink(file, {before[2], before[0]}), KIT_SUCCESS);
    EXPECT_EQ(PageCount(file), 2);
    EXPECT_TRUE(SamePixels(*Load(file, 1), *MakePatternPage(50, 40, 24, 200, 3)));
    EXPECT_TRUE(SamePixels(*Load(file, 2), *MakePatternPage(50, 40, 24, 200, 1)));

    // A directory twice, or an offset that is no directory: refused, nothing written.
    const std::string linked = ReadFileBytes(file);
    // A repeated directory would make the chain loop, the second offset lies 8 bytes past the end
    // of the file, and an empty list would leave no page. The byte comparison after each call
    // proves that the refusal came before any write.
    for (const std::vector<uint64_t>& bad : {std::vector<uint64_t>{before[0], before[0]},
                                             std::vector<uint64_t>{before[0], uint64_t(SizeOf(file) + 8)},
                                             std::vector<uint64_t>{}}) {
        EXPECT_NE(KitTiffRelink(file, bad), KIT_SUCCESS);
        EXPECT_EQ(ReadFileBytes(file), linked);
    }
}

TEST(KitTiff, DeleteUnlinksOnePageAndKeepsTheLastOne) {
    TestDir dir;
    const std::string file = dir.File("d.tif");
    for (uint32_t s = 1; s <= 3; ++s)
        ASSERT_EQ(KitSavePage(file, *MakePatternPage(40, 40, 8, 200, s), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND),
                  KIT_SUCCESS);
    ASSERT_EQ(KitDeletePage(file, 2), KIT_SUCCESS);
    EXPECT_EQ(PageCount(file), 2);
    EXPECT_EQ(TiffinfoDirectories(file), 2);
    // Later pages move up after a deletion, so page 2 is now the former page 3.
    EXPECT_TRUE(SamePixels(*Load(file, 2), *MakePatternPage(40, 40, 8, 200, 3)));
    ASSERT_EQ(KitDeletePage(file, 2), KIT_SUCCESS);
    // Two refusals with different codes: the last remaining page may not be deleted, while page 5
    // doesn't exist at all. The missing page is reported as such even though only one page is
    // left.
    EXPECT_EQ(KitDeletePage(file, 1), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(KitDeletePage(file, 5), KIT_ERR_PAGE_NOT_FOUND);
    EXPECT_EQ(PageCount(file), 1);
}

TEST(KitTiff, CompactCopyReordersAndDropsDeadSpace) {
    TestDir dir;
    const std::string file = dir.File("w.tif");
    for (uint32_t s = 1; s <= 3; ++s)
        ASSERT_EQ(KitSavePage(file, *MakePatternPage(200, 100, 8, 300, s), KIT_FMT_TIFF, 0, 2,
                              KIT_SAVE_APPEND), KIT_SUCCESS);
    const uint64_t once = SizeOf(file);
    // Twenty write-backs of other-shaped pages leave their old strips behind.
    for (int i = 0; i < 20; ++i) {
        // Each page has its turn every third round, and the parity of i flips over three rounds,
        // so its successive replacements alternate in shape. Page 1 becomes 100 by 200 at i = 0,
        // 200 by 100 at i = 3, and so on. Either shape holds 20000 pixel bytes.
        KitSaveOptions so;
        so.pageNumber = 1 + i % 3;
        so.flags = KIT_SAVE_REPLACE;
        auto p = MakePatternPage(i % 2 ? 200 : 100, i % 2 ? 100 : 200, 8, 300, uint32_t(so.pageNumber));
        ASSERT_EQ(KitSavePage(file, *p, KIT_FMT_TIFF, 0, 2, 0, &so), KIT_SUCCESS);
    }
    ASSERT_GT(SizeOf(file), once * 3);
    const std::string out = dir.File("compact.tif");
    // O_EXCL makes the open fail if the file already exists, so the copy starts from an empty one.
    // The caller keeps ownership of the descriptor and closes it after the copy.
    const int fd = open(out.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // This list counts pages from 0, unlike the page numbers used for loading, saving and
    // deleting.
    ASSERT_EQ(KitCopyTiffPages(file, {2, 0, 1}, fd), KIT_SUCCESS);
    close(fd);
    // The live pages hold as many pixel bytes as at the start, so the copy may exceed the first
    // size by one percent at most.
    EXPECT_LT(SizeOf(out), once + once / 100);
    EXPECT_EQ(TiffinfoDirectories(out), 3);
    KitTiffChain chain;
    const int rfd = open(out.c_str(), O_RDONLY);
    ASSERT_TRUE(KitTiffReadChain(rfd, chain));
    close(rfd);
    EXPECT_FALSE(chain.bigTiff);
    for (int p = 0; p < 3; ++p) {
        auto got = Load(out, p + 1);
        ASSERT_TRUE(got);
        // Gives the source index for each output page: p = 0, 1, 2 yields 2, 0, 1. The + 1 below
        // turns it into a page number.
        const int from = (p + 2) % 3;  // list 2, 0, 1
        auto direct = Load(file, from + 1);
        EXPECT_TRUE(SamePixels(*got, *direct)) << p;
    }
}

// BigTIFF stores offsets in 8 bytes instead of 4, so a copy between the two forms has to rewrite
// directories and links. The pages use different compressions, and the format check on the first
// shows that it is still Group 4 after the copy.
TEST(KitTiff, BigTiffRoundTripThroughTheCompactCopy) {
    TestDir dir;
    const std::string file = dir.File("c.tif");
    auto a = MakePatternPage(64, 48, 1, 300, 1);
    auto b = MakePatternPage(64, 48, 24, 300, 2);
    ASSERT_EQ(KitSavePage(file, *a, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    ASSERT_EQ(KitSavePage(file, *b, KIT_FMT_TIFF_LZW, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    const std::string big = dir.File("big.tif"), back = dir.File("back.tif");
    int in = open(file.c_str(), O_RDONLY), out = open(big.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE(KitTiffCopyPages(in, {0, 1}, out, true));
    close(in);
    close(out);
    std::string text;
    ASSERT_EQ(TiffinfoDirectories(big, &text), 2);
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(big, info, KIT_INFO_TOTAL_PAGES), 0);
    EXPECT_TRUE(info.bigTiff);
    EXPECT_EQ(info.format, KIT_FMT_TIFF_CCITT_G4);
    EXPECT_TRUE(SamePixels(*Load(big, 1), *a));
    EXPECT_TRUE(SamePixels(*Load(big, 2), *b));
    // And back to classic.
    in = open(big.c_str(), O_RDONLY);
    out = open(back.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    // The order is reversed on the way back, so b is expected first. info still holds true for
    // bigTiff from the earlier file, so the check below also shows that the call resets it.
    ASSERT_TRUE(KitTiffCopyPages(in, {1, 0}, out, false));
    close(in);
    close(out);
    ASSERT_GE(KitGetFileInfo(back, info, KIT_INFO_TOTAL_PAGES), 0);
    EXPECT_FALSE(info.bigTiff);
    EXPECT_TRUE(SamePixels(*Load(back, 1), *b));
    EXPECT_TRUE(SamePixels(*Load(back, 2), *a));
}

// The header fixes the offset size for the whole file, so the second save must follow the existing
// form even though it doesn't pass the BigTIFF flag.
TEST(KitTiff, AppendingToABigTiffKeepsItBig) {
    TestDir dir;
    const std::string file = dir.File("b.tif");
    auto p = MakePatternPage(50, 40, 8, 100);
    ASSERT_EQ(KitSavePage(file, *p, KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND | KIT_SAVE_BIGTIFF), KIT_SUCCESS);
    ASSERT_EQ(KitSavePage(file, *p, KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(file, info, KIT_INFO_TOTAL_PAGES), 0);
    EXPECT_TRUE(info.bigTiff);
    EXPECT_EQ(info.totalPages, 2);
    EXPECT_EQ(TiffinfoDirectories(file), 2);
}

namespace {

// A hand-made little-endian classic TIFF with one page of the given tags.
std::string HandMadeTiff(uint32_t width, uint32_t height, uint16_t compression, uint32_t stripBytes) {
    // The length is given because the mark ends in a zero byte, which would otherwise end the
    // string early. II stands for little-endian, which is why both lambdas put the low byte first.
    std::string f = std::string("II*\0", 4);
    auto u16 = [&](uint16_t v) { f.push_back(char(v & 255)); f.push_back(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.push_back(char((v >> (8 * i)) & 255)); };
    // The first directory follows directly after the 8-byte header.
    u32(8);
    struct E { uint16_t tag, type; uint32_t count, value; };
    // The strip starts after the header, the entry count, nine entries of 12 bytes and the link to
    // the next directory: 8 + 2 + 108 + 4 = 122. Adding an entry means changing the 9 here and in
    // the count written below.
    const uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
    // Entries must be in ascending tag order. Type 3 is a 16-bit value and type 4 a 32-bit one; in
    // little-endian order a short written as 32 bits still has its bytes at the front of the
    // field, so one loop serves both. All rows form a single strip.
    const E entries[] = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, compression},
        {262, 3, 1, 1}, {273, 4, 1, dataAt}, {277, 3, 1, 1}, {278, 4, 1, height}, {279, 4, 1, stripBytes},
    };
    u16(9);
    for (const E& e : entries) { u16(e.tag); u16(e.type); u32(e.count); u32(e.value); }
    // A zero link ends the chain after this one page.
    u32(0);
    // The data is 4096 bytes long whatever size the tags claim.
    f.append(std::string(4096, '\x55'));
    return f;
}

}  // namespace

TEST(KitTiff, MalformedFilesGiveCodesNotCrashes) {
    TestDir dir;
    auto good = MakePatternPage(200, 150, 24, 300);
    const std::string whole = dir.File("whole.tif");
    ASSERT_EQ(KitSavePage(whole, *good, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
    const std::string bytes = ReadFileBytes(whole);

    struct Case { const char* name; std::string content; bool infoFails; int loadResult; };
    // The huge page has readable tags, so its information is returned, but 100000 * 100000 pixels
    // are too many to load. The unknown case has 64 * 64 = 4096 bytes, exactly the strip size, so
    // its compression code is the only thing wrong. The last case keeps a header whose directory
    // offset points past the end.
    const Case cases[] = {
        {"empty.tif", "", true, KIT_ERR_FILE_FORMAT},
        {"text.tif", "This is a text file, not an image.\n", true, KIT_ERR_FILE_FORMAT},
        {"truncated.tif", bytes.substr(0, bytes.size() / 2), true, KIT_ERR_FILE_FORMAT},
        {"huge.tif", HandMadeTiff(100000, 100000, 1, 4096), false, KIT_ERR_TOO_LARGE},
        {"unknown.tif", HandMadeTiff(64, 64, 12345, 4096), true, KIT_ERR_COMPRESSION},
        {"header-only.tif", bytes.substr(0, 8), true, KIT_ERR_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        WriteFileBytes(path, c.content);
        KitFileInfo info;
        const int rc = KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES);
        EXPECT_EQ(rc < 0, c.infoFails) << rc;
        // A new bitmap for each case shows that a failed load leaves nothing allocated.
        KitBitmap bmp;
        const int load = KitLoadPage(path, bmp, Page(1));
        EXPECT_EQ(load, c.loadResult);
        EXPECT_FALSE(bmp.IsAllocated());
    }
    KitFileInfo info;
    // A missing file has its own code, distinct from a file that exists but can't be read as an
    // image.
    EXPECT_EQ(KitGetFileInfo(dir.File("missing.tif"), info, 0), KIT_ERR_FILE_NOT_FOUND);
}
