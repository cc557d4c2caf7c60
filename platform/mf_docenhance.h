// Wrapper of the document enhancement library: one page's kit bitmap through
// the library's image record in mode A, B, C or the fixed combination.
#pragma once

#include "kit_bitmap.h"

enum class MfDocMode { A, B, C, Combined };

// Wrapper results when the page cannot be put into a record, by mode.
inline constexpr int MF_ERR_DOC_A = -20;
inline constexpr int MF_ERR_DOC_B = -11;
inline constexpr int MF_ERR_DOC_C = -19;
inline constexpr int MF_ERR_DOC_COMBINED = -21;

// level: the command's level 0, 1 or other, giving strength 1, 2 or 3
// (ignored for Combined, which is A at strength 1 then C at strength 2).
// 0 done; the library's nonzero result as it is (page untouched); the mode's
// code above when the page cannot be put into a record; -7 when the result
// cannot come back into the page.
int MfEnhanceDocPage(KitBitmap& page, MfDocMode mode, int level);
