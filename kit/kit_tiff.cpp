// TIFF pages through libtiff: decode strips straight into the kit bitmap's
// rows (blue-green-red at 24 bits), encode rows into strips, append, replace in
// place and delete pages. libtiff's messages are silenced; every failure is a
// KitResult.
#include "kit_tiff.h"

#include "kit_formats.h"
#include "kit_swap.h"
#include "kit_tiff_chain.h"
#include "kit_tiff_journal.h"
#include "kit_tiff_options.h"
#include "unique_fd.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A nonzero return tells libtiff that the message has been dealt with, so it is not passed on to
// the process-wide handler.
int SilentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter { void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); } };

}  // namespace

// The options are built on first use and shared by later opens; the static's initialiser runs once
// even when several threads arrive together. The pointer stays owned here, so callers hand it to
// libtiff and must not free it.
TIFFOpenOptions* KitTiffOpenOptions() {
    static std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options = [] {
        // These two handlers are process-wide and catch messages that do not go through a handle
        // opened with the options below.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        std::unique_ptr<TIFFOpenOptions, OptionsDeleter> o(TIFFOpenOptionsAlloc());
        TIFFOpenOptionsSetErrorHandlerExtR(o.get(), SilentHandler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(o.get(), SilentHandler, nullptr);
        // No single libtiff allocation beyond the kit's page limit.
        TIFFOpenOptionsSetMaxSingleMemAlloc(o.get(), tmsize_t(KIT_MAX_DECODED_BYTES));
        return o;
    }();
    return options.get();
}

// Reads a resolution tag as whole dots per inch, with 0 meaning "not known": tag missing, zero,
// negative, not a number, infinite, a unit other than inch or centimetre, or more than a million.
// A stored 118.11 per centimetre becomes 118.11 * 2.54 = 299.9994 and rounds to 300.
int KitTiffTagDpi(TIFF* tif, ttag_t tag) {
    float res = 0;
    uint16_t unit = RESUNIT_INCH;
    // Written as !(res > 0) rather than res <= 0 so that a NaN, which fails every ordering
    // comparison, is turned away as well.
    if (!TIFFGetField(tif, tag, &res) || !(res > 0) || !std::isfinite(res)) return 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER) res *= 2.54f;
    else if (unit != RESUNIT_INCH) return 0;
    // The bound comes after the centimetre conversion and before the cast, so the rounded value
    // fits an int.
    if (res > 1e6f) return 0;
    return int(std::lround(res));
}

namespace {

// 4 GiB less room for directories: a classic file never grows past this.
constexpr uint64_t kClassicSafeLimit = (uint64_t(1) << 32) - (uint64_t(64) << 20);
// Uncompressed strips of about 1 MiB: few calls per page, modest buffers.
constexpr size_t kStripBytes = 1 << 20;

// TIFFClose also flushes a file opened for writing, so dropping a TiffPtr on an error path can
// still write to the descriptor. Whatever undoes a failed write has to run after the TiffPtr is
// gone.
struct TiffCloser { void operator()(TIFF* t) const { TIFFClose(t); } };
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// libtiff takes ownership of the descriptor it is given (closes it in TIFFClose).
TiffPtr OpenTiff(int fd, const std::string& path, const char* mode) {
    // Returns an empty pointer on failure, and the descriptor then still belongs to the caller.
    // That is why callers hold it in a UniqueFd and release it once they have seen a non-null
    // result.
    return TiffPtr(TIFFFdOpenExt(fd, path.c_str(), mode, KitTiffOpenOptions()));
}


// The page layout as libtiff describes the current directory.
struct PageLayout {
    // The initial values stand for tags that ReadLayout cannot find or does not ask for, such as
    // the Group 3 options of a page with another compression.
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint32_t g3Options = 0;
    uint16_t ycbcrH = 2, ycbcrV = 2;
    bool tiled = false;
};

// Fills l from the current directory. It fails when a dimension is missing or zero; later code
// relies on height being at least 1, because it clamps the strip height to the range 1..height and
// divides by the result.
bool ReadLayout(TIFF* tif, PageLayout& l) {
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &l.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    // Photometric is read without a library default, so a page lacking the tag is taken as RGB
    // from three samples up and as white-is-zero grey below that.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    // This tag belongs to the Group 3 codec, so it is asked for only when that codec is the one in
    // use.
    if (l.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &l.g3Options);
    if (l.photometric == PHOTOMETRIC_YCBCR) TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &l.ycbcrH, &l.ycbcrV);
    l.tiled = TIFFIsTiled(tif) != 0;
    return l.width > 0 && l.height > 0;
}

// The route picked here for a page also settles the bitmap's depth (LoadedDepth) and whether
// LoadStrips or LoadRgba fills it.
enum class Decode {
    Packed,     // 1, 4 or 8 bits, one sample: rows as they are
    Grey16,     // 16-bit grey: high bytes
    Grey2,      // 2-bit grey or palette: widened to 4 bits
    Rgb,        // 8-bit RGB (+ extra samples): swapped to blue-green-red
    Rgba,       // anything else: libtiff's RGBA reader
};

bool IsGreyPhotometric(uint16_t p) { return p == PHOTOMETRIC_MINISBLACK || p == PHOTOMETRIC_MINISWHITE; }

// Picks the cheapest route that can represent the page. It has side effects: for a YCbCr JPEG it
// switches the codec to RGB output and rewrites l.photometric to match. So it must run before the
// scanline size is asked for, and anything that needs the stored photometric must be read before
// it.
Decode ChooseDecode(TIFF* tif, PageLayout& l) {
    if (l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR) {
        // libjpeg converts to RGB for us.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.photometric = PHOTOMETRIC_RGB;
    }
    // Tiles, separate planes and signed or floating samples do not fit the row-by-row strip code,
    // so they go to libtiff's general reader.
    if (l.tiled || l.planar != PLANARCONFIG_CONTIG || l.sampleFormat != SAMPLEFORMAT_UINT) return Decode::Rgba;
    // Exactly one sample is required: grey with an extra sample, such as alpha, falls through to
    // the RGBA route and loads as 24 bits.
    if (l.spp == 1 && (IsGreyPhotometric(l.photometric) || l.photometric == PHOTOMETRIC_PALETTE)) {
        if (l.bps == 1 || l.bps == 4 || l.bps == 8) return Decode::Packed;
        if (l.bps == 2) return Decode::Grey2;
        if (l.bps == 16 && l.photometric != PHOTOMETRIC_PALETTE) return Decode::Grey16;
    }
    if (l.photometric == PHOTOMETRIC_RGB && l.spp >= 3 && l.bps == 8) return Decode::Rgb;
    return Decode::Rgba;
}

// Bits per pixel of the loaded bitmap, which can differ from the stored depth: 2-bit pages load as
// 4, 16-bit grey as 8, and both colour routes as 24. KitTiffInfo reports this same number, so it
// agrees with what a load produces.
int LoadedDepth(Decode d, const PageLayout& l) {
    switch (d) {
        case Decode::Packed: return l.bps;
        case Decode::Grey16: return 8;
        case Decode::Grey2: return 4;
        default: return 24;
    }
}

