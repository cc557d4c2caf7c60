// Encoders: the G4 coder is libtiff's, run on a TIFF held in memory, and the
// strip it writes is taken out as the PDF's CCITT stream.
#include "page_encoders.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A growable in-memory file for libtiff's client interface.
struct MemoryFile {
    // MemWrite is what makes this grow, and EncodeG4 cuts the coded strip out of it once libtiff
    // is done.
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

// At or past the end this returns 0, and a request running over the end is cut short.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(h);
    if (f->position >= f->bytes.size()) return 0;
    const size_t n = std::min<size_t>(size_t(size), f->bytes.size() - size_t(f->position));
    std::memcpy(buf, f->bytes.data() + f->position, n);
    f->position += n;
    return tmsize_t(n);
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(h);
    try {
        // The position may lie beyond the end after a seek; resize then fills the gap with zeros.
        const size_t end = size_t(f->position) + size_t(size);
        if (end > f->bytes.size()) f->bytes.resize(end);
    } catch (const std::bad_alloc&) {
        // A count of 0 is a short write to libtiff, so running out of memory fails the encode
        // instead of throwing through C code.
        return 0;
    }
    std::memcpy(f->bytes.data() + f->position, buf, size_t(size));
    f->position += uint64_t(size);
    return size;
}

toff_t MemSeek(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    // toff_t is unsigned, so a backward step arrives as a huge offset and the sum wraps round to
    // the right position.
    const uint64_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->bytes.size() : 0;
    f->position = base + offset;
    return f->position;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
// Returning 0 says that mapping is not available, which leaves libtiff with the read and seek
// callbacks.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool EncodeG4(const uint8_t* rows, int32_t width, int32_t height, size_t rowBytes, std::vector<uint8_t>& out) {
    MemoryFile file;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("g4", "w", &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                                  MemUnmap, options);
    // The open call has taken its copy of the options, so they are freed here, ahead of the check,
    // for both outcomes.
    TIFFOpenOptionsFree(options);
    if (!tif) return false;
    // One strip of the full height makes the whole page a single T.6 stream, and min-is-white
    // matches rows in which 0 is white.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height)) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
              TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height)) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // libtiff wants exactly its own row length; ours is padded to 4 bytes.
    const size_t tightRow = (size_t(width) + 7) / 8;
    std::vector<uint8_t> tight;
    try {
        tight.resize(tightRow * size_t(height));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        // A width of 17 gives a tightRow of 3, so a 4-byte row loses its last byte. Rows that are
        // already tight, as BilevelPage passes them, are copied whole; rowBytes must not be less
        // than tightRow.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&tight[size_t(y) * tightRow], rows + size_t(y) * rowBytes, tightRow);
        ok = TIFFWriteEncodedStrip(tif, 0, tight.data(), tmsize_t(tight.size())) >= 0;
    }
    // Where the strip lies is known only to the handle, so both values are read before TIFFCleanup
    // frees it. The bytes stay in file, which outlives the handle.
    const uint64_t offset = ok ? TIFFGetStrileOffset(tif, 0) : 0;
    const uint64_t count = ok ? TIFFGetStrileByteCount(tif, 0) : 0;
    TIFFCleanup(tif);
    if (!ok || count == 0 || offset + count > file.bytes.size()) return false;
    try {
        out.assign(file.bytes.begin() + std::ptrdiff_t(offset), file.bytes.begin() + std::ptrdiff_t(offset + count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool EncodeFlate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    // bound goes into compress2 as the room available and comes back as the length written, hence
    // the second resize. The result has the zlib wrapper that FlateDecode expects.
    uLongf bound = compressBound(uLong(size));
    try {
        out.resize(bound);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (compress2(out.data(), &bound, data, uLong(size), Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    out.resize(bound);
    return true;
}
