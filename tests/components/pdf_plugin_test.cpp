// PDF plug-in through its loader: TIFF pages of every layout the editor
// writes become PDF pages checked with poppler (pdfinfo, pdfimages,
// pdftoppm) and qpdf; pages stored without loss must render back exactly,
// CCITT and JPEG data must go in as stored. Failures give the plug-in's
// documented codes and leave the target alone.
#include "mf_pdfplugin.h"
#include "mflib_pdfplugin.h"
#include "test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// The layout of one page to be written. The defaults give an uncompressed 8-bit grey page of 160 x
// 120 pixels at 200 dpi, so a test sets only what differs. Several tests lean on these defaults
// for their sizes.
struct TiffPage {
    uint32_t width = 160, height = 120;
    uint16_t bps = 8, spp = 1, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 0;  // 0: one strip
    uint32_t tile = 0;          // tile side, 0: strips
    float dpi = 200.0f;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    bool alpha = false;
    // Sample value of (x, y, sample) at the page's bits per sample.
    std::function<uint32_t(uint32_t, uint32_t, int)> sample;
};

// A pattern every layout can carry: bars and a diagonal, different per sample.
uint32_t Pattern(uint32_t x, uint32_t y, int c, int bps) {
    // At 8 bits max is 255, so ink is 63, 127 and 191 for samples 0, 1 and 2, and paper falls from
    // 255 at the left by 255 per 300 pixels. A page with 32 bits per sample needs its own sample
    // function, as the shift is defined only below 32.
    const uint32_t max = (1u << bps) - 1;
    // Blocks of 7 x 5 pixels repeat every third block, and the sample number shifts them, so
    // swapped colour channels show up.
    const bool ink = (x / 7 + y / 5 + uint32_t(c)) % 3 == 0 || x == y;
    // This is the stored bit and not a colour: whether 1 is black depends on the page's
    // photometric value.
    if (bps == 1) return ink ? 1 : 0;
    return ink ? (max * uint32_t(c + 1) / 4) : max - (x * max / 300);
}

// One directory is written per page, in this order: fields, then strips or tiles, then the
// directory itself. The result tells whether the file could be opened.
bool WriteTiff(const std::string& path, const std::vector<TiffPage>& pages) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    for (const TiffPage& p : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bps);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.spp);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_FILLORDER, p.fillOrder);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.dpi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.dpi);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (p.alpha) {
            // RGB has three colour samples, so a fourth one must be declared as an extra sample to
            // be read as alpha.
            const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        if (p.compression == COMPRESSION_JPEG) {
            // libtiff knows these two fields only once the compression is set to JPEG, so they
            // have to come after it. The colour mode lets the raster stay RGB while libtiff
            // converts it to YCbCr.
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        std::vector<uint16_t> map;
        if (p.photometric == PHOTOMETRIC_PALETTE) {
            // A TIFF colour map holds all reds, then all greens, then all blues, as 16-bit values.
            // The factor 257 spreads 8 bits over 16, so 255 becomes 65535 and 37 becomes 9509.
            const size_t n = size_t(1) << p.bps;
            map.resize(3 * n);
            for (size_t i = 0; i < n; ++i) {
                map[i] = uint16_t((i * 37 % 256) * 257);
                map[n + i] = uint16_t((255 - i) * 257);
                map[2 * n + i] = uint16_t((i * 91 % 256) * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
        }
        // Rows start on whole bytes: 1700 bilevel pixels need 212.5 bytes and take 213.
        const size_t rowBytes = (size_t(p.width) * p.spp * p.bps + 7) / 8;
        std::vector<uint8_t> raster(rowBytes * p.height, 0);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                for (int c = 0; c < p.spp; ++c) {
                    const uint32_t v = p.sample ? p.sample(x, y, c) : Pattern(x, y, c, p.bps);
                    // Position of the sample in bits from the start of its row, which serves
                    // packed samples and whole bytes alike.
                    const size_t bit = (size_t(x) * p.spp + size_t(c)) * p.bps;
                    uint8_t* row = &raster[y * rowBytes];
                    if (p.bps == 32) {
                        std::memcpy(row + bit / 8, &v, 4);
                    } else if (p.bps == 16) {
                        // Samples of 16 bits are copied in the machine's byte order, the order in
                        // which libtiff expects them in its buffers.
                        const uint16_t v16 = uint16_t(v);
                        std::memcpy(row + bit / 8, &v16, 2);
                    } else if (p.bps == 8) {
                        row[bit / 8] = uint8_t(v);
                    } else {
                        // Packed samples fill a byte from its high end: at 4 bits x = 0 is shifted
                        // by 4 and x = 1 by 0. The bits are only ever added, so the raster has to
                        // start at zero.
                        row[bit / 8] |= uint8_t(v << (8 - p.bps - bit % 8));
                    }
                }
        if (p.tile) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
            // The tile size is computed from the tile fields, so they must be set before this
            // call.
            std::vector<uint8_t> tile(TIFFTileSize(tif));
            const size_t tileRow = size_t(p.tile) * p.spp * p.bps / 8;
            for (uint32_t ty = 0; ty < p.height; ty += p.tile)
                for (uint32_t tx = 0; tx < p.width; tx += p.tile) {
                    // Tiles at the right and bottom edges are filled only in part. Without
                    // clearing, their padding would hold pixels of the tile before.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (uint32_t y = 0; y < p.tile && ty + y < p.height; ++y) {
                        const size_t col = size_t(tx) * p.spp * p.bps / 8;
                        // The copy stops at the end of the row: with 304 bilevel pixels and tiles
                        // of 64, the last column starts at byte 32 and has 6 bytes left of the 38,
                        // not 8.
                        std::memcpy(&tile[y * tileRow], &raster[(ty + y) * rowBytes + col],
                                    std::min(tileRow, rowBytes - col));
                    }
                    TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
                }
        } else {
            const uint32_t rps = p.rowsPerStrip ? p.rowsPerStrip : p.height;
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rps);
            // The last strip may be shorter: 200 rows in strips of 7 make 28 full strips and one
            // of 4 rows.
            for (uint32_t y = 0, s = 0; y < p.height; y += rps, ++s)
                TIFFWriteEncodedStrip(tif, s, &raster[y * rowBytes], tmsize_t(std::min(rps, p.height - y) * rowBytes));
        }
        // This ends the page, so the fields set in the next round belong to a new directory.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

// The loader's own success is checked here and the plug-in's code is returned. It is an EXPECT
// because the fatal assertions of googletest cannot be used in a function that returns a value.
int Convert(const std::string& source, const std::string& target) {
    int result = 0;
    EXPECT_TRUE(MfRunPdfPlugin(ORVEL_PLUGIN_DIR, source, target, result));
    return result;
}

// Error output is merged into the text, so a tool's complaint appears where its answer was
// expected. The exit status is not looked at.
std::string Output(const std::string& command) {
    std::string out;
    RunCommand(command + " 2>&1", &out);
    return out;
}

// One row of `pdfimages -list` per image: page, colour, bpc, encoding, x-ppi.
struct ListedImage {
    int page = 0, width = 0, height = 0, bpc = 0, ppi = 0;
    std::string colour, encoding;
};

// Parses the table that pdfimages prints, one image a row, reading the columns in their printed
// order and stopping after the horizontal resolution.
std::vector<ListedImage> ListImages(const std::string& pdf) {
    std::istringstream in(Output("pdfimages -list '" + pdf + "'"));
    std::string line;
    std::vector<ListedImage> images;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        ListedImage im;
        std::string num, type, comp, interp, object, id;
        // The heading and the line of dashes do not start with a number, so reading the page fails
        // and they are skipped.
        if (!(f >> im.page >> num >> type >> im.width >> im.height >> im.colour >> comp >> im.bpc >> im.encoding >> interp >>
              object >> id >> im.ppi))
            continue;
        images.push_back(im);
    }
    return images;
}

