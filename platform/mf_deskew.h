// Wrappers of the deskew library: automatic straightening and rotation by an
// angle of a page's kit bitmap, through the library's image record.
#pragma once

#include "kit_bitmap.h"

// Library results the wrappers pass on: "nothing to turn" (no confident skew,
// already straight, or a turn by no angle; the page is untouched) and
// "cannot handle this page" (page untouched).
inline constexpr int MF_DESKEW_RESULT_UNCHANGED = 2;
inline constexpr int MF_DESKEW_RESULT_CANNOT_HANDLE = 22;

// 0 straightened; MF_DESKEW_RESULT_UNCHANGED nothing to turn; 22 the library
// cannot handle the page; -7 the page cannot go into a record or come back.
// With any result but 0 the page is as it was.
int MfAutoDeskewPage(KitBitmap& page);

// Rotates by angleTenths (tenths of a degree, clockwise positive, truncated
// toward zero to a whole tenth), page size kept, corners white. 0;
// MF_DESKEW_RESULT_UNCHANGED for less than a tenth or a whole number of turns
// (page untouched); or -7 when the page cannot go into a record, the library
// refuses (page untouched), or the result cannot come back.
int MfRotatePage(KitBitmap& page, float angleTenths);
