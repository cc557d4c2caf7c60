// Single-page codecs of the imaging kit: round trips of generated pages through
// JPEG, JPEG 2000, PNG, BMP, GIF and PNM, quality and resolution, files read
// back by independent tools where installed (libjpeg-turbo-progs,
// libopenjp2-tools, netpbm), files other writers make, and damaged or absurd
// input.
#include "kit_codecs.h"
#include "test_support.h"
#include "unique_fd.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Loads by container, as the dispatcher does after sniffing.
int LoadAny(const std::string& path, KitContainer container, KitBitmap& page) {
    // The container comes from the caller and not from the bytes. That lets the bad-input tests
    // hand plain text to the PNG reader, say, and see that codec refuse it. JPEG and JPEG 2000
    // have loaders of their own; the rest share KitRasterLoad, which needs the container passed on
    // to know which format to parse.
    switch (container) {
        case KitContainer::Jpeg: return KitJpegLoad(path, page);
        case KitContainer::Jpeg2000: return KitJ2kLoad(path, page);
        default: return KitRasterLoad(path, container, page);
    }
}

// Must route containers the same way as LoadAny. The tests compare the depth and size reported
// here with the page LoadAny returns for the same file, which means little if two different codecs
// answered.
int InfoAny(const std::string& path, KitContainer container, KitFileInfo& info) {
    switch (container) {
        case KitContainer::Jpeg: return KitJpegInfo(path, info);
        case KitContainer::Jpeg2000: return KitJ2kInfo(path, info);
        default: return KitRasterInfo(path, container, info);
    }
}

// Every pixel shows the same colour (whatever the depths and palettes).
::testing::AssertionResult SameColours(const KitBitmap& a, const KitBitmap& b) {
    // The sizes are compared first because the loop below walks a's dimensions and reads b at the
    // same places; a smaller b would be read outside its rows. Resolution is not compared, so
    // tests that care about it check it on their own.
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "size " << a.width << "x" << a.height << " vs " << b.width << "x"
                                             << b.height;
    // PixelAt turns each pixel into a colour, so a 1-bit page and its 24-bit copy compare equal
    // although their row bytes differ. The scan stops at the first difference and names it, which
    // keeps a failure message to one line.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(PixelAt(a, x, y) == PixelAt(b, x, y)))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

// Mean absolute difference per channel, 0..255.
double MeanError(const KitBitmap& a, const KitBitmap& b) {
    // There is no size check here: b must be at least as large as a, and the average is taken over
    // a's pixels. One pixel that is off by 3 in red and exact in the other two channels gives 3 /
    // 3 = 1.0.
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const KitRgbQuad p = PixelAt(a, x, y), q = PixelAt(b, x, y);
            sum += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
        }
    return sum / (3.0 * a.width * a.height);
}

// A page of smooth gradients, what lossy coders are made for (8, 16, 24 or 32 bits).
KitBitmapPtr MakeSmoothPage(int width, int height, int bitsPerPixel, int dpi) {
    // Width and height must both be at least 2, since the gradients divide by width - 1 and height
    // - 1. Depths below 8 are not handled: 1 or 4 bits would reach the default branch with n = 0.
    // Callers use MakePatternPage for those.
    auto page = std::make_unique<KitBitmap>();
    EXPECT_EQ(KitAllocBitmap(*page, width, height, bitsPerPixel), KIT_SUCCESS);
    page->xResolution = page->yResolution = dpi;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red runs across and green runs down, each from 0 to 255. With a width of 64, column
            // 0 gives 0, column 32 gives 32 * 255 / 63 = 129 and column 63 gives 255.
            const uint8_t r = uint8_t(x * 255 / (width - 1)), g = uint8_t(y * 255 / (height - 1));
            // The wave stays between 28 and 228, so the cast to a byte cannot wrap round and put a
            // hard edge into a page that is meant to be smooth.
            const uint8_t b = uint8_t(128 + 100 * std::sin((x + y) / 9.0));
            uint8_t* row = page->Row(y);
            switch (bitsPerPixel) {
                case 8: row[x] = uint8_t((r + g + b) / 3); break;
                case 16: {
                    // Five bits per channel with blue lowest and red at bit 10, stored low byte
                    // first. Pure red gives 31 << 10 = 0x7C00, that is the bytes 00 7C. The low
                    // three bits of each channel are dropped here, before a codec ever sees the
                    // page.
                    const unsigned v = unsigned(b >> 3) | unsigned(g >> 3) << 5 | unsigned(r >> 3) << 10;
                    row[2 * x] = uint8_t(v);
                    row[2 * x + 1] = uint8_t(v >> 8);
                    break;
                }
                default: {
                    // Here n is 3 or 4. At 32 bits the fourth byte of each pixel is not written
                    // and keeps what KitAllocBitmap left there.
                    const int n = bitsPerPixel / 8;
                    row[n * x] = b; row[n * x + 1] = g; row[n * x + 2] = r;
                }
            }
        }
    return page;
}

std::vector<KitRgbQuad> ColourPalette(int bitsPerPixel) {
    // One entry for each index the depth can hold, with the products wrapping at 256. Since 37 is
    // odd, i * 37 takes a different value for each of the 256 possible indices, so no two entries
    // are equal and a wrong index shows up as a wrong colour. Entry 1 is blue 37, green 244, red
    // 98.
    std::vector<KitRgbQuad> palette(size_t(1) << bitsPerPixel);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = KitRgbQuad{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 91 + 7), 0};
    return palette;
}

// Grey means that MakePage leaves the page as MakePatternPage built it, which is also what the
// cases at 16, 24 and 32 bits ask for. WhiteFirst has just two entries and is therefore meant for
// 1-bit pages only.
enum class Palette { Grey, Colour, WhiteFirst };

KitBitmapPtr MakePage(int bitsPerPixel, Palette palette, int dpi) {
    // The odd width makes rows end inside a byte at low depths: 37 pixels are 4 bytes and 5 bits
    // at 1 bit, and 18 and a half bytes at 4 bits. At 24 bits a row is 111 bytes, not a multiple
    // of four, so row padding gets exercised too.
    KitBitmapPtr page = MakePatternPage(37, 23, bitsPerPixel, dpi);
    if (palette == Palette::Colour) page->palette = ColourPalette(bitsPerPixel);
    if (palette == Palette::WhiteFirst) page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    return page;
}

// Serves both as the file extension and as the label in traces and failure messages.
const char* Name(KitContainer c) {
    switch (c) {
        case KitContainer::Jpeg: return "jpg";
        case KitContainer::Jpeg2000: return "jp2";
        case KitContainer::Png: return "png";
        case KitContainer::Bmp: return "bmp";
        case KitContainer::Gif: return "gif";
        case KitContainer::Pnm: return "pnm";
        default: return "bin";
    }
}

// The name goes into the shell command unquoted, so it has to be a single plain word. The shell's
// own lookup is used, which means a tool counts as present exactly when RunCommand could start it
// by that name.
bool HaveTool(const std::string& tool) { return RunCommand("command -v " + tool + " >/dev/null 2>&1") == 0; }

// ---------------------------------------------------------------- lossless round trips

struct LosslessCase {
    KitContainer container;
    int bitsPerPixel;
    Palette palette;
    int loadedBits;   // depth of the page read back
    bool exactBits;   // indices and palette come back as they were
    // When false, the page read back must report 0 on both axes, although it was saved with 300.
    // An invented default resolution would fail the test just as a lost one does in the other
    // cases.
    bool keepsDpi;
    int format;       // code the file information reports
};

// GoogleTest finds this operator and uses it to describe the parameter of a failing case; without
// it the message would be a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const LosslessCase& c) {
    return os << Name(c.container) << " " << c.bitsPerPixel << " bits, palette " << int(c.palette);
}

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessCase> {};

