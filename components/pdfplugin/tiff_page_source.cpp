// TIFF page source: coded data the PDF reads as it is (CCITT strips, JPEG
// strips) is copied; anything else is decoded into one packed raster of the
// page's own layout and deflated. Pages libtiff cannot give that way
// (separate planes, YCbCr, CMYK, Lab...) go through its RGBA reader.
#include "tiff_page_source.h"

#include "jpeg_stream.h"
#include "mflib_pdfplugin.h"
#include "page_encoders.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The editor's own limits: pages beyond them are never in its files.
constexpr uint32_t MAX_SIDE_PIXELS = 65535;
constexpr uint64_t MAX_RASTER_BYTES = uint64_t(2) << 30;

struct PageLayout {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, fillOrder = FILLORDER_MSB2LSB;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t extraSamples = 0;
    bool alphaAssociated = false;
    bool tiled = false;
};

PageLayout ReadLayout(TIFF* tif) {
    PageLayout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &l.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    uint16_t* kinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &l.extraSamples, &kinds) && l.extraSamples > 0 && kinds)
        l.alphaAssociated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    l.tiled = TIFFIsTiled(tif) != 0;
    return l;
}

// Dots per inch on both axes; 72 (one pixel a point) when the file gives none.
void ReadResolution(TIFF* tif, PdfImage& out) {
    float x = 0.0f, y = 0.0f;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && x > 0.0f && x < 1e6f;
    const bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && y > 0.0f && y < 1e6f;
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (unit == RESUNIT_NONE || (!hasX && !hasY)) {
        out.xDpi = out.yDpi = 72.0;
        return;
    }
    out.xDpi = (hasX ? x : y) * scale;
    out.yDpi = (hasY ? y : x) * scale;
}

// The page as packed rows of its own layout (tightly packed, rowBytes each).
struct Raster {
    std::vector<uint8_t> bytes;
    size_t rowBytes = 0;
};

int DecodeContiguous(TIFF* tif, const PageLayout& l, Raster& r) {
    r.rowBytes = (size_t(l.width) * l.samplesPerPixel * l.bitsPerSample + 7) / 8;
    if (uint64_t(r.rowBytes) * l.height > MAX_RASTER_BYTES) return MF_PDF_NO_MEMORY;
    try {
        r.bytes.assign(r.rowBytes * l.height, 0);
        if (l.tiled) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
            if (tw == 0 || th == 0 || tw % 8 != 0) return MF_PDF_SOURCE_CORRUPT;
            // A damaged file may name tiles far larger than the page: no buffer beyond the page's own limit.
            if (tw > MAX_SIDE_PIXELS || th > MAX_SIDE_PIXELS ||
                uint64_t(tw) * l.samplesPerPixel * l.bitsPerSample / 8 * th > MAX_RASTER_BYTES)
                return MF_PDF_NO_MEMORY;
            const size_t tileRow = size_t(tw) * l.samplesPerPixel * l.bitsPerSample / 8;
            std::vector<uint8_t> tile(tileRow * th);
            for (uint32_t ty = 0; ty < l.height; ty += th)
                for (uint32_t tx = 0; tx < l.width; tx += tw) {
                    if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, 0), tile.data(),
                                            tmsize_t(tile.size())) < 0)
                        return MF_PDF_SOURCE_CORRUPT;
                    const size_t column = size_t(tx) * l.samplesPerPixel * l.bitsPerSample / 8;
                    const size_t n = std::min(tileRow, r.rowBytes - column);
                    for (uint32_t y = 0; y < th && ty + y < l.height; ++y)
                        std::memcpy(&r.bytes[size_t(ty + y) * r.rowBytes + column], &tile[size_t(y) * tileRow], n);
                }
            return MF_PDF_OK;
        }
        uint32_t rowsPerStrip = l.height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
        for (uint32_t y = 0; y < l.height; y += rowsPerStrip) {
            const uint32_t rows = std::min(rowsPerStrip, l.height - y);
            if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), &r.bytes[size_t(y) * r.rowBytes],
                                     tmsize_t(size_t(rows) * r.rowBytes)) < 0)
                return MF_PDF_SOURCE_CORRUPT;
        }
    } catch (const std::bad_alloc&) {
        return MF_PDF_NO_MEMORY;
    }
    return MF_PDF_OK;
}