// Grey (P5) or colour (P6) picture of a page rendered by Ghostscript, which
// maps image pixels onto device pixels without smoothing.
struct Picture {
    int width = 0, height = 0, channels = 1;
    std::string pixels;
};

// Runs Ghostscript for one page and splits its output into header and pixels. The output name is
// the same each time, so a later call replaces the earlier rendering.
Picture Render(const std::string& pdf, int page, int dpi, bool grey, const TestDir& dir) {
    const std::string out = dir.File("render.pnm");
    RunCommand("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=" + std::string(grey ? "pgmraw" : "ppmraw") + " -r" +
               std::to_string(dpi) + " -dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page) +
               " -sOutputFile='" + out + "' '" + pdf + "'");
    const std::string bytes = ReadFileBytes(out);
    Picture pic;
    std::istringstream in(bytes);
    std::string magic;
    in >> magic >> std::ws;
    while (in.peek() == '#') in.ignore(1 << 16, '\n');  // Ghostscript names itself in a comment
    // The maximum value is read only to get past it in the header.
    int max = 0;
    in >> pic.width >> pic.height >> max;
    // Exactly one white-space byte stands between header and pixels. Skipping more would swallow
    // leading pixels whose value happens to be that of a blank, such as 32.
    in.get();
    pic.channels = magic == "P6" ? 3 : 1;
    // When the rendering failed the stream is in error: the pixels stay empty and the width is not
    // the expected one, which callers assert before they index.
    if (in) pic.pixels = bytes.substr(size_t(in.tellg()));
    return pic;
}

