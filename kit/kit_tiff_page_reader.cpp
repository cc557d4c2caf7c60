// TIFF page reader: one libtiff handle kept open over many page loads, and
// the list of a file's page directories. Plain 1-bit strip pages are decoded
// here (straight into packed rows), every other page by the kit's TIFF code on
// the same handle; libtiff's messages are silenced.
#include "kit_tiff_page_reader.h"

#include "kit_tiff.h"
#include "kit_tiff_chain.h"
#include "kit_tiff_options.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Clears the bits past the page's width and the row padding, so that a page
// read here compares equal to the same page read by KitLoadPage.
void ClearRowTails(KitBitmap& bitmap) {
    const size_t used = (size_t(bitmap.width) + 7) / 8;
    const int rest = bitmap.width % 8;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* row = bitmap.Row(y);
        if (rest) row[used - 1] &= uint8_t(0xFF << (8 - rest));
        for (size_t b = used; b < bitmap.bytesPerRow; ++b) row[b] = 0;
    }
}

}  // namespace

void KitTiffPageReader::TiffCloser::operator()(tiff* t) const { TIFFClose(t); }

KitTiffPageReader::KitTiffPageReader(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    KitTiffChain chain;
    if (!KitTiffReadChain(fd, chain)) {
        close(fd);
        return;
    }
    m_pages = std::move(chain.ifdOffsets);
    m_offsets = m_pages;
    std::sort(m_offsets.begin(), m_offsets.end());
    // 'm': no memory mapping, as the kit's other readers; 'c': strips as stored.
    // An opened handle owns the descriptor (TIFFClose closes it).
    m_pTiff.reset(TIFFFdOpenExt(fd, path.c_str(), "rmc", KitTiffOpenOptions()));
    if (!m_pTiff) close(fd);
}

KitTiffPageReader::~KitTiffPageReader() = default;

int KitTiffPageReader::SelectDirectory(uint64_t offset) {
    TIFF* tif = m_pTiff.get();
    if (!tif) return KIT_ERR_FILE_NOT_FOUND;
    if (!std::binary_search(m_offsets.begin(), m_offsets.end(), offset)) return KIT_ERR_PAGE_NOT_FOUND;
    if (TIFFCurrentDirOffset(tif) != offset && !TIFFSetSubDirectory(tif, offset)) return KIT_ERR_FILE_FORMAT;
    return KIT_SUCCESS;
}

int KitTiffPageReader::LoadPage(uint64_t offset, KitBitmap& bitmap) {
    const int rc = LoadBilevel(offset, bitmap);
    if (rc == KIT_SUCCESS || rc == KIT_ERR_FILE_NOT_FOUND || rc == KIT_ERR_PAGE_NOT_FOUND) return rc;
    const int selected = SelectDirectory(offset);
    return selected == KIT_SUCCESS ? KitTiffLoadCurrent(m_pTiff.get(), bitmap) : selected;
}

int KitTiffPageReader::LoadBilevel(uint64_t offset, KitBitmap& bitmap) {
    const int selected = SelectDirectory(offset);
    if (selected != KIT_SUCCESS) return selected;
    TIFF* tif = m_pTiff.get();
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = 0, sampleFormat = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        width == 0 || height == 0)
        return KIT_ERR_FILE_FORMAT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    const bool grey = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)
                          ? photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK
                          : spp == 1;
    if (bps != 1 || spp != 1 || !grey || sampleFormat != SAMPLEFORMAT_UINT || TIFFIsTiled(tif))
        return KIT_ERR_BITS_PER_PIXEL;
    if (width > uint32_t(KIT_MAX_SIDE_PIXELS) || height > uint32_t(KIT_MAX_SIDE_PIXELS)) return KIT_ERR_TOO_LARGE;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression)) return KIT_ERR_COMPRESSION;

    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0 || TIFFNumberOfStrips(tif) < (height + rowsPerStrip - 1) / rowsPerStrip)
        return KIT_ERR_FILE_FORMAT;
    if (size_t(scanline) > KitBytesPerRow(int32_t(width), 1)) return KIT_ERR_FILE_FORMAT;

    const bool reuse = bitmap.IsAllocated() && bitmap.width == int32_t(width) && bitmap.height == int32_t(height) &&
                       bitmap.bitsPerPixel == 1 && bitmap.order == KitRowOrder::TopDown;
    if (!reuse) {
        const int rc = KitAllocBitmap(bitmap, int32_t(width), int32_t(height), 1, false);
        if (rc != KIT_SUCCESS) return rc;
    }
    const uint8_t zero = photometric == PHOTOMETRIC_MINISWHITE ? 255 : 0;
    bitmap.palette = {KitRgbQuad{zero, zero, zero, 0}, KitRgbQuad{uint8_t(255 - zero), uint8_t(255 - zero), uint8_t(255 - zero), 0}};
    bitmap.hasRegion = false;
    bitmap.region = KitRect{};
    // The strips decode back to back into the start of the pixels (rows at
    // their stored size, never longer than the bitmap's), then each row moves
    // to its place, the last first: no row is overwritten before it moved.
    uint8_t* pixels = bitmap.pixels.data();
    for (uint32_t row0 = 0, s = 0; row0 < height; row0 += rowsPerStrip, ++s) {
        const tmsize_t want = tmsize_t(std::min(rowsPerStrip, height - row0)) * scanline;
        // Rows a decoder gives up on stay zero, as in the kit's own reading.
        if (compression != COMPRESSION_NONE) std::memset(pixels + size_t(row0) * size_t(scanline), 0, size_t(want));
        if (TIFFReadEncodedStrip(tif, s, pixels + size_t(row0) * size_t(scanline), want) < want)
            return KIT_ERR_FILE_FORMAT;
    }
    if (size_t(scanline) != bitmap.bytesPerRow)
        for (uint32_t y = height; y-- > 1;)
            std::memmove(bitmap.Row(int32_t(y)), pixels + size_t(y) * size_t(scanline), size_t(scanline));
    ClearRowTails(bitmap);
    bitmap.xResolution = KitTiffTagDpi(tif, TIFFTAG_XRESOLUTION);
    bitmap.yResolution = KitTiffTagDpi(tif, TIFFTAG_YRESOLUTION);
    return KIT_SUCCESS;
}

bool KitTiffPageOffsets(const std::string& path, std::vector<uint64_t>& offsets) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    KitTiffChain chain;
    const bool ok = KitTiffReadChain(fd, chain);
    close(fd);
    if (ok) offsets = std::move(chain.ifdOffsets);
    return ok;
}