// A strip of a page's raw data as stored, bounded by the file's size.
bool ReadRawStrip(TIFF* tif, uint32_t strip, uint64_t fileSize, std::vector<uint8_t>& out) {
    const uint64_t count = TIFFGetStrileByteCount(tif, strip);
    if (count == 0 || count > fileSize) return false;
    try {
        out.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return TIFFReadRawStrip(tif, strip, out.data(), tmsize_t(count)) == tmsize_t(count);
}

// A single G4 or G3 strip is already the stream a PDF's CCITT filter reads;
// G3 as TIFF stores it starts every row with an EOL code.
bool CopyRawCcitt(TIFF* tif, const PageLayout& l, uint64_t fileSize, PdfImage& out) {
    if (l.tiled || TIFFNumberOfStrips(tif) != 1) return false;
    uint32_t options = 0;
    if (l.compression == COMPRESSION_CCITTFAX4) {
        TIFFGetField(tif, TIFFTAG_GROUP4OPTIONS, &options);
        if (options & GROUP4OPT_UNCOMPRESSED) return false;
        out.ccitt = PdfCcittCoding{};
    } else if (l.compression == COMPRESSION_CCITTFAX3) {
        TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &options);
        if (options & GROUP3OPT_UNCOMPRESSED) return false;
        out.ccitt.k = (options & GROUP3OPT_2DENCODING) ? 1 : 0;
        out.ccitt.endOfLine = true;
        out.ccitt.byteAligned = (options & GROUP3OPT_FILLBITS) != 0;
    } else {
        return false;
    }
    if (!ReadRawStrip(tif, 0, fileSize, out.data)) return false;
    if (l.fillOrder == FILLORDER_LSB2MSB) TIFFReverseBits(out.data.data(), tmsize_t(out.data.size()));
    return true;
}

int BilevelPage(TIFF* tif, const PageLayout& l, uint64_t fileSize, PdfImage& out) {
    out.colourSpace = PdfColourSpace::Grey;
    out.bitsPerComponent = 1;
    out.filter = PdfFilter::Ccitt;
    // CCITT codes white runs as sample 0; a black-is-zero page shows inverted.
    if (CopyRawCcitt(tif, l, fileSize, out)) {
        out.invert = l.photometric == PHOTOMETRIC_MINISBLACK;
        return MF_PDF_OK;
    }
    out.ccitt = PdfCcittCoding{};
    Raster r;
    const int decoded = DecodeContiguous(tif, l, r);
    if (decoded != MF_PDF_OK) return decoded;
    if (l.photometric == PHOTOMETRIC_MINISBLACK)
        for (uint8_t& b : r.bytes) b = uint8_t(~b);
    out.invert = false;
    return EncodeG4(r.bytes.data(), int32_t(l.width), int32_t(l.height), r.rowBytes, out.data)
               ? MF_PDF_OK
               : MF_PDF_ENCODER_FAILED;
}

int PalettePage(TIFF* tif, const PageLayout& l, PdfImage& out) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return MF_PDF_SOURCE_CORRUPT;
    const size_t entries = size_t(1) << l.bitsPerSample;
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eightBit = true;
    for (size_t i = 0; i < entries; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    out.palette.clear();
    for (size_t i = 0; i < entries; ++i) {
        out.palette.push_back(uint8_t(red[i] >> shift));
        out.palette.push_back(uint8_t(green[i] >> shift));
        out.palette.push_back(uint8_t(blue[i] >> shift));
    }
    Raster r;
    const int decoded = DecodeContiguous(tif, l, r);
    if (decoded != MF_PDF_OK) return decoded;
    out.colourSpace = PdfColourSpace::Indexed;
    out.bitsPerComponent = l.bitsPerSample;
    out.filter = PdfFilter::Flate;
    return EncodeFlate(r.bytes.data(), r.bytes.size(), out.data) ? MF_PDF_OK : MF_PDF_ENCODER_FAILED;
}

// The first `keep` samples of each pixel as PDF reads them: 8-bit samples
// as they are, 16-bit ones (in the machine's order, as libtiff delivers
// them) big-endian, or cut to their high byte when eightBit.
std::vector<uint8_t> PdfSamples(const Raster& r, const PageLayout& l, int keep, bool eightBit) {
    const int outBytes = l.bitsPerSample == 16 && !eightBit ? 2 : 1;
    const size_t pixels = size_t(l.width) * l.height;
    std::vector<uint8_t> out(pixels * size_t(keep) * size_t(outBytes));
    const int spp = l.samplesPerPixel;
    uint8_t* dst = out.data();
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = &r.bytes[size_t(y) * r.rowBytes];
        for (uint32_t x = 0; x < l.width; ++x)
            for (int c = 0; c < keep; ++c) {
                const size_t i = size_t(x) * spp + size_t(c);
                if (l.bitsPerSample != 16) {
                    *dst++ = row[i];
                    continue;
                }
                uint16_t v16 = 0;
                std::memcpy(&v16, row + i * 2, 2);
                *dst++ = uint8_t(v16 >> 8);
                if (outBytes == 2) *dst++ = uint8_t(v16 & 0xFF);
            }
    }
    return out;
}

