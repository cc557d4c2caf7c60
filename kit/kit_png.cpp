// PNG pages through libpng: palette and grey pages keep their depth (2-bit
// grey and palette widened to 4 bits, 16-bit samples cut to 8), colour loads
// as 24-bit blue-green-red with transparency laid on white, pHYs carries the
// dpi. libpng errors jump back to the call; warnings are dropped.
#include "kit_codec_support.h"
#include "kit_formats.h"
#include "kit_pixel_access.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace {

// Loads and saves single PNG pages, with libpng's error handler jumping to the setjmp in ReadInfo,
// Decode or Encode, which turns the jump into a result code. A load creates the reader, turns the
// header into a PngShape, checks it, sets the transformations and lets libpng write straight into
// the page's rows. A save passes rows one at a time to an output file that is committed only after
// Encode succeeds. A jump skips destructors of locals in the guarded functions, so the libpng
// structures, growing vectors and page belong to their callers.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Ancillary chunks (profiles, compressed text) may not inflate beyond this.
constexpr png_alloc_size_t kChunkLimitBytes = png_alloc_size_t(16) << 20;

// Lives in the caller of the guarded functions, so its destructor runs after a normal return and
// after a jump alike.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;  // outside the guarded call, so a jump never skips its release
    std::vector<uint8_t> packed;
    ~PngReader() {
        // info is still null when only the first of the two creations succeeded, so its address is
        // passed only when there is something to release.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_color> palette;
    ~PngWriter() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

struct PngShape {
    int32_t width = 0;
    int32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int32_t bitsPerPixel = 0;  // as the page loads
    int32_t xDpi = 0;
    int32_t yDpi = 0;
};

// Failures return without clean-up, because the reader's destructor releases whatever was created.
int CreateReader(PngReader& reader, FILE* file) {
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!reader.png) return KIT_ERR_NO_MEMORY;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return KIT_ERR_NO_MEMORY;
    png_init_io(reader.png, file);
    // Has to come before png_read_info, which already reads the chunks ahead of the image data.
    png_set_chunk_malloc_max(reader.png, kChunkLimitBytes);
    return KIT_SUCCESS;
}

// Must run inside a call that has set the reader's jump.
void ReadShape(PngReader& reader, PngShape& shape) {
    png_read_info(reader.png, reader.info);
    png_uint_32 width = 0, height = 0;
    png_get_IHDR(reader.png, reader.info, &width, &height, &shape.bitDepth, &shape.colorType, nullptr, nullptr,
                 nullptr);
    // Without the clamp, a value above INT32_MAX could turn negative in the cast before
    // KitCheckShape sees it.
    shape.width = int32_t(std::min<png_uint_32>(width, INT32_MAX));
    shape.height = int32_t(std::min<png_uint_32>(height, INT32_MAX));
    const bool indexed = shape.colorType == PNG_COLOR_TYPE_PALETTE || shape.colorType == PNG_COLOR_TYPE_GRAY;
    // Grey with alpha needs only 8 bits because the alpha is composited away during decoding. For
    // the indexed types, a file depth of 1 stays 1, 2 and 4 give 4, and 8 and 16 give 8.
    if (!indexed) shape.bitsPerPixel = shape.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 8 : 24;
    else shape.bitsPerPixel = shape.bitDepth == 1 ? 1 : shape.bitDepth <= 4 ? 4 : 8;
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = 0;
    // With any other unit the chunk gives only the pixel's aspect ratio, so both dpi values stay
    // 0.
    if (png_get_pHYs(reader.png, reader.info, &xPerMetre, &yPerMetre, &unit) && unit == PNG_RESOLUTION_METER) {
        shape.xDpi = KitDpiFromPerMetre(xPerMetre);
        shape.yDpi = KitDpiFromPerMetre(yPerMetre);
    }
}

// Reads only the chunks before the image data, so no pixels are decoded. After a jump, shape may
// be partly filled and must not be used.
int ReadInfo(PngReader& reader, PngShape& shape) {
    if (setjmp(png_jmpbuf(reader.png))) return KIT_ERR_FILE_FORMAT;
    ReadShape(reader, shape);
    return KitCheckShape(shape.width, shape.height, shape.bitsPerPixel);
}