// The first strip of the TIFF's first page as stored.
std::string RawFirstStrip(const std::string& tiffPath) {
    TIFF* tif = TIFFOpen(tiffPath.c_str(), "r");
    if (!tif) return {};
    // The buffer gets the stored size of the strip, not the decoded one, as the raw read below
    // does no decoding.
    std::string raw(size_t(TIFFGetStrileByteCount(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, raw.data(), tmsize_t(raw.size()));
    TIFFClose(tif);
    return raw;
}

TEST(PdfPlugin, ThreePageMixedDepthDocument) {
    TestDir dir;
    TiffPage g4;
    // The three pages differ in depth, coding and size, and the last one also in resolution, so
    // values carried over from one page to the next would show.
    g4.width = 1700, g4.height = 2200, g4.bps = 1, g4.photometric = PHOTOMETRIC_MINISWHITE;
    g4.compression = COMPRESSION_CCITTFAX4;
    TiffPage grey;
    grey.width = 800, grey.height = 600, grey.compression = COMPRESSION_LZW;
    TiffPage colour;
    colour.width = 300, colour.height = 450, colour.bps = 8, colour.spp = 3, colour.photometric = PHOTOMETRIC_RGB;
    colour.compression = COMPRESSION_ADOBE_DEFLATE, colour.dpi = 150.0f;
    const std::string tiff = dir.File("mixed.tif"), pdf = dir.File("mixed.pdf");
    ASSERT_TRUE(WriteTiff(tiff, {g4, grey, colour}));
    ASSERT_EQ(Convert(tiff, pdf), MF_PDF_OK);

    // Page sizes are pixels / dpi * 72: 1700 at 200 dpi gives 612 points, 800 at 200 gives 288,
    // and 300 at 150 gives 144.
    const std::string info = PdfInfo(pdf, 3);
    EXPECT_NE(info.find("Pages: 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 1 size: 612 x 792 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 288 x 216 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 3 size: 144 x 216 pts"), std::string::npos) << info;

    const std::vector<ListedImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 3u);
    // The LZW and Deflate pages are both listed as "image", the name pdfimages uses for Flate
    // streams, while the fax page keeps its coding.
    const struct {
        int width, bpc, ppi;
        const char* colour;
        const char* encoding;
    } expected[] = {{1700, 1, 200, "gray", "ccitt"}, {800, 8, 200, "gray", "image"}, {300, 8, 150, "rgb", "image"}};
    for (size_t i = 0; i < 3; ++i) {
        // The index counts from 0 and the PDF's pages from 1.
        EXPECT_EQ(images[i].page, int(i) + 1);
        EXPECT_EQ(images[i].width, expected[i].width) << i;
        EXPECT_EQ(images[i].bpc, expected[i].bpc) << i;
        EXPECT_EQ(images[i].ppi, expected[i].ppi) << i;
        EXPECT_EQ(images[i].colour, expected[i].colour) << i;
        EXPECT_EQ(images[i].encoding, expected[i].encoding) << i;
    }
    std::string check;
    EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "' 2>&1", &check), 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // The G4 strip went in as it was.
    RunCommand("pdfimages -ccitt -f 1 -l 1 '" + pdf + "' '" + dir.File("img") + "'");
    const std::string embedded = ReadFileBytes(dir.File("img-000.ccitt"));
    // Had the extraction and the reading of the strip both failed, two empty strings would compare
    // equal below.
    EXPECT_FALSE(embedded.empty());
    // Comparing inside EXPECT_TRUE keeps the binary data out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(embedded == RawFirstStrip(tiff));
}

// One way of storing the same bilevel picture. A zero for rowsPerStrip means one strip, a zero for
// tile means strips instead of tiles.
struct BilevelCase {
    const char* what;
    uint16_t photometric, compression, fillOrder;
    uint32_t rowsPerStrip, tile;
};

class PdfBilevel : public ::testing::TestWithParam<BilevelCase> {};

// Whatever the TIFF's coding, the rendered PDF page has the source's pixels.
TEST_P(PdfBilevel, RendersBackPixelForPixel) {
    const BilevelCase c = GetParam();
    TestDir dir;
    TiffPage p;
    // The width of 304 is 38 whole bytes but not a multiple of 64, so the tiled case also has
    // partly filled tiles at the right edge.
    p.width = 304, p.height = 200, p.bps = 1, p.photometric = c.photometric, p.compression = c.compression;
    // At 72 dpi a pixel is a point, so the rendering lands on the pixel grid.
    p.fillOrder = c.fillOrder, p.rowsPerStrip = c.rowsPerStrip, p.tile = c.tile, p.dpi = 72.0f;
    const std::string tiff = dir.File("page.tif"), pdf = dir.File("page.pdf");
    ASSERT_TRUE(WriteTiff(tiff, {p}));
    ASSERT_EQ(Convert(tiff, pdf), MF_PDF_OK) << c.what;
    const std::vector<ListedImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    // The same coding is expected in every case, so pages that were uncompressed or PackBits in
    // the TIFF have to be coded anew.
    EXPECT_EQ(images[0].encoding, "ccitt") << c.what;
    const Picture pic = Render(pdf, 1, 72, true, dir);
    // The sizes are asserted before the loop, which indexes the picture with them.
    ASSERT_EQ(pic.width, 304);
    ASSERT_EQ(pic.height, 200);
    int wrong = 0;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            // Sample 1 is black for white-is-zero pages, white for black-is-zero.
            const bool sampleSet = Pattern(x, y, 0, 1) == 1;
            const bool black = c.photometric == PHOTOMETRIC_MINISWHITE ? sampleSet : !sampleSet;
            // The cast is needed where char is signed: a white byte of 255 would otherwise be -1
            // and count as black.
            wrong += (uint8_t(pic.pixels[y * 304 + x]) < 128) != black;
        }
    EXPECT_EQ(wrong, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Codings, PdfBilevel,
    ::testing::Values(
        BilevelCase{"G4 one strip", PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, FILLORDER_MSB2LSB, 0, 0},
        BilevelCase{"G4 black is zero", PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, FILLORDER_MSB2LSB, 0, 0},
        BilevelCase{"G4 reversed bits", PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, FILLORDER_LSB2MSB, 0, 0},
        BilevelCase{"G4 many strips", PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, FILLORDER_MSB2LSB, 16, 0},
        BilevelCase{"G3", PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, FILLORDER_MSB2LSB, 0, 0},
        BilevelCase{"uncompressed strips", PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, FILLORDER_MSB2LSB, 7, 0},
        BilevelCase{"PackBits tiles", PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS, FILLORDER_MSB2LSB, 0, 64}));

