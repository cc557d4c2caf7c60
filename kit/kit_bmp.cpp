// Windows bitmaps: read uncompressed (1, 4, 8, 16, 24, 32 bits, bit fields)
// and run-length (RLE8, RLE4) files, whose rows are already the kit's packed
// rows; write 24-bit uncompressed files, bottom-up, with the dpi as pixels per
// metre.
#include "kit_codec_support.h"
#include "kit_codecs.h"
#include "kit_pixel_access.h"

#include <bit>
#include <cstring>

namespace {

// Turns bitmap files into kit pages and back. ReadHeader is the one place that decides what is
// readable, and both the info and the load function go through it, so they agree on depth and
// shape. Loading carries on with the same reader, which then stands at the first pixel byte, and
// passes it to the uncompressed or the run-length reader. The caller's bitmap is replaced only
// after the whole page has been read. Saving builds the header in memory, streams the rows behind
// it and commits the output last.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

// Values are put together byte by byte, so neither the host's byte order nor the alignment of p
// matters: 0x34 0x12 gives 0x1234.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutLe16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void PutLe32(uint8_t* p, uint32_t v) { PutLe16(p, v); PutLe16(p + 2, v >> 16); }

// bitCount sizes the rows in the file, bitsPerPixel those of the page. They differ only when
// convertFields is set, as for a 16-bit file with 5-6-5 masks, which loads at 24 bits.
struct BmpHeader {
    uint32_t dataOffset = 0;     // bytes from the start of the file to the pixels
    int32_t width = 0;
    int32_t height = 0;          // rows, whatever the storage order
    bool topDown = false;
    uint16_t bitCount = 0;       // as stored
    uint32_t compression = kRgb;
    uint32_t masks[3] = {};      // red, green, blue with bit fields
    int32_t xDpi = 0;
    int32_t yDpi = 0;
    std::vector<KitRgbQuad> palette;
    int32_t bitsPerPixel = 0;    // as the page loads
    bool convertFields = false;  // bit fields other than the kit's own layouts: widened to 24 bits
    int format = KIT_FMT_BMP;
};

bool MasksAre(const uint32_t (&masks)[3], uint32_t red, uint32_t green, uint32_t blue) {
    return masks[0] == red && masks[1] == green && masks[2] == blue;
}

// Returns the depth the page loads at, or a negative result code, and sets convertFields on the
// way. Compression, bit count, masks and topDown must already be filled in.
int LoadDepth(BmpHeader& h) {
    switch (h.compression) {
        case kRgb:
            switch (h.bitCount) {
                case 1: case 4: case 8: case 16: case 24: case 32: return h.bitCount;
                default: return KIT_ERR_BITS_PER_PIXEL;
            }
        // Run-length data is defined for bottom-up files only, so a negative height is refused
        // with it.
        case kRle8: return h.bitCount == 8 && !h.topDown ? 8 : KIT_ERR_FILE_FORMAT;
        case kRle4: return h.bitCount == 4 && !h.topDown ? 4 : KIT_ERR_FILE_FORMAT;
        case kBitFields:
            // Only these masks match the page's own layouts, which lets file rows be read straight
            // into the page.
            if (h.bitCount == 16 && MasksAre(h.masks, 0x7C00, 0x03E0, 0x001F)) return 16;
            if (h.bitCount == 32 && MasksAre(h.masks, 0xFF0000, 0x00FF00, 0x0000FF)) return 32;
            if (h.bitCount != 16 && h.bitCount != 32) return KIT_ERR_FILE_FORMAT;
            h.convertFields = true;
            return 24;
        default: return KIT_ERR_COMPRESSION;
    }
}

// Reads the headers and palette and leaves the reader at the first pixel byte.
int ReadHeader(KitByteReader& in, BmpHeader& h) {
    uint8_t file[kFileHeaderBytes];
    // Sized for the largest header accepted below; the size check before the second read keeps
    // infoSize within it.
    uint8_t info[124] = {};
    if (!in.Read(file, sizeof file) || file[0] != 'B' || file[1] != 'M' || !in.Read(info, 4))
        return KIT_ERR_FILE_FORMAT;
    h.dataOffset = Le32(file + 10);
    const uint32_t infoSize = Le32(info);
    // The 12-byte header has unsigned 16-bit sides and no compression, density or colour count, so
    // those keep their defaults.
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return KIT_ERR_FILE_FORMAT;
    if (!in.Read(info + 4, infoSize - 4)) return KIT_ERR_FILE_FORMAT;
    // Counts the bytes consumed so far, to find the gap before the pixels at the end.
    uint64_t position = kFileHeaderBytes + infoSize;
    // Held in 64 bits so that the lowest 32-bit value can be negated; its result, 2147483648, is
    // then refused as above INT32_MAX.
    int64_t height = 0;
    uint32_t colours = 0;
    if (core) {
        h.width = Le16(info + 4);
        height = Le16(info + 6);
        h.bitCount = Le16(info + 10);
    } else {
        h.width = int32_t(Le32(info + 4));
        height = int32_t(Le32(info + 8));
        h.bitCount = Le16(info + 14);
        h.compression = Le32(info + 16);
        h.xDpi = KitDpiFromPerMetre(int32_t(Le32(info + 24)));
        h.yDpi = KitDpiFromPerMetre(int32_t(Le32(info + 28)));
        colours = Le32(info + 32);
        if (h.compression == kBitFields) {
            // A plain 40-byte header keeps its masks just after it.
            if (infoSize == kInfoHeaderBytes) {
                if (!in.Read(info + kInfoHeaderBytes, 12)) return KIT_ERR_FILE_FORMAT;
                position += 12;
            }
            // Longer headers hold the masks at the same offset, 40, so one loop serves both cases.
            for (int i = 0; i < 3; ++i) h.masks[i] = Le32(info + kInfoHeaderBytes + 4 * i);
        }
    }
    h.topDown = height < 0;
    if (height < 0) height = -height;
    if (h.width <= 0 || height == 0 || height > INT32_MAX) return KIT_ERR_FILE_FORMAT;
    h.height = int32_t(height);
    const int depth = LoadDepth(h);
    if (depth < 0) return depth;
    h.bitsPerPixel = depth;
    const int shape = KitCheckShape(h.width, h.height, h.bitsPerPixel);
    if (shape != KIT_SUCCESS) return shape;
    h.format = h.compression == kRle8 || h.compression == kRle4 ? KIT_FMT_BMP_RLE : KIT_FMT_BMP;
    if (h.bitCount <= 8) {
        const uint32_t entries = 1u << h.bitCount;
        // A count of 0 means the full table. The palette gets 2^bitCount entries in either case,
        // so each index a pixel can hold has one: a 4-bit file with 10 colours reads 10 and leaves
        // 6 black.
        if (colours == 0 || colours > entries) colours = entries;
        const size_t entryBytes = core ? 3 : 4;
        h.palette.assign(entries, KitRgbQuad{});
        for (uint32_t i = 0; i < colours; ++i) {
            uint8_t c[4];
            if (!in.Read(c, entryBytes)) return KIT_ERR_FILE_FORMAT;
            h.palette[i] = KitRgbQuad{c[0], c[1], c[2], 0};
        }
        position += uint64_t(colours) * entryBytes;
    }
    // An offset inside the headers is refused first, as the unsigned subtraction would wrap. With
    // a 40-byte header and 256 colours the pixels start at 14 + 40 + 1024 = 1078 or later.
    if (h.dataOffset < position || !in.Skip(h.dataOffset - position)) return KIT_ERR_FILE_FORMAT;
    return KIT_SUCCESS;
}

// In a bottom-up file of 100 rows, file row 0 is page row 99.
int32_t PageRow(const BmpHeader& h, int32_t fileRow) { return h.topDown ? fileRow : h.height - 1 - fileRow; }

// One channel of a bit-field pixel widened to 8 bits.
uint8_t FieldValue(uint32_t pixel, uint32_t mask) {
    // An empty mask has no lowest set bit, and max would be 0 in the division below.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    // Scales with rounding: a 5-bit value of 16 gives (16 * 255 + 15) / 31 = 132. The 64-bit
    // product leaves room for wide masks.
    return uint8_t((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
}

int ReadUncompressed(KitByteReader& in, const BmpHeader& h, KitBitmap& page) {
    const size_t fileRowBytes = KitBytesPerRow(h.width, h.bitCount);
    std::vector<uint8_t> fileRow(h.convertFields ? fileRowBytes : 0);
    for (int32_t r = 0; r < h.height; ++r) {
        uint8_t* row = page.Row(PageRow(h, r));
        // Without conversion the file row and the page row have the same depth and padding, so the
        // row is read in place.
        if (!h.convertFields) {
            if (!in.Read(row, fileRowBytes)) return KIT_ERR_FILE_FORMAT;
            continue;
        }
        if (!in.Read(fileRow.data(), fileRowBytes)) return KIT_ERR_FILE_FORMAT;
        for (int32_t x = 0; x < h.width; ++x) {
            const uint32_t pixel = h.bitCount == 16 ? Le16(&fileRow[2 * size_t(x)]) : Le32(&fileRow[4 * size_t(x)]);
            // Masks are kept red first, while page bytes go blue first, hence the reversed
            // indexes.
            row[3 * x] = FieldValue(pixel, h.masks[2]);
            row[3 * x + 1] = FieldValue(pixel, h.masks[1]);
            row[3 * x + 2] = FieldValue(pixel, h.masks[0]);
        }
    }
    return KIT_SUCCESS;
}

// Run-length data: (count, index) runs, and escapes for end of line, end of
// bitmap, a jump, and literal runs padded to 16 bits. Rows count from the
// bottom; pixels the file never sets keep index 0. Data that ends before
// the last row is a damaged file.
int ReadRunLength(KitByteReader& in, const BmpHeader& h, KitBitmap& page) {
    const bool fourBit = h.compression == kRle4;
    int64_t x = 0, y = 0;
    // Pixels beyond the right edge or the last row are dropped, but x still advances, so an
    // overlong run writes nothing outside the page.
    const auto put = [&](unsigned index) {
        if (x < h.width && y < h.height) KitSetIndex(page.Row(PageRow(h, int32_t(y))), int32_t(x), page.bitsPerPixel, index);
        ++x;
    };
    // The high half comes first, and a run alternates the two halves: count 5 with value 0x12 sets
    // 1, 2, 1, 2, 1.
    const auto nibble = [](uint8_t byte, int i) { return unsigned((i & 1) ? byte & 15 : byte >> 4); };
    uint8_t literal[256];
    // Reaching the page height ends the data too, so a file that closes its last line but lacks
    // the end-of-bitmap escape still loads.
    while (y < h.height) {
        uint8_t count = 0, value = 0;
        if (!in.Byte(count) || !in.Byte(value)) return KIT_ERR_FILE_FORMAT;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(fourBit ? nibble(value, i) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // An explicit end is accepted before the last row; the rows not reached stay at index
            // 0.
            return KIT_SUCCESS;
        } else if (value == 2) {
            uint8_t dx = 0, dy = 0;
            if (!in.Byte(dx) || !in.Byte(dy)) return KIT_ERR_FILE_FORMAT;
            x += dx;
            y += dy;
        } else {
            // Five 4-bit pixels take 3 bytes plus 1 of padding. The largest literal, 255 bytes
            // plus padding, just fills the buffer.
            const size_t bytes = fourBit ? (value + 1u) / 2 : value;
            if (!in.Read(literal, bytes + (bytes & 1))) return KIT_ERR_FILE_FORMAT;
            for (int i = 0; i < value; ++i) put(fourBit ? nibble(literal[i / 2], i) : literal[i]);
        }
    }
    return KIT_SUCCESS;
}

}  // namespace

int KitBmpInfo(const std::string& path, KitFileInfo& info) {
    KitHeaderedFile<BmpHeader> opened;
    const int rc = KitOpenAndReadHeader(path, ReadHeader, opened);
    if (rc != KIT_SUCCESS) return rc;
    const BmpHeader& h = opened.header;
    // The depth reported is the one the page loads at, not the one stored in the file.
    KitSetSinglePageInfo(info, h.format, h.width, h.height, h.bitsPerPixel, h.xDpi, h.yDpi, opened.size);
    return KIT_SUCCESS;
}

int KitBmpLoad(const std::string& path, KitBitmap& bitmap) {
    KitHeaderedFile<BmpHeader> opened;
    int rc = KitOpenAndReadHeader(path, ReadHeader, opened);
    if (rc != KIT_SUCCESS) return rc;
    const BmpHeader& h = opened.header;
    const uint64_t size = opened.size;
    KitByteReader& in = *opened.in;
    // Uncompressed rows that cannot all be in the file: refused before the page is allocated.
    const uint64_t pixelBytes = uint64_t(KitBytesPerRow(h.width, h.bitCount)) * uint64_t(h.height);
    // Run-length files are exempt, since their packed size does not follow from the shape.
    if (h.format == KIT_FMT_BMP && size < h.dataOffset + pixelBytes) return KIT_ERR_FILE_FORMAT;
    KitBitmap page;
    // Zeroed because run-length data may leave pixels unset.
    rc = KitAllocBitmap(page, h.width, h.height, h.bitsPerPixel, true);
    if (rc != KIT_SUCCESS) return rc;
    if (h.bitsPerPixel <= 8) page.palette = h.palette;
    page.xResolution = h.xDpi;
    page.yResolution = h.yDpi;
    rc = h.format == KIT_FMT_BMP_RLE ? ReadRunLength(in, h, page) : ReadUncompressed(in, h, page);
    if (rc != KIT_SUCCESS) return rc;
    // Moving the page out only here leaves the caller's bitmap as it was after any failure.
    bitmap = std::move(page);
    return KIT_SUCCESS;
}

int KitBmpSave(const std::string& path, const KitBitmap& bitmap) {
    if (KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    const size_t rowBytes = KitBytesPerRow(bitmap.width, 24);
    const uint64_t imageBytes = uint64_t(rowBytes) * uint64_t(bitmap.height);
    const uint64_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + imageBytes;
    // The header's size fields have 32 bits, and widening to 24 bits can far exceed the source: a
    // 1-bit page of 65535 by 65535 would need about 12 GiB.
    if (fileBytes > UINT32_MAX) return KIT_ERR_TOO_LARGE;
    uint8_t header[kFileHeaderBytes + kInfoHeaderBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, uint32_t(fileBytes));
    PutLe32(header + 10, sizeof header);
    uint8_t* info = header + kFileHeaderBytes;
    PutLe32(info, kInfoHeaderBytes);
    PutLe32(info + 4, uint32_t(bitmap.width));
    PutLe32(info + 8, uint32_t(bitmap.height));  // positive: bottom-up rows
    PutLe16(info + 12, 1);
    PutLe16(info + 14, 24);
    PutLe32(info + 20, uint32_t(imageBytes));
    PutLe32(info + 24, KitPerMetreFromDpi(bitmap.xResolution));
    PutLe32(info + 28, KitPerMetreFromDpi(bitmap.yResolution));

    KitOutputFile out;
    const int rc = out.Open(path);
    if (rc != KIT_SUCCESS) return rc;
    // Returning early leaves the temporary file to the destructor of out, which removes it; the
    // target is not touched.
    if (!out.Write(header, sizeof header)) return KIT_ERR_WRITE;
    KitEncoderRows rows(bitmap, KitRowLayout::Bgr);
    const uint8_t padding[4] = {};
    const size_t pixelBytes = size_t(bitmap.width) * 3;
    // Rows go out last first to match the positive height. A width of 5 gives 15 pixel bytes and 1
    // of padding.
    for (int32_t y = bitmap.height - 1; y >= 0; --y)
        if (!out.Write(rows.Row(y), pixelBytes) || !out.Write(padding, rowBytes - pixelBytes)) return KIT_ERR_WRITE;
    return out.Commit();
}
