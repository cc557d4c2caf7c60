// The eraser's pointer, built at run time: a square as wide as the eraser
// covers on screen, filled with the eraser colour, its edge dotted in
// RGB(1, 1, 1) on white so that it shows on any page. Pixels of the cursor's
// transparent colour, RGB(0, 0, 1), are left out; nothing else is, so a black
// eraser still shows a black square.
#pragma once

#include "stroke_list.h"

#include <wx/cursor.h>
#include <wx/image.h>

// The cursor's transparent colour.
inline constexpr ColorRef ERASER_CURSOR_TRANSPARENT = MakeColorRef(0, 0, 1);

// side x side pixels (at least 1) with an alpha channel: 0 where left out, 255 elsewhere.
wxImage MakeEraserCursorImage(int side, ColorRef colour);
// The cursor with its hot spot hotSpot pixels in from the top-left corner on both axes.
wxCursor MakeEraserCursor(int side, int hotSpot, ColorRef colour);
