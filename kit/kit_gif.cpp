// GIF pages through giflib: the first image of a GIF87a/GIF89a file, read
// into a 1, 4 or 8-bit palette page (the transparent colour shown as white,
// interlaced rows put in their places); pages written with their own palette,
// colour pages through an exact palette when they have at most 256 colours,
// else Leptonica's median-cut quantisation.
#include "kit_codec_support.h"
#include "kit_codecs.h"
#include "kit_pix.h"
#include "kit_pixel_access.h"

#include <gif_lib.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Most pixels one byte of LZW data can give: a 3-bit code naming a string of
// the 4096-entry table. More pixels than this cannot be in a file.
constexpr uint64_t kMaxPixelsPerByte = 4096 * 8 / 3;

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// giflib reads through the kit's buffered reader of the open file.
int ReadBytes(GifFileType* gif, GifByteType* out, int size) {
    auto* in = static_cast<KitByteReader*>(gif->UserData);
    for (int i = 0; i < size; ++i)
        if (!in->Byte(out[i])) return i;
    return size;
}

struct GifImage {
    int32_t width = 0;
    int32_t height = 0;
    bool interlaced = false;
    int32_t bitsPerPixel = 0;  // as the page loads
    std::vector<KitRgbQuad> palette;
};

// An open GIF file read up to its first image's pixel data.
struct OpenedGif {
    KitFilePtr file;
    uint64_t size = 0;  // bytes
    std::optional<KitByteReader> in;
    GifPtr gif;
    GifImage image;
};

std::vector<KitRgbQuad> Palette(const ColorMapObject* map) {
    std::vector<KitRgbQuad> palette;
    if (!map) return palette;
    for (int i = 0; i < map->ColorCount; ++i)
        palette.push_back(KitRgbQuad{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0});
    return palette;
}

int OpenToImage(const std::string& path, OpenedGif& opened) {
    int rc = KitOpenForRead(path, opened.file, opened.size);
    if (rc != KIT_SUCCESS) return rc;
    opened.in.emplace(opened.file.get());
    int error = 0;
    opened.gif.reset(DGifOpen(&*opened.in, ReadBytes, &error));
    if (!opened.gif) return KIT_ERR_FILE_FORMAT;
    GifFileType* gif = opened.gif.get();
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) return KIT_ERR_FILE_FORMAT;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return KIT_ERR_FILE_FORMAT;
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK) return KIT_ERR_FILE_FORMAT;
                transparent = control.TransparentColor;
            }
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return KIT_ERR_FILE_FORMAT;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return KIT_ERR_FILE_FORMAT;  // the trailer before any image
        if (DGifGetImageDesc(gif) != GIF_OK) return KIT_ERR_FILE_FORMAT;
        break;
    }
    GifImage& image = opened.image;
    image.width = gif->Image.Width;
    image.height = gif->Image.Height;
    image.interlaced = gif->Image.Interlace;
    image.palette = Palette(gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap);
    if (image.palette.empty()) image.palette = KitGreyPalette(8);
    const size_t colours = image.palette.size();
    image.bitsPerPixel = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    image.palette.resize(size_t(1) << image.bitsPerPixel);
    rc = KitCheckShape(image.width, image.height, image.bitsPerPixel);
    if (rc != KIT_SUCCESS) return rc;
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


// giflib writes into a byte buffer, which goes to the file once complete.
int WriteBytes(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

// The whole GIF of page (1, 4 or 8 bits with a palette) in bytes; false when giflib fails.
bool EncodeGif(const KitBitmap& page, std::vector<uint8_t>& bytes) {
    const int bits = page.bitsPerPixel;
    std::vector<GifColorType> colours(size_t(1) << bits);
    for (size_t i = 0; i < colours.size(); ++i) {
        const KitRgbQuad c = i < page.palette.size() ? page.palette[i] : KitRgbQuad{};
        colours[i] = GifColorType{c.red, c.green, c.blue};
    }
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(int(colours.size()), colours.data()), GifFreeMapObject);
    if (!map) return false;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
    if (!gif) return false;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, page.width, page.height, bits, 0, map.get()) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, page.width, page.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(page.width));
    for (int32_t y = 0; ok && y < page.height; ++y) {
        const uint8_t* row = page.Row(y);
        for (int32_t x = 0; x < page.width; ++x) line[size_t(x)] = GifPixelType(KitGetIndex(row, x, bits));
        ok = EGifPutLine(gif, line.data(), page.width) == GIF_OK;
    }
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace

int KitGifInfo(const std::string& path, KitFileInfo& info) {
    OpenedGif opened;
    const int rc = OpenToImage(path, opened);
    if (rc != KIT_SUCCESS) return rc;
    const GifImage& image = opened.image;
    KitSetSinglePageInfo(info, KIT_FMT_GIF, image.width, image.height, image.bitsPerPixel, 0, 0, opened.size);
    return KIT_SUCCESS;
}

int KitGifLoad(const std::string& path, KitBitmap& bitmap) {
    OpenedGif opened;
    int rc = OpenToImage(path, opened);
    if (rc != KIT_SUCCESS) return rc;
    const GifImage& image = opened.image;
    // A header that claims more pixels than the rest of the file can hold is
    // refused before the page is allocated.
    const uint64_t pixels = uint64_t(image.width) * uint64_t(image.height);
    if ((opened.size - opened.in->Position()) * kMaxPixelsPerByte < pixels) return KIT_ERR_FILE_FORMAT;
    KitBitmap page;
    rc = KitAllocBitmap(page, image.width, image.height, image.bitsPerPixel, true);
    if (rc != KIT_SUCCESS) return rc;
    page.palette = image.palette;
    const unsigned colours = 1u << page.bitsPerPixel;
    std::vector<GifPixelType> line(size_t(image.width));
    for (const int32_t y : RowOrder(image.height, image.interlaced)) {
        if (DGifGetLine(opened.gif.get(), line.data(), image.width) != GIF_OK) return KIT_ERR_FILE_FORMAT;
        uint8_t* row = page.Row(y);
        for (int32_t x = 0; x < image.width; ++x)
            KitSetIndex(row, x, page.bitsPerPixel, line[size_t(x)] < colours ? line[size_t(x)] : 0);
    }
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
    std::vector<uint8_t> bytes;
    if (!EncodeGif(bitmap.bitsPerPixel > 8 ? quantised : bitmap, bytes)) return KIT_ERR_WRITE;
    KitOutputFile out;
    const int rc = out.Open(path);
    if (rc != KIT_SUCCESS) return rc;
    if (!out.Write(bytes.data(), bytes.size())) return KIT_ERR_WRITE;
    return out.Commit();
}
