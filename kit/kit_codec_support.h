// Pieces the single-page codecs share: owned files (an output file that only
// replaces its target once complete), a buffered byte reader, the page rows an
// encoder takes (8-bit grey or 24-bit colour), density units, and the
// per-container entry points behind KitRasterInfo/Load/Save.
#pragma once

#include "kit_bitmap.h"
#include "kit_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct KitFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using KitFilePtr = std::unique_ptr<FILE, KitFileCloser>;

// Opens path for reading and reports its size in bytes. KIT_SUCCESS or
// KIT_ERR_FILE_NOT_FOUND.
int KitOpenForRead(const std::string& path, KitFilePtr& file, uint64_t& sizeBytes);

// A temporary file beside the target, renamed over it by Commit; an output
// that is not committed is removed, so a failed save leaves the old file whole.
class KitOutputFile {
public:
    KitOutputFile() = default;
    KitOutputFile(const KitOutputFile&) = delete;
    KitOutputFile& operator=(const KitOutputFile&) = delete;
    ~KitOutputFile();

    int Open(const std::string& path);  // KIT_SUCCESS or KIT_ERR_WRITE
    FILE* get() const { return m_file.get(); }
    bool Write(const void* data, size_t size) { return std::fwrite(data, 1, size, m_file.get()) == size; }
    int Commit();                       // KIT_SUCCESS or KIT_ERR_WRITE

private:
    KitFilePtr m_file;
    std::string m_target;
    std::string m_temp;
};

// Buffered reading of a file's bytes; every read reports whether the bytes
// were there, so a short file is seen at the read that runs past its end.
class KitByteReader {
public:
    explicit KitByteReader(FILE* file) : m_file(file) {}
    bool Byte(uint8_t& value);
    bool Read(void* out, size_t size);
    bool Skip(uint64_t size);
    uint64_t Position() const { return m_bufferStart + m_pos; }  // bytes read from the start

private:
    bool Fill();
    FILE* m_file;
    uint64_t m_bufferStart = 0;
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(size_t(1) << 16);
    size_t m_pos = 0;
    size_t m_end = 0;
};

// A single-page file open for reading with its header read: the first steps
// that a codec's information and its load share. The reader stands after the header.
template <typename Header>
struct KitHeaderedFile {
    KitFilePtr file;
    uint64_t size = 0;  // bytes
    std::optional<KitByteReader> in;
    Header header;
};

// Opens path and reads its header with readHeader (KitByteReader&, Header&),
// which gives a KitResult; the first failure is the result.
template <typename Header, typename ReadHeader>
int KitOpenAndReadHeader(const std::string& path, ReadHeader readHeader, KitHeaderedFile<Header>& opened) {
    const int rc = KitOpenForRead(path, opened.file, opened.size);
    if (rc != KIT_SUCCESS) return rc;
    opened.in.emplace(opened.file.get());
    return readHeader(*opened.in, opened.header);
}

// How an encoder wants a page's rows: grey pages (1, 4 or 8 bits with a grey
// palette) as 8-bit grey and the others as 24-bit colour in either channel
// order, or every page as 24-bit blue-green-red.
enum class KitRowLayout : uint8_t { GreyOrBgr, GreyOrRgb, Bgr };

// A page's rows in an encoder's layout; 24-bit pages in their own order are
// handed out without a copy.
class KitEncoderRows {
public:
    KitEncoderRows(const KitBitmap& page, KitRowLayout layout);
    bool IsGrey() const { return m_grey; }
    int Channels() const { return m_grey ? 1 : 3; }
    // Row y from the top, width * Channels() bytes, valid until the next call.
    const uint8_t* Row(int32_t y);

private:
    const KitBitmap& m_page;
    bool m_grey;
    bool m_rgb;
    std::vector<uint8_t> m_row;
};

// Densities: pixels per metre (PNG, BMP, JPEG 2000) and dots per centimetre.
int32_t KitDpiFromPerMetre(double perMetre);
uint32_t KitPerMetreFromDpi(int32_t dpi);

// Fills info for the one page of a single-page file.
void KitSetSinglePageInfo(KitFileInfo& info, int32_t format, int32_t width, int32_t height,
                          int32_t bitsPerPixel, int32_t xDpi, int32_t yDpi, uint64_t fileSizeBytes);

// Per-container codecs behind KitRasterInfo/Load/Save (kit_png.cpp, kit_bmp.cpp,
// kit_gif.cpp, kit_pnm.cpp); results as KitResult.
int KitPngInfo(const std::string& path, KitFileInfo& info);
int KitPngLoad(const std::string& path, KitBitmap& bitmap);
int KitPngSave(const std::string& path, const KitBitmap& bitmap);
int KitBmpInfo(const std::string& path, KitFileInfo& info);
int KitBmpLoad(const std::string& path, KitBitmap& bitmap);
int KitBmpSave(const std::string& path, const KitBitmap& bitmap);
int KitGifInfo(const std::string& path, KitFileInfo& info);
int KitGifLoad(const std::string& path, KitBitmap& bitmap);
int KitGifSave(const std::string& path, const KitBitmap& bitmap);
int KitPnmInfo(const std::string& path, KitFileInfo& info);
int KitPnmLoad(const std::string& path, KitBitmap& bitmap);
int KitPnmSave(const std::string& path, const KitBitmap& bitmap);
