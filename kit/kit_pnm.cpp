// Netpbm pages: PBM (P1, P4) as 1-bit pages whose palette says 1 = black as
// the file does, PGM (P2, P5) as 8-bit grey and PPM (P3, P6) as 24-bit colour,
// any maximum value scaled to 8 bits. Written raw: black-and-white pages as
// PBM, other grey pages as PGM, colour as PPM. The format carries no resolution.
#include "kit_codec_support.h"
#include "kit_codecs.h"
#include "kit_color.h"
#include "kit_pix.h"
#include "kit_pixel_access.h"

#include <string>
#include <utility>

namespace {

struct PnmHeader {
    char kind = 0;          // '1' to '6'
    int32_t width = 0;
    int32_t height = 0;
    uint32_t maxValue = 1;  // largest sample value; 1 for bitmaps
    int32_t bitsPerPixel = 0;
    bool Plain() const { return kind <= '3'; }
};

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// First byte of the next token, past white space and comments.
bool TokenStart(KitByteReader& in, uint8_t& c) {
    for (;;) {
        if (!in.Byte(c)) return false;
        if (c == '#') {
            do {
                if (!in.Byte(c)) return false;
            } while (c != '\n' && c != '\r');
            continue;
        }
        if (!IsSpace(c)) return true;
    }
}

// A decimal number and the one white-space byte after it (which raw data follows).
bool Number(KitByteReader& in, uint32_t& value) {
    uint8_t c = 0;
    if (!TokenStart(in, c) || !IsDigit(c)) return false;
    uint64_t v = 0;
    while (IsDigit(c)) {
        v = v * 10 + (c - '0');
        if (v > UINT32_MAX) return false;
        if (!in.Byte(c)) {
            c = ' ';  // a plain file may end right after its last number
            break;
        }
    }
    value = uint32_t(v);
    return IsSpace(c);
}

int ReadHeader(KitByteReader& in, PnmHeader& h) {
    uint8_t magic[2];
    if (!in.Read(magic, 2) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') return KIT_ERR_FILE_FORMAT;
    h.kind = char(magic[1]);
    uint32_t width = 0, height = 0;
    if (!Number(in, width) || !Number(in, height)) return KIT_ERR_FILE_FORMAT;
    const bool bitmap = h.kind == '1' || h.kind == '4';
    if (!bitmap && (!Number(in, h.maxValue) || h.maxValue == 0 || h.maxValue > 65535)) return KIT_ERR_FILE_FORMAT;
    if (width == 0 || height == 0) return KIT_ERR_FILE_FORMAT;
    h.width = int32_t(std::min<uint32_t>(width, INT32_MAX));
    h.height = int32_t(std::min<uint32_t>(height, INT32_MAX));
    h.bitsPerPixel = bitmap ? 1 : (h.kind == '2' || h.kind == '5') ? 8 : 24;
    return KitCheckShape(h.width, h.height, h.bitsPerPixel);
}

// Fewest bytes the pixel data can take: raw data exactly, plain data one
// digit per bitmap pixel or a digit and a separator per sample.
uint64_t MinimumDataBytes(const PnmHeader& h) {
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    if (h.kind == '1') return pixels;
    if (h.kind == '4') return uint64_t((h.width + 7) / 8) * uint64_t(h.height);
    const uint64_t samples = pixels * (h.bitsPerPixel == 24 ? 3 : 1);
    if (h.Plain()) return samples * 2 - 1;
    return samples * (h.maxValue > 255 ? 2 : 1);
}

bool ReadSample(KitByteReader& in, const PnmHeader& h, uint8_t& out) {
    uint32_t v = 0;
    if (h.Plain()) {
        if (!Number(in, v)) return false;
    } else if (h.maxValue > 255) {
        uint8_t be[2];
        if (!in.Read(be, 2)) return false;
        v = uint32_t(be[0]) << 8 | be[1];
    } else {
        uint8_t b = 0;
        if (!in.Byte(b)) return false;
        v = b;
    }
    v = std::min(v, h.maxValue);
    out = h.maxValue == 255 ? uint8_t(v) : uint8_t((uint64_t(v) * 255 + h.maxValue / 2) / h.maxValue);
    return true;
}

int ReadPixels(KitByteReader& in, const PnmHeader& h, KitBitmap& page) {
    const int channels = h.bitsPerPixel / 8;
    // Raw bitmaps and raw 8-bit samples are the page's bytes (colour reordered).
    const bool rawBytes = h.kind == '4' || (!h.Plain() && h.maxValue == 255);
    const size_t rawRowBytes = h.kind == '4' ? size_t((h.width + 7) / 8) : size_t(h.width) * size_t(channels);
    for (int32_t y = 0; y < h.height; ++y) {
        uint8_t* row = page.Row(y);
        if (rawBytes) {
            if (!in.Read(row, rawRowBytes)) return KIT_ERR_FILE_FORMAT;
            if (channels == 3)
                for (size_t i = 0; i < rawRowBytes; i += 3) std::swap(row[i], row[i + 2]);
            continue;
        }
        for (int32_t x = 0; x < h.width; ++x) {
            if (h.kind == '1') {
                uint8_t c = 0;
                if (!TokenStart(in, c) || (c != '0' && c != '1')) return KIT_ERR_FILE_FORMAT;
                KitSetIndex(row, x, 1, c - '0');
                continue;
            }
            // Samples arrive red first; the page keeps blue first.
            for (int c = 0; c < channels; ++c)
                if (!ReadSample(in, h, row[size_t(x) * size_t(channels) + size_t(channels - 1 - c)]))
                    return KIT_ERR_FILE_FORMAT;
        }
    }
    return KIT_SUCCESS;
}

}  // namespace

int KitPnmInfo(const std::string& path, KitFileInfo& info) {
    KitHeaderedFile<PnmHeader> opened;
    const int rc = KitOpenAndReadHeader(path, ReadHeader, opened);
    if (rc != KIT_SUCCESS) return rc;
    const PnmHeader& h = opened.header;
    KitSetSinglePageInfo(info, KIT_FMT_PNM, h.width, h.height, h.bitsPerPixel, 0, 0, opened.size);
    return KIT_SUCCESS;
}

int KitPnmLoad(const std::string& path, KitBitmap& bitmap) {
    KitHeaderedFile<PnmHeader> opened;
    int rc = KitOpenAndReadHeader(path, ReadHeader, opened);
    if (rc != KIT_SUCCESS) return rc;
    const PnmHeader& h = opened.header;
    const uint64_t size = opened.size;
    KitByteReader& in = *opened.in;
    // Pixel data that cannot all be in the file: refused before the page is allocated.
    if (size - in.Position() < MinimumDataBytes(h)) return KIT_ERR_FILE_FORMAT;
    KitBitmap page;
    rc = KitAllocBitmap(page, h.width, h.height, h.bitsPerPixel, true);
    if (rc != KIT_SUCCESS) return rc;
    if (h.bitsPerPixel == 1) page.palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    rc = ReadPixels(in, h, page);
    if (rc != KIT_SUCCESS) return rc;
    bitmap = std::move(page);
    return KIT_SUCCESS;
}

int KitPnmSave(const std::string& path, const KitBitmap& bitmap) {
    if (KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    KitOutputFile out;
    int rc = out.Open(path);
    if (rc != KIT_SUCCESS) return rc;
    const std::string size = std::to_string(bitmap.width) + " " + std::to_string(bitmap.height) + "\n";
    if (bitmap.bitsPerPixel == 1 && KitIsGray(bitmap)) {
        // PBM says 1 = black: flip the bits when the page's ink is index 0.
        const uint8_t flip = KitInkIndex(bitmap) == 1 ? 0x00 : 0xFF;
        const std::string header = "P4\n" + size;
        const size_t rowBytes = size_t((bitmap.width + 7) / 8);
        std::vector<uint8_t> row(rowBytes);
        if (!out.Write(header.data(), header.size())) return KIT_ERR_WRITE;
        for (int32_t y = 0; y < bitmap.height; ++y) {
            const uint8_t* in = bitmap.Row(y);
            for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(in[i] ^ flip);
            if (!out.Write(row.data(), rowBytes)) return KIT_ERR_WRITE;
        }
        return out.Commit();
    }
    KitEncoderRows rows(bitmap, KitRowLayout::GreyOrRgb);
    const std::string header = std::string(rows.IsGrey() ? "P5\n" : "P6\n") + size + "255\n";
    if (!out.Write(header.data(), header.size())) return KIT_ERR_WRITE;
    const size_t rowBytes = size_t(bitmap.width) * size_t(rows.Channels());
    for (int32_t y = 0; y < bitmap.height; ++y)
        if (!out.Write(rows.Row(y), rowBytes)) return KIT_ERR_WRITE;
    return out.Commit();
}
