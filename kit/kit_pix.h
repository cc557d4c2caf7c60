// Bridge between kit bitmaps and Leptonica's PIX, for the operations the kit
// hands to Leptonica. A PIX keeps 32-bit pixels as RGBA words in host order
// (red in the top byte) and packs 1- and 8-bit pixels most significant first
// inside host-order 32-bit words; a 1-bit PIX uses 1 = black (ink).
#pragma once

#include "kit_bitmap.h"

#include <memory>

struct Pix;
struct KitPixDeleter {
    void operator()(Pix* pix) const;
};
using KitPixPtr = std::unique_ptr<Pix, KitPixDeleter>;

enum class KitPixForm {
    Natural,  // 1 bit stays 1 bit, grey palettes give 8-bit grey, the rest 32-bit colour
    Grey8,    // 8-bit grey of the luminance
    Rgb32,    // 32-bit colour
};

// Index of the darker of a 1-bit page's two palette entries: the ink, which
// becomes 1 in a 1-bit PIX.
uint32_t KitInkIndex(const KitBitmap& bitmap);

// A new PIX holding bitmap's pixels in the given form, its resolution copied;
// null when the bitmap is empty, the PIX would exceed the kit's limits, or
// Leptonica cannot allocate.
KitPixPtr KitToPix(const KitBitmap& bitmap, KitPixForm form);

// A new kit bitmap from a PIX of 1, 8 (grey or colour-mapped), 4
// (colour-mapped) or 32 bits; the resolution comes from the PIX. A 1-bit PIX
// gets like's 1-bit palette with ink where the PIX has 1 when like is a 1-bit
// bitmap, else the black-and-white palette. KIT_SUCCESS or a negative KitResult.
int KitFromPix(Pix* pix, KitBitmap& out, const KitBitmap* like = nullptr);
