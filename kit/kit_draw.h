// Drawing on a bitmap (the kit's "device context on a bitmap"): filled
// rectangles, wide lines and squares land directly in the pixels, in the
// bitmap's own depth. Coordinates are image pixels.
#pragma once

#include "kit_bitmap.h"

class KitDrawContext {
public:
    explicit KitDrawContext(KitBitmap& bitmap);  // the bitmap must outlive the context
    KitDrawContext(const KitDrawContext&) = delete;
    KitDrawContext& operator=(const KitDrawContext&) = delete;

    // Colour for the following calls, mapped to the bitmap's depth (nearest
    // palette entry at 8 bits or fewer).
    void SetColour(KitRgbQuad colour);
    void FillRect(const KitRect& rect);
    // Line of the given width centred on the segment, with square ends.
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width);
    // Filled square of side size centred on (x, y).
    void Square(int32_t x, int32_t y, int32_t size);

private:
    KitBitmap& m_bitmap;
    KitRgbQuad m_colour{};
    uint32_t m_nPixelValue = 0;  // colour in the bitmap's own pixel encoding
};

// Index of the palette entry nearest to colour (sum of squared differences).
int KitNearestPaletteIndex(const std::vector<KitRgbQuad>& palette, KitRgbQuad colour);