TEST(PdfPlugin, PalettePageIsLosslessIndexedColour) {
    // At 4 bits two indices share a byte, at 8 bits each has its own.
    for (uint16_t bps : {uint16_t(4), uint16_t(8)}) {
        TestDir dir;
        TiffPage p;
        p.width = 120, p.height = 80, p.bps = bps, p.photometric = PHOTOMETRIC_PALETTE, p.dpi = 72.0f;
        p.compression = COMPRESSION_LZW;
        // The sample is a palette index: at 4 bits it wraps after 15, at 8 bits it runs from 0 to
        // 78 on a page of this size.
        p.sample = [bps](uint32_t x, uint32_t y, int) { return (x / 3 + y / 2) % (1u << bps); };
        const std::string tiff = dir.File("p.tif"), pdf = dir.File("p.pdf");
        ASSERT_TRUE(WriteTiff(tiff, {p}));
        ASSERT_EQ(Convert(tiff, pdf), MF_PDF_OK);
        const std::vector<ListedImage> images = ListImages(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].colour, "index");
        EXPECT_EQ(images[0].encoding, "image");  // Flate
        // The depth stays that of the indices, so the page was neither expanded to RGB nor
        // widened.
        EXPECT_EQ(images[0].bpc, bps);
        const Picture pic = Render(pdf, 1, 72, false, dir);
        ASSERT_EQ(pic.width, 120);
        int wrong = 0;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                const size_t i = p.sample(x, y, 0);
                const uint8_t* px = reinterpret_cast<const uint8_t*>(&pic.pixels[(y * 120 + x) * 3]);
                // These are the colours WriteTiff puts into the map, before the factor 257. Index
                // 5 must render as 185, 250, 199. A change to either formula has to be made in
                // both places.
                const bool bad = px[0] != i * 37 % 256 || px[1] != 255 - i || px[2] != i * 91 % 256;
                wrong += bad;
            }
        EXPECT_EQ(wrong, 0) << bps;
    }
}

// A page layout with what pdfimages should list for it and how far its rendering may be from the
// source.
struct ToneCase {
    const char* what;
    TiffPage page;
    const char* colour;
    const char* encoding;
    int bpc;
    double meanError;  // mean grey difference allowed: none but rounding for pages stored without loss
};

std::vector<ToneCase> ToneCases() {
    TiffPage grey4, grey16, rgba, tiled, ycbcr;
    // White is zero here, so a page whose values went over without regard to that would render as
    // its negative.
    grey4.bps = 4, grey4.photometric = PHOTOMETRIC_MINISWHITE;
    grey16.bps = 16;
    rgba.spp = 4, rgba.photometric = PHOTOMETRIC_RGB, rgba.alpha = true;
    // Alpha is 255 throughout, so the page is opaque and its colours have to come out the same
    // whether alpha is applied or dropped.
    rgba.sample = [](uint32_t x, uint32_t y, int c) { return c == 3 ? 255u : Pattern(x, y, c, 8); };
    // Tiles of 32 fit the width five times, but the height of 120 leaves the last row of tiles
    // with 24 used rows.
    tiled.spp = 3, tiled.photometric = PHOTOMETRIC_RGB, tiled.tile = 32, tiled.compression = COMPRESSION_LZW;
    ycbcr.spp = 3, ycbcr.photometric = PHOTOMETRIC_YCBCR, ycbcr.compression = COMPRESSION_JPEG;
    // 120 rows make eight strips, each coded as JPEG by itself, unlike the one-strip pages of the
    // test that compares stored data.
    ycbcr.rowsPerStrip = 16;
    // The loop goes over pointers, since a list of the pages themselves would hold copies and
    // leave the originals at 200 dpi. At 72 dpi one pixel renders as one pixel.
    for (TiffPage* p : {&grey4, &grey16, &rgba, &tiled, &ycbcr}) p->dpi = 72.0f;
    // Half a grey level leaves room for rounding only, while the JPEG page may differ by up to 8
    // on average.
    return {{"4-bit grey, white is zero", grey4, "gray", "image", 4, 0.5},
            {"16-bit grey", grey16, "gray", "image", 16, 0.5},
            {"RGB with alpha", rgba, "rgb", "image", 8, 0.5},
            {"tiled RGB", tiled, "rgb", "image", 8, 0.5},
            {"JPEG-coded YCbCr in strips of 16 rows", ycbcr, "rgb", "jpeg", 8, 8.0}};
}