// Deflates the samples as they are: pages stored without loss stay so.
int FlateSamples(const std::vector<uint8_t>& samples, PdfImage& out) {
    out.filter = PdfFilter::Flate;
    return EncodeFlate(samples.data(), samples.size(), out.data) ? MF_PDF_OK : MF_PDF_ENCODER_FAILED;
}

// Pixels over an alpha sample are put on white paper.
void FlattenAlpha(const Raster& r, const PageLayout& l, std::vector<uint8_t>& rgb) {
    const int spp = l.samplesPerPixel;
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = &r.bytes[size_t(y) * r.rowBytes];
        for (uint32_t x = 0; x < l.width; ++x) {
            const size_t i = size_t(y) * l.width + x;
            const size_t a = size_t(x) * spp + 3;
            uint16_t a16 = 0;
            if (l.bitsPerSample == 16) std::memcpy(&a16, row + a * 2, 2);
            const int alpha = l.bitsPerSample == 16 ? a16 >> 8 : row[a];
            for (int c = 0; c < 3; ++c) {
                uint8_t& v = rgb[i * 3 + size_t(c)];
                const int cover = l.alphaAssociated ? v : v * alpha / 255;
                v = uint8_t(std::min(255, cover + (255 - alpha)));
            }
        }
    }
}

int GreyPage(TIFF* tif, const PageLayout& l, PdfImage& out) {
    Raster r;
    const int decoded = DecodeContiguous(tif, l, r);
    if (decoded != MF_PDF_OK) return decoded;
    out.colourSpace = PdfColourSpace::Grey;
    out.bitsPerComponent = l.bitsPerSample;
    out.invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    if (l.bitsPerSample < 8) return FlateSamples(r.bytes, out);
    try {
        return FlateSamples(PdfSamples(r, l, 1, false), out);
    } catch (const std::bad_alloc&) {
        return MF_PDF_NO_MEMORY;
    }
}

// Anything libtiff can render: its RGBA reader, put on white paper.
int RgbaPage(TIFF* tif, const PageLayout& l, std::vector<uint8_t>& rgb) {
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message)) return MF_PDF_UNSUPPORTED_PAGE;
    if (uint64_t(l.width) * l.height * 4 > MAX_RASTER_BYTES) return MF_PDF_NO_MEMORY;
    std::vector<uint32_t> rgba;
    try {
        rgba.resize(size_t(l.width) * l.height);
        rgb.resize(rgba.size() * 3);
    } catch (const std::bad_alloc&) {
        return MF_PDF_NO_MEMORY;
    }
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        return MF_PDF_SOURCE_CORRUPT;
    for (size_t i = 0; i < rgba.size(); ++i) {
        const uint32_t p = rgba[i];
        const int alpha = int(TIFFGetA(p));
        // The RGBA reader gives premultiplied colour.
        rgb[i * 3] = uint8_t(std::min(255, int(TIFFGetR(p)) + 255 - alpha));
        rgb[i * 3 + 1] = uint8_t(std::min(255, int(TIFFGetG(p)) + 255 - alpha));
        rgb[i * 3 + 2] = uint8_t(std::min(255, int(TIFFGetB(p)) + 255 - alpha));
    }
    return MF_PDF_OK;
}

int ColourPage(TIFF* tif, const PageLayout& l, PdfImage& out) {
    std::vector<uint8_t> rgb;
    const bool direct = l.photometric == PHOTOMETRIC_RGB && l.planar == PLANARCONFIG_CONTIG &&
                        l.samplesPerPixel >= 3 && (l.bitsPerSample == 8 || l.bitsPerSample == 16);
    const bool alpha = l.samplesPerPixel >= 4 && l.extraSamples > 0;
    out.bitsPerComponent = direct && !alpha ? l.bitsPerSample : 8;
    if (direct) {
        Raster r;
        const int decoded = DecodeContiguous(tif, l, r);
        if (decoded != MF_PDF_OK) return decoded;
        try {
            rgb = PdfSamples(r, l, 3, alpha);
        } catch (const std::bad_alloc&) {
            return MF_PDF_NO_MEMORY;
        }
        if (alpha) FlattenAlpha(r, l, rgb);
    } else {
        const int read = RgbaPage(tif, l, rgb);
        if (read != MF_PDF_OK) return read;
    }
    out.colourSpace = PdfColourSpace::Rgb;
    return FlateSamples(rgb, out);
}