// The file's palette with transparent entries laid on white; 2^bits entries.
void SetPalette(PngReader& reader, KitBitmap& page) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(reader.png, reader.info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    // The transparency table may be shorter than the palette; entries beyond its end count as
    // opaque.
    png_get_tRNS(reader.png, reader.info, &alpha, &alphaCount, nullptr);
    // Sized by the page's depth and not by the file's count, so a pixel index past the file's last
    // colour still finds an entry.
    page.palette.assign(size_t(1) << page.bitsPerPixel, KitRgbQuad{});
    for (int i = 0; i < count && size_t(i) < page.palette.size(); ++i) {
        const unsigned a = alpha && i < alphaCount ? alpha[i] : 255u;
        // Adding 127 rounds to nearest. Channel 100 at alpha 128 gives (12800 + 32385 + 127) / 255
        // = 177; alpha 0 gives 255 and alpha 255 leaves the channel unchanged.
        const auto onWhite = [a](unsigned c) { return uint8_t((c * a + 255u * (255u - a) + 127u) / 255u); };
        page.palette[size_t(i)] = KitRgbQuad{onWhite(colours[i].blue), onWhite(colours[i].green),
                                             onWhite(colours[i].red), 0};
    }
}

// 2 bits per pixel widened in place to 4 (index v becomes 5 v: the same grey
// on the 16-step ramp, the same entry of a widened palette).
void WidenTwoBitRows(PngReader& reader, KitBitmap& page, bool greyRamp) {
    reader.packed.resize(page.bytesPerRow);
    for (int32_t y = 0; y < page.height; ++y) {
        uint8_t* row = page.Row(y);
        // The copy is needed because the wider output overtakes the input: writing pixel 2 changes
        // byte 1, which still holds source pixels 4 to 7.
        std::copy(row, row + page.bytesPerRow, reader.packed.begin());
        for (int32_t x = 0; x < page.width; ++x) {
            // Four pixels share a byte, leftmost in the top bits: pixel 5 is in byte 1, shifted
            // right by 4.
            const unsigned v = (reader.packed[size_t(x) >> 2] >> (6 - 2 * (x & 3))) & 3u;
            KitSetIndex(row, x, 4, greyRamp ? v * 5 : v);
        }
    }
}

// Deflate expands at most 1032 times (a 258-byte match coded in 2 bits).
constexpr uint64_t kMaxInflateRatio = 1032;