// Grey and colour pages render as the source: exactly (but for the grey
// rounding) when stored without loss, as JPEG decodes when JPEG-coded.
TEST(PdfPlugin, GreyAndColourLayoutsRenderCloseToTheSource) {
    for (const ToneCase& c : ToneCases()) {
        TestDir dir;
        const std::string tiff = dir.File("t.tif"), pdf = dir.File("t.pdf");
        ASSERT_TRUE(WriteTiff(tiff, {c.page})) << c.what;
        ASSERT_EQ(Convert(tiff, pdf), MF_PDF_OK) << c.what;
        const std::vector<ListedImage> images = ListImages(pdf);
        ASSERT_EQ(images.size(), 1u) << c.what;
        EXPECT_EQ(images[0].colour, c.colour) << c.what;
        EXPECT_EQ(images[0].encoding, c.encoding) << c.what;
        EXPECT_EQ(images[0].bpc, c.bpc) << c.what;
        // Compare the renderings with libtiff's own reading of the source,
        // colour pages sample by sample.
        const bool grey = std::string(c.colour) == "gray";
        const Picture pic = Render(pdf, 1, 72, grey, dir);
        ASSERT_EQ(pic.width, int(c.page.width)) << c.what;
        TIFF* tif = TIFFOpen(tiff.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        std::vector<uint32_t> rgba(size_t(c.page.width) * c.page.height);
        // libtiff turns every layout into 8-bit RGBA here, which gives one reference for all
        // cases. Its plain RGBA read starts at the bottom row, so the top-left orientation is
        // needed to match the rendering.
        ASSERT_TRUE(TIFFReadRGBAImageOriented(tif, c.page.width, c.page.height, rgba.data(), ORIENTATION_TOPLEFT, 0));
        TIFFClose(tif);
        double diff = 0.0;
        for (size_t i = 0; i < rgba.size(); ++i) {
            const uint32_t p = rgba[i];
            if (grey) {
                // Red, green and blue are equal for a grey source, so one of them is enough.
                diff += std::fabs(double(TIFFGetR(p)) - uint8_t(pic.pixels[i]));
                continue;
            }
            const uint8_t* px = reinterpret_cast<const uint8_t*>(&pic.pixels[i * 3]);
            // The mean over the three samples keeps the limit comparable with grey pages:
            // differences of 0, 1 and 2 count as 1.
            diff += (std::fabs(double(TIFFGetR(p)) - px[0]) + std::fabs(double(TIFFGetG(p)) - px[1]) +
                     std::fabs(double(TIFFGetB(p)) - px[2])) / 3.0;
        }
        // The limit is for the mean over the page: for 19200 pixels and 0.5 the sum has to stay
        // under 9600.
        EXPECT_LT(diff / double(rgba.size()), c.meanError) << c.what;
    }
}

// The stream of the first image of the PDF as pdfimages takes it out
// (-all: every stream in its own coding, .jpg for DCT, .ccitt for CCITT).
std::string FirstStream(const std::string& pdf, const std::string& extension, const TestDir& dir) {
    // The folder should hold no earlier image 000 with this extension, or a failed extraction
    // would return the old one. Each case therefore has its own folder.
    RunCommand("pdfimages -all -f 1 -l 1 '" + pdf + "' '" + dir.File("img") + "'");
    return ReadFileBytes(dir.File("img-000." + extension));
}

// The JPEG stream of a one-strip TIFF page: its tables, then its strip after SOI.
std::string OwnJpegStream(const std::string& tiffPath) {
    TIFF* tif = TIFFOpen(tiffPath.c_str(), "r");
    if (!tif) return {};
    uint32_t count = 0;
    void* tables = nullptr;
    std::string stream;
    // The tables are a short JPEG stream of their own, and cutting its last two bytes removes the
    // end marker so that the strip can follow. A page without tables starts with an empty stream.
    if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &count, &tables) && count > 2)
        stream.assign(static_cast<const char*>(tables), count - 2);
    TIFFClose(tif);
    const std::string strip = RawFirstStrip(tiffPath);
    // The strip loses its two-byte start marker because the tables brought one already. A strip
    // that could not be read gives an empty string.
    return strip.size() > 2 ? stream + strip.substr(2) : std::string();
}

