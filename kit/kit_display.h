// Conversion of kit bitmaps to toolkit images for the screen and printing:
// scaled display images (with grey smoothing of reduced bilevel pages), the
// packed-DIB equivalent and thumbnails.
#pragma once

#include "kit_bitmap.h"

#include <wx/bitmap.h>
#include <wx/image.h>

inline constexpr uint32_t KIT_DISPLAY_SMOOTH_BITONAL = 0x10;  // display-mode flag 16

// The kit's display-mode flags (process-wide, as the kit keeps them).
void KitSetDisplayMode(uint32_t mask, uint32_t value);
uint32_t KitGetDisplayMode();

// Renders the whole bitmap scaled to width x height pixels (RGB). Reduced 1-bit
// pages are grey-scaled when KIT_DISPLAY_SMOOTH_BITONAL is on. KIT_SUCCESS or a
// negative KitResult.
int KitRenderScaled(const KitBitmap& bitmap, int32_t width, int32_t height, wxImage& out);

// Renders only the part of the scaled page given by clip (in the scaled
// page's pixels, clipped to 0..width x 0..height first) into out, which gets
// the clipped rectangle's size; KIT_ERR_INVALID_PARAMETER when nothing is left.
int KitRenderScaledPart(const KitBitmap& bitmap, int32_t width, int32_t height,
                        const KitRect& clip, wxImage& out);

// Unscaled conversion to a toolkit bitmap (the page at its pixel size).
int KitToWxImage(const KitBitmap& bitmap, wxImage& out);
// A toolkit image back into a new 24-bit kit bitmap (resolution left 0).
int KitFromWxImage(const wxImage& image, KitBitmap& out);
