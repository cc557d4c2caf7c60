// The PDF print document, read back with poppler and qpdf: every depth's
// exact pixels, the paper size, the placement at the printable area's
// corner, and the failures.
#include "print_document.h"

#include "page_image.h"
#include "print_test_env.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace {

// Writes print documents with WritePrintDocument and checks the resulting PDF with outside tools,
// so the writer is not judged by its own code. WriteToFile feeds the writer's chunks to a file and
// returns the writer's code, or -100 when the file itself cannot be opened or closed. The pixel
// test takes the image back out with ExtractImageRgb and compares it with the source bitmap, while
// the placement test renders the pages and measures their ink. The failure cases need no file and
// pass a callback straight to the writer.
int WriteToFile(const CPrintBitmapSource& pages, const CPrintPageFrame& frame, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -100;
    const int rc = WritePrintDocument(pages, frame, [f](const uint8_t* data, size_t size) {
        return std::fwrite(data, 1, size, f) == size;
    });
    // Buffered bytes may reach the disk only at fclose, so a failure there counts even when the
    // writer reported success.
    return std::fclose(f) == 0 ? rc : -100;
}

// A frame where one printer pixel is one point: paper and printable area w x h.
CPrintPageFrame PointFrame(int w, int h) {
    CPrintPageFrame frame;
    frame.paperWidthPt = w;
    frame.paperHeightPt = h;
    frame.printableWidth = w;
    frame.printableHeight = h;
    frame.resolutionDpi = 72;
    return frame;
}

struct Rgb { uint8_t r, g, b; };

// The first image of the document as pdfimages decodes it (PBM, PGM or PPM).
bool ExtractImageRgb(const std::string& pdf, int& width, int& height, std::vector<Rgb>& pixels) {
    // A folder of its own means the listing below holds nothing but what pdfimages wrote.
    TestDir dir;
    if (RunCommand("pdfimages '" + pdf + "' '" + dir.File("i") + "' 2>/dev/null") != 0) return false;
    const std::vector<std::string> names = dir.List();
    if (names.empty()) return false;
    const std::string image = ReadFileBytes(dir.File(names.front()));
    // Header: magic, width, height, maxval (none for PBM), then one whitespace byte.
    if (image.size() < 2 || image[0] != 'P') return false;
    const char kind = image[1];
    // A raw PBM (P4) has no maxval, so only width and height are read; P5 and P6 have three
    // numbers.
    const int fields = kind == '4' ? 2 : 3;
    int values[3] = {0, 0, 0};
    size_t at = 2;
    for (int f = 0; f < fields; ++f) {
        while (at < image.size() && std::isspace(static_cast<unsigned char>(image[at]))) ++at;
        if (at >= image.size() || !std::isdigit(static_cast<unsigned char>(image[at]))) return false;
        while (at < image.size() && std::isdigit(static_cast<unsigned char>(image[at])))
            values[f] = values[f] * 10 + (image[at++] - '0');
    }
    width = values[0];
    height = values[1];
    const int maxval = kind == '4' ? 1 : values[2];
    const size_t consumed = at;
    // Exactly one byte is skipped after the last number: pixel data may begin with a value such as
    // 10 or 32, which a whitespace loop would swallow.
    const size_t start = consumed + 1;
    pixels.assign(size_t(width) * size_t(height), Rgb{});
    // PBM rows are padded to whole bytes: 37 pixels take 5 bytes, so 23 rows need 115.
    const size_t pbmRow = (size_t(width) + 7) / 8;
    const size_t need = kind == '4' ? pbmRow * size_t(height) : size_t(width) * size_t(height) * (kind == '6' ? 3 : 1);
    // The size is checked here because the byte lookup below has no bounds check. A maxval of 255
    // guarantees one byte per sample.
    if (image.size() < start + need || (kind != '4' && maxval != 255)) return false;
    const auto byte = [&](size_t i) { return uint8_t(image[start + i]); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (kind == '4') {
                // In PBM a set bit is black and the leftmost pixel is the highest bit: x = 10 is
                // in byte 1 of its row, shifted down by 5.
                const uint8_t v = (byte(size_t(y) * pbmRow + size_t(x) / 8) >> (7 - x % 8)) & 1 ? 0 : 255;
                pixels[i] = Rgb{v, v, v};
            } else if (kind == '5') {
                pixels[i] = Rgb{byte(i), byte(i), byte(i)};
            } else {
                pixels[i] = Rgb{byte(3 * i), byte(3 * i + 1), byte(3 * i + 2)};
            }
        }
    return true;
}

class EveryDepth : public ::testing::TestWithParam<int> {};