// Coded data the PDF reads as it is goes in unchanged: a one-strip JPEG page
// (grey and colour), G3 in one and two dimensions, and a JPEG file.
TEST(PdfPlugin, JpegAndCcittDataGoInAsStored) {
    TiffPage grey, colour, g3, g3TwoD;
    grey.compression = COMPRESSION_JPEG;
    colour.spp = 3, colour.photometric = PHOTOMETRIC_YCBCR, colour.compression = COMPRESSION_JPEG;
    g3.bps = 1, g3.photometric = PHOTOMETRIC_MINISWHITE, g3.compression = COMPRESSION_CCITTFAX3;
    // The second fax page is the same picture; the options that set it apart are applied in the
    // loop.
    g3TwoD = g3;
    const struct {
        const char* what;
        TiffPage page;
        uint32_t group3Options;
        const char* encoding;
        const char* extension;
    } cases[] = {{"JPEG grey", grey, 0, "jpeg", "jpg"},
                 {"JPEG YCbCr", colour, 0, "jpeg", "jpg"},
                 {"G3 one-dimensional", g3, 0, "ccitt", "ccitt"},
                 {"G3 two-dimensional with fill bits", g3TwoD, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS, "ccitt",
                  "ccitt"}};
    for (const auto& c : cases) {
        TestDir dir;
        const std::string tiff = dir.File("t.tif"), pdf = dir.File("t.pdf");
        TIFF* tif = TIFFOpen(tiff.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFClose(tif);
        ASSERT_TRUE(WriteTiff(tiff, {c.page})) << c.what;
        if (c.group3Options) {
            // Rewritten with the options: libtiff codes the strip by them.
            TIFF* in = TIFFOpen(tiff.c_str(), "r");
            // The rows are decoded into memory and the file is closed before it is opened for
            // writing, which empties it.
            std::vector<uint8_t> rows(size_t(TIFFScanlineSize(in)) * c.page.height);
            // Rows are read from the top down, as compressed data can only be decoded in order.
            for (uint32_t y = 0; y < c.page.height; ++y)
                TIFFReadScanline(in, &rows[y * size_t(TIFFScanlineSize(in))], y);
            const size_t rowBytes = size_t(TIFFScanlineSize(in));
            TIFFClose(in);
            TIFF* out = TIFFOpen(tiff.c_str(), "w");
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, c.page.width);
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, c.page.height);
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
            // The field belongs to the fax coder, so it can be set only after the compression has
            // chosen that coder.
            TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, c.group3Options);
            TIFFSetField(out, TIFFTAG_XRESOLUTION, c.page.dpi);
            TIFFSetField(out, TIFFTAG_YRESOLUTION, c.page.dpi);
            TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            // One strip holds the whole page, so the first raw strip compared below is all of the
            // coded data.
            TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, c.page.height);
            TIFFWriteEncodedStrip(out, 0, rows.data(), tmsize_t(rowBytes * c.page.height));
            TIFFClose(out);
        }
        ASSERT_EQ(Convert(tiff, pdf), MF_PDF_OK) << c.what;
        const std::vector<ListedImage> images = ListImages(pdf);
        ASSERT_EQ(images.size(), 1u) << c.what;
        EXPECT_EQ(images[0].encoding, c.encoding) << c.what;
        // A TIFF keeps JPEG tables apart from the strip, so the expected stream is joined from
        // both. Fax data is the strip as stored.
        const std::string expected = c.page.compression == COMPRESSION_JPEG ? OwnJpegStream(tiff) : RawFirstStrip(tiff);
        EXPECT_FALSE(expected.empty()) << c.what;
        EXPECT_TRUE(FirstStream(pdf, c.extension, dir) == expected) << c.what;
        if (c.page.compression == COMPRESSION_CCITTFAX3) {
            // These pages keep the default of 200 dpi, and rendering at the same resolution again
            // gives one device pixel per image pixel.
            const Picture pic = Render(pdf, 1, 200, true, dir);
            ASSERT_EQ(pic.width, int(c.page.width)) << c.what;
            int wrong = 0;
            for (uint32_t y = 0; y < c.page.height; ++y)
                for (uint32_t x = 0; x < c.page.width; ++x)
                    wrong += (uint8_t(pic.pixels[y * c.page.width + x]) < 128) != (Pattern(x, y, 0, 1) == 1);
            // Besides the equal bytes, the picture must decode correctly, which also depends on
            // the coding parameters written into the PDF.
            EXPECT_EQ(wrong, 0) << c.what;
        }
    }

    // A JPEG file is one page whose stream is the file.
    TestDir dir;
    const std::string tiff = dir.File("t.tif"), jpeg = dir.File("photo.jpg"), pdf = dir.File("photo.pdf");
    ASSERT_TRUE(WriteTiff(tiff, {colour}));
    // The joined stream of the TIFF page is a complete JPEG file, so no separate picture is needed
    // as input.
    WriteFileBytes(jpeg, OwnJpegStream(tiff));
    ASSERT_EQ(Convert(jpeg, pdf), MF_PDF_OK);
    const std::vector<ListedImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].encoding, "jpeg");
    EXPECT_EQ(images[0].width, int(colour.width));
    EXPECT_TRUE(FirstStream(pdf, "jpg", dir) == ReadFileBytes(jpeg));
}

TEST(PdfPlugin, ExistingTargetIsReplaced) {
    TestDir dir;
    TiffPage p;
    const std::string tiff = dir.File("a.tif"), pdf = dir.File("a.pdf");
    ASSERT_TRUE(WriteTiff(tiff, {p}));
    // The old contents do not look like a PDF, so the signature below proves that the file was
    // written anew.
    WriteFileBytes(pdf, "old contents");
    ASSERT_EQ(Convert(tiff, pdf), MF_PDF_OK);
    EXPECT_TRUE(ReadFileBytes(pdf).substr(0, 5) == "%PDF-");
    // The listing must hold just these two names, so a working file left beside the target fails
    // the test.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.pdf", "a.tif"}));
}

