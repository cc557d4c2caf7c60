// Rectangular regions on kit bitmaps, rectangle copies and combining: every
// rectangle is clipped to the page first; sub-byte depths move bit spans.
#include "kit_region.h"

#include "kit_pixel_access.h"

#include <algorithm>

// rect clipped to a width x height page; empty when nothing overlaps.
static KitRect ClipToPage(const KitRect& rect, int32_t width, int32_t height) {
    const int64_t left = std::max<int64_t>(rect.left, 0);
    const int64_t top = std::max<int64_t>(rect.top, 0);
    // The edges are summed in 64 bits because left + width can exceed the 32-bit range. On a page
    // 100 wide, left -5 with width 20 gives the edges 0 and 15, so a width of 15.
    const int64_t right = std::min<int64_t>(int64_t(rect.left) + rect.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t(rect.top) + rect.height, height);
    if (rect.IsEmpty() || right <= left || bottom <= top) return KitRect{};
    return KitRect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

void KitClearRegion(KitBitmap& bitmap) {
    bitmap.hasRegion = false;
    bitmap.region = KitRect{};
}

int KitSetRectRegion(KitBitmap& bitmap, const KitRect& rect) {
    const KitRect clipped = ClipToPage(rect, bitmap.width, bitmap.height);
    // A failure returns before anything is changed, so an earlier region stays in force.
    if (!bitmap.IsAllocated() || clipped.IsEmpty()) return KIT_ERR_INVALID_PARAMETER;
    bitmap.hasRegion = true;
    bitmap.region = clipped;
    return KIT_SUCCESS;
}

bool KitGetRegionBounds(const KitBitmap& bitmap, KitRect& bounds) {
    // bounds is left as it was when there is no region.
    if (!bitmap.hasRegion) return false;
    bounds = bitmap.region;
    return true;
}

// Copies width pixels of row srcRow from srcX to dstRow at dstX (same depth).
static void CopyPixels(uint8_t* dstRow, int32_t dstX, const uint8_t* srcRow, int32_t srcX, int32_t width,
                       int32_t bitsPerPixel) {
    // Positions become bit offsets, so one copy serves all depths: pixel 3 at 4 bits per pixel
    // starts at bit 12.
    const size_t bpp = size_t(bitsPerPixel);
    KitCopyBits(dstRow, size_t(dstX) * bpp, srcRow, size_t(srcX) * bpp, size_t(width) * bpp);
}

int KitCopyRect(KitBitmap& dst, const KitBitmap& src, const KitRect& rect) {
    if (!src.IsAllocated() || &dst == &src) return KIT_ERR_INVALID_PARAMETER;
    const KitRect r = ClipToPage(rect, src.width, src.height);
    if (r.IsEmpty()) return KIT_ERR_INVALID_PARAMETER;
    // Built in a separate bitmap and moved at the end, so dst keeps its content when the
    // allocation fails.
    KitBitmap result;
    const int alloc = KitAllocLike(result, src, r.width, r.height);
    if (alloc != KIT_SUCCESS) return alloc;
    for (int32_t y = 0; y < r.height; ++y)
        CopyPixels(result.Row(y), 0, src.Row(r.top + y), r.left, r.width, src.bitsPerPixel);
    dst = std::move(result);
    return KIT_SUCCESS;
}

// Copies raw pixel values without matching colours: at indexed depths the indices move unchanged
// and take their colours from dst's palette.
int KitCombine(KitBitmap& dst, int32_t dstX, int32_t dstY, const KitBitmap& src, uint32_t option) {
    if (!dst.IsAllocated() || !src.IsAllocated() || &dst == &src) return KIT_ERR_INVALID_PARAMETER;
    if (option != KIT_COMBINE_COPY) return KIT_ERR_INVALID_PARAMETER;
    if (dst.bitsPerPixel != src.bitsPerPixel) return KIT_ERR_BITS_PER_PIXEL;
    const KitRect target = ClipToPage(KitRect{dstX, dstY, src.width, src.height}, dst.width, dst.height);
    if (target.IsEmpty()) return KIT_SUCCESS;  // entirely outside: nothing to combine
    // Skips the part of src cut off at the left or top: dstX -5 gives target.left 0 and srcX 5.
    // The difference stays below src's width, so it fits 32 bits again.
    const int32_t srcX = int32_t(int64_t(target.left) - dstX);
    const int32_t srcY = int32_t(int64_t(target.top) - dstY);
    for (int32_t y = 0; y < target.height; ++y)
        CopyPixels(dst.Row(target.top + y), target.left, src.Row(srcY + y), srcX, target.width, src.bitsPerPixel);
    return KIT_SUCCESS;
}

int KitFillRect(KitBitmap& bitmap, const KitRect& rect, KitRgbQuad colour) {
    if (!bitmap.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    const KitRect r = ClipToPage(rect, bitmap.width, bitmap.height);
    // A rectangle wholly off the page counts as done, whereas KitCopyRect reports it as an error.
    if (r.IsEmpty()) return KIT_SUCCESS;
    // Encoded once for the whole fill, as at 8 bits or fewer it involves a palette search.
    const uint32_t value = KitEncodeColour(bitmap, colour);
    for (int32_t y = r.top; y < r.top + r.height; ++y) KitFillSpan(bitmap.Row(y), r.left, r.width, bitmap.bitsPerPixel, value);
    return KIT_SUCCESS;
}
