// GIF pages: the first image of a GIF87a/GIF89a file, read into a 1, 4 or
// 8-bit palette page (the transparent colour shown as white); pages written
// with their own palette, colour pages through an exact palette when they
// have at most 256 colours, else Leptonica's median-cut quantisation. The LZW
// coder is our own: variable code width from the minimum size up to 12 bits.
#include "kit_codec_support.h"
#include "kit_codecs.h"
#include "kit_pix.h"
#include "kit_pixel_access.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

struct GifImage {
    int32_t width = 0;
    int32_t height = 0;
    bool interlaced = false;
    int minCodeSize = 0;
    int32_t bitsPerPixel = 0;  // as the page loads
    std::vector<KitRgbQuad> palette;
};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool ReadColourTable(KitByteReader& in, int sizeField, std::vector<KitRgbQuad>& table) {
    table.resize(size_t(2) << sizeField);
    for (KitRgbQuad& c : table) {
        uint8_t rgb[3];
        if (!in.Read(rgb, 3)) return false;
        c = KitRgbQuad{rgb[2], rgb[1], rgb[0], 0};
    }
    return true;
}

// Data sub-blocks (a length byte, then that many bytes; 0 ends them).
class SubBlocks {
public:
    explicit SubBlocks(KitByteReader& in) : m_in(in) {}
    bool Byte(uint8_t& value) {
        while (m_left == 0) {
            if (m_ended || !m_in.Byte(m_left) || m_left == 0) {
                m_ended = true;
                return false;
            }
        }
        --m_left;
        return m_in.Byte(value);
    }
    bool SkipAll() {
        for (;;) {
            if (!m_in.Skip(m_left) || !m_in.Byte(m_left)) return false;
            if (m_left == 0) return true;
        }
    }

private:
    KitByteReader& m_in;
    uint8_t m_left = 0;
    bool m_ended = false;
};

// Reads up to the first image's LZW data and leaves the reader there.
int ReadToImage(KitByteReader& in, GifImage& image) {
    uint8_t screen[13];
    if (!in.Read(screen, sizeof screen) ||
        (std::memcmp(screen, "GIF87a", 6) != 0 && std::memcmp(screen, "GIF89a", 6) != 0))
        return KIT_ERR_FILE_FORMAT;
    std::vector<KitRgbQuad> global;
    if ((screen[10] & 0x80) && !ReadColourTable(in, screen[10] & 7, global)) return KIT_ERR_FILE_FORMAT;
    int transparent = -1;
    for (;;) {
        uint8_t introducer = 0;
        if (!in.Byte(introducer)) return KIT_ERR_FILE_FORMAT;
        if (introducer == 0x21) {
            uint8_t label = 0, size = 0;
            if (!in.Byte(label)) return KIT_ERR_FILE_FORMAT;
            if (label == 0xF9) {
                uint8_t control[5];
                if (!in.Read(control, sizeof control) || control[0] != 4) return KIT_ERR_FILE_FORMAT;
                transparent = (control[1] & 1) ? control[4] : -1;
                if (!in.Byte(size) || size != 0) return KIT_ERR_FILE_FORMAT;
            } else if (!SubBlocks(in).SkipAll()) {
                return KIT_ERR_FILE_FORMAT;
            }
            continue;
        }
        if (introducer != 0x2C) return KIT_ERR_FILE_FORMAT;  // the trailer before any image, or junk
        uint8_t descriptor[9];
        uint8_t minCodeSize = 0;
        if (!in.Read(descriptor, sizeof descriptor)) return KIT_ERR_FILE_FORMAT;
        image.width = Le16(descriptor + 4);
        image.height = Le16(descriptor + 6);
        image.interlaced = descriptor[8] & 0x40;
        if (!(descriptor[8] & 0x80))
            image.palette = global;
        else if (!ReadColourTable(in, descriptor[8] & 7, image.palette))
            return KIT_ERR_FILE_FORMAT;
        if (!in.Byte(minCodeSize) || minCodeSize < 1 || minCodeSize > 8) return KIT_ERR_FILE_FORMAT;
        image.minCodeSize = minCodeSize;
        break;
    }
    if (image.palette.empty()) image.palette = KitGreyPalette(8);
    const size_t colours = image.palette.size();
    image.bitsPerPixel = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    image.palette.resize(size_t(1) << image.bitsPerPixel);
    const int shape = KitCheckShape(image.width, image.height, image.bitsPerPixel);
    if (shape != KIT_SUCCESS) return shape;
    if (transparent >= 0 && size_t(transparent) < image.palette.size())
        image.palette[size_t(transparent)] = KitRgbQuad{255, 255, 255, 0};
    return KIT_SUCCESS;
}

