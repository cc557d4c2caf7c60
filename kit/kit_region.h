// Regions and combining of the imaging kit: one rectangular region per bitmap,
// copying a rectangle out, and combining one bitmap into another.
#pragma once

#include "kit_bitmap.h"

inline constexpr uint32_t KIT_COMBINE_COPY = 0x0320;  // source pixels replace destination pixels

void KitClearRegion(KitBitmap& bitmap);
// Sets the bitmap's region to rect clipped to the page; KIT_ERR_INVALID_PARAMETER when nothing is left.
int KitSetRectRegion(KitBitmap& bitmap, const KitRect& rect);
// The region's bounding rectangle; false when the bitmap has no region.
bool KitGetRegionBounds(const KitBitmap& bitmap, KitRect& bounds);

// Copies rect of src (clipped to src) into dst as a new bitmap of src's depth,
// palette and resolution.
int KitCopyRect(KitBitmap& dst, const KitBitmap& src, const KitRect& rect);

// Combines src into dst with its top-left corner at (dstX, dstY) in dst's image
// pixels, clipped to dst. Both must have the same depth. option: KIT_COMBINE_COPY.
int KitCombine(KitBitmap& dst, int32_t dstX, int32_t dstY, const KitBitmap& src, uint32_t option);

// Fills rect (clipped) with colour mapped to the bitmap's depth.
int KitFillRect(KitBitmap& bitmap, const KitRect& rect, KitRgbQuad colour);
