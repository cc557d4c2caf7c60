// Record and PIX conversions: rows are copied byte by byte into Leptonica's
// 32-bit words (most significant byte first), so the layout is the same on
// any byte order.
#include "record_pix.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Any kind other than bilevel and grey counts as 24 bits, so an unknown kind has to be turned away
// first, as the switch in RecordIsValid does.
int BitsPerPixel(const MfImageRecord& r) {
    return r.kind == MF_KIND_BILEVEL ? 1 : r.kind == MF_KIND_GREY ? 8 : 24;
}

int32_t RowBytes(int32_t width, int bpp) {
    // Rows are padded to whole 32-bit words: 10 colour pixels take 240 bits, hence 8 words or 32
    // bytes. The 64-bit product keeps a large width from overflowing.
    const int64_t row = ((int64_t(width) * bpp + 31) / 32) * 4;
    return int32_t(row > 0 ? row : 1);
}

}  // namespace

void SilenceLeptonica() {
    static std::once_flag once;
    // The severity is a setting of the whole library, so it is set once, even when several threads
    // make their first call together.
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

bool RecordIsValid(const MfImageRecord& r) {
    if (r.width <= 0 || r.height <= 0 || !r.rows) return false;
    if (r.width > 65535 || r.height > 65535) return false;
    switch (r.kind) {
        case MF_KIND_BILEVEL:
            if (r.bitsPerSample != 1 || r.samplesPerPixel != 1) return false;
            break;
        case MF_KIND_GREY:
            if (r.bitsPerSample != 8 || r.samplesPerPixel != 1) return false;
            break;
        case MF_KIND_COLOR:
            if (r.bitsPerSample != 8 || r.samplesPerPixel != 3) return false;
            break;
        default: return false;
    }
    // The row length must match exactly, since PixFromRecord steps through the rows by it and
    // reads whole words up to it.
    if (r.bytesPerRow != RowBytes(r.width, BitsPerPixel(r))) return false;
    // Multiplied in 64 bits: 65535 colour pixels take 196608 bytes a row, and 65535 such rows far
    // exceed 32 bits.
    return uint64_t(r.bytesPerRow) * uint64_t(r.height) <= MF_MAX_RECORD_BYTES;
}

// Expects a record that has passed RecordIsValid; sizes and row pointer are not checked again.
PixPtr PixFromRecord(const MfImageRecord& r) {
    const int bpp = BitsPerPixel(r);
    // The pixels can start uninitialised because the loops below write every word. Colour grows
    // from 24 to 32 bits, as Leptonica keeps one RGB pixel per word.
    PixPtr pix(pixCreateNoInit(r.width, r.height, bpp == 24 ? 32 : bpp));
    if (!pix) return nullptr;
    pixSetResolution(pix.get(), r.xDpi, r.yDpi);
    const int wpl = pixGetWpl(pix.get());
    l_uint32* data = pixGetData(pix.get());
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* src = r.rows + size_t(y) * size_t(r.bytesPerRow);
        l_uint32* line = data + size_t(y) * size_t(wpl);
        if (bpp == 24) {
            // Red goes into the top byte and the lowest byte stays 0: bytes 12, 34, 56 (hex)
            // become 12345600.
            for (int32_t x = 0; x < r.width; ++x, src += 3)
                line[x] = (l_uint32(src[0]) << 24) | (l_uint32(src[1]) << 16) | (l_uint32(src[2]) << 8);
        } else {
            // Packed rows are big-endian words: byte i of the row is byte
            // (3 - i % 4) of its word in memory on a little-endian machine.
            for (int w = 0; w < wpl; ++w) {
                const uint8_t* b = src + size_t(w) * 4;
                line[w] = (l_uint32(b[0]) << 24) | (l_uint32(b[1]) << 16) | (l_uint32(b[2]) << 8) | b[3];
            }
        }
    }
    return pix;
}

bool PixToRecord(PIX* pix, MfImageRecord& r) {
    const int depth = pixGetDepth(pix);
    const int expected = r.kind == MF_KIND_BILEVEL ? 1 : r.kind == MF_KIND_GREY ? 8 : 32;
    // A colormapped image is refused because its pixel values are palette indexes, not grey levels
    // or ink.
    if (depth != expected || pixGetColormap(pix)) return false;
    const int32_t width = pixGetWidth(pix);
    const int32_t height = pixGetHeight(pix);
    const int bpp = depth == 32 ? 24 : depth;
    const int32_t rowBytes = RowBytes(width, bpp);
    // Checked again because the new image may be larger than the old one, for example after an
    // enlarging rotation.
    if (uint64_t(rowBytes) * uint64_t(height) > MF_MAX_RECORD_BYTES) return false;
    auto* rows = static_cast<uint8_t*>(std::malloc(size_t(rowBytes) * size_t(height)));
    if (!rows) return false;
    const int wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* dst = rows + size_t(y) * size_t(rowBytes);
        const l_uint32* line = data + size_t(y) * size_t(wpl);
        if (bpp == 24) {
            for (int32_t x = 0; x < width; ++x, dst += 3) {
                dst[0] = uint8_t(line[x] >> 24);
                dst[1] = uint8_t(line[x] >> 16);
                dst[2] = uint8_t(line[x] >> 8);
            }
            // After the pixel loop dst stands at the row's padding, which malloc left undefined:
            // 10 pixels fill 30 of 32 bytes, so 2 are cleared.
            std::memset(dst, 0, size_t(rowBytes) - size_t(width) * 3);
        } else {
            for (int w = 0; w < rowBytes / 4; ++w, dst += 4) {
                const l_uint32 v = line[w];
                dst[0] = uint8_t(v >> 24);
                dst[1] = uint8_t(v >> 16);
                dst[2] = uint8_t(v >> 8);
                dst[3] = uint8_t(v);
            }
        }
    }
    // Every failure has returned by now, so the old rows are given up only once the new ones are
    // complete. They must come from malloc, as the new block does, and the record owns that block
    // from here on.
    std::free(r.rows);
    r.rows = rows;
    r.width = width;
    r.height = height;
    r.bytesPerRow = rowBytes;
    return true;
}