// Looks at the stored photometric, so it has to be called before ChooseDecode rewrites it. Pairs
// other than 2x2 and 2x1 count as 444, as do pages that are not YCbCr.
int JpegSubsampling(const PageLayout& l) {
    if (l.photometric != PHOTOMETRIC_YCBCR) return 444;
    if (l.ycbcrH == 2 && l.ycbcrV == 2) return 420;
    if (l.ycbcrH == 2 && l.ycbcrV == 1) return 422;
    return 444;
}

// Builds a table of 1 << depth entries for the loaded depth, not the stored one. Pixel values are
// left alone by the decoder, so white-is-zero pages get their meaning from a descending table
// here. A palette page without a readable colour map keeps the default entries.
std::vector<KitRgbQuad> PaletteFor(TIFF* tif, const PageLayout& l, int depth) {
    const int n = 1 << depth;
    std::vector<KitRgbQuad> pal(static_cast<size_t>(n));
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        // libtiff's map has one entry per stored value. A 2-bit page has 4 of them while the
        // loaded table has 16, so both the scan and the copy stop at the stored count.
        const int stored = 1 << l.bps;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
            // Some writers store 8-bit values in the 16-bit map.
            bool eightBit = true;
            for (int i = 0; i < stored && eightBit; ++i) eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
            // One component of 256 or more anywhere marks the map as true 16-bit, and the high
            // byte is taken: 65280 >> 8 = 255. Otherwise the values are used as they are. An
            // all-black map passes as 8-bit, with the same result either way.
            const int shift = eightBit ? 0 : 8;
            for (int i = 0; i < std::min(stored, n); ++i)
                pal[size_t(i)] = KitRgbQuad{uint8_t(b[i] >> shift), uint8_t(g[i] >> shift), uint8_t(r[i] >> shift), 0};
        }
        return pal;
    }
    // 16-bit grey has already been cut to its high byte, so levels stop at 256.
    const int levels = 1 << std::min<int>(l.bps, 8);
    for (int i = 0; i < n; ++i) {
        // Widened 2-bit values keep their level among the first four entries.
        const int idx = std::min(i, levels - 1);
        // Spreads the levels evenly over 0..255. For 2-bit grey, levels is 4 and entries 0 to 3
        // become 0, 85, 170 and 255, with entries 4 to 15 repeating 255; for 4-bit grey each step
        // is 17.
        uint8_t v = uint8_t(idx * 255 / (levels - 1));
        if (l.photometric == PHOTOMETRIC_MINISWHITE) v = uint8_t(255 - v);
        pal[size_t(i)] = KitRgbQuad{v, v, v, 0};
    }
    return pal;
}

// Turns one row of spp-sample pixels into 3-byte blue-green-red and drops samples past the third.
// With spp 3, row and out may be the same memory, which LoadStrips uses when it decodes straight
// into the bitmap.
void SwapRgbToBgr(uint8_t* row, uint32_t width, int spp, uint8_t* out) {
    if (spp == 3) {
        KitSwapRedBlue(out, row, width);
        return;
    }
    const uint8_t* in = row;
    for (uint32_t x = 0; x < width; ++x, in += spp, out += 3) {
        const uint8_t r = in[0], g = in[1], b = in[2];
        out[0] = b; out[1] = g; out[2] = r;
    }
}