// The sources are built first, each with one thing wrong, and then run through one table. The
// target exists from the start, so that it can be seen to survive each failure.
TEST(PdfPlugin, FailuresGiveTheirCodesAndLeaveTheTargetAlone) {
    TestDir dir;
    const std::string good = dir.File("good.tif"), pdf = dir.File("out.pdf");
    ASSERT_TRUE(WriteTiff(good, {TiffPage{}}));
    WriteFileBytes(dir.File("text.tif"), "this is not a TIFF file at all");
    // A page whose LZW strip is overwritten with codes that cannot occur.
    TiffPage lzw;
    lzw.width = 400, lzw.height = 400, lzw.compression = COMPRESSION_LZW;
    ASSERT_TRUE(WriteTiff(dir.File("lzw.tif"), {lzw}));
    std::string damaged = ReadFileBytes(dir.File("lzw.tif"));
    // The first 8 bytes are the TIFF header and stay, so the file still opens and the failure
    // comes only when the strip is decoded.
    std::fill(damaged.begin() + 8, damaged.begin() + 200, '\xff');
    WriteFileBytes(dir.File("damaged.tif"), damaged);
    TiffPage floats;
    // Zeros are given as samples because the pattern cannot be computed for 32 bits.
    floats.bps = 32, floats.sample = [](uint32_t, uint32_t, int) { return 0u; };
    ASSERT_TRUE(WriteTiff(dir.File("float.tif"), {floats}));
    TIFF* tif = TIFFOpen(dir.File("float.tif").c_str(), "r+");
    ASSERT_NE(tif, nullptr);
    // The samples were written as 32-bit integers; rewriting the directory with this field alone
    // makes the same zeros floating-point.
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFRewriteDirectory(tif);
    TIFFClose(tif);
    TiffPage huge;
    // Two bilevel rows of 8750 bytes keep the file small, so it is the width alone that goes past
    // the limit.
    huge.width = 70000, huge.height = 2, huge.bps = 1, huge.photometric = PHOTOMETRIC_MINISWHITE;
    ASSERT_TRUE(WriteTiff(dir.File("huge.tif"), {huge}));
    // Two pages whose first directory points past the end of the file.
    ASSERT_TRUE(WriteTiff(dir.File("two.tif"), {TiffPage{}, TiffPage{}}));
    std::string chain = ReadFileBytes(dir.File("two.tif"));
    uint32_t ifd = 0;
    uint16_t entries = 0;
    // Bytes 4 to 7 of the header hold the position of the first directory, which begins with a
    // two-byte count of its entries.
    std::memcpy(&ifd, &chain[4], 4);
    std::memcpy(&entries, &chain[ifd], 2);
    const uint32_t beyond = uint32_t(chain.size()) + 4096;
    // The link to the next page follows the entries of 12 bytes each: with 10 of them it would be
    // 122 bytes into the directory. The first page stays readable, and the failure comes on going
    // to the second.
    std::memcpy(&chain[ifd + 2 + 12 * size_t(entries)], &beyond, 4);
    WriteFileBytes(dir.File("broken_chain.tif"), chain);
    // A tiled bilevel page of 160 x 16 pixels whose ten 16-pixel-wide tiles
    // claim to be 2^24 rows long, far longer than any page.
    std::string tiles = "II*";
    // The zero byte is added by itself, since a string built from a literal would end before it.
    tiles += '\0';
    // Appends a number with its lowest byte first, on any machine, to match the "II" at the start
    // of the file: put(256, 2) adds 0 and then 1.
    auto put = [&tiles](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) tiles += char(v >> (8 * i));
    };
    // A tile really stored is 16 rows of 2 bytes, so ten take 320 bytes and the directory starts
    // at 328.
    const uint32_t tileBytes = 2 * 16, tileCount = 10, dirAt = 8 + tileBytes * tileCount, fields = 10;
    // The offset table comes after the count, ten entries and the link: 328 + 2 + 120 + 4 = 454.
    // The table of sizes follows 40 bytes later, at 494.
    const uint32_t tableAt = dirAt + 2 + 12 * fields + 4;
    put(dirAt, 4);
    tiles.append(tileBytes * tileCount, '\0');
    put(fields, 2);
    // Each row is tag, type, count and value, where type 3 is a 16-bit and type 4 a 32-bit number.
    // TIFF wants the tags in ascending order.
    const uint32_t entriesOf[fields][4] = {
        {256, 4, 1, 160}, {257, 4, 1, 16}, {258, 3, 1, 1}, {259, 3, 1, COMPRESSION_NONE}, {262, 3, 1, 0},
        {277, 3, 1, 1}, {322, 4, 1, 16}, {323, 4, 1, 1u << 24}, {324, 4, tileCount, tableAt},
        {325, 4, tileCount, tableAt + 4 * tileCount}};
    for (const auto& e : entriesOf) {
        put(e[0], 2), put(e[1], 2), put(e[2], 4);
        // The value field is four bytes wide. A 16-bit value takes the first two, and the next
        // line pads the rest.
        put(e[3], e[1] == 3 ? 2 : 4);
        if (e[1] == 3) put(0, 2);
    }
    // A zero link marks the only page as the last one.
    put(0, 4);
    for (uint32_t i = 0; i < tileCount; ++i) put(8 + i * tileBytes, 4);
    // The sizes given are the 32 bytes really present, while the tile length claims 2 * 2^24
    // bytes, 32 MiB, for each tile.
    for (uint32_t i = 0; i < tileCount; ++i) put(tileBytes, 4);
    WriteFileBytes(dir.File("huge_tiles.tif"), tiles);
    WriteFileBytes(pdf, "keep me");
    // The source is kept for comparison because one case names it as its own target.
    const std::string goodBytes = ReadFileBytes(good);

    // The two cases with unusable paths name files that do not exist, yet they must give the code
    // for paths and not the one for an unreadable source.
    const struct {
        const char* what;
        std::string source, target;
        int code;
    } cases[] = {
        {"missing source", dir.File("none.tif"), pdf, MF_PDF_SOURCE_UNREADABLE},
        {"source not a TIFF", dir.File("text.tif"), pdf, MF_PDF_SOURCE_UNREADABLE},
        {"source is a folder", dir.path(), pdf, MF_PDF_SOURCE_UNREADABLE},
        {"target folder missing", good, dir.File("no/such/out.pdf"), MF_PDF_TARGET_UNWRITABLE},
        {"damaged page data", dir.File("damaged.tif"), pdf, MF_PDF_SOURCE_CORRUPT},
        {"next page unreadable", dir.File("broken_chain.tif"), pdf, MF_PDF_SOURCE_CORRUPT},
        {"target is the source", good, good, MF_PDF_TARGET_UNWRITABLE},
        {"floating-point samples", dir.File("float.tif"), pdf, MF_PDF_UNSUPPORTED_PAGE},
        {"page too large", dir.File("huge.tif"), pdf, MF_PDF_NO_MEMORY},
        {"tiles larger than any page", dir.File("huge_tiles.tif"), pdf, MF_PDF_NO_MEMORY},
        {"path with the separator", dir.File("a?b.tif"), pdf, MF_PDF_PATHS_NOT_PASSABLE},
        {"path not UTF-8", dir.File("\xff.tif"), pdf, MF_PDF_PATHS_NOT_PASSABLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Convert(c.source, c.target), c.code) << c.what;
        // The target is checked after each case, so a failure names the case that touched it.
        EXPECT_TRUE(ReadFileBytes(pdf) == "keep me") << c.what;
    }
    EXPECT_TRUE(ReadFileBytes(good) == goodBytes);
    const std::vector<std::string> left = dir.List();
    // Names with ".pdf." in them would be working files named after the target; none may stay
    // behind after a failure.
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.find(".pdf.") != std::string::npos; }), 0);
}

