// Kit bitmap storage: aligned pixel buffers, shape checks, allocation and copy.
#include "kit_bitmap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Backs page bitmaps with 64-byte aligned buffers and keeps one freed large buffer in a slot
// shared by the whole process, so that the next page of nearly the same size can take it over.
// Allocation goes from the shape check through the row size to the buffer, and the bitmap's fields
// are set only once the buffer exists. Releasing leads back to the slot, which a mutex guards
// because pages can come and go on different threads.
constexpr size_t kMinRecycledBytes = size_t(1) << 20;

struct RecycledBuffer {
    void* data = nullptr;
    size_t capacity = 0;
};

std::mutex s_recycleMutex;
RecycledBuffer s_recycled;

void GiveBack(void* data, size_t capacity) {
    if (capacity < kMinRecycledBytes) {
        std::free(data);
        return;
    }
    void* old;
    {
        std::lock_guard<std::mutex> lock(s_recycleMutex);
        old = std::exchange(s_recycled, RecycledBuffer{data, capacity}).data;
    }
    // The displaced buffer is freed after the lock is dropped, so other threads do not wait for
    // it. It is null when the slot was empty, which free accepts.
    std::free(old);
}

}  // namespace

KitPixelBuffer::KitPixelBuffer(KitPixelBuffer&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)),
      m_nSize(std::exchange(other.m_nSize, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)) {}

KitPixelBuffer& KitPixelBuffer::operator=(KitPixelBuffer&& other) noexcept {
    // Without this test a self-move would release the very buffer it is about to take.
    if (this != &other) {
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
    }
    return *this;
}

KitPixelBuffer::~KitPixelBuffer() { Release(); }

bool KitPixelBuffer::Allocate(size_t size, bool zero) {
    // Releasing first puts a large old buffer into the slot, where this same call can pick it up
    // again.
    Release();
    if (size == 0) return false;
    // aligned_alloc wants a multiple of the alignment: 100 bytes become (100 + 63) & ~63 = 128.
    const size_t rounded = (size + 63) & ~size_t(63);
    size_t capacity = rounded;
    void* p = nullptr;
    if (rounded >= kMinRecycledBytes) {
        std::lock_guard<std::mutex> lock(s_recycleMutex);
        // A kept buffer fits when it is at most an eighth larger than needed: a request for 8 MiB
        // takes one of up to 9 MiB. A smaller page therefore does not tie up a much larger buffer.
        if (s_recycled.data && s_recycled.capacity >= rounded && s_recycled.capacity <= rounded + rounded / 8) {
            capacity = s_recycled.capacity;
            p = std::exchange(s_recycled, RecycledBuffer{}).data;
        }
    }
    if (!p) p = std::aligned_alloc(64, rounded);
    if (!p) return false;
    // A recycled buffer still holds an earlier page's pixels, so it needs clearing as much as a
    // fresh one.
    if (zero) std::memset(p, 0, capacity);
    m_pData = static_cast<uint8_t*>(p);
    m_nSize = size;
    m_nCapacity = capacity;
    return true;
}

void KitPixelBuffer::Release() {
    if (m_pData) GiveBack(m_pData, m_nCapacity);
    m_pData = nullptr;
    m_nSize = 0;
    m_nCapacity = 0;
}

size_t KitBytesPerRow(int32_t width, int32_t bitsPerPixel) {
    // The 64-bit product cannot overflow. Ten pixels at 1 bit give (10 + 31) / 32 = 1 unit, so 4
    // bytes; a negative argument counts as 0.
    const uint64_t bits = uint64_t(width > 0 ? width : 0) * uint64_t(bitsPerPixel > 0 ? bitsPerPixel : 0);
    const size_t row = size_t((bits + 31) / 32) * 4;
    return row ? row : 1;
}

int KitCheckShape(int32_t width, int32_t height, int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return KIT_ERR_BITS_PER_PIXEL;
    }
    if (width <= 0 || height <= 0) return KIT_ERR_INVALID_PARAMETER;
    if (width > KIT_MAX_SIDE_PIXELS || height > KIT_MAX_SIDE_PIXELS) return KIT_ERR_TOO_LARGE;
    // The side limits alone are not enough: 65535 by 65535 takes about 512 MiB at 1 bit and
    // passes, but about 4 GiB at 8 bits and is refused.
    if (uint64_t(KitBytesPerRow(width, bitsPerPixel)) * uint64_t(height) > KIT_MAX_DECODED_BYTES)
        return KIT_ERR_TOO_LARGE;
    return KIT_SUCCESS;
}

