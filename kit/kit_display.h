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

// Pixel layouts a render can be written in: three bytes red, green, blue; or
// one native-endian 32-bit word 0xffRRGGBB per pixel, the screen surfaces' own.
enum KitPixelLayout { KIT_PIXELS_RGB = 0, KIT_PIXELS_XRGB32 = 1 };
struct KitPixelTarget {
    uint8_t* pixels = nullptr;  // the first row
    size_t stride = 0;          // bytes from one row to the next
    KitPixelLayout layout = KIT_PIXELS_RGB;
};

// As KitRenderScaledPart, into target's rows, without an image of its own:
// part must lie on the scaled page and target must hold it.
int KitRenderScaledPartInto(const KitBitmap& bitmap, int32_t width, int32_t height, const KitRect& part,
                            const KitPixelTarget& target);

// Unscaled conversion to a toolkit bitmap (the page at its pixel size).
int KitToWxImage(const KitBitmap& bitmap, wxImage& out);
// A toolkit image back into a new 24-bit kit bitmap (resolution left 0).
int KitFromWxImage(const wxImage& image, KitBitmap& out);