// The library is opened directly, because these malformed strings have to reach the entry point as
// they are.
TEST(PdfPlugin, MalformedCallsAreRefused) {
    void* library = dlopen(ORVEL_PLUGIN_DIR "/libpdfplugin.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto ConvertToPDF1 = reinterpret_cast<ConvertToPDF1Fn>(dlsym(library, "ConvertToPDF1"));
    ASSERT_NE(ConvertToPDF1, nullptr);
    // A good call is source and target, both non-empty and each closed by a question mark. The
    // forms here lack a part or a closing mark, have text after the last one, or hold half of a
    // surrogate pair.
    const std::u16string forms[] = {u"", u"a.tif", u"a.tif?", u"?b.pdf?", u"a.tif??", u"a.tif?b.pdf",
                                    u"a.tif?b.pdf?c", std::u16string(u"a\xD800.tif?b.pdf?")};
    for (const std::u16string& f : forms) EXPECT_EQ(ConvertToPDF1(f.c_str(), 1), MF_PDF_BAD_CALL);
    // The paths are well formed here, so the refusal is for the second argument, which is 1 in the
    // other calls.
    EXPECT_EQ(ConvertToPDF1(u"/no/such.tif?/tmp/x.pdf?", 2), MF_PDF_BAD_CALL);
    EXPECT_EQ(ConvertToPDF1(nullptr, 1), MF_PDF_BAD_CALL);
    // The function pointer is invalid from here on, so closing has to stay last.
    dlclose(library);
}

TEST(PdfPluginLoader, LoadsOnlyFromTheGivenFolder) {
    TestDir dir;
    // An unlikely start value shows that the loader leaves the result alone when it returns false.
    int result = 12345;
    // The three refusals are an existing folder without the library, an empty path and a relative
    // path.
    EXPECT_FALSE(MfRunPdfPlugin(dir.path(), "/a.tif", "/b.pdf", result));
    EXPECT_FALSE(MfRunPdfPlugin("", "/a.tif", "/b.pdf", result));
    EXPECT_FALSE(MfRunPdfPlugin("relative/folder", "/a.tif", "/b.pdf", result));
    EXPECT_EQ(result, 12345);
    // A library of that name without the entry point gives -1.
    RunCommand("cp '" ORVEL_DESKEW_LIBRARY "' '" + dir.File(MF_PDF_PLUGIN_FILE) + "'");
    // The loader returns true although nothing was converted: the library was found, and what went
    // wrong is told by the code.
    ASSERT_TRUE(MfRunPdfPlugin(dir.path(), "/a.tif", "/b.pdf", result));
    EXPECT_EQ(result, MF_PDF_ENTRY_MISSING);
    // The probe answers the same without converting anything.
    EXPECT_FALSE(MfProbePdfPlugin(dir.path()));
    // The same probe succeeds for the real folder, so the refusals around it are not its only
    // answer.
    EXPECT_TRUE(MfProbePdfPlugin(ORVEL_PLUGIN_DIR));
    EXPECT_FALSE(MfProbePdfPlugin("relative/folder"));
}

TEST(PdfPluginLoader, ProgramFolderIsTheExecutablesFolder) {
    const std::string folder = ProgramFolder();
    // An empty path has no last part to compare, so the test stops here instead of giving a
    // misleading mismatch.
    ASSERT_FALSE(folder.empty());
    // Taking the text after the last slash also fails for a path that ends in a slash, so the
    // folder has to come without one.
    EXPECT_EQ(folder.substr(folder.rfind('/') + 1), "tests");
}

}  // namespace