// Decodes the page strip by strip, either directly into the bitmap or through a one-strip buffer,
// then converts row by row as d asks. The bitmap must already have the depth LoadedDepth gives for
// d. On failure it may be partly filled, so the caller drops it.
int LoadStrips(TIFF* tif, const PageLayout& l, Decode d, KitBitmap& bmp) {
    uint32_t rowsPerStrip = l.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A missing tag reads as a huge number meaning "one strip". Clamping to the height keeps row0
    // += rowsPerStrip and the buffer size within range, and the lower bound of 1 keeps the loop
    // moving and the division defined.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0) return KIT_ERR_FILE_FORMAT;
    const uint32_t strips = TIFFNumberOfStrips(tif);
    // The strip count must cover the height, rounded up: 100 rows at 32 a strip need (100 + 31) /
    // 32 = 4 strips. Fewer would have the loop ask for strips the directory does not list.
    if (strips < (l.height + rowsPerStrip - 1) / rowsPerStrip) return KIT_ERR_FILE_FORMAT;
    // libtiff packs rows one scanline apart, so it can fill the bitmap only when the bitmap's rows
    // have the same length. A 10-byte scanline against 12-byte rows has to go through buf.
    const bool direct = (d == Decode::Packed && size_t(scanline) == bmp.bytesPerRow) ||
                        (d == Decode::Rgb && l.spp == 3 && size_t(scanline) == bmp.bytesPerRow);
    std::vector<uint8_t> buf;
    if (!direct) {
        // Rows per strip comes from the file, so the product is formed in 64 bits and checked
        // before memory is asked for.
        if (uint64_t(scanline) * rowsPerStrip > KIT_MAX_DECODED_BYTES) return KIT_ERR_TOO_LARGE;
        buf.resize(size_t(scanline) * rowsPerStrip);
    }
    for (uint32_t row0 = 0, s = 0; row0 < l.height; row0 += rowsPerStrip, ++s) {
        // The last strip may be short: 100 rows at 32 a strip leave 4 for strip 3.
        const uint32_t rows = std::min(rowsPerStrip, l.height - row0);
        const tmsize_t want = tmsize_t(rows) * scanline;
        uint8_t* target = direct ? bmp.Row(int32_t(row0)) : buf.data();
        // A decoder that gives up inside a damaged strip may still report it
        // whole: the rows it never wrote are zero then, not a former page's pixels.
        if (l.compression != COMPRESSION_NONE) std::memset(target, 0, size_t(want));
        // Anything short of the full strip, including libtiff's -1 for an error, fails the whole
        // page.
        if (TIFFReadEncodedStrip(tif, s, target, want) < want) return KIT_ERR_FILE_FORMAT;
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* out = bmp.Row(int32_t(row0 + r));
            // In the direct case in and out are the same row: packed rows are then finished
            // already, and RGB rows are swapped in place.
            uint8_t* in = direct ? out : buf.data() + size_t(r) * size_t(scanline);
            switch (d) {
                case Decode::Packed:
                    if (!direct) std::memcpy(out, in, size_t(scanline));
                    break;
                case Decode::Grey16:
                    for (uint32_t x = 0; x < l.width; ++x) {
                        uint16_t v;  // libtiff hands samples over in host order
                        // Copied through memcpy because the byte buffer is not typed as uint16_t.
                        // In host order, v >> 8 is the high byte on either kind of machine: 0xABCD
                        // gives 0xAB.
                        std::memcpy(&v, in + 2 * x, 2);
                        out[x] = uint8_t(v >> 8);
                    }
                    break;
                case Decode::Grey2:
                    for (uint32_t x = 0; x < l.width; ++x) {
                        // Four pixels share an input byte, the leftmost in the top bits. Pixel 5
                        // is in byte 1, shifted down by 6 - 2 * 1 = 4, and lands in the low half
                        // of output byte 2.
                        const uint8_t v = uint8_t((in[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                        // An even pixel assigns the whole output byte and so clears its low half;
                        // the odd pixel after it then ORs itself in. The left-to-right order
                        // matters.
                        if (x & 1) out[x >> 1] = uint8_t(out[x >> 1] | v);
                        else out[x >> 1] = uint8_t(v << 4);
                    }
                    break;
                case Decode::Rgb:
                    SwapRgbToBgr(in, l.width, l.spp, out);
                    break;
                // KitTiffLoadCurrent sends this route to LoadRgba, so it does not arrive here; the
                // case keeps the switch complete.
                case Decode::Rgba:
                    break;
            }
        }
    }
    return KIT_SUCCESS;
}

// Fills a 24-bit bitmap from libtiff's 32-bit raster. The raster is a second copy of the page at 4
// bytes a pixel, so it is held to the size limit by itself, and running out of memory is turned
// into an error code.
int LoadRgba(TIFF* tif, const PageLayout& l, KitBitmap& bmp) {
    const uint64_t bytes = uint64_t(l.width) * l.height * 4;
    if (bytes > KIT_MAX_DECODED_BYTES) return KIT_ERR_TOO_LARGE;
    std::vector<uint32_t> rgba;
    try {
        rgba.resize(size_t(l.width) * l.height);
    } catch (const std::bad_alloc&) {
        return KIT_ERR_NO_MEMORY;
    }
    // The top-left orientation makes raster row 0 the top row, matching bmp.Row(0). The final 0
    // asks libtiff to carry on past read errors instead of stopping at the first.
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        return KIT_ERR_FILE_FORMAT;
    for (uint32_t y = 0; y < l.height; ++y) {
        uint8_t* out = bmp.Row(int32_t(y));
        const uint32_t* in = rgba.data() + size_t(y) * l.width;
        for (uint32_t x = 0; x < l.width; ++x, out += 3) {
            // Transparent areas are composited on white, as on paper.
            const uint32_t p = in[x];
            const uint32_t a = TIFFGetA(p);
            auto comp = [a](uint32_t c) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
            out[0] = comp(TIFFGetB(p));
            out[1] = comp(TIFFGetG(p));
            out[2] = comp(TIFFGetR(p));
        }
    }
    return KIT_SUCCESS;
}

// Positions libtiff on page pageNumber (from 1) of the file, by the chain's offset.
bool SelectPage(TIFF* tif, const KitTiffChain& chain, int32_t pageNumber, uint64_t offset) {
    // An offset of 0 means "go by page number", since no directory can start at byte 0, where the
    // header is. A nonzero offset is used as it stands, so the caller must have matched it against
    // the chain first, as KitTiffLoad does.
    if (offset == 0) {
        if (pageNumber < 1 || size_t(pageNumber) > chain.ifdOffsets.size()) return false;
        offset = chain.ifdOffsets[size_t(pageNumber - 1)];
    }
    // Opening for reading already loads the first directory, so page 1 usually needs no second
    // parse.
    if (TIFFCurrentDirOffset(tif) == offset) return true;
    return TIFFSetSubDirectory(tif, offset) != 0;
}

// Opens path for reading and hands back both the chain of directories and a libtiff handle on the
// same descriptor. Any failure to open is reported as file not found. The chain is read first, so
// a file whose chain cannot be read never gets as far as libtiff.
int OpenForRead(const std::string& path, KitTiffChain& chain, TiffPtr& tif) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return KIT_ERR_FILE_NOT_FOUND;
    if (!KitTiffReadChain(fd.get(), chain)) return KIT_ERR_FILE_FORMAT;
    // 'm': no memory mapping, so visited pages never stay in our resident set;
    // 'c': strips as stored, so that reads and in-place writes see the real layout.
    tif = OpenTiff(fd.get(), path, "rmc");
    if (!tif) return KIT_ERR_FILE_FORMAT;
    // From here the handle closes the descriptor. Releasing earlier would leak it when the open
    // fails; not releasing would close it twice.
    fd.release();
    return KIT_SUCCESS;
}

// How a bitmap is written as TIFF samples.
struct WriteShape {
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t bps = 8;
    uint16_t spp = 1;
    bool rgbFromBgr = false;   // 24/32-bit: swap, drop the fourth byte
    bool rgbFrom555 = false;   // 16-bit: widen to 8-bit RGB
};

// Tells whether a palette is just the even grey scale, up or down, so that the page can be stored
// as grey. It uses the same integer formula as PaletteFor, so 1-, 4- and 8-bit grey pages keep
// their grey tag through a load and a save. A widened 2-bit page (0, 85, 170, 255, 255...) is no
// 16-step ramp and is stored with a palette. Fewer than two entries would divide by zero.
bool IsExactRamp(const std::vector<KitRgbQuad>& pal, bool ascending) {
    const int n = int(pal.size());
    if (n < 2) return false;
    for (int i = 0; i < n; ++i) {
        const int k = ascending ? i : n - 1 - i;
        const uint8_t v = uint8_t(k * 255 / (n - 1));
        if (pal[size_t(i)].red != v || pal[size_t(i)].green != v || pal[size_t(i)].blue != v) return false;
    }
    return true;
}

// Picks the sample layout and photometric tag. For 1, 4 and 8 bits the pixel values are written
// unchanged and only the tag says whether 0 is black, white or a palette index, so the palette
// must be examined here.
WriteShape ShapeFor(const KitBitmap& b) {
    WriteShape s;
    switch (b.bitsPerPixel) {
        case 1: case 4: case 8:
            s.bps = uint16_t(b.bitsPerPixel);
            if (IsExactRamp(b.palette, true)) s.photometric = PHOTOMETRIC_MINISBLACK;
            else if (IsExactRamp(b.palette, false)) s.photometric = PHOTOMETRIC_MINISWHITE;
            else s.photometric = PHOTOMETRIC_PALETTE;
            break;
        case 16:
            s.photometric = PHOTOMETRIC_RGB; s.spp = 3; s.rgbFrom555 = true;
            break;
        default:
            s.photometric = PHOTOMETRIC_RGB; s.spp = 3; s.rgbFromBgr = true;
            break;
    }
    return s;
}

// Converts one bitmap row into packed TIFF samples, without the bitmap's row padding. out must
// have room for one scanline as WriteStrips computes it. Going through b.Row(y) lets it serve
// bitmaps of either row order.
void EncodeRow(const KitBitmap& b, const WriteShape& s, int32_t y, uint8_t* out) {
    const uint8_t* in = b.Row(y);
    if (s.rgbFromBgr && b.bitsPerPixel == 24) {
        KitSwapRedBlue(out, in, size_t(b.width));
    } else if (s.rgbFromBgr) {
        const int step = b.bitsPerPixel / 8;
        for (int32_t x = 0; x < b.width; ++x, in += step, out += 3) {
            out[0] = in[2]; out[1] = in[1]; out[2] = in[0];
        }
    } else if (s.rgbFrom555) {
        for (int32_t x = 0; x < b.width; ++x, out += 3) {
            // The 16-bit pixel is put together low byte first, whatever the host's byte order; its
            // top bit is ignored.
            const uint16_t v = uint16_t(in[2 * x] | in[2 * x + 1] << 8);
            // Repeats the top bits of the 5-bit value in the low ones so that the full range is
            // reached: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift would
            // stop at 248.
            auto ex = [](int c) { return uint8_t((c << 3) | (c >> 2)); };
            out[0] = ex((v >> 10) & 31); out[1] = ex((v >> 5) & 31); out[2] = ex(v & 31);
        }
    } else {
        // Rounds up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes.
        std::memcpy(out, in, (size_t(b.width) * size_t(b.bitsPerPixel) + 7) / 8);
    }
}

// Writes the tags only when both directions are known. With them absent, KitTiffTagDpi reads 0
// again on load, so "unknown" survives a save.
void SetResolution(TIFF* tif, const KitBitmap& b) {
    if (b.xResolution > 0 && b.yResolution > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(b.xResolution));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(b.yResolution));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
}

