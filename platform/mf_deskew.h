// Wrappers of the deskew library: automatic straightening and rotation by an
// angle of a page's kit bitmap, through the library's image record.
#pragma once

#include "kit_bitmap.h"

// Library result meaning "cannot handle this page", passed on by MfAutoDeskewPage.
inline constexpr int MF_DESKEW_RESULT_CANNOT_HANDLE = 22;

// 0 straightened (or found straight); 22 the library cannot handle the page
// (page untouched); -7 the page cannot go into a record or come back.
int MfAutoDeskewPage(KitBitmap& page);

// Rotates by angleTenths (tenths of a degree, clockwise positive, truncated
// toward zero to a whole tenth), page size kept, corners white. 0, or -7 when
// the page cannot go into a record, the library refuses (page untouched), or
// the result cannot come back.
int MfRotatePage(KitBitmap& page, float angleTenths);
