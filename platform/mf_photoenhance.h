// Wrapper of the photo enhancement library: one 24-bit page through an image
// handle, with the library initialised and released around the operation.
#pragma once

#include "kit_bitmap.h"

inline constexpr int MF_ERR_PHOTO = -12;         // library refused a step
inline constexpr int MF_ERR_PHOTO_DEPTH = -4;    // page not 24 bits per pixel
inline constexpr int MF_ERR_PHOTO_ENHANCE = -22; // automatic enhancement failed

// scene 0 automatic; 1..5 the preset scenes 5, 6, 0, 4, 3 of the library
// (backlit, portrait, landscape, night, indoor). 0 on success, else the first
// failure code above; the page changes only on success.
int MfEnhancePhotoPage(KitBitmap& page, int scene);