// The file is examined twice: once through the information call, which has to agree with what was
// saved, and once through a full load. The depth expected in both is loadedBits and not the depth
// of the source page, because several formats widen it.
TEST_P(LosslessRoundTrip, PixelsDepthAndResolutionComeBack) {
    const LosslessCase& c = GetParam();
    TestDir dir;
    const std::string path = dir.File(std::string("page.") + Name(c.container));
    KitBitmapPtr page = MakePage(c.bitsPerPixel, c.palette, 300);
    ASSERT_TRUE(page);
    // For JPEG 2000, true asks for the JP2 file form and false, used elsewhere in these tests, for
    // the bare code stream. The factor 2 has to be lossless here, since the pixels are compared
    // exactly further down.
    const int saved = c.container == KitContainer::Jpeg2000 ? KitJ2kSave(path, *page, true, 2)
                                                             : KitRasterSave(path, *page, c.container);
    ASSERT_EQ(saved, KIT_SUCCESS);

    KitFileInfo info;
    ASSERT_EQ(InfoAny(path, c.container, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, page->width);
    EXPECT_EQ(info.height, page->height);
    EXPECT_EQ(info.bitsPerPixel, c.loadedBits);
    EXPECT_EQ(info.totalPages, 1);
    EXPECT_EQ(info.fileSize, ReadFileBytes(path).size());

    KitBitmap back;
    ASSERT_EQ(LoadAny(path, c.container, back), KIT_SUCCESS);
    EXPECT_EQ(back.bitsPerPixel, c.loadedBits);
    EXPECT_TRUE(SameColours(*page, back));
    // Where the depth changes, only the colours can be compared. A 32-bit page saved as PNG comes
    // back with 24 bits, so SamePixels would fail there while SameColours still holds.
    if (c.exactBits) {
        EXPECT_TRUE(SamePixels(*page, back));
    }
    EXPECT_EQ(back.xResolution, c.keepsDpi ? 300 : 0);
    EXPECT_EQ(back.yResolution, c.keepsDpi ? 300 : 0);
}

// PNM has no palette, which explains its rows. A 1-bit file fixes 0 as white, so only the
// white-first page keeps its indices; 4-bit grey widens to 8 bits and a colour palette turns into
// 24 bits. JPEG 2000 likewise comes back as 8-bit grey or 24-bit colour at the low depths.
INSTANTIATE_TEST_SUITE_P(
    Codecs, LosslessRoundTrip,
    ::testing::Values(
        LosslessCase{KitContainer::Png, 1, Palette::Grey, 1, true, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 1, Palette::WhiteFirst, 1, true, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 4, Palette::Colour, 4, true, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 8, Palette::Grey, 8, true, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 8, Palette::Colour, 8, true, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 16, Palette::Grey, 24, false, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 24, Palette::Grey, 24, true, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Png, 32, Palette::Grey, 24, false, true, KIT_FMT_PNG},
        LosslessCase{KitContainer::Bmp, 1, Palette::WhiteFirst, 24, false, true, KIT_FMT_BMP},
        LosslessCase{KitContainer::Bmp, 8, Palette::Colour, 24, false, true, KIT_FMT_BMP},
        LosslessCase{KitContainer::Bmp, 24, Palette::Grey, 24, true, true, KIT_FMT_BMP},
        LosslessCase{KitContainer::Bmp, 32, Palette::Grey, 24, false, true, KIT_FMT_BMP},
        LosslessCase{KitContainer::Gif, 1, Palette::Grey, 1, true, false, KIT_FMT_GIF},
        LosslessCase{KitContainer::Gif, 4, Palette::Colour, 4, true, false, KIT_FMT_GIF},
        LosslessCase{KitContainer::Gif, 8, Palette::Colour, 8, true, false, KIT_FMT_GIF},
        LosslessCase{KitContainer::Pnm, 1, Palette::WhiteFirst, 1, true, false, KIT_FMT_PNM},
        LosslessCase{KitContainer::Pnm, 1, Palette::Grey, 1, false, false, KIT_FMT_PNM},
        LosslessCase{KitContainer::Pnm, 4, Palette::Grey, 8, false, false, KIT_FMT_PNM},
        LosslessCase{KitContainer::Pnm, 8, Palette::Grey, 8, true, false, KIT_FMT_PNM},
        LosslessCase{KitContainer::Pnm, 8, Palette::Colour, 24, false, false, KIT_FMT_PNM},
        LosslessCase{KitContainer::Pnm, 24, Palette::Grey, 24, true, false, KIT_FMT_PNM},
        LosslessCase{KitContainer::Jpeg2000, 1, Palette::Grey, 8, false, true, KIT_FMT_JP2},
        LosslessCase{KitContainer::Jpeg2000, 4, Palette::Colour, 24, false, true, KIT_FMT_JP2},
        LosslessCase{KitContainer::Jpeg2000, 8, Palette::Grey, 8, true, true, KIT_FMT_JP2},
        LosslessCase{KitContainer::Jpeg2000, 24, Palette::Grey, 24, true, true, KIT_FMT_JP2}));

// The first page is a 24-bit copy of a palette page, so it has at most 256 colours but no palette
// to copy. The codec has to gather the colours itself, and is then held to an exact match.
TEST(KitCodecs, GifOfAColourPageKeepsUpToTwoHundredFiftySixColoursExactly) {
    TestDir dir;
    KitBitmapPtr palette = MakePage(8, Palette::Colour, 0);
    KitBitmap colour;
    ASSERT_EQ(KitAllocBitmap(colour, palette->width, palette->height, 24), KIT_SUCCESS);
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            const KitRgbQuad c = PixelAt(*palette, x, y);
            // Copying three bytes works because the quad starts with blue, green and red, the same
            // order as a 24-bit row; the fourth member is left behind.
            std::memcpy(colour.Row(y) + 3 * x, &c, 3);
        }
    const std::string exact = dir.File("exact.gif"), many = dir.File("many.gif");
    ASSERT_EQ(KitRasterSave(exact, colour, KitContainer::Gif), KIT_SUCCESS);
    KitBitmap back;
    ASSERT_EQ(KitRasterLoad(exact, KitContainer::Gif, back), KIT_SUCCESS);
    EXPECT_TRUE(SameColours(colour, back));

    // Far more than 256 colours: quantised, close but not exact.
    KitBitmapPtr smooth = MakeSmoothPage(64, 48, 24, 0);
    ASSERT_EQ(KitRasterSave(many, *smooth, KitContainer::Gif), KIT_SUCCESS);
    // The bitmap still holds the first page at this point, so this load also has to replace an
    // earlier page completely.
    ASSERT_EQ(KitRasterLoad(many, KitContainer::Gif, back), KIT_SUCCESS);
    EXPECT_EQ(back.bitsPerPixel, 8);
    EXPECT_LT(MeanError(*smooth, back), 10.0);
}

// The page is saved with 200 dots per inch but must come back with 0. A bare code stream has no
// place for a resolution; that belongs to the JP2 form around it.
TEST(KitCodecs, J2kCodeStreamRoundTripHasNoResolution) {
    TestDir dir;
    const std::string path = dir.File("page.j2k");
    KitBitmapPtr page = MakePatternPage(40, 30, 24, 200);
    ASSERT_EQ(KitJ2kSave(path, *page, false, 2), KIT_SUCCESS);
    const std::string bytes = ReadFileBytes(path);
    // The loader is called directly by these tests, so recognition needs its own check: the file
    // starts with the code stream's marker and not with the JP2 signature.
    EXPECT_EQ(KitSniffContainer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              KitContainer::Jpeg2000);
    KitFileInfo info;
    ASSERT_EQ(KitJ2kInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, KIT_FMT_J2K);
    KitBitmap back;
    ASSERT_EQ(KitJ2kLoad(path, back), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(*page, back));
    EXPECT_EQ(back.xResolution, 0);
}