// Page row of the n-th row in the file: interlaced files send every 8th row
// from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
std::vector<int32_t> RowOrder(int32_t height, bool interlaced) {
    std::vector<int32_t> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int32_t y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    return order;
}

// LZW decoding straight into the page; data that ends before the last pixel
// is a damaged file.
int DecodePixels(KitByteReader& in, const GifImage& image, KitBitmap& page) {
    const std::vector<int32_t> rows = RowOrder(image.height, image.interlaced);
    const unsigned clearCode = 1u << image.minCodeSize, endCode = clearCode + 1;
    const unsigned colours = 1u << page.bitsPerPixel;
    std::vector<uint16_t> prefix(kTableSize);
    std::vector<uint8_t> suffix(kTableSize), first(kTableSize), stack(kTableSize + 1);
    for (unsigned c = 0; c < clearCode; ++c) suffix[c] = first[c] = uint8_t(c);
    SubBlocks data(in);
    const uint64_t total = uint64_t(image.width) * uint64_t(image.height);
    uint64_t written = 0;
    const auto put = [&](unsigned index) {
        if (written >= total) return;
        const int32_t x = int32_t(written % uint64_t(image.width));
        const int32_t y = rows[size_t(written / uint64_t(image.width))];
        KitSetIndex(page.Row(y), x, page.bitsPerPixel, index < colours ? index : 0);
        ++written;
    };
    int codeBits = image.minCodeSize + 1;
    unsigned next = clearCode + 2;
    int previous = -1;
    uint32_t bits = 0;
    int bitCount = 0;
    while (written < total) {
        while (bitCount < codeBits) {
            uint8_t byte = 0;
            if (!data.Byte(byte)) return KIT_ERR_FILE_FORMAT;
            bits |= uint32_t(byte) << bitCount;
            bitCount += 8;
        }
        const unsigned code = bits & ((1u << codeBits) - 1);
        bits >>= codeBits;
        bitCount -= codeBits;
        if (code == clearCode) {
            codeBits = image.minCodeSize + 1;
            next = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode) break;
        if (previous < 0) {
            if (code >= clearCode) return KIT_ERR_FILE_FORMAT;
            put(code);
            previous = int(code);
            continue;
        }
        if (code > next || (code == next && next >= unsigned(kTableSize))) return KIT_ERR_FILE_FORMAT;
        // The code not yet in the table (code == next) is the previous string plus its own first byte.
        const unsigned head = code == next ? first[unsigned(previous)] : first[code];
        size_t depth = 0;
        if (code == next) stack[depth++] = head;
        for (unsigned c = code == next ? unsigned(previous) : code; ; c = prefix[c]) {
            stack[depth++] = suffix[c];
            if (c < clearCode) break;
        }
        while (depth > 0) put(stack[--depth]);
        if (next < unsigned(kTableSize)) {
            prefix[next] = uint16_t(previous);
            suffix[next] = head;
            first[next] = first[unsigned(previous)];
            ++next;
            if (next == (1u << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
        }
        previous = int(code);
    }
    return written == total ? KIT_SUCCESS : KIT_ERR_FILE_FORMAT;
}

// LZW coding of the page's indices into GIF data sub-blocks.
class LzwWriter {
public:
    LzwWriter(int minCodeSize, std::vector<uint8_t>& out)
        : m_minCodeSize(minCodeSize), m_clear(1u << minCodeSize), m_out(out) {
        Reset();
        Emit(m_clear);
    }
    void Add(uint8_t index) {
        if (m_prefix < 0) {
            m_prefix = index;
            return;
        }
        const uint32_t key = uint32_t(m_prefix) << 8 | index;
        size_t slot = key % kHashSize;
        while (m_keys[slot] >= 0 && uint32_t(m_keys[slot]) != key) slot = (slot + 1) % kHashSize;
        if (m_keys[slot] >= 0) {
            m_prefix = m_codes[slot];
            return;
        }
        Emit(unsigned(m_prefix));
        if (m_next < unsigned(kTableSize)) {
            m_keys[slot] = int32_t(key);
            m_codes[slot] = uint16_t(m_next++);
        } else {
            Emit(m_clear);
            Reset();
        }
        m_prefix = index;
    }
    void Finish() {
        if (m_prefix >= 0) Emit(unsigned(m_prefix));
        Emit(m_clear + 1);
        if (m_bitCount > 0) Flush(true);
    }

private:
    // Hash of (prefix code, index) pairs, about half full at most.
    static constexpr size_t kHashSize = 8191;
    void Reset() {
        m_keys.assign(kHashSize, -1);
        m_codes.assign(kHashSize, 0);
        m_next = m_clear + 2;
        m_codeBits = m_minCodeSize + 1;
    }
    void Emit(unsigned code) {
        // The reader widens its codes one entry later than the table grows here.
        if (m_next > (1u << m_codeBits) && m_codeBits < kMaxCodeBits) ++m_codeBits;
        m_bits |= uint64_t(code) << m_bitCount;
        m_bitCount += m_codeBits;
        Flush(false);
    }
    void Flush(bool all) {
        while (m_bitCount >= 8 || (all && m_bitCount > 0)) {
            m_out.push_back(uint8_t(m_bits));
            m_bits >>= 8;
            m_bitCount = m_bitCount >= 8 ? m_bitCount - 8 : 0;
        }
    }
    int m_minCodeSize;
    unsigned m_clear;
    std::vector<uint8_t>& m_out;
    std::vector<int32_t> m_keys;
    std::vector<uint16_t> m_codes;
    unsigned m_next = 0;
    int m_codeBits = 0;
    int m_prefix = -1;
    uint64_t m_bits = 0;
    int m_bitCount = 0;
};

// A colour page with at most 256 colours as an 8-bit page with exactly those;
// false when it has more.
bool ExactPalette(const KitBitmap& bitmap, KitBitmap& indexed) {
    std::unordered_map<uint32_t, uint8_t> seen;
    if (KitAllocBitmap(indexed, bitmap.width, bitmap.height, 8, true) != KIT_SUCCESS) return false;
    indexed.palette.clear();
    std::vector<uint8_t> bgr(size_t(bitmap.width) * 3);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        KitRowToBgr(bitmap, y, bgr.data());
        uint8_t* out = indexed.Row(y);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint8_t* p = &bgr[size_t(x) * 3];
            const uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            auto it = seen.find(key);
            if (it == seen.end()) {
                if (seen.size() == 256) return false;
                it = seen.emplace(key, uint8_t(seen.size())).first;
                indexed.palette.push_back(KitRgbQuad{p[0], p[1], p[2], 0});
            }
            out[x] = it->second;
        }
    }
    indexed.palette.resize(256);
    return true;
}

