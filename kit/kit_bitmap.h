// Kit bitmap: one page's pixels in memory as packed rows, the way a
// device-independent bitmap keeps them (rows padded to 4 bytes, blue-green-red
// at 24 bits, blue-green-red-unused at 32 bits, RGB 5-5-5 at 16 bits, a palette
// at 8 bits or fewer). Every imaging-kit operation works on this record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Result codes shared by every kit operation: above 0 is success.
enum KitResult : int {
    KIT_SUCCESS = 1,
    KIT_ERR_FAILURE = -1,          // unspecified failure
    KIT_ERR_NO_MEMORY = -2,        // allocation refused or failed
    KIT_ERR_FILE_FORMAT = -3,      // not a file the kit reads, or corrupt
    KIT_ERR_FILE_NOT_FOUND = -4,   // path does not exist or cannot be opened
    KIT_ERR_PAGE_NOT_FOUND = -5,   // page number outside the file
    KIT_ERR_COMPRESSION = -6,      // compression the kit cannot decode or encode
    KIT_ERR_WRITE = -7,            // writing failed (disk full, read-only, ...)
    KIT_ERR_INVALID_PARAMETER = -8,
    KIT_ERR_TOO_LARGE = -9,        // decoded page above the limits below
    KIT_ERR_BITS_PER_PIXEL = -10,  // depth the operation does not support
};

// Pages whose decoded pixels would exceed either limit are refused before any
// allocation: 65535 pixels a side (over 5 m at 300 dpi) and 2 GiB of pixels.
inline constexpr int32_t KIT_MAX_SIDE_PIXELS = 65535;
inline constexpr uint64_t KIT_MAX_DECODED_BYTES = uint64_t(2) << 30;

struct KitRgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    bool operator==(const KitRgbQuad&) const = default;
};

enum class KitRowOrder : uint8_t {
    TopDown,   // row 0 is the top of the page (the only order the kit produces)
    BottomUp,  // row 0 is the bottom, as a bottom-up DIB
};

// An axis-aligned rectangle in image pixels: left/top inclusive, width/height.
struct KitRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const KitRect&) const = default;
};

// Pixel storage: 64-byte aligned, owned, never copied implicitly. The last
// freed large buffer is kept for the next page of about its size: a fresh page
// buffer costs more in page faults than reading the page into it.
class KitPixelBuffer {
public:
    KitPixelBuffer() = default;
    KitPixelBuffer(KitPixelBuffer&& other) noexcept;
    KitPixelBuffer& operator=(KitPixelBuffer&& other) noexcept;
    KitPixelBuffer(const KitPixelBuffer&) = delete;
    KitPixelBuffer& operator=(const KitPixelBuffer&) = delete;
    ~KitPixelBuffer();

    // Allocates size bytes, contents undefined (zeroed when zero is set).
    // Returns false when the allocation fails; the buffer is then empty.
    bool Allocate(size_t size, bool zero);
    void Release();

    uint8_t* data() { return m_pData; }
    const uint8_t* data() const { return m_pData; }
    size_t size() const { return m_nSize; }

private:
    uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;  // bytes actually allocated (64-byte multiple)
};

struct KitBitmap {
    int32_t width = 0;            // pixels
    int32_t height = 0;           // rows
    int32_t bitsPerPixel = 0;     // 1, 4, 8, 16, 24 or 32
    int32_t xResolution = 0;      // dots per inch
    int32_t yResolution = 0;      // dots per inch
    KitRowOrder order = KitRowOrder::TopDown;
    std::vector<KitRgbQuad> palette;  // 2^bpp entries at 8 bits or fewer, else empty
    size_t bytesPerRow = 0;       // ((width * bitsPerPixel + 31) / 32) * 4
    KitPixelBuffer pixels;        // bytesPerRow * height bytes
    bool hasRegion = false;       // the kit region set on the bitmap, if any
    KitRect region;               // in image pixels, valid when hasRegion

    KitBitmap() = default;
    KitBitmap(KitBitmap&&) noexcept = default;
    KitBitmap& operator=(KitBitmap&&) noexcept = default;
    KitBitmap(const KitBitmap&) = delete;
    KitBitmap& operator=(const KitBitmap&) = delete;

    bool IsAllocated() const { return pixels.data() != nullptr; }
    // Row y counted from the top of the page whatever the storage order.
    uint8_t* Row(int32_t y) {
        const int32_t r = order == KitRowOrder::TopDown ? y : height - 1 - y;
        return pixels.data() + size_t(r) * bytesPerRow;
    }
    const uint8_t* Row(int32_t y) const { return const_cast<KitBitmap*>(this)->Row(y); }
};

using KitBitmapPtr = std::unique_ptr<KitBitmap>;

// Row size of a DIB-style packed row: ((width * bpp + 31) / 32) * 4, at least 1.
size_t KitBytesPerRow(int32_t width, int32_t bitsPerPixel);

// Checks a proposed page shape against the limits and supported depths.
// Returns KIT_SUCCESS, KIT_ERR_TOO_LARGE, KIT_ERR_BITS_PER_PIXEL or
// KIT_ERR_INVALID_PARAMETER.
int KitCheckShape(int32_t width, int32_t height, int32_t bitsPerPixel);

// Allocates bitmap's pixels for the given shape (top-down) and gives it the
// default palette of its depth (grey ramp; white-black order is 0 = black).
// Resolutions are left as they are. Existing pixels are released first.
int KitAllocBitmap(KitBitmap& bitmap, int32_t width, int32_t height, int32_t bitsPerPixel,
                   bool zero = true);

// Releases pixels, palette and region; the record becomes empty.
void KitFreeBitmap(KitBitmap& bitmap);

// Deep copy of src into dst (dst's old content released). KIT_SUCCESS or
// KIT_ERR_NO_MEMORY (dst left empty).
int KitCopyBitmap(KitBitmap& dst, const KitBitmap& src);

// Grey ramp of 2^bits entries, black first.
std::vector<KitRgbQuad> KitGreyPalette(int32_t bitsPerPixel);

// Brings a bottom-up bitmap to top-down order in place.
void KitMakeTopDown(KitBitmap& bitmap);