// A JPEG-coded page as its own DCT data: the strips joined into one stream.
// False when the page cannot go in that way; it is then decoded.
bool CopyJpegPage(TIFF* tif, const PageLayout& l, uint64_t fileSize, PdfImage& out) {
    if (l.tiled || l.planar != PLANARCONFIG_CONTIG || l.bitsPerSample != 8) return false;
    const bool grey = l.samplesPerPixel == 1 &&
                      (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE);
    const bool colour = l.samplesPerPixel == 3 && (l.photometric == PHOTOMETRIC_YCBCR || l.photometric == PHOTOMETRIC_RGB);
    const bool inks = l.samplesPerPixel == 4 && l.photometric == PHOTOMETRIC_SEPARATED;
    if (!grey && !colour && !inks) return false;
    uint32_t rowsPerStrip = l.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
    std::vector<uint8_t> tables;
    uint32_t tablesSize = 0;
    void* tablesData = nullptr;
    try {
        if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesSize, &tablesData) && tablesData && tablesSize > 0)
            tables.assign(static_cast<uint8_t*>(tablesData), static_cast<uint8_t*>(tablesData) + tablesSize);
        std::vector<std::vector<uint8_t>> strips(TIFFNumberOfStrips(tif));
        for (uint32_t i = 0; i < strips.size(); ++i)
            if (!ReadRawStrip(tif, i, fileSize, strips[i])) return false;
        if (!JoinJpegStrips(tables, strips, int(l.width), int(l.height), int(rowsPerStrip), out.data)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    out.colourSpace = grey ? PdfColourSpace::Grey : colour ? PdfColourSpace::Rgb : PdfColourSpace::Cmyk;
    out.invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    out.rgbJpeg = l.photometric == PHOTOMETRIC_RGB;
    out.bitsPerComponent = 8;
    out.filter = PdfFilter::Dct;
    return true;
}

}  // namespace

int ReadTiffPage(TIFF* tif, uint64_t fileSize, PdfImage& out) {
    const PageLayout l = ReadLayout(tif);
    if (l.width == 0 || l.height == 0) return MF_PDF_SOURCE_CORRUPT;
    if (l.width > MAX_SIDE_PIXELS || l.height > MAX_SIDE_PIXELS) return MF_PDF_NO_MEMORY;
    if (l.sampleFormat != SAMPLEFORMAT_UINT && l.sampleFormat != SAMPLEFORMAT_VOID) return MF_PDF_UNSUPPORTED_PAGE;
    // Uncompressed samples take their room in the file (a quarter of it at
    // the most subsampled YCbCr): a small damaged file claiming a huge page is
    // refused before gigabytes are allocated for it.
    const uint64_t rawBytes = (uint64_t(l.width) * l.samplesPerPixel * l.bitsPerSample + 7) / 8 * l.height;
    if (l.compression == COMPRESSION_NONE && rawBytes / 4 > fileSize) return MF_PDF_SOURCE_CORRUPT;
    out = PdfImage{};
    out.width = int32_t(l.width);
    out.height = int32_t(l.height);
    ReadResolution(tif, out);
    if (l.compression == COMPRESSION_JPEG && CopyJpegPage(tif, l, fileSize, out)) return MF_PDF_OK;
    const bool oneSample = l.samplesPerPixel == 1;
    const bool greyKind = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
    if (oneSample && greyKind && l.bitsPerSample == 1) return BilevelPage(tif, l, fileSize, out);
    if (oneSample && l.photometric == PHOTOMETRIC_PALETTE)
        return l.bitsPerSample == 1 || l.bitsPerSample == 2 || l.bitsPerSample == 4 || l.bitsPerSample == 8
                   ? PalettePage(tif, l, out)
                   : MF_PDF_UNSUPPORTED_PAGE;
    if (oneSample && greyKind && (l.bitsPerSample == 2 || l.bitsPerSample == 4 || l.bitsPerSample == 8 ||
                                  l.bitsPerSample == 16))
        return GreyPage(tif, l, out);
    if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG) {
        // libtiff's JPEG codec converts to RGB itself, so the page reads as RGB.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        PageLayout rgb = l;
        rgb.photometric = PHOTOMETRIC_RGB;
        return ColourPage(tif, rgb, out);
    }
    return ColourPage(tif, l, out);
}