int QuantisedPage(const KitBitmap& bitmap, KitBitmap& indexed) {
    if (ExactPalette(bitmap, indexed)) return KIT_SUCCESS;
    KitPixPtr colour = KitToPix(bitmap, KitPixForm::Rgb32);
    if (!colour) return KIT_ERR_NO_MEMORY;
    KitPixPtr mapped(pixMedianCutQuantGeneral(colour.get(), 0, 8, 256, 0, 1, 0));
    if (!mapped) return KIT_ERR_NO_MEMORY;
    return KitFromPix(mapped.get(), indexed);
}

}  // namespace

int KitGifInfo(const std::string& path, KitFileInfo& info) {
    KitHeaderedFile<GifImage> opened;
    const int rc = KitOpenAndReadHeader(path, ReadToImage, opened);
    if (rc != KIT_SUCCESS) return rc;
    const GifImage& image = opened.header;
    KitSetSinglePageInfo(info, KIT_FMT_GIF, image.width, image.height, image.bitsPerPixel, 0, 0, opened.size);
    return KIT_SUCCESS;
}

int KitGifLoad(const std::string& path, KitBitmap& bitmap) {
    KitHeaderedFile<GifImage> opened;
    int rc = KitOpenAndReadHeader(path, ReadToImage, opened);
    if (rc != KIT_SUCCESS) return rc;
    const GifImage& image = opened.header;
    const uint64_t size = opened.size;
    KitByteReader& in = *opened.in;
    // Each code takes at least 3 bits and gives at most one table string
    // (4096 pixels): more pixels than that cannot be in the file.
    const uint64_t pixels = uint64_t(image.width) * uint64_t(image.height);
    if ((size - in.Position()) * 8 / 3 * kTableSize < pixels) return KIT_ERR_FILE_FORMAT;
    KitBitmap page;
    rc = KitAllocBitmap(page, image.width, image.height, image.bitsPerPixel, true);
    if (rc != KIT_SUCCESS) return rc;
    page.palette = image.palette;
    rc = DecodePixels(in, image, page);
    if (rc != KIT_SUCCESS) return rc;
    bitmap = std::move(page);
    return KIT_SUCCESS;
}