// Must finish all libpng calls while this frame is alive, since the jump target is here. On
// failure page may hold a partly decoded image, which the caller discards.
int Decode(PngReader& reader, uint64_t fileSize, KitBitmap& page) {
    if (setjmp(png_jmpbuf(reader.png))) return KIT_ERR_FILE_FORMAT;
    PngShape shape;
    ReadShape(reader, shape);
    const int check = KitCheckShape(shape.width, shape.height, shape.bitsPerPixel);
    if (check != KIT_SUCCESS) return check;
    // Image data that cannot be in the file: refused before the page is allocated.
    const uint64_t filteredBytes = (png_get_rowbytes(reader.png, reader.info) + 1) * uint64_t(shape.height);
    // Each row carries one filter byte. A 1000 x 1000 page of 24 bits needs 3001 * 1000 = 3001000
    // bytes, so a file under 2908 bytes is refused. The row size is taken before the
    // transformations, as it is stored in the file.
    if (fileSize * kMaxInflateRatio < filteredBytes) return KIT_ERR_FILE_FORMAT;
    png_set_strip_16(reader.png);
    if (shape.colorType & PNG_COLOR_MASK_ALPHA) {
        png_color_16 white{};
        white.red = white.green = white.blue = white.gray = 255;
        png_set_background(reader.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (shape.colorType & PNG_COLOR_MASK_COLOR) png_set_bgr(reader.png);
    png_set_interlace_handling(reader.png);
    // Applies the transformations requested above, so they must all be set before it;
    // png_get_rowbytes then reports the size of a converted row.
    png_read_update_info(reader.png, reader.info);

    const int alloc = KitAllocBitmap(page, shape.width, shape.height, shape.bitsPerPixel, true);
    if (alloc != KIT_SUCCESS) return alloc;
    // libpng writes this many bytes through each row pointer, so a longer row would run past the
    // page's row.
    if (png_get_rowbytes(reader.png, reader.info) > page.bytesPerRow) return KIT_ERR_FILE_FORMAT;
    page.xResolution = shape.xDpi;
    page.yResolution = shape.yDpi;
    const bool palette = shape.colorType == PNG_COLOR_TYPE_PALETTE;
    if (palette) SetPalette(reader, page);
    reader.rows.resize(size_t(page.height));
    // The pointers refer directly to the page's memory, so the page must not be reallocated until
    // the read is done.
    for (int32_t y = 0; y < page.height; ++y) reader.rows[size_t(y)] = page.Row(y);
    png_read_image(reader.png, reader.rows.data());
    // Reads on to the end of the file, so an error raised after the last row also fails the load.
    png_read_end(reader.png, nullptr);
    // Comes after the read because libpng leaves these rows packed at 2 bits. Only grey and
    // palette files can have that depth, so a page without a palette is grey.
    if (shape.bitDepth == 2) WidenTwoBitRows(reader, page, !palette);
    return KIT_SUCCESS;
}

int Encode(PngWriter& writer, FILE* file, const KitBitmap& bitmap, KitEncoderRows& colourRows) {
    if (setjmp(png_jmpbuf(writer.png))) return KIT_ERR_WRITE;
    png_init_io(writer.png, file);
    const bool indexed = bitmap.bitsPerPixel <= 8;
    const bool greyRamp = KitHasGreyRamp(bitmap);
    // A default grey ramp is implied by the grey type and needs no palette chunk; any other
    // indexed page has to carry its colours.
    const int colorType = !indexed ? PNG_COLOR_TYPE_RGB : greyRamp ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(writer.png, writer.info, png_uint_32(bitmap.width), png_uint_32(bitmap.height),
                 indexed ? bitmap.bitsPerPixel : 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color>& colours = writer.palette;
        // The palette is filled up with black to 2^bpp entries, so every index a pixel can hold is
        // defined in the file.
        colours.assign(size_t(1) << bitmap.bitsPerPixel, png_color{});
        for (size_t i = 0; i < colours.size() && i < bitmap.palette.size(); ++i)
            colours[i] = png_color{bitmap.palette[i].red, bitmap.palette[i].green, bitmap.palette[i].blue};
        png_set_PLTE(writer.png, writer.info, colours.data(), int(colours.size()));
    }
    // A missing resolution on one axis borrows the other: 300 by 0 is written as 300 by 300. With
    // neither set, no chunk is written.
    if (bitmap.xResolution > 0 || bitmap.yResolution > 0)
        png_set_pHYs(writer.png, writer.info, KitPerMetreFromDpi(bitmap.xResolution > 0 ? bitmap.xResolution : bitmap.yResolution),
                     KitPerMetreFromDpi(bitmap.yResolution > 0 ? bitmap.yResolution : bitmap.xResolution),
                     PNG_RESOLUTION_METER);
    png_write_info(writer.png, writer.info);
    // Colour rows arrive blue first and PNG stores red first; indexed rows go out as they are.
    if (!indexed) png_set_bgr(writer.png);
    for (int32_t y = 0; y < bitmap.height; ++y)
        png_write_row(writer.png, indexed ? bitmap.Row(y) : colourRows.Row(y));
    png_write_end(writer.png, writer.info);
    return KIT_SUCCESS;
}

}  // namespace

int KitPngInfo(const std::string& path, KitFileInfo& info) {
    KitFilePtr file;
    uint64_t size = 0;
    int rc = KitOpenForRead(path, file, size);
    if (rc != KIT_SUCCESS) return rc;
    PngReader reader;
    PngShape shape;
    rc = CreateReader(reader, file.get());
    if (rc == KIT_SUCCESS) rc = ReadInfo(reader, shape);
    if (rc != KIT_SUCCESS) return rc;
    KitSetSinglePageInfo(info, KIT_FMT_PNG, shape.width, shape.height, shape.bitsPerPixel, shape.xDpi, shape.yDpi,
                         size);
    return KIT_SUCCESS;
}

int KitPngLoad(const std::string& path, KitBitmap& bitmap) {
    KitFilePtr file;
    uint64_t size = 0;
    int rc = KitOpenForRead(path, file, size);
    if (rc != KIT_SUCCESS) return rc;
    PngReader reader;
    KitBitmap page;
    rc = CreateReader(reader, file.get());
    if (rc == KIT_SUCCESS) rc = Decode(reader, size, page);
    if (rc != KIT_SUCCESS) return rc;
    // The caller's bitmap is replaced only after a complete decode, so every earlier return leaves
    // it untouched.
    bitmap = std::move(page);
    return KIT_SUCCESS;
}

int KitPngSave(const std::string& path, const KitBitmap& bitmap) {
    if (KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    KitOutputFile out;
    int rc = out.Open(path);
    if (rc != KIT_SUCCESS) return rc;
    {
        PngWriter writer;
        writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
        if (writer.png) writer.info = png_create_info_struct(writer.png);
        // One test covers both failures, since info stays null when png could not be created.
        if (!writer.info) return KIT_ERR_NO_MEMORY;
        // Built outside Encode, so a jump there cannot skip its destructor.
        KitEncoderRows colourRows(bitmap, KitRowLayout::Bgr);
        rc = Encode(writer, out.get(), bitmap, colourRows);
    }
    if (rc != KIT_SUCCESS) return rc;
    return out.Commit();
}
