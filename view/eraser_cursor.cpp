// The eraser's pointer: the square drawn pixel by pixel, then the rule of
// the transparent colour turned into the image's alpha.
#include "eraser_cursor.h"

#include <algorithm>

wxImage MakeEraserCursorImage(int side, ColorRef colour) {
    side = std::max(side, 1);
    wxImage image(side, side, false);
    image.InitAlpha();
    const ColorRef dot = MakeColorRef(1, 1, 1);
    const ColorRef gap = MakeColorRef(255, 255, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            // A dotted edge: every other pixel along it, the gaps in the background white.
            const ColorRef c = edge ? ((x + y) % 2 == 0 ? dot : gap) : colour;
            image.SetRGB(x, y, uint8_t(RedOf(c)), uint8_t(GreenOf(c)), uint8_t(BlueOf(c)));
            image.SetAlpha(x, y, c == ERASER_CURSOR_TRANSPARENT ? 0 : 255);
        }
    return image;
}

wxCursor MakeEraserCursor(int side, int hotSpot, ColorRef colour) {
    wxImage image = MakeEraserCursorImage(side, colour);
    hotSpot = std::clamp(hotSpot, 0, image.GetWidth() - 1);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotSpot);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotSpot);
    return wxCursor(image);
}