TEST(KitCodecs, ResolutionsRoundTripPerAxis) {
    TestDir dir;
    // The two axes differ in every case, so a codec that swaps them or copies one to the other is
    // caught.
    struct Case { KitContainer container; int xDpi, yDpi; };
    for (const Case& c : {Case{KitContainer::Png, 600, 300}, Case{KitContainer::Bmp, 200, 100},
                          Case{KitContainer::Jpeg, 400, 150}, Case{KitContainer::Jpeg2000, 300, 1200}}) {
        SCOPED_TRACE(Name(c.container));
        KitBitmapPtr page = MakeSmoothPage(32, 32, 24, 0);
        page->xResolution = c.xDpi;
        page->yResolution = c.yDpi;
        const std::string path = dir.File(std::string("dpi.") + Name(c.container));
        const int saved = c.container == KitContainer::Jpeg       ? KitJpegSave(path, *page, 444, 0)
                          : c.container == KitContainer::Jpeg2000 ? KitJ2kSave(path, *page, true, 0)
                                                                   : KitRasterSave(path, *page, c.container);
        ASSERT_EQ(saved, KIT_SUCCESS);
        KitFileInfo info;
        ASSERT_EQ(InfoAny(path, c.container, info), KIT_SUCCESS);
        // Equality is exact, which demands rounding in formats that store whole pixels per metre,
        // such as PNG and BMP. 600 dots per inch become 23622 per metre, and 23622 * 0.0254 is
        // 599.9988; cutting off the fraction would report 599.
        EXPECT_EQ(info.xResolution, c.xDpi);
        EXPECT_EQ(info.yResolution, c.yDpi);
    }
}

// A 32 x 16 code stream with chroma at half size both ways and no colour
// space stated: luma 100 + x, blue-difference 128, red-difference 200.
void WriteSubsampledJ2k(const std::string& path) {
    opj_image_cmptparm_t parts[3] = {};
    // Component 0 has full size. The other two have a step of 2 in both directions and so hold 16
    // x 8 samples for the same 32 x 16 area.
    for (int c = 0; c < 3; ++c) {
        parts[c].dx = parts[c].dy = c == 0 ? 1 : 2;
        parts[c].w = c == 0 ? 32 : 16;
        parts[c].h = c == 0 ? 16 : 8;
        parts[c].prec = 8;
    }
    // With the colour space left unspecified, the loader has only the component layout to tell it
    // that these are luma and chroma and not red, green and blue.
    opj_image_t* image = opj_image_create(3, parts, OPJ_CLRSPC_UNSPECIFIED);
    // Creating the image sets up the components but not its extent on the reference grid. The
    // encoder takes the picture size from these fields, so they must be filled in before setup.
    image->x1 = 32;
    image->y1 = 16;
    for (uint32_t i = 0; i < 32 * 16; ++i) image->comps[0].data[i] = OPJ_INT32(100 + i % 32);
    // The chroma planes are flat, so the way the loader widens them, by repeating or by
    // interpolating, makes no difference to the expected colours.
    for (uint32_t i = 0; i < 16 * 8; ++i) {
        image->comps[1].data[i] = 128;
        image->comps[2].data[i] = 200;
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // The rate stays at the library default of 0, which means lossless for the single layer. The
    // loader therefore meets exactly the samples written above, and the test's tolerance only has
    // to cover the colour conversion.
    parameters.numresolution = 3;
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // A failed ASSERT leaves just this helper, which is why the function must return void. The
    // caller carries on and then fails at its own load check.
    ASSERT_TRUE(opj_setup_encoder(codec, &parameters, image));
    ASSERT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream));
    // Destroying the stream closes the file, so it has to happen before the caller opens the path
    // for reading.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
}

TEST(KitCodecs, SubsampledJ2kChromaIsWidenedAndConverted) {
    TestDir dir;
    const std::string path = dir.File("ycc.j2k");
    WriteSubsampledJ2k(path);
    KitBitmap page;
    ASSERT_EQ(KitJ2kLoad(path, page), KIT_SUCCESS);
    ASSERT_EQ(page.width, 32);
    ASSERT_EQ(page.height, 16);
    ASSERT_EQ(page.bitsPerPixel, 24);
    // Steps of 5 and 3 land on odd and even places alike, so pixels at either position over a
    // chroma sample are checked.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 32; x += 3) {
            // Blue-difference 128 is neutral and red-difference 200 is 72 above neutral. At x = 0
            // that gives red 100 + 100.9 = 201, green 100 - 51.4 = 49 and blue 100. The brightest
            // red checked, at x = 30, is about 231, so clipping never hides a wrong factor.
            const double luma = 100 + x;
            const KitRgbQuad got = PixelAt(page, x, y);
            EXPECT_NEAR(got.red, luma + 1.402 * 72, 1) << x << "," << y;
            EXPECT_NEAR(got.green, luma - 0.714136 * 72, 1) << x << "," << y;
            EXPECT_NEAR(got.blue, luma, 1) << x << "," << y;
        }
}

// ---------------------------------------------------------------- JPEG

struct JpegCase {
    int bitsPerPixel;
    // Handed to KitJpegSave as 444, 422 or 420. A grey page has a single component and nothing to
    // thin out, so the 8-bit case asks for 420 and still expects the plain KIT_FMT_JPEG back.
    int subsampling;
    int format;      // code read back
    int loadedBits;
};