std::vector<KitRgbQuad> KitGreyPalette(int32_t bitsPerPixel) {
    std::vector<KitRgbQuad> pal;
    if (bitsPerPixel < 1 || bitsPerPixel > 8) return pal;
    const int n = 1 << bitsPerPixel;
    pal.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Spreads the entries evenly from 0 to 255: at 4 bits entry 5 becomes 5 * 255 / 15 = 85.
        const uint8_t v = uint8_t(i * 255 / (n - 1));
        pal[size_t(i)] = KitRgbQuad{v, v, v, 0};
    }
    return pal;
}

int KitAllocBitmap(KitBitmap& bitmap, int32_t width, int32_t height, int32_t bitsPerPixel, bool zero) {
    // A refused shape leaves the bitmap untouched; past this check the old pixels are gone even
    // when the allocation fails.
    const int shape = KitCheckShape(width, height, bitsPerPixel);
    if (shape != KIT_SUCCESS) return shape;
    bitmap.pixels.Release();
    const size_t row = KitBytesPerRow(width, bitsPerPixel);
    if (!bitmap.pixels.Allocate(row * size_t(height), zero)) return KIT_ERR_NO_MEMORY;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.bytesPerRow = row;
    bitmap.order = KitRowOrder::TopDown;
    bitmap.palette = KitGreyPalette(bitsPerPixel);
    bitmap.hasRegion = false;
    bitmap.region = KitRect{};
    return KIT_SUCCESS;
}

void KitFreeBitmap(KitBitmap& bitmap) {
    bitmap.pixels.Release();
    bitmap.palette.clear();
    bitmap.width = bitmap.height = bitmap.bitsPerPixel = 0;
    bitmap.xResolution = bitmap.yResolution = 0;
    bitmap.bytesPerRow = 0;
    bitmap.order = KitRowOrder::TopDown;
    bitmap.hasRegion = false;
    bitmap.region = KitRect{};
}

int KitCopyBitmap(KitBitmap& dst, const KitBitmap& src) {
    if (&dst == &src) return KIT_SUCCESS;
    // dst is emptied before src is examined, so copying an empty source also leaves dst empty.
    KitFreeBitmap(dst);
    if (!src.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    if (!dst.pixels.Allocate(src.pixels.size(), false)) return KIT_ERR_NO_MEMORY;
    std::memcpy(dst.pixels.data(), src.pixels.data(), src.pixels.size());
    dst.width = src.width;
    dst.height = src.height;
    dst.bitsPerPixel = src.bitsPerPixel;
    dst.xResolution = src.xResolution;
    dst.yResolution = src.yResolution;
    dst.order = src.order;
    dst.palette = src.palette;
    dst.bytesPerRow = src.bytesPerRow;
    dst.hasRegion = src.hasRegion;
    dst.region = src.region;
    return KIT_SUCCESS;
}

void KitMakeTopDown(KitBitmap& bitmap) {
    if (bitmap.order == KitRowOrder::TopDown || !bitmap.IsAllocated()) return;
    std::vector<uint8_t> tmp(bitmap.bytesPerRow);
    uint8_t* base = bitmap.pixels.data();
    // Swaps rows from the outside in. With 3 rows, 0 and 2 change places and row 1 stays.
    for (int32_t a = 0, b = bitmap.height - 1; a < b; ++a, --b) {
        uint8_t* ra = base + size_t(a) * bitmap.bytesPerRow;
        uint8_t* rb = base + size_t(b) * bitmap.bytesPerRow;
        std::memcpy(tmp.data(), ra, bitmap.bytesPerRow);
        std::memcpy(ra, rb, bitmap.bytesPerRow);
        std::memcpy(rb, tmp.data(), bitmap.bytesPerRow);
    }
    bitmap.order = KitRowOrder::TopDown;
}
