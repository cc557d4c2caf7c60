// Colour-depth operations of the imaging kit: greyscale test and conversion,
// colour-resolution changes between 1, 4, 8, 16, 24 and 32 bits per pixel.
#pragma once

#include "kit_bitmap.h"

// Option bits of KitColorResolution (values as the page image passes them).
inline constexpr uint32_t KIT_CR_THRESHOLD = 0x0001;       // to 1 bit: luminance threshold (documents)
inline constexpr uint32_t KIT_CR_FULL_COLOR = 0x0004;      // to 24 bits: plain expansion
inline constexpr uint32_t KIT_CR_OPTIMIZED_PALETTE = 0x0002; // to 8 bits: palette built from the image
inline constexpr uint32_t KIT_CR_DITHER = 0x0200;          // error diffusion when reducing colours
inline constexpr uint32_t KIT_CR_USE_TARGET_PALETTE = 0x10000; // to 8 bits: map onto a given palette

// True when the bitmap is 1, 4 or 8 bits per pixel and every palette entry is
// a grey (red == green == blue). Colour depths above 8 are never grey.
bool KitIsGray(const KitBitmap& bitmap);

// Converts any depth to 8-bit grey with a 256-entry grey ramp (luminance
// 0.299 R + 0.587 G + 0.114 B). KIT_SUCCESS or a negative KitResult.
int KitConvertToGray8(KitBitmap& bitmap);

// Changes the depth to bitsPerPixel (1, 4, 8, 16, 24 or 32) with the option
// bits above. targetPalette is used with KIT_CR_USE_TARGET_PALETTE only.
// KIT_SUCCESS or a negative KitResult; on failure the bitmap is unchanged.
int KitColorResolution(KitBitmap& bitmap, int32_t bitsPerPixel, uint32_t options,
                       const std::vector<KitRgbQuad>* targetPalette = nullptr);

// Interpolation form of a page, for operations that blend neighbouring
// pixels: an 8-bit grey ramp for grey pages of any depth (1 bit included),
// 24-bit colour otherwise. KIT_SUCCESS or a negative KitResult.
int KitToWorkingDepth(const KitBitmap& src, KitBitmap& work);

// Brings work (8 or 24 bits, from KitToWorkingDepth) back to like's depth:
// nearest entries of like's palette at 8 bits or fewer, plain packing at 16
// and 32 bits. Resolution is taken from work.
int KitFromWorkingDepth(KitBitmap& work, const KitBitmap& like);