class JpegRoundTrip : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegRoundTrip, SubsamplingCodeDepthAndPixelsWithinTolerance) {
    const JpegCase& c = GetParam();
    TestDir dir;
    const std::string path = dir.File("page.jpg");
    // MakeSmoothPage writes whole bytes per pixel and cannot build 1 or 4-bit rows, hence the
    // pattern page for those. Both sides, 64 and 48, are multiples of 16, so 4:2:0 blocks fill the
    // page without padding.
    KitBitmapPtr page = c.bitsPerPixel >= 8 ? MakeSmoothPage(64, 48, c.bitsPerPixel, 300)
                                            : MakePatternPage(64, 48, c.bitsPerPixel, 300);
    ASSERT_EQ(KitJpegSave(path, *page, c.subsampling, 2), KIT_SUCCESS);
    KitFileInfo info;
    ASSERT_EQ(KitJpegInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, c.format);
    // Pages come back in one of two depths: the 1, 4 and 8-bit cases as 8 bits, the 16, 24 and
    // 32-bit cases as 24.
    EXPECT_EQ(info.bitsPerPixel, c.loadedBits);
    EXPECT_EQ(info.xResolution, 300);
    KitBitmap back;
    ASSERT_EQ(KitJpegLoad(path, back), KIT_SUCCESS);
    EXPECT_EQ(back.bitsPerPixel, c.loadedBits);
    EXPECT_EQ(back.yResolution, 300);
    // Best quality; 1 and 4-bit pattern pages are black-and-white noise, the hardest case.
    EXPECT_LT(MeanError(*page, back), c.bitsPerPixel >= 8 ? 2.0 : 12.0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, JpegRoundTrip,
                         ::testing::Values(JpegCase{24, 444, KIT_FMT_JPEG, 24}, JpegCase{24, 420, KIT_FMT_JPEG_420, 24},
                                           JpegCase{24, 422, KIT_FMT_JPEG_422, 24}, JpegCase{8, 420, KIT_FMT_JPEG, 8},
                                           JpegCase{1, 444, KIT_FMT_JPEG, 8}, JpegCase{4, 444, KIT_FMT_JPEG, 8},
                                           JpegCase{16, 444, KIT_FMT_JPEG, 24},
                                           JpegCase{32, 422, KIT_FMT_JPEG_422, 24}));

// Runs one check over two codecs by giving their save and load calls a common shape. The detailed
// pattern page leaves a lot for a low quality to throw away, so the two ends of the factor lie far
// apart.
TEST(KitCodecs, QualityFactorTradesSizeForFidelity) {
    TestDir dir;
    KitBitmapPtr page = MakePatternPage(96, 64, 24, 0);
    struct Coder {
        const char* name;
        std::function<int(const std::string&, int)> save;
        std::function<int(const std::string&, KitBitmap&)> load;
    };
    // The lambdas hold the page by reference, so this table must not outlive the page. The J2K
    // entry writes the JP2 form, in line with its extension.
    const Coder coders[] = {
        {"jpg", [&](const std::string& p, int q) { return KitJpegSave(p, *page, 444, q); }, KitJpegLoad},
        {"jp2", [&](const std::string& p, int q) { return KitJ2kSave(p, *page, true, q); }, KitJ2kLoad},
    };
    for (const Coder& coder : coders) {
        SCOPED_TRACE(coder.name);
        const std::string best = dir.File(std::string("best.") + coder.name);
        const std::string smallest = dir.File(std::string("small.") + coder.name);
        // The factor counts downwards in quality: 2 is the good end and 255 the small end.
        ASSERT_EQ(coder.save(best, 2), KIT_SUCCESS);
        ASSERT_EQ(coder.save(smallest, 255), KIT_SUCCESS);
        EXPECT_GT(ReadFileBytes(best).size(), 10 * ReadFileBytes(smallest).size());
        KitBitmap a, b;
        ASSERT_EQ(coder.load(best, a), KIT_SUCCESS);
        ASSERT_EQ(coder.load(smallest, b), KIT_SUCCESS);
        // Multiplying, rather than dividing one error by the other, keeps the comparison valid
        // when the best setting is lossless and its error is 0.
        EXPECT_LT(MeanError(*page, a) * 4, MeanError(*page, b));
    }
}

struct JpegSink {
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
};

// A 16 x 16 CMYK JPEG as Adobe applications write it: inks stored inverted.
std::string WriteAdobeCmykJpeg(const std::string& path, const uint8_t (&storedCmyk)[4]) {
    jpeg_compress_struct cinfo{};
    JpegSink sink;
    // The error handlers must be in place before jpeg_create_compress, which can itself report an
    // error through them.
    cinfo.err = jpeg_std_error(&sink.errors);
    jpeg_create_compress(&cinfo);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // Defaults are derived from in_color_space, so that field has to be set first. For CMYK input
    // libjpeg keeps the four channels untransformed and writes the Adobe marker, which is what
    // tells a reader about the inverted inks. The quality call comes after, or the defaults would
    // overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(16 * 4);
    for (size_t i = 0; i < row.size(); ++i) row[i] = storedCmyk[i % 4];
    // jpeg_write_scanlines advances next_scanline itself, so the same row is sent 16 times and the
    // page has one flat colour.
    while (cinfo.next_scanline < 16) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing flushes the last coded bytes into f, so the file may be closed only afterwards.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return path;
}

TEST(KitCodecs, AdobeCmykJpegLoadsAsBlueGreenRed) {
    TestDir dir;
    // The expected quad is in blue, green, red order. Stored 0, 255, 255, 255 means full cyan ink
    // and no black, which leaves red at 0 and the others at 255. A reader that missed the
    // inversion would take the last 255 as full black ink and show black.
    struct Case { uint8_t stored[4]; KitRgbQuad expected; };
    // Stored 255 = no ink. Full cyan shows as cyan; full black ink as black.
    const Case cases[] = {{{0, 255, 255, 255}, KitRgbQuad{255, 255, 0, 0}},
                          {{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}},
                          {{255, 0, 255, 255}, KitRgbQuad{255, 0, 255, 0}}};
    for (const Case& c : cases) {
        const std::string path = WriteAdobeCmykJpeg(dir.File("cmyk.jpg"), c.stored);
        KitBitmap page;
        ASSERT_EQ(KitJpegLoad(path, page), KIT_SUCCESS);
        ASSERT_EQ(page.bitsPerPixel, 24);
        // One pixel is enough because the page is flat, and the small tolerance allows for the
        // rounding of the lossy coding.
        const KitRgbQuad got = PixelAt(page, 8, 8);
        EXPECT_NEAR(got.red, c.expected.red, 3);
        EXPECT_NEAR(got.green, c.expected.green, 3);
        EXPECT_NEAR(got.blue, c.expected.blue, 3);
    }
}

// ---------------------------------------------------------------- PNG variants other writers make

struct PngVariant {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within the list.
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    // The kit's depth, not the file's: 2-bit samples widen to 4 bits, 16-bit channels shrink to 8,
    // and an alpha channel is blended away rather than kept, so RGBA loads as 24 bits.
    int loadedBits;
};

// Writes a 13 x 9 PNG whose pixel (x, y) has sample value Sample(x, y, channel)
// at the bit depth; palette files get a palette of ColourPalette(8) and
// an alpha of 0 (fully transparent) on entry 1.
uint32_t Sample(int x, int y, int channel, int bitDepth) {
    // At 16 bits the 8-bit value is repeated in both bytes, for example 0x69 * 257 = 0x6969. The
    // value reduced to 8 bits is then the same whether a reader drops the low byte or scales with
    // rounding. At 2 bits the pixel (1, 0) gives 5 % 4 = 1.
    return uint32_t((x * 5 + y * 3 + channel * 7) % (1 << std::min(bitDepth, 8))) * (bitDepth == 16 ? 257 : 1);
}

void WritePng(const std::string& path, const PngVariant& v) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    FILE* f = std::fopen(path.c_str(), "wb");
    png_init_io(png, f);
    png_set_IHDR(png, info, 13, 9, v.bitDepth, v.colorType, v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (v.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        // The kit's quads begin with blue while png_color begins with red, so the channels are
        // named one by one and not copied as a block.
        for (const KitRgbQuad& c : ColourPalette(8)) colours.push_back(png_color{c.red, c.green, c.blue});
        // PNG allows no more entries than the depth can index: 4 remain at 2 bits and 256 at 8
        // bits.
        colours.resize(size_t(1) << v.bitDepth);
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        // The transparency list may be shorter than the palette; entries beyond it count as
        // opaque. Both it and the palette must be set before png_write_info, which writes them
        // out.
        png_byte alpha[2] = {255, 0};
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Gives 7 passes for an Adam7 file and 1 otherwise. Every pass must be fed all nine full rows;
    // libpng picks out the pixels that belong to the pass.
    const int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < 9; ++y) {
            // Samples below 8 bits are OR-ed into the row, so bits from the previous row would mix
            // in without this reset.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < channels; ++c) {
                    const uint32_t s = Sample(x, y, c, v.bitDepth);
                    if (v.bitDepth == 16) {
                        // PNG stores 16-bit samples with the high byte first.
                        row[size_t(x * channels + c) * 2] = uint8_t(s >> 8);
                        row[size_t(x * channels + c) * 2 + 1] = uint8_t(s);
                    } else if (v.bitDepth == 8) {
                        row[size_t(x * channels + c)] = uint8_t(s);
                    } else {
                        const int perByte = 8 / v.bitDepth;
                        // The leftmost pixel takes the highest bits. At 2 bits, x = 1 shifts by 8
                        // - 2 * 2 = 4 and so fills bits 5 and 4. The channel is left out of the
                        // index, which works because PNG allows depths below 8 only for
                        // single-channel files.
                        row[size_t(x / perByte)] |= uint8_t(s << (8 - v.bitDepth * (x % perByte + 1)));
                    }
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The colour a reader must show for pixel (x, y) of WritePng's file.
KitRgbQuad ExpectedPngColour(const PngVariant& v, int x, int y) {
    // Low depths are stretched to the full range: at 2 bits, sample 1 becomes 255 / 3 = 85 and
    // sample 3 becomes 255.
    const auto to8 = [&](uint32_t s) {
        return uint8_t(v.bitDepth == 16 ? s >> 8 : s * 255 / ((1u << v.bitDepth) - 1));
    };
    if (v.colorType == PNG_COLOR_TYPE_PALETTE) {
        const uint32_t i = Sample(x, y, 0, v.bitDepth);
        // Entry 1 is the one WritePng makes fully transparent, so the white behind it shows and
        // its own colour never does.
        return i == 1 ? KitRgbQuad{255, 255, 255, 0} : ColourPalette(8)[i];
    }
    const bool colour = v.colorType & PNG_COLOR_MASK_COLOR;
    // Alpha follows the colour channels: it is channel 3 after red, green and blue, and channel 1
    // after grey.
    const int alphaChannel = colour ? 3 : 1;
    const auto channel = [&](int c) { return double(to8(Sample(x, y, c, v.bitDepth))); };
    const double alpha = (v.colorType & PNG_COLOR_MASK_ALPHA) ? channel(alphaChannel) / 255.0 : 1.0;
    // Transparent pixels are laid over white. In the RGBA file, pixel (0, 0) has samples 0, 7, 14
    // and alpha 21, so red becomes 255 * (1 - 21 / 255) = 234 and green 0.6 more, which rounds to
    // 235.
    const auto onWhite = [&](double c) { return uint8_t(std::lround(c * alpha + 255.0 * (1.0 - alpha))); };
    if (!colour) return KitRgbQuad{onWhite(channel(0)), onWhite(channel(0)), onWhite(channel(0)), 0};
    return KitRgbQuad{onWhite(channel(2)), onWhite(channel(1)), onWhite(channel(0)), 0};
}

class PngVariants : public ::testing::TestWithParam<PngVariant> {};

TEST_P(PngVariants, LoadAtKitDepthWithColoursAsWritten) {
    const PngVariant& v = GetParam();
    TestDir dir;
    const std::string path = dir.File("variant.png");
    WritePng(path, v);
    KitBitmap page;
    ASSERT_EQ(KitRasterLoad(path, KitContainer::Png, page), KIT_SUCCESS);
    EXPECT_EQ(page.bitsPerPixel, v.loadedBits);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            // The tolerance of 1 allows a reader to round the blending differently. ASSERT ends
            // the test at the first wrong pixel, so a broken variant does not print a message for
            // each of its 117 pixels.
            const KitRgbQuad got = PixelAt(page, x, y), want = ExpectedPngColour(v, x, y);
            ASSERT_NEAR(got.red, want.red, 1) << x << "," << y;
            ASSERT_NEAR(got.green, want.green, 1) << x << "," << y;
            ASSERT_NEAR(got.blue, want.blue, 1) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, PngVariants,
    ::testing::Values(PngVariant{"grey2", PNG_COLOR_TYPE_GRAY, 2, false, 4},
                      PngVariant{"grey16", PNG_COLOR_TYPE_GRAY, 16, false, 8},
                      PngVariant{"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, 4},
                      PngVariant{"palette8Interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, 8},
                      PngVariant{"greyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 8},
                      PngVariant{"rgb16Interlaced", PNG_COLOR_TYPE_RGB, 16, true, 24},
                      PngVariant{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 24}),
    [](const ::testing::TestParamInfo<PngVariant>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- run-length bitmaps

struct RleCase {
    const char* name;
    int bitCount;
    int compression;
    // Byte pairs: a count and a value to repeat, or a 0 followed by a code. Code 0 ends the line,
    // 1 ends the bitmap, 2 jumps by the two bytes after it, and 3 or more announces that many
    // literal pixels.
    std::vector<uint8_t> data;
    std::vector<std::vector<int>> rowsTopDown;  // expected palette indices
};

// A BMP file with a 40-byte header, then tables (palette or bit masks), then
// the pixel data; a negative height stores the rows top-down.
std::string BmpFile(int32_t width, int32_t height, int bitCount, int compression, const std::string& tables,
                    const std::vector<uint8_t>& data) {
    // The 14-byte file header and the 40-byte information header start out zeroed, so only the
    // fields that must differ from 0 are set below.
    std::string b(14 + 40, '\0');
    // BMP numbers are little-endian, so byte i takes bits 8 * i and up.
    const auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i)); };
    b[0] = 'B'; b[1] = 'M';
    put32(2, uint32_t(b.size() + tables.size() + data.size()));
    // Offset of the pixel data from the start of the file, which is 54 plus the tables. It has to
    // move with the palette or masks, or a reader would take them for pixels.
    put32(10, uint32_t(b.size() + tables.size()));
    put32(14, 40);
    put32(18, uint32_t(width));
    // The cast keeps the sign in two's complement: -2 is written as 0xFFFFFFFE, which a reader
    // takes back as a top-down page of two rows.
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = char(bitCount);
    put32(30, uint32_t(compression));
    // States how many palette entries follow, 64 / 4 = 16 for the run-length files. A count of 0
    // would mean the full 256 at 8 bits. At 16 bits the tables hold channel masks, so the count
    // stays 0.
    if (bitCount <= 8) put32(46, uint32_t(tables.size() / 4));
    return b + tables + std::string(data.begin(), data.end());
}

// A 6 x 2 run-length BMP with the given data and a 16-entry palette whose
// blue is 16 times the index.
std::string RleBmp(const RleCase& c) {
    std::string palette(64, '\0');
    // Only the first byte of each four-byte entry is set, which is blue. The largest value is 15 *
    // 16 = 240, so every index can be recovered from the blue of the pixel shown.
    for (int i = 0; i < 16; ++i) palette[size_t(4 * i)] = char(i * 16);
    return BmpFile(6, 2, c.bitCount, c.compression, palette, c.data);
}

class RunLengthBmp : public ::testing::TestWithParam<RleCase> {};

TEST_P(RunLengthBmp, DecodesRunsLiteralsAndJumps) {
    const RleCase& c = GetParam();
    TestDir dir;
    const std::string path = dir.File("rle.bmp");
    WriteFileBytes(path, RleBmp(c));
    KitFileInfo info;
    ASSERT_EQ(KitRasterInfo(path, KitContainer::Bmp, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, KIT_FMT_BMP_RLE);
    KitBitmap page;
    ASSERT_EQ(KitRasterLoad(path, KitContainer::Bmp, page), KIT_SUCCESS);
    // The page must keep the file's depth and palette, unlike the uncompressed BMPs the kit writes
    // from palette pages, which the round trips expect back at 24 bits.
    ASSERT_EQ(page.bitsPerPixel, c.bitCount);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(page, x, y).blue, c.rowsTopDown[size_t(y)][size_t(x)] * 16) << x << "," << y;

    // Cut before the end of the last row: damaged, not a page with a hole.
    const std::string whole = RleBmp(c);
    // Keeps the headers, the palette and the first three data bytes. For rle8 those are 3, 5, 0:
    // one complete run and then an escape without its code.
    WriteFileBytes(path, whole.substr(0, whole.size() - c.data.size() + 3));
    EXPECT_LT(KitRasterLoad(path, KitContainer::Bmp, page), 0);
}

// Literal runs take an even number of bytes. The three 8-bit literals need a filler byte, while
// the three 4-bit ones fit in 0x34 0x50, whose last half is unused. Pixels passed over by the
// jump, and those left when the bitmap ends early, are expected as index 0.
INSTANTIATE_TEST_SUITE_P(
    Codecs, RunLengthBmp,
    ::testing::Values(
        // Bottom row: run of 3 x index 5, literal 1 2 3 (padded), end of line;
        // top row: jump 2 right, run of 2 x 7, end of bitmap.
        RleCase{"rle8", 8, 1, {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 7, 0, 1},
                {{0, 0, 7, 7, 0, 0}, {5, 5, 5, 1, 2, 3}}},
        // Bottom row: run of 3 alternating 1 and 2, literal 3 4 5; top row: run of 6 x 9.
        RleCase{"rle4", 4, 2, {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 6, 0x99, 0, 1},
                {{9, 9, 9, 9, 9, 9}, {1, 2, 1, 3, 4, 5}}}),
    [](const ::testing::TestParamInfo<RleCase>& info) { return std::string(info.param.name); });

TEST(KitCodecs, BitFieldAndTopDownBmpsLoadWithTheirColours) {
    TestDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int loadedBits;
        std::vector<KitRgbQuad> expected;  // row 0 then row 1, two pixels each
    };
    // Used for masks and for palette entries alike. As a palette entry 0x0000FF comes out as the
    // bytes FF 00 00 00, and blue is first in the file, so it stands for blue.
    const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The quads list blue first, then green and red, so red has its 255 in third place.
    const KitRgbQuad red{0, 0, 255, 0}, green{0, 255, 0, 0}, blue{255, 0, 0, 0}, white{255, 255, 255, 0};
    const Case cases[] = {
        // RGB 5-6-5 masks; bottom-up rows of two 16-bit pixels: blue white, then red green.
        {"565", BmpFile(2, 2, 16, 3, le32(0xF800) + le32(0x07E0) + le32(0x001F),
                        {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}),
         24, {red, green, blue, white}},
        // Top-down 8-bit rows with a four-colour palette: indices 0 1, then 2 3.
        {"topDown", BmpFile(2, -2, 8, 0, le32(0x0000FF) + le32(0x00FF00) + le32(0xFF0000) + le32(0xFFFFFF),
                            {0, 1, 0, 0, 2, 3, 0, 0}),
         8, {blue, green, red, white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("fields.bmp");
        WriteFileBytes(path, c.bytes);
        KitBitmap page;
        ASSERT_EQ(KitRasterLoad(path, KitContainer::Bmp, page), KIT_SUCCESS);
        EXPECT_EQ(page.bitsPerPixel, c.loadedBits);
        // Walks the four pixels row by row from the top: i = 2 is column 0 of row 1. The order in
        // which the file stores its rows must not be visible here.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(page, i % 2, i / 2), c.expected[size_t(i)]) << i;
    }
}

// ---------------------------------------------------------------- independent readers and writers

struct ToolCase {
    KitContainer container;
    const char* tool;     // reads our file, writes PNM on standard output
    const char* package;  // Debian package that has it
};

class IndependentReader : public ::testing::TestWithParam<ToolCase> {};

TEST_P(IndependentReader, SeesThePixelsWeWrote) {
    const ToolCase& c = GetParam();
    // A missing tool skips the case instead of failing it, so the suite still runs on a machine
    // without these packages.
    if (!HaveTool(c.tool)) GTEST_SKIP() << c.tool << " not installed (" << c.package << ")";
    TestDir dir;
    const std::string path = dir.File(std::string("page.") + Name(c.container));
    const std::string pnm = dir.File("tool.pnm");
    // Each format gets a page it can carry: smooth gradients for the lossy JPEG, at most 256
    // colours for GIF, and a full-colour pattern for the others, which must match exactly.
    KitBitmapPtr page = c.container == KitContainer::Jpeg ? MakeSmoothPage(40, 30, 24, 150)
                        : c.container == KitContainer::Gif ? MakePage(8, Palette::Colour, 150)
                                                           : MakePatternPage(40, 30, 24, 150);
    int saved = 0;
    if (c.container == KitContainer::Jpeg) saved = KitJpegSave(path, *page, 420, 0);
    else if (c.container == KitContainer::Jpeg2000) saved = KitJ2kSave(path, *page, true, 2);
    else saved = KitRasterSave(path, *page, c.container);
    ASSERT_EQ(saved, KIT_SUCCESS);
    // opj_decompress chooses its output format by the file extension, so it writes to a .ppm name
    // that is then moved into place. The two commands are joined with && so that a failed decode
    // still gives a nonzero result. The other tools print to standard output.
    const std::string command = c.container == KitContainer::Jpeg2000
                                    ? std::string(c.tool) + " -quiet -i " + path + " -o " + pnm + ".ppm >/dev/null 2>&1 && mv " + pnm + ".ppm " + pnm
                                    : std::string(c.tool) + " " + path + " > " + pnm + " 2>/dev/null";
    ASSERT_EQ(RunCommand(command), 0) << command;
    KitBitmap theirs, ours;
    // The tool's output is read with the kit's own PNM loader, so a fault there would show up in
    // every case of this test at once.
    ASSERT_EQ(KitRasterLoad(pnm, KitContainer::Pnm, theirs), KIT_SUCCESS);
    ASSERT_EQ(LoadAny(path, c.container, ours), KIT_SUCCESS);
    if (c.container == KitContainer::Jpeg) {
        // Two decoders reading the same file may differ only by small rounding, hence the tight
        // limit. The comparison with the source page has to allow for the loss from coding and
        // chroma thinning as well.
        EXPECT_LT(MeanError(ours, theirs), 0.5);
        EXPECT_LT(MeanError(*page, theirs), 3.0);
    } else {
        EXPECT_TRUE(SameColours(*page, theirs));
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, IndependentReader,
                         ::testing::Values(ToolCase{KitContainer::Jpeg, "djpeg", "libjpeg-turbo-progs"},
                                           ToolCase{KitContainer::Jpeg2000, "opj_decompress", "libopenjp2-tools"},
                                           ToolCase{KitContainer::Png, "pngtopnm", "netpbm"},
                                           ToolCase{KitContainer::Gif, "giftopnm", "netpbm"},
                                           ToolCase{KitContainer::Bmp, "bmptopnm", "netpbm"}));

struct WriterCase {
    const char* name;
    KitContainer container;
    // The first word must be the name of the tool, because the test cuts it off at the first space
    // to see whether it is installed.
    const char* command;  // %s: the PPM in, %o: the file out
    bool lossy;
};

class IndependentWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(IndependentWriter, FileReadsWithTheSourcePixels) {
    const WriterCase& c = GetParam();
    const std::string tool = std::string(c.command).substr(0, std::string(c.command).find(' '));
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " not installed";
    TestDir dir;
    const std::string ppm = dir.File("source.ppm"), out = dir.File(std::string("out.") + Name(c.container));
    // The lossless page uses a palette of at most 256 colours so that the GIF writers can keep it
    // exactly. The odd sides of the smooth page leave partly filled blocks at the right and bottom
    // edges of the JPEG.
    KitBitmapPtr page = c.lossy ? MakeSmoothPage(41, 29, 24, 0) : MakePage(8, Palette::Colour, 0);
    ASSERT_EQ(KitRasterSave(ppm, *page, KitContainer::Pnm), KIT_SUCCESS);
    std::string command = c.command;
    // Each marker is replaced until none is left, since a command may name a file more than once:
    // the j2k command has %o three times. The paths put in must not contain the markers
    // themselves, or the loop would not end.
    for (size_t at; (at = command.find("%s")) != std::string::npos;) command.replace(at, 2, ppm);
    for (size_t at; (at = command.find("%o")) != std::string::npos;) command.replace(at, 2, out);
    ASSERT_EQ(RunCommand(command + " 2>/dev/null"), 0) << command;
    KitBitmap back;
    ASSERT_EQ(LoadAny(out, c.container, back), KIT_SUCCESS);
    if (c.lossy) EXPECT_LT(MeanError(*page, back), 3.0);
    else EXPECT_TRUE(SameColours(*page, back));
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, IndependentWriter,
    ::testing::Values(WriterCase{"progressiveJpeg", KitContainer::Jpeg, "cjpeg -progressive -quality 95 -outfile %o %s", true},
                      WriterCase{"interlacedPng", KitContainer::Png, "pnmtopng -interlace %s > %o", false},
                      WriterCase{"gif", KitContainer::Gif, "pamtogif %s > %o", false},
                      WriterCase{"interlacedGif", KitContainer::Gif, "pamtogif -interlace %s > %o", false},
                      WriterCase{"bmp", KitContainer::Bmp, "ppmtobmp %s > %o", false},
                      WriterCase{"plainPpm", KitContainer::Pnm, "pnmtoplainpnm %s > %o", false},
                      WriterCase{"j2k", KitContainer::Jpeg2000, "opj_compress -n 4 -i %s -o %o.j2k >/dev/null && mv %o.j2k %o", false}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- bad input

uint32_t Crc32(const std::string& bytes) {
    // The checksum PNG puts after each chunk, computed bit by bit. The term 0u - (crc & 1u) is all
    // ones when the lowest bit is set and 0 otherwise, so it applies the polynomial without a
    // branch. Starting from all ones and inverting at the end are both part of the definition.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBe32(std::string& s, size_t at, uint32_t v) {
    // Overwrites four bytes in place with the highest first, as PNG and JPEG 2000 store numbers.
    // The string must already reach at + 4 bytes.
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

// Returns the contents of a good 64 x 64 file for the tests to damage. JPEG 2000 is saved as a
// bare code stream, which puts the size fields at the fixed offsets that ClaimSize patches.
std::string SavedFile(KitContainer container, int bitsPerPixel = 24) {
    TestDir dir;
    const std::string path = dir.File("good");
    KitBitmapPtr page = MakePatternPage(64, 64, bitsPerPixel, 300);
    if (container == KitContainer::Jpeg) KitJpegSave(path, *page, 444, 0);
    else if (container == KitContainer::Jpeg2000) KitJ2kSave(path, *page, false, 0);
    else KitRasterSave(path, *page, container);
    return ReadFileBytes(path);
}

// The same file with its header claiming width x height pixels.
std::string ClaimSize(KitContainer container, uint32_t width, uint32_t height) {
    std::string s = SavedFile(container);
    if (container == KitContainer::Jpeg) {
        // From the marker on, two bytes of marker, two of length and one of precision come before
        // the height, hence sof + 5. Each side has only 16 bits, so larger claims would be cut
        // off.
        const size_t sof = s.find("\xFF\xC0");  // baseline frame header: length, precision, height, width
        s[sof + 5] = char(height >> 8); s[sof + 6] = char(height);
        s[sof + 7] = char(width >> 8); s[sof + 8] = char(width);
    } else if (container == KitContainer::Png) {
        PutBe32(s, 16, width);  // IHDR content starts at byte 16, its CRC covers type and content
        PutBe32(s, 20, height);
        // The checksum must be renewed after both sides are in place. It covers 17 bytes, the 4 of
        // the chunk type and the 13 of its content, and sits right behind them at 12 + 17 = 29.
        // With a stale checksum the file would be refused for that and not for its size.
        PutBe32(s, 29, Crc32(s.substr(12, 17)));
    } else if (container == KitContainer::Jpeg2000) {
        PutBe32(s, 8, width);   // SIZ: Xsiz, Ysiz, then origins, then tile sizes
        PutBe32(s, 12, height);
        // The tile size grows along with the page so that the claim remains a single tile, and the
        // page size alone is what is absurd about the header.
        PutBe32(s, 24, width);
        PutBe32(s, 28, height);
    }
    return s;
}

struct BadCase {
    const char* name;
    KitContainer container;
    // When this is false the information call is not checked at all: the header may well be
    // readable although the pixels are not.
    bool headerBad;  // the file information fails too
    // A function and not a string, so the file is built when its test runs and not while the test
    // list is being put together at program start.
    std::function<std::string()> bytes;
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

// Highest resident memory of this process so far, in megabytes.
long PeakResidentMegabytes() {
    // Linux reports this figure in kilobytes. It is a peak that never goes down, so it includes
    // whatever earlier tests in the same process have used.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST_P(BadInput, NegativeCodeAndNoPage) {
    const BadCase& c = GetParam();
    TestDir dir;
    const std::string path = dir.File("bad");
    WriteFileBytes(path, c.bytes());
    KitBitmap page;
    // The page starts out empty and must still be empty after the failure; a half-decoded page is
    // not an acceptable result.
    const int loaded = LoadAny(path, c.container, page);
    EXPECT_LT(loaded, 0);
    EXPECT_FALSE(page.IsAllocated());
    // No page-sized buffer was filled for a file that cannot hold the page.
    EXPECT_LT(PeakResidentMegabytes(), 400);
    KitFileInfo info;
    if (c.headerBad) {
        EXPECT_LT(InfoAny(path, c.container, info), 0);
    }
}

const std::string kText = "This is a plain text file, not an image at all.\n";
// Half a file keeps its header but loses pixel data, so the cases built from it leave headerBad
// false.
std::string Half(KitContainer c) {
    const std::string s = SavedFile(c);
    return s.substr(0, s.size() / 2);
}

// The 20000 x 20000 claims would need about 1.2 GB at 24 bits, far above the memory limit in the
// test, so allocating and filling the page before noticing the short data fails the case even if
// the load then returns an error.
INSTANTIATE_TEST_SUITE_P(
    Codecs, BadInput,
    ::testing::Values(
        BadCase{"emptyJpeg", KitContainer::Jpeg, true, [] { return std::string(); }},
        BadCase{"emptyJ2k", KitContainer::Jpeg2000, true, [] { return std::string(); }},
        BadCase{"emptyPng", KitContainer::Png, true, [] { return std::string(); }},
        BadCase{"emptyBmp", KitContainer::Bmp, true, [] { return std::string(); }},
        BadCase{"emptyGif", KitContainer::Gif, true, [] { return std::string(); }},
        BadCase{"emptyPnm", KitContainer::Pnm, true, [] { return std::string(); }},
        BadCase{"textJpeg", KitContainer::Jpeg, true, [] { return kText; }},
        BadCase{"textJ2k", KitContainer::Jpeg2000, true, [] { return kText; }},
        BadCase{"textPng", KitContainer::Png, true, [] { return kText; }},
        BadCase{"textBmp", KitContainer::Bmp, true, [] { return kText; }},
        BadCase{"textGif", KitContainer::Gif, true, [] { return kText; }},
        BadCase{"textPnm", KitContainer::Pnm, true, [] { return kText; }},
        BadCase{"halfJpeg", KitContainer::Jpeg, false, [] { return Half(KitContainer::Jpeg); }},
        BadCase{"halfJ2k", KitContainer::Jpeg2000, false, [] { return Half(KitContainer::Jpeg2000); }},
        BadCase{"halfPng", KitContainer::Png, false, [] { return Half(KitContainer::Png); }},
        BadCase{"halfBmp", KitContainer::Bmp, false, [] { return Half(KitContainer::Bmp); }},
        BadCase{"halfGif", KitContainer::Gif, false, [] { return Half(KitContainer::Gif); }},
        BadCase{"halfPnm", KitContainer::Pnm, false, [] { return Half(KitContainer::Pnm); }},
        // A JPEG frame header has 16-bit sides: 65535 x 65535 is the most it can claim.
        BadCase{"hugeJpeg", KitContainer::Jpeg, true, [] { return ClaimSize(KitContainer::Jpeg, 65535, 65535); }},
        BadCase{"hugePng", KitContainer::Png, true, [] { return ClaimSize(KitContainer::Png, 100000, 100000); }},
        BadCase{"hugeJ2k", KitContainer::Jpeg2000, true, [] { return ClaimSize(KitContainer::Jpeg2000, 100000, 100000); }},
        // Twice the rows the coded data holds, the end-of-image marker in place.
        BadCase{"tallerThanDataJpeg", KitContainer::Jpeg, false, [] { return ClaimSize(KitContainer::Jpeg, 64, 128); }},
        BadCase{"tallerThanDataPng", KitContainer::Png, false, [] { return ClaimSize(KitContainer::Png, 64, 128); }},
        // Within the kit's limits, but far more pixels than the few bytes can code.
        BadCase{"bigJpegSmallFile", KitContainer::Jpeg, false, [] { return ClaimSize(KitContainer::Jpeg, 20000, 20000); }},
        BadCase{"bigPngSmallFile", KitContainer::Png, false, [] { return ClaimSize(KitContainer::Png, 20000, 20000); }},
        BadCase{"hugePnm", KitContainer::Pnm, true, [] { return std::string("P6\n100000 100000\n255\n") + kText; }},
        BadCase{"hugeBmpRows", KitContainer::Bmp, false, [] {
                    std::string s = SavedFile(KitContainer::Bmp);
                    // The height is little-endian at byte 22, so 0x10 and then 0x27 read as 0x2710
                    // = 10000. The upper two bytes are already 0 from the real height of 64. The
                    // claim amounts to 1,920,000 bytes of rows against the 12,288 present.
                    s[22] = char(0x10); s[23] = char(0x27);  // height 10000 rows, data for 64
                    return s;
                }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// BadInput accepts any negative code; here the exact code matters, and the load and the
// information call must agree on it.
TEST(KitCodecs, AbsurdHeadersAreRefusedAsTooLarge) {
    TestDir dir;
    for (KitContainer c : {KitContainer::Jpeg, KitContainer::Png, KitContainer::Jpeg2000}) {
        SCOPED_TRACE(Name(c));
        const std::string path = dir.File(std::string("huge.") + Name(c));
        // JPEG gets 65535 as its width because its header cannot hold 100000.
        WriteFileBytes(path, ClaimSize(c, c == KitContainer::Jpeg ? 65535 : 100000, 65535));
        KitBitmap page;
        EXPECT_EQ(LoadAny(path, c, page), KIT_ERR_TOO_LARGE);
        KitFileInfo info;
        EXPECT_EQ(InfoAny(path, c, info), KIT_ERR_TOO_LARGE);
    }
}

TEST(KitCodecs, FailedSaveLeavesTheOldFileAndNoTemporary) {
    TestDir dir;
    const std::string path = dir.File("keep.jpg");
    WriteFileBytes(path, "old content");
    KitBitmapPtr page = MakePatternPage(8, 8, 24, 0);
    // 411 is not among the subsamplings the kit accepts, so the save has to fail without touching
    // the file that already stands at the path.
    EXPECT_EQ(KitJpegSave(path, *page, 411, 0), KIT_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ReadFileBytes(path), "old content");
    for (KitContainer c : {KitContainer::Png, KitContainer::Bmp, KitContainer::Gif, KitContainer::Pnm})
        EXPECT_EQ(KitRasterSave(dir.File("missing/folder/page"), *page, c), KIT_ERR_WRITE) << Name(c);
    EXPECT_EQ(KitJ2kSave(dir.File("missing/page.jp2"), *page, true, 0), KIT_ERR_WRITE);
    // The listing must show the old file alone, so a leftover temporary, or a "missing" folder
    // created along the way, would be noticed.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.jpg"});
}

// ---------------------------------------------------------------- container recognition

TEST(KitCodecs, SniffsContainersByTheirFirstBytes) {
    // Heads whose zero bytes matter are built with an explicit length, since a string made from a
    // plain literal ends at its first zero. The BMW text shows that the two letters BM are not
    // enough to count as a bitmap.
    struct Case { std::string head; KitContainer expected; };
    const Case cases[] = {
        {std::string("II*\0\x08\0\0\0", 8), KitContainer::Tiff},
        {std::string("MM\0*\0\0\0\x08", 8), KitContainer::Tiff},
        {std::string("II+\0\x08\0\0\0", 8), KitContainer::Tiff},
        {std::string("MM\0+\0\x08\0\0", 8), KitContainer::Tiff},
        {"\xFF\xD8\xFF\xE0", KitContainer::Jpeg},
        {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12), KitContainer::Jpeg2000},
        {"\xFF\x4F\xFF\x51\0\x2F", KitContainer::Jpeg2000},
        {"\x89PNG\r\n\x1A\n", KitContainer::Png},
        {std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), KitContainer::Bmp},
        {"BMW is a car, and this text starts like a bitmap", KitContainer::None},
        {"GIF87a", KitContainer::Gif},
        {"GIF89a", KitContainer::Gif},
        {"P4\n8 8\n", KitContainer::Pnm},
        {"P6 # comment", KitContainer::Pnm},
        {"P7\nWIDTH 8", KitContainer::None},
        {"PDF", KitContainer::None},
        {"", KitContainer::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitSniffContainer(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()), c.expected)
            << c.head;
    // The kit must also recognise what it writes itself. SavedFile gives the bare code stream for
    // JPEG 2000, so the JP2 signature is covered only by the table above.
    for (KitContainer c : {KitContainer::Jpeg, KitContainer::Jpeg2000, KitContainer::Png, KitContainer::Bmp,
                           KitContainer::Gif, KitContainer::Pnm}) {
        const std::string bytes = SavedFile(c);
        EXPECT_EQ(KitSniffContainer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), c) << Name(c);
    }
}

TEST(KitCodecs, TellsTiffFilesByTheirHeaderInMemoryOnDiskAndThroughADescriptor) {
    // II means little-endian and MM big-endian, and the magic number after them must be in that
    // same order: 42, the character *, for classic TIFF, or 43, the character +, for BigTIFF.
    struct Case { std::string head; bool tiff; };
    const Case cases[] = {
        {std::string("II*\0\x08\0\0\0", 8), true},
        {std::string("MM\0*\0\0\0\x08", 8), true},
        {std::string("II+\0\x08\0\0\0", 8), true},
        {std::string("MM\0+\0\x08\0\0", 8), true},
        {std::string("II\0*\0\0\0\x08", 8), false},  // magic in the other byte order
        {std::string("MM*\0\x08\0\0\0", 8), false},
        {std::string("II,\0\x08\0\0\0", 8), false},
        {"II*", false},
        {"\xFF\xD8\xFF\xE0", false},
        {"", false},
    };
    TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const auto* head = reinterpret_cast<const uint8_t*>(c.head.data());
        EXPECT_EQ(KitIsTiffHeader(head, c.head.size()), c.tiff);
        // The general sniffer and the dedicated TIFF check have to give the same verdict on every
        // head, including those too short to decide.
        EXPECT_EQ(KitSniffContainer(head, c.head.size()) == KitContainer::Tiff, c.tiff);
        const std::string path = dir.File("head.bin");
        WriteFileBytes(path, c.head);
        EXPECT_EQ(KitIsTiffFile(path), c.tiff);
        const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(fd.get(), 0);
        // The descriptor is moved off the start on purpose. The check must still look at the head
        // of the file and then put the position back to 2, so a caller in the middle of reading is
        // not disturbed.
        ASSERT_EQ(lseek(fd.get(), 2, SEEK_SET), 2);
        EXPECT_EQ(KitIsTiffFile(fd.get()), c.tiff);
        EXPECT_EQ(lseek(fd.get(), 0, SEEK_CUR), 2);
    }
    const std::string saved = dir.File("saved.tif");
    ASSERT_EQ(KitSavePage(saved, *MakePatternPage(16, 8, 8, 72), KIT_FMT_TIFF, 0, 0, 0), KIT_SUCCESS);
    EXPECT_TRUE(KitIsTiffFile(saved));
    // A file that cannot be opened and an invalid descriptor both count as not being TIFF; the
    // caller gets false and no separate error.
    EXPECT_FALSE(KitIsTiffFile(dir.File("missing.tif")));
    EXPECT_FALSE(KitIsTiffFile(-1));
}

}  // namespace