TEST_P(EveryDepth, EmbedsTheExactPixels) {
    const int bpp = GetParam();
    // At 1 bit per pixel a row of 37 leaves 3 spare bits in its fifth byte; at 4 bits it ends in
    // half a byte.
    const int w = 37, h = 23;  // odd widths exercise the padded rows
    std::shared_ptr<KitBitmap> expected(MakePatternPage(w, h, bpp, 72, uint32_t(bpp)));
    CPrintPageSource source;
    source.count = 1;
    source.getPage = [&](int) {
        auto page = std::make_unique<CPageImage>();
        // The page takes ownership of the bitmap it is given, so it gets a copy and the expected
        // one stays available for the comparison at the end.
        page->Attach(std::make_unique<KitBitmap>(CopyOf(*expected)));
        return page;
    };
    TestDir dir;
    const std::string pdf = dir.File("depth.pdf");
    ASSERT_EQ(WriteToFile(PrintBitmapsOf(source), PointFrame(w, h), pdf), PRINT_OK);
    // qpdf exits with a nonzero code for warnings as well as errors, so either fails the test.
    EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1"), 0) << "a structurally sound PDF";
    int rw = 0, rh = 0;
    std::vector<Rgb> pixels;
    ASSERT_TRUE(ExtractImageRgb(pdf, rw, rh, pixels));
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // Mismatches are counted and reported once, instead of up to 851 separate failures for one bad
    // image.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const KitRgbQuad e = PixelAt(*expected, x, y);
            const Rgb& g = pixels[size_t(y) * size_t(w) + size_t(x)];
            wrong += g.r != e.red || g.g != e.green || g.b != e.blue;
        }
    EXPECT_EQ(wrong, 0) << bpp << " bits per pixel";
}

INSTANTIATE_TEST_SUITE_P(Depths, EveryDepth, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(PrintDocument, PagesSitAtTheCornerOfThePrintableAreaOnThePaper) {
    // A4 at 300 dpi with 18 pt side and 36 pt top margins; a 2 x 1 inch page.
    CPrintPageFrame frame;
    frame.paperWidthPt = 595.2756;
    frame.paperHeightPt = 841.8898;
    frame.printableLeftPt = 18;
    frame.printableTopPt = 36;
    // Both side margins come off the width, 559 * 300 / 72 = 2329 printer pixels in whole numbers;
    // top and bottom margins of 36 points leave a height of 3208.
    frame.printableWidth = (595 - 36) * 300 / 72;
    frame.printableHeight = (842 - 72) * 300 / 72;
    frame.resolutionDpi = 300;
    TestDir dir;
    const std::string pdf = dir.File("a4.pdf");
    ASSERT_EQ(WriteToFile(MakeBitmapSource({{400, 200, 1, 200}, {400, 200, 24, 200}}), frame, pdf), PRINT_OK);
    ASSERT_EQ(PdfPageCount(pdf), 2);
    double pw = 0, ph = 0;
    ASSERT_TRUE(PdfPageSize(pdf, 2, pw, ph));
    EXPECT_NEAR(pw, 595.28, 0.01);
    EXPECT_NEAR(ph, 841.89, 0.01);
    for (int page : {1, 2}) {
        InkBox box;
        ASSERT_TRUE(PdfInkBox(pdf, page, 72, box)) << page;
        EXPECT_NEAR(box.left, 18, 1) << page;
        EXPECT_NEAR(box.top, 36, 1) << page;
        EXPECT_NEAR(box.right - box.left, 144, 1) << page;
        EXPECT_NEAR(box.bottom - box.top, 72, 1) << page;
    }
    // 400 pixels across 2 inches is 200 per inch: the image keeps its own pixels and is not
    // resampled to the printer's 300 dpi.
    for (const PdfImageInfo& image : PdfImages(pdf)) EXPECT_NEAR(image.xPpi, 200, 1) << "physical size";
}

TEST(PrintDocument, Failures) {
    const CPrintPageFrame frame = PointFrame(100, 100);
    const auto accept = [](const uint8_t*, size_t) { return true; };
    EXPECT_EQ(WritePrintDocument(CPrintBitmapSource{}, frame, accept), PRINT_NO_PAGES);
    // A default frame has no usable paper or resolution set, and must be refused even though the
    // page is good.
    EXPECT_EQ(WritePrintDocument(MakeBitmapSource({{10, 10}}), CPrintPageFrame{}, accept), PRINT_BAD_SETTINGS);
    CPrintPageSource unreadable = MakePageSource({{10, 10}, {10, 10}});
    const auto inner = unreadable.getPage;
    unreadable.getPage = [inner](int i) { return i == 1 ? nullptr : inner(i); };
    EXPECT_EQ(WritePrintDocument(PrintBitmapsOf(unreadable), frame, accept), PRINT_PAGE_UNREADABLE);
    // The count is already 1 when compared, so the callback refuses the very first chunk, and the
    // writer has to report that refusal as its result.
    size_t calls = 0;
    EXPECT_EQ(WritePrintDocument(MakeBitmapSource({{300, 300}}), frame,
                                 [&](const uint8_t*, size_t) { return ++calls < 1; }),
              PRINT_WRITE_FAILED);
}

}  // namespace