int KitGifSave(const std::string& path, const KitBitmap& bitmap) {
    if (KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    KitBitmap quantised;
    if (bitmap.bitsPerPixel > 8) {
        const int rc = QuantisedPage(bitmap, quantised);
        if (rc != KIT_SUCCESS) return rc;
    }
    const KitBitmap& page = bitmap.bitsPerPixel > 8 ? quantised : bitmap;
    const int bits = page.bitsPerPixel;
    const int minCodeSize = std::max(2, bits);

    std::vector<uint8_t> bytes;
    const auto put16 = [&](uint32_t v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); };
    bytes.insert(bytes.end(), {'G', 'I', 'F', '8', '9', 'a'});
    put16(uint32_t(page.width));
    put16(uint32_t(page.height));
    bytes.push_back(uint8_t(0x80 | (bits - 1) << 4 | (bits - 1)));  // global table of 2^bits colours
    bytes.push_back(0);
    bytes.push_back(0);
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        const KitRgbQuad c = i < page.palette.size() ? page.palette[i] : KitRgbQuad{};
        bytes.insert(bytes.end(), {c.red, c.green, c.blue});
    }
    bytes.push_back(0x2C);
    put16(0);
    put16(0);
    put16(uint32_t(page.width));
    put16(uint32_t(page.height));
    bytes.push_back(0);
    bytes.push_back(uint8_t(minCodeSize));

    std::vector<uint8_t> codes;
    LzwWriter lzw(minCodeSize, codes);
    for (int32_t y = 0; y < page.height; ++y) {
        const uint8_t* row = page.Row(y);
        for (int32_t x = 0; x < page.width; ++x) lzw.Add(uint8_t(KitGetIndex(row, x, bits)));
    }
    lzw.Finish();
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        bytes.push_back(uint8_t(n));
        bytes.insert(bytes.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    bytes.push_back(0);
    bytes.push_back(0x3B);

    KitOutputFile out;
    const int rc = out.Open(path);
    if (rc != KIT_SUCCESS) return rc;
    if (!out.Write(bytes.data(), bytes.size())) return KIT_ERR_WRITE;
    return out.Commit();
}
