// Page and record conversions. Bilevel bits are inverted on the way in when
// the page's first palette entry is not white (red component not 255); on
// the way back a bilevel page gets the palette white, black so the record's
// bits are copied as they are.
#include "mf_record.h"

#include "kit_color.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns page bitmaps into records for the processing libraries and back. FromPage discards the old
// record, checks the page, then copies row by row into a block of its own, while ToPage checks the
// record just as strictly before building a new bitmap. Both send the resolution through the
// pels-per-metre helpers, which truncate one way and round the other, so a whole dpi survives: 300
// becomes 11811 and comes back as 299.9994, rounded to 300. The record's row block belongs to the
// object, and both FromPage and the destructor free it.
uint16_t RecordDpi(int32_t kitDpi) {
    const double dpi = std::lround(MfDpiFromPelsPerMetre(MfPelsPerMetreFromDpi(kitDpi)));
    return uint16_t(dpi < 0 ? 0 : dpi > 65535 ? 65535 : dpi);
}

int32_t KitDpi(uint16_t recordDpi) { return MfKitDpiFromPelsPerMetre(MfPelsPerMetreFromDpi(recordDpi)); }

}  // namespace

int32_t MfPelsPerMetreFromDpi(double dpi) {
    const double ppm = dpi * 1000.0 / 25.4;
    // Zero stands for no usable resolution: a negative, zero or NaN input, or a product beyond
    // int32_t, fails the comparison before the cast, which would be undefined for such values.
    return ppm > 0.0 && ppm < 2147483647.0 ? int32_t(ppm) : 0;
}

double MfDpiFromPelsPerMetre(int32_t pelsPerMetre) { return pelsPerMetre / 1000.0 * 25.4; }

int32_t MfKitDpiFromPelsPerMetre(int32_t pelsPerMetre) {
    // Rounding is what undoes the truncation: it loses less than one pel per metre, about 0.025
    // dpi, far below the half that would tip the result to another whole number.
    return int32_t(std::lround(MfDpiFromPelsPerMetre(pelsPerMetre)));
}

CMfRecord::~CMfRecord() { std::free(m_record.rows); }

// The old rows go first, so the object can be filled again and every early return leaves an empty
// record rather than the previous page.
bool CMfRecord::FromPage(const KitBitmap& page) {
    std::free(m_record.rows);
    m_record = MfImageRecord{};
    if (!page.IsAllocated() || page.width <= 0 || page.height <= 0) return false;
    const int bpp = page.bitsPerPixel;
    const bool grey = KitIsGray(page);
    if (!((bpp == 1 && grey) || (bpp == 8 && grey) || bpp == 24)) return false;
    // A 1-bit page needs 2 entries and an 8-bit page 256; the palette reads below rely on this and
    // do no check of their own.
    if (bpp <= 8 && page.palette.size() < (size_t(1) << bpp)) return false;

    const size_t rowBytes = KitBytesPerRow(page.width, bpp);
    auto* rows = static_cast<uint8_t*>(std::malloc(rowBytes * size_t(page.height)));
    if (!rows) return false;
    const bool invertBits = bpp == 1 && page.palette[0].red != 255;
    uint8_t greyOf[256];
    if (bpp == 8)
        for (int i = 0; i < 256; ++i) greyOf[i] = page.palette[size_t(i)].red;
    for (int32_t y = 0; y < page.height; ++y) {
        const uint8_t* src = page.Row(y);
        uint8_t* dst = rows + size_t(y) * rowBytes;
        if (bpp == 1) {
            // Whole bytes are inverted, so the unused bits at the end of a row flip along with the
            // pixels.
            for (size_t i = 0; i < rowBytes; ++i) dst[i] = invertBits ? uint8_t(~src[i]) : src[i];
        } else if (bpp == 8) {
            // The index is replaced by its palette entry's red component, so the record holds real
            // grey levels and needs no palette: a pixel of index 3 whose entry has red 200 is
            // stored as 200.
            for (int32_t x = 0; x < page.width; ++x) dst[x] = greyOf[src[x]];
            // malloc leaves the block uninitialised, so the padding after the last pixel is zeroed
            // to give rows with defined content.
            std::memset(dst + page.width, 0, rowBytes - size_t(page.width));
        } else {
            for (int32_t x = 0; x < page.width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
            std::memset(dst + size_t(page.width) * 3, 0, rowBytes - size_t(page.width) * 3);
        }
    }
    m_record.width = page.width;
    m_record.height = page.height;
    m_record.bytesPerRow = int32_t(rowBytes);
    m_record.xDpi = RecordDpi(page.xResolution);
    m_record.yDpi = RecordDpi(page.yResolution);
    m_record.bitsPerSample = bpp == 1 ? 1 : 8;
    m_record.samplesPerPixel = bpp == 24 ? 3 : 1;
    m_record.kind = bpp == 1 ? MF_KIND_BILEVEL : bpp == 8 ? MF_KIND_GREY : MF_KIND_COLOR;
    // The block is handed to the record only once it is filled; no return lies between the
    // allocation and this line, so it cannot leak.
    m_record.rows = rows;
    return true;
}

int CMfRecord::ToPage(KitBitmap& page) const {
    const MfImageRecord& r = m_record;
    int bpp = 0;
    if (r.kind == MF_KIND_BILEVEL && r.bitsPerSample == 1 && r.samplesPerPixel == 1) bpp = 1;
    if (r.kind == MF_KIND_GREY && r.bitsPerSample == 8 && r.samplesPerPixel == 1) bpp = 8;
    if (r.kind == MF_KIND_COLOR && r.bitsPerSample == 8 && r.samplesPerPixel == 3) bpp = 24;
    // The libraries can change the record through get(), so kind, depth, shape and row length are
    // all checked again; a row length other than the kit's would make the copies below read at
    // wrong offsets.
    if (bpp == 0 || !r.rows || KitCheckShape(r.width, r.height, bpp) != KIT_SUCCESS ||
        size_t(r.bytesPerRow) != KitBytesPerRow(r.width, bpp))
        return MF_ERR_RECORD;
    KitBitmap fresh;
    if (KitAllocBitmap(fresh, r.width, r.height, bpp, false) != KIT_SUCCESS) return MF_ERR_RECORD;
    if (bpp == 1) fresh.palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* src = r.rows + size_t(y) * size_t(r.bytesPerRow);
        uint8_t* dst = fresh.Row(y);
        if (bpp == 24) {
            for (int32_t x = 0; x < r.width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
            std::memset(dst + size_t(r.width) * 3, 0, fresh.bytesPerRow - size_t(r.width) * 3);
        } else {
            std::memcpy(dst, src, fresh.bytesPerRow);
        }
    }
    fresh.xResolution = KitDpi(r.xDpi);
    fresh.yResolution = KitDpi(r.yDpi);
    // The caller's page is replaced only here, after every step that can fail.
    page = std::move(fresh);
    return 0;
}
