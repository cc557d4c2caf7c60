// Geometry operations of the imaging kit: resize, rotate, trim and mirror.
// Angles are in hundredths of a degree, positive turning the page clockwise.
#pragma once

#include "kit_bitmap.h"

inline constexpr int KIT_RESIZE_NEAREST = 0;   // nearest neighbour
inline constexpr int KIT_RESIZE_RESAMPLE = 2;  // area/bilinear resampling
inline constexpr int KIT_RESIZE_BICUBIC = 4;   // bicubic

inline constexpr uint32_t KIT_ROTATE_RESIZE = 0x0001;  // enlarge the canvas to hold the result

// Resizes to width x height pixels (depth and resolution kept).
int KitResize(KitBitmap& bitmap, int32_t width, int32_t height, int method);

// Rotates by angleHundredths (clockwise positive). Quarter and half turns are
// exact pixel moves; other angles are interpolated. With KIT_ROTATE_RESIZE the
// canvas grows to hold the whole page; uncovered area gets fill (mapped to the
// bitmap's depth). Resolutions swap on quarter turns.
int KitRotate(KitBitmap& bitmap, int32_t angleHundredths, uint32_t options, KitRgbQuad fill);

// Keeps only rect (image pixels, clipped to the page; empty after clipping fails).
int KitTrim(KitBitmap& bitmap, const KitRect& rect);

// Mirror: horizontal flips left-right, otherwise top-bottom.
int KitMirror(KitBitmap& bitmap, bool horizontal);