bool IsCcitt(uint16_t compression) {
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

uint32_t RowsPerStrip(const KitBitmap& b, const WriteShape& s, uint16_t compression) {
    if (IsCcitt(compression)) return uint32_t(b.height);  // one strip a page, as fax readers expect
    const size_t scanline = (size_t(b.width) * s.bps * s.spp + 7) / 8;
    // An RGB row of 2480 pixels takes 7440 bytes, so 1048576 / 7440 gives 140 rows. A row longer
    // than the target still gets a strip to itself.
    uint32_t rows = uint32_t(std::max<size_t>(1, kStripBytes / scanline));
    // JPEG strips are cut to a multiple of 16 rows, the height of a coding block at 2x2
    // subsampling: 140 becomes 128. Only the last strip of a page may end off that grid.
    if (compression == COMPRESSION_JPEG) rows = std::max<uint32_t>(16, rows / 16 * 16);
    return std::min<uint32_t>(rows, uint32_t(b.height));
}

// libtiff reads 1 << bps entries from each array, so they have that size even when the palette is
// shorter; the remaining entries are 0.
void SetColormap(TIFF* tif, const KitBitmap& b, const WriteShape& s) {
    if (s.photometric != PHOTOMETRIC_PALETTE) return;
    const size_t n = size_t(1) << s.bps;
    std::vector<uint16_t> r(n), g(n), bl(n);
    for (size_t i = 0; i < n && i < b.palette.size(); ++i) {
        // Times 257 repeats the byte in both halves, 0x12 becoming 0x1212, so 255 maps to the full
        // 65535 and PaletteFor's shift by 8 returns the original. Any nonzero value becomes at
        // least 257, so such a map is not mistaken for an 8-bit one.
        r[i] = uint16_t(b.palette[i].red * 257);
        g[i] = uint16_t(b.palette[i].green * 257);
        bl[i] = uint16_t(b.palette[i].blue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
}

int WriteStrips(TIFF* tif, const KitBitmap& b, const WriteShape& s, uint32_t rowsPerStrip);

// Whether a page of b's shape can be written in format: KIT_SUCCESS, or why not.
int CheckTiffScheme(const KitBitmap& b, const KitFormatEntry* fmt) {
    // A null entry, as for an unknown format number, is accepted as input and refused here, so
    // callers can pass the lookup's result straight in.
    if (!fmt || fmt->container != KitContainer::Tiff) return KIT_ERR_INVALID_PARAMETER;
    if (!b.IsAllocated() || KitCheckShape(b.width, b.height, b.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    const uint16_t compression = fmt->tiffCompression;
    // Which codecs exist depends on how libtiff was built, so this is asked at run time.
    if (!TIFFIsCODECConfigured(compression)) return KIT_ERR_COMPRESSION;
    const WriteShape s = ShapeFor(b);
    const bool jpeg = compression == COMPRESSION_JPEG;
    // The fax coders know only black and white. A 1-bit bitmap with two other colours would need a
    // palette, so it is refused.
    if (IsCcitt(compression) && (b.bitsPerPixel != 1 || s.photometric == PHOTOMETRIC_PALETTE))
        return KIT_ERR_BITS_PER_PIXEL;
    // JPEG takes three-sample colour, which covers 16-, 24- and 32-bit bitmaps after conversion,
    // or 8-bit grey. Palette indices cannot go through a lossy coder, as a slightly changed index
    // is a different colour.
    if (jpeg && !(s.spp == 3 || (s.bps == 8 && s.photometric != PHOTOMETRIC_PALETTE))) return KIT_ERR_BITS_PER_PIXEL;
    if (jpeg && s.photometric == PHOTOMETRIC_MINISWHITE) return KIT_ERR_BITS_PER_PIXEL;
    return KIT_SUCCESS;
}

// Horizontal differencing helps the dictionary and deflate coders on grey and
// colour rows; it means nothing for bilevel or palette pages.
bool TakesPredictor(uint16_t compression, const WriteShape& s) {
    const bool coder = compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
                       compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ZSTD ||
                       compression == COMPRESSION_LZMA;
    return coder && s.bps == 8 && s.photometric != PHOTOMETRIC_PALETTE;
}

// Sets the tags of a new page and writes its strips; the caller writes the directory.
int WritePageData(TIFF* tif, const KitBitmap& b, int format, int qualityFactor) {
    const KitFormatEntry* fmt = KitFindFormat(format);
    // Checked before the first tag is set and before fmt is dereferenced, since fmt may be null.
    // KitTiffCanHold uses the same check, so the two agree on what can be written.
    const int check = CheckTiffScheme(b, fmt);
    if (check != KIT_SUCCESS) return check;
    const uint16_t compression = fmt->tiffCompression;
    WriteShape s = ShapeFor(b);
    const bool jpeg = compression == COMPRESSION_JPEG;

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(b.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(b.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Compression is set ahead of the JPEG, Group 3 and predictor tags below: libtiff knows those
    // tags only once their codec has been selected.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (jpeg && s.spp == 3) {
        // Colour JPEG is stored as YCbCr, while JPEGCOLORMODE_RGB further down lets WriteStrips
        // hand over plain RGB rows and leaves the conversion to the codec.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // The format's 420 becomes 2 by 2, 422 becomes 2 by 1 and 444 becomes 1 by 1, the pairs
        // JpegSubsampling maps back on reading.
        const uint16_t h = fmt->jpegSubsampling == 444 ? 1 : 2;
        const uint16_t v = fmt->jpegSubsampling == 420 ? 2 : 1;
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, h, v);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
    }
    if (jpeg) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, KitJpegQualityFromFactor(qualityFactor));
        if (s.spp == 3) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (format == KIT_FMT_TIFF_CCITT_G3_2D) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_2DENCODING));
    if (TakesPredictor(compression, s)) TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    SetColormap(tif, b, s);
    SetResolution(tif, b);
    // The tag and the argument to WriteStrips must be the same number, because libtiff works out
    // each strip's expected rows from the tag.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, RowsPerStrip(b, s, compression));
    return WriteStrips(tif, b, s, RowsPerStrip(b, s, compression));
}


// Sends the rows strip by strip, from the bitmap's own memory when its layout already equals the
// file's, otherwise through a buffer that holds one strip and is reused.
int WriteStrips(TIFF* tif, const KitBitmap& b, const WriteShape& s, uint32_t rowsPerStrip) {
    const size_t scanline = (size_t(b.width) * s.bps * s.spp + 7) / 8;
    // Direct writing hands libtiff several rows as one block, so they must lie one scanline apart
    // with the top row first. Padded or bottom-up bitmaps are gathered row by row instead.
    const bool direct = !s.rgbFromBgr && !s.rgbFrom555 && scanline == b.bytesPerRow &&
                        b.order == KitRowOrder::TopDown;
    std::vector<uint8_t> buf;
    if (!direct) buf.resize(scanline * rowsPerStrip);
    for (uint32_t row0 = 0, strip = 0; row0 < uint32_t(b.height); row0 += rowsPerStrip, ++strip) {
        const uint32_t rows = std::min(rowsPerStrip, uint32_t(b.height) - row0);
        uint8_t* data;
        if (direct) {
            // The cast is there because libtiff's write call takes a non-const pointer.
            data = const_cast<uint8_t*>(b.Row(int32_t(row0)));
        } else {
            for (uint32_t r = 0; r < rows; ++r) EncodeRow(b, s, int32_t(row0 + r), buf.data() + r * scanline);
            data = buf.data();
        }
        if (TIFFWriteEncodedStrip(tif, strip, data, tmsize_t(rows * scanline)) < 0) return KIT_ERR_WRITE;
    }
    return KIT_SUCCESS;
}

uint64_t FileSizeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Returns whether the flush succeeded. The handle is closed and tif left empty in either case.
bool SyncAndClose(TiffPtr& tif) {
    // TIFFClose reports nothing; flush first so that a full disk is seen.
    const bool ok = TIFFFlush(tif.get()) != 0;
    tif.reset();
    return ok;
}

// Rewrites a classic file as BigTIFF in place (through a sibling temporary file).
int UpgradeToBigTiff(const std::string& path) {
    // The old file is untouched until the rename, so a failure before that leaves it whole.
    // Descriptors opened earlier keep pointing at the old file afterwards, so callers must close
    // and reopen.
    UniqueFd src(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (src.get() < 0) return KIT_ERR_FILE_NOT_FOUND;
    KitTiffChain chain;
    if (!KitTiffReadChain(src.get(), chain)) return KIT_ERR_FILE_FORMAT;
    std::vector<int> pages(chain.ifdOffsets.size());
    // The copy routine counts pages from 0, unlike the page numbers from 1 used by the public
    // functions.
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = int(i);
    const std::string tmp = path + ".big";
    // O_EXCL makes the call fail when the temporary name is taken, rather than write over what is
    // there.
    UniqueFd dst(open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (dst.get() < 0) return KIT_ERR_WRITE;
    KitTiffChainsChanged();
    // fsync comes before rename: otherwise a crash could leave the final name on a file whose data
    // had not reached the disk.
    if (!KitTiffCopyPages(src.get(), pages, dst.get(), true) || fsync(dst.get()) != 0 ||
        rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return KIT_ERR_WRITE;
    }
    return KIT_SUCCESS;
}


// Writes bitmap's rows over the stored strips of page pageNumber when the page
// is stored uncompressed in exactly the bitmap's shape. KIT_ERR_INVALID_PARAMETER
// when it is not (the caller then appends and relinks).
int OverwriteStripsInPlace(const std::string& path, KitTiffJournal& journal, const KitTiffChain& chain,
                           const KitBitmap& b, int32_t pageNumber) {
    // The checks all run before the first write, so KIT_ERR_INVALID_PARAMETER also promises that
    // the file is unchanged. Once writing has begun, the only failure returned is KIT_ERR_WRITE,
    // and KitTiffReplace relies on that difference.
    if (!b.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    KitTiffChain readChain;
    TiffPtr tif;
    // This second, read-only handle is for looking at tags and strip positions; the writes go
    // through the journal. The page is found by the caller's chain.
    if (OpenForRead(path, readChain, tif) != KIT_SUCCESS ||
        !SelectPage(tif.get(), chain, pageNumber, 0))
        return KIT_ERR_INVALID_PARAMETER;
    PageLayout l;
    const WriteShape s = ShapeFor(b);
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    // The directory is not rewritten on this route, so each tag that a new page would carry must
    // already be right, resolution included. A page that differs just in dpi therefore takes the
    // append route.
    if (!ReadLayout(tif.get(), l) || l.tiled || l.compression != COMPRESSION_NONE ||
        l.width != uint32_t(b.width) || l.height != uint32_t(b.height) || l.bps != s.bps || l.spp != s.spp ||
        l.photometric != s.photometric || l.planar != PLANARCONFIG_CONTIG || l.fillOrder != FILLORDER_MSB2LSB ||
        extra != 0 || KitTiffTagDpi(tif.get(), TIFFTAG_XRESOLUTION) != b.xResolution ||
        KitTiffTagDpi(tif.get(), TIFFTAG_YRESOLUTION) != b.yResolution)
        return KIT_ERR_INVALID_PARAMETER;
    if (s.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
        if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &bl)) return KIT_ERR_INVALID_PARAMETER;
        // Compared with the times-257 values SetColormap writes. A map stored with 8-bit values
        // does not match and sends the page to the append route.
        for (size_t i = 0; i < b.palette.size() && i < (size_t(1) << s.bps); ++i)
            if (r[i] != b.palette[i].red * 257 || g[i] != b.palette[i].green * 257 || bl[i] != b.palette[i].blue * 257)
                return KIT_ERR_INVALID_PARAMETER;
    }
    uint32_t rowsPerStrip = l.height;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    const uint32_t strips = TIFFNumberOfStrips(tif.get());
    if (!TIFFGetField(tif.get(), TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts ||
        strips < (l.height + rowsPerStrip - 1) / rowsPerStrip)
        return KIT_ERR_INVALID_PARAMETER;
    const size_t scanline = (size_t(b.width) * s.bps * s.spp + 7) / 8;
    std::vector<std::pair<uint64_t, uint64_t>> written;
    // The product is taken in 64 bits so that it cannot wrap before it reaches the height.
    for (uint32_t i = 0; i * uint64_t(rowsPerStrip) < l.height; ++i) {
        const uint32_t rows = std::min(rowsPerStrip, l.height - i * rowsPerStrip);
        // Each stored strip must be at least as long as its new rows and end inside the file, so
        // the new data neither runs into what follows the strip nor makes the file longer.
        if (counts[i] < uint64_t(rows) * scanline || offsets[i] + uint64_t(rows) * scanline > chain.fileSize)
            return KIT_ERR_INVALID_PARAMETER;
        // Records the exact byte ranges about to be written, for the check below that no other
        // part of the file uses them.
        written.emplace_back(offsets[i], uint64_t(rows) * scanline);
    }
    // A chain that ends at a damaged link points into bytes that new strips may
    // turn into a directory: such a file takes the append path, which cuts
    // the link first.
    if (chain.damagedLink != 0 || !KitTiffStripsOwnTheirBytes(journal.Fd(), chain, size_t(pageNumber - 1), written))
        return KIT_ERR_INVALID_PARAMETER;
    const bool direct = !s.rgbFromBgr && !s.rgbFrom555 && scanline == b.bytesPerRow &&
                        b.order == KitRowOrder::TopDown;
    std::vector<uint8_t> buf(direct ? 0 : scanline * rowsPerStrip);
    KitTiffChainsChanged();
    for (uint32_t i = 0, row0 = 0; row0 < l.height; ++i, row0 += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, l.height - row0);
        const uint8_t* data;
        if (direct) {
            data = b.Row(int32_t(row0));
        } else {
            for (uint32_t r = 0; r < rows; ++r) EncodeRow(b, s, int32_t(row0 + r), buf.data() + r * scanline);
            data = buf.data();
        }
        // A failure here is a write error and not "does not fit": some strips may already be
        // changed, so the caller must not go on to the append route.
        if (!journal.Write(offsets[i], data, size_t(rows) * scanline)) return KIT_ERR_WRITE;
    }
    return KIT_SUCCESS;
}

}  // namespace

// Describes one page without decoding it. info is assigned only after the last check has passed,
// so a failed call leaves the caller's structure as it was.
int KitTiffInfo(const std::string& path, KitFileInfo& info, int flags, int32_t pageNumber) {
    KitTiffChain chain;
    TiffPtr tif;
    const int rc = OpenForRead(path, chain, tif);
    if (rc != KIT_SUCCESS) return rc;
    if (pageNumber < 1 || size_t(pageNumber) > chain.ifdOffsets.size()) return KIT_ERR_PAGE_NOT_FOUND;
    if (!SelectPage(tif.get(), chain, pageNumber, 0)) return KIT_ERR_FILE_FORMAT;
    PageLayout l;
    if (!ReadLayout(tif.get(), l)) return KIT_ERR_FILE_FORMAT;
    // Must come before ChooseDecode below, which turns a YCbCr JPEG's photometric into RGB and
    // would make each such page look like 444.
    const int code = KitTiffCodeFor(l.compression, (l.g3Options & GROUP3OPT_2DENCODING) != 0, JpegSubsampling(l));
    if (code == 0) return KIT_ERR_COMPRESSION;
    info = KitFileInfo{};
    info.format = code;
    // The stored sizes are unsigned 32-bit, so they are capped to fit the signed fields. A page
    // too large to load can still be described.
    info.width = int32_t(std::min<uint32_t>(l.width, INT32_MAX));
    info.height = int32_t(std::min<uint32_t>(l.height, INT32_MAX));
    // The depth a load would give, not the stored one: a 16-bit grey page reports 8.
    info.bitsPerPixel = LoadedDepth(ChooseDecode(tif.get(), l), l);
    info.xResolution = KitTiffTagDpi(tif.get(), TIFFTAG_XRESOLUTION);
    info.yResolution = KitTiffTagDpi(tif.get(), TIFFTAG_YRESOLUTION);
    info.pageNumber = pageNumber;
    // Without the flag the total is left at 0, meaning "not asked for".
    info.totalPages = (flags & KIT_INFO_TOTAL_PAGES) ? int32_t(chain.ifdOffsets.size()) : 0;
    // Can be handed back to KitTiffLoad with KIT_LOAD_BY_OFFSET to reach the same page without its
    // number.
    info.directoryOffset = chain.ifdOffsets[size_t(pageNumber - 1)];
    info.compression = l.compression;
    info.bigTiff = chain.bigTiff;
    info.fileSize = chain.fileSize;
    return 0;
}

// Loads by page number, or by directory offset when the flag is set and the offset is nonzero. The
// target is freed first, so after a failure it is empty and does not hold an earlier page.
int KitTiffLoad(const std::string& path, KitBitmap& bitmap, const KitLoadOptions& options) {
    KitFreeBitmap(bitmap);
    KitTiffChain chain;
    TiffPtr tif;
    int rc = OpenForRead(path, chain, tif);
    if (rc != KIT_SUCCESS) return rc;
    const uint64_t offset = (options.flags & KIT_LOAD_BY_OFFSET) ? options.directoryOffset : 0;
    // The offset must belong to a directory in the chain. Otherwise libtiff would try to read
    // arbitrary bytes of the file, or a page since replaced, as a directory.
    if (offset != 0 && std::find(chain.ifdOffsets.begin(), chain.ifdOffsets.end(), offset) == chain.ifdOffsets.end())
        return KIT_ERR_PAGE_NOT_FOUND;
    if (offset == 0 && (options.pageNumber < 1 || size_t(options.pageNumber) > chain.ifdOffsets.size()))
        return KIT_ERR_PAGE_NOT_FOUND;
    if (!SelectPage(tif.get(), chain, options.pageNumber, offset)) return KIT_ERR_FILE_FORMAT;
    return KitTiffLoadCurrent(tif.get(), bitmap);
}

// Decodes whatever directory tif is on, so the caller selects the page first. The work is done in
// a local bitmap that is moved out at the very end, so an early return gives the caller an empty
// bitmap, never a half-decoded one.
int KitTiffLoadCurrent(TIFF* tif, KitBitmap& bitmap) {
    KitFreeBitmap(bitmap);
    PageLayout l;
    if (!ReadLayout(tif, l)) return KIT_ERR_FILE_FORMAT;
    // Checked before the casts to int32_t below and before anything is allocated from the file's
    // numbers.
    if (l.width > uint32_t(KIT_MAX_SIDE_PIXELS) || l.height > uint32_t(KIT_MAX_SIDE_PIXELS)) return KIT_ERR_TOO_LARGE;
    if (!TIFFIsCODECConfigured(l.compression)) return KIT_ERR_COMPRESSION;
    const Decode d = ChooseDecode(tif, l);
    const int depth = LoadedDepth(d, l);
    KitBitmap bmp;
    int rc = KitAllocBitmap(bmp, int32_t(l.width), int32_t(l.height), depth, false);
    if (rc != KIT_SUCCESS) return rc;
    if (depth <= 8) bmp.palette = PaletteFor(tif, l, depth);
    rc = d == Decode::Rgba ? LoadRgba(tif, l, bmp) : LoadStrips(tif, l, d, bmp);
    if (rc != KIT_SUCCESS) return rc;
    // Zero the padding at the end of each row so that copies compare equal.
    const size_t used = (size_t(bmp.width) * size_t(depth) + 7) / 8;
    // used is the count of bytes in a row that carry pixels; the rest is padding.
    if (used < bmp.bytesPerRow)
        for (int32_t y = 0; y < bmp.height; ++y) std::memset(bmp.Row(y) + used, 0, bmp.bytesPerRow - used);
    if (depth == 1 || depth == 4) {
        const int rest = int((size_t(bmp.width) * size_t(depth)) % 8);
        // Clears the unused low bits of the last pixel byte. For 10 pixels at 1 bit, used is 2 and
        // rest is 2, so the mask is 0xC0 and just the top two bits survive.
        if (rest)
            for (int32_t y = 0; y < bmp.height; ++y) bmp.Row(y)[used - 1] &= uint8_t(0xFF << (8 - rest));
    }
    bmp.xResolution = KitTiffTagDpi(tif, TIFFTAG_XRESOLUTION);
    bmp.yResolution = KitTiffTagDpi(tif, TIFFTAG_YRESOLUTION);
    bitmap = std::move(bmp);
    return KIT_SUCCESS;
}

namespace {

// Opens path for appending bitmap: the descriptor, whether the file is new,
// and its chain (empty for a new file). A classic file that the page would
// take past the classic limit is rewritten as BigTIFF first (atomically).
int OpenForAppend(const std::string& path, const KitBitmap& bitmap, UniqueFd& fd, bool& created,
                  KitTiffChain& chain) {
    // Trying exclusive creation first settles in one step whether this call made the file, which
    // decides if the caller may delete it on failure. Only "already exists" leads to the second
    // open, and O_NOFOLLOW makes that one fail on a symbolic link.
    fd.reset(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    created = fd.get() >= 0;
    if (!created && errno == EEXIST) fd.reset(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return KIT_ERR_WRITE;
    chain = KitTiffChain{};
    const uint64_t size = FileSizeOf(fd.get());
    // An existing file of zero length is treated like a new one, with an empty chain, but created
    // stays false, so it is not removed on failure.
    if (size == 0) return KIT_SUCCESS;
    if (!KitTiffReadChain(fd.get(), chain)) return KIT_ERR_FILE_FORMAT;
    // Counts the page at its uncompressed size plus 1 MiB for the directory and other overhead, as
    // the compressed size is not known yet.
    const uint64_t pageBytes = uint64_t(bitmap.bytesPerRow) * uint64_t(bitmap.height) + (1 << 20);
    // The limit is 4294967296 - 67108864 = 4227858432 bytes. A file of 4200000000 bytes and a page
    // of 30000000 come to 4231048576 with the allowance, so that file is upgraded first.
    if (chain.bigTiff || size + pageBytes <= kClassicSafeLimit) return KIT_SUCCESS;
    // The upgrade puts a different file under this path. The old descriptor would go on writing to
    // the replaced one, so it is closed here, and the chain is read afresh because the offsets
    // have moved.
    fd.reset();
    const int rc = UpgradeToBigTiff(path);
    if (rc != KIT_SUCCESS) return rc;
    fd.reset(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return KIT_ERR_WRITE;
    return KitTiffReadChain(fd.get(), chain) ? KIT_SUCCESS : KIT_ERR_FILE_FORMAT;
}

// Appends bitmap as the new last page of the file open on the journal's fd,
// through libtiff on a duplicate of it. libtiff links the new directory from
// the last one's next pointer (the header's in an empty file) before it
// writes the directory, so the journal keeps that pointer; a damaged chain
// end is cut first, so that libtiff's walk to the last directory ends.
int AppendPage(KitTiffJournal& journal, int fd, const std::string& path, const KitTiffChain& chain,
               const KitBitmap& bitmap, int format, int qualityFactor, bool createBig) {
    const bool empty = chain.ifdOffsets.empty();
    if (!empty) {
        const size_t pointer = chain.bigTiff ? 8 : 4;
        // The header's pointer to the first directory is at byte 4 and 4 bytes wide in a classic
        // file, at byte 8 and 8 bytes wide in BigTIFF, so the same choice gives both position and
        // width.
        if (!journal.Remember(chain.bigTiff ? 8 : 4, pointer) ||
            !journal.Remember(chain.nextPositions.back(), pointer) ||
            (chain.damagedLink != 0 && !journal.WriteOffset(chain, chain.damagedLink, 0)))
            return KIT_ERR_WRITE;
    }
    // libtiff closes the descriptor it is given, while the journal still needs fd afterwards, so
    // libtiff gets a duplicate.
    UniqueFd own(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (own.get() < 0) return KIT_ERR_WRITE;
    KitTiffChainsChanged();
    // The "8" asks for BigTIFF and matters only for an empty file; an existing one keeps the kind
    // its header states.
    TiffPtr tif = OpenTiff(own.get(), path, empty && createBig ? "a8" : "a");
    if (!tif) return KIT_ERR_WRITE;
    own.release();
    const int rc = WritePageData(tif.get(), bitmap, format, qualityFactor);
    // Returning destroys tif, which closes libtiff's side before KitTiffAppend has the journal
    // restore the file. In the other order, the closing flush could write over the restored bytes.
    if (rc != KIT_SUCCESS) return rc;
    if (!TIFFWriteDirectory(tif.get())) return KIT_ERR_WRITE;
    const bool ok = SyncAndClose(tif);
    KitTiffChainsChanged();
    return ok ? KIT_SUCCESS : KIT_ERR_WRITE;
}

}  // namespace

// Adds the page at the end, creating the file if needed. createBig has a say only when the file is
// empty. The journal is confined to the inner block, so it is finished before a file made by this
// call is unlinked.
int KitTiffAppend(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor, bool createBig) {
    UniqueFd fd;
    bool created = false;
    KitTiffChain chain;
    int rc = OpenForAppend(path, bitmap, fd, created, chain);
    if (rc == KIT_SUCCESS) {
        KitTiffJournal journal(fd.get());
        rc = journal.IsOpen() ? AppendPage(journal, fd.get(), path, chain, bitmap, format, qualityFactor, createBig)
                              : KIT_ERR_WRITE;
        if (rc == KIT_SUCCESS) journal.Commit();
        else journal.Restore();
    }
    // A file this call made goes again when the page could not be written.
    if (rc != KIT_SUCCESS && created) unlink(path.c_str());
    return rc;
}

// Tries the in-place route first and falls back to appending and relinking. Page numbers count
// from 1.
int KitTiffReplace(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor,
                   int32_t pageNumber) {
    const KitFormatEntry* fmt = KitFindFormat(format);
    if (!fmt || fmt->container != KitContainer::Tiff) return KIT_ERR_INVALID_PARAMETER;
    UniqueFd fd(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return KIT_ERR_FILE_NOT_FOUND;
    KitTiffChain chain;
    if (!KitTiffReadChain(fd.get(), chain)) return KIT_ERR_FILE_FORMAT;
    if (pageNumber < 1 || size_t(pageNumber) > chain.ifdOffsets.size()) return KIT_ERR_PAGE_NOT_FOUND;

    // Same shape, resolution and palette, uncompressed on both sides: the rows
    // go straight into the page's strips, so the file does not grow at all.
    if (fmt->tiffCompression == COMPRESSION_NONE) {
        KitTiffJournal journal(fd.get());
        if (!journal.IsOpen()) return KIT_ERR_WRITE;
        const int rc = OverwriteStripsInPlace(path, journal, chain, bitmap, pageNumber);
        if (rc == KIT_SUCCESS) journal.Commit();
        // Only "does not fit in place" goes on to the append route. Success and real write errors
        // both end here.
        if (rc != KIT_ERR_INVALID_PARAMETER) return rc;
    }
    // The append route opens the path itself and may put an upgraded file there, so this
    // descriptor is let go first.
    fd.reset();
    return KitTiffReplaceByAppend(path, bitmap, format, qualityFactor, pageNumber);
}

int KitTiffReplaceByAppend(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor,
                           int32_t pageNumber) {
    const KitFormatEntry* fmt = KitFindFormat(format);
    if (!fmt || fmt->container != KitContainer::Tiff || pageNumber < 1) return KIT_ERR_INVALID_PARAMETER;
    UniqueFd fd;
    KitTiffChain chain;
    bool created = false;
    int rc = OpenForAppend(path, bitmap, fd, created, chain);
    if (rc != KIT_SUCCESS) return rc;
    // OpenForAppend creates a missing file, but there is no page to replace in a new one, so it is
    // removed again and the page reported as not found.
    if (created || size_t(pageNumber) > chain.ifdOffsets.size()) {
        if (created) unlink(path.c_str());
        return KIT_ERR_PAGE_NOT_FOUND;
    }
    // The fresh page goes in at the end, then takes the old page's place in
    // the chain: every pointer the two steps patch is kept, so that a failure
    // at any point leaves the file as it was. No flush: the working file is
    // private and dies with the session; Save flushes the file it writes.
    KitTiffJournal journal(fd.get());
    if (!journal.IsOpen()) return KIT_ERR_WRITE;
    rc = AppendPage(journal, fd.get(), path, chain, bitmap, format, qualityFactor, false);
    if (rc != KIT_SUCCESS) return rc;
    KitTiffChain grown;
    // The chain is read again to learn where libtiff put the new directory. Exactly one page more
    // is expected; any other count means the positions used below would be wrong.
    if (!KitTiffReadChain(fd.get(), grown) || grown.ifdOffsets.size() != chain.ifdOffsets.size() + 1)
        return KIT_ERR_WRITE;
    const size_t last = grown.ifdOffsets.size() - 1, pointer = grown.bigTiff ? 8 : 4;
    // Three pointers are kept: the one leading to the new page, the new page's own next pointer,
    // and the one leading to the page being replaced. Replacing page 2 of three turns the order 1
    // 2 3 4 into 1 4 3. The old page's bytes stay in the file, out of the chain.
    if (!journal.Remember(grown.linkPositions[last], pointer) || !journal.Remember(grown.nextPositions[last], pointer) ||
        !journal.Remember(grown.linkPositions[size_t(pageNumber - 1)], pointer) ||
        !KitTiffMoveLastInto(fd.get(), pageNumber - 1))
        return KIT_ERR_WRITE;
    journal.Commit();
    return KIT_SUCCESS;
}

// Puts the chain in the order of the given directory offsets. Any failure past the open is
// reported as a write error.
int KitTiffRelink(const std::string& path, const std::vector<uint64_t>& offsets) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return KIT_ERR_FILE_NOT_FOUND;
    return KitTiffRelinkChain(fd.get(), offsets) ? KIT_SUCCESS : KIT_ERR_WRITE;
}

// Asks the same question WritePageData asks before it writes, but touches no file. An unknown
// format yields false.
bool KitTiffCanHold(int format, const KitBitmap& bitmap) {
    return CheckTiffScheme(bitmap, KitFindFormat(format)) == KIT_SUCCESS;
}

// Takes a page out by changing the pointer that leads to it; pages after it move down by one
// number. Page numbers count from 1 here and from 0 in the chain helpers, hence the pageNumber -
// 1.
int KitTiffDelete(const std::string& path, int32_t pageNumber) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return KIT_ERR_FILE_NOT_FOUND;
    KitTiffChain chain;
    if (!KitTiffReadChain(fd.get(), chain)) return KIT_ERR_FILE_FORMAT;
    if (pageNumber < 1 || size_t(pageNumber) > chain.ifdOffsets.size()) return KIT_ERR_PAGE_NOT_FOUND;
    // A TIFF must keep at least one page.
    if (chain.ifdOffsets.size() == 1) return KIT_ERR_INVALID_PARAMETER;
    // A damaged chain end is cut first: with a page gone, a pointer back into
    // the chain might otherwise lead to that page again.
    KitTiffJournal journal(fd.get());
    if ((chain.damagedLink != 0 && !journal.WriteOffset(chain, chain.damagedLink, 0)) ||
        !journal.Remember(chain.linkPositions[size_t(pageNumber - 1)], chain.bigTiff ? 8 : 4) ||
        !KitTiffUnlinkPage(fd.get(), pageNumber - 1))
        return KIT_ERR_WRITE;
    journal.Commit();
    return KIT_SUCCESS;
}

// Tells whether the file holds little beyond what its pages use. BigTIFF files and files whose
// chain cannot be read give false. The slack is 8 bytes per page plus 8, so a three-page file may
// exceed its live bytes by 32.
bool KitTiffIsCompact(int fd) {
    KitTiffChain chain;
    uint64_t live = 0;
    if (!KitTiffReadChain(fd, chain) || chain.bigTiff || !KitTiffLiveBytes(fd, chain, live)) return false;
    // Word alignment of the pieces; a replaced page leaves its whole size behind.
    return chain.fileSize <= live + 2 * (chain.ifdOffsets.size() + 1) * 4;
}

// Copies the chosen pages, counted from 0, into targetFd, which stays open and owned by the
// caller. Nothing is flushed to disk here.
int KitTiffCopyPagesTo(const std::string& source, const std::vector<int>& pages, int targetFd) {
    UniqueFd src(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (src.get() < 0) return KIT_ERR_FILE_NOT_FOUND;
    uint64_t estimate = 0;
    if (!KitTiffEstimateCopySize(src.get(), pages, estimate)) return KIT_ERR_FILE_FORMAT;
    // The kind of file is fixed before copying starts, since a classic file cannot address past 4
    // GiB. An estimate exactly at the limit still gives a classic file, the same boundary
    // OpenForAppend uses.
    const bool big = estimate > kClassicSafeLimit;
    if (!KitTiffCopyPages(src.get(), pages, targetFd, big)) return KIT_ERR_WRITE;
    return KIT_SUCCESS;
}
