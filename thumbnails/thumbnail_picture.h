// Pictures of the thumbnail pane: a 120 x 120 pixel light grey square with a
// black 1-pixel frame, the page fitted into it by its display size (FitInBox)
// and drawn 1 pixel inside the fitted rectangle. Each page is read once and
// reduced straight to its picture size.
#pragma once

#include <wx/image.h>

class CPageStore;

// Side of a thumbnail picture, in screen pixels.
inline constexpr int THUMB_BOX_PIXELS = 120;
// Fill of the square around the page, RGB(221, 221, 221).
inline constexpr unsigned char THUMB_BACKGROUND_GREY = 221;

// The grey framed square without a page (a picture not rendered yet).
wxImage MakeEmptyThumbnail();

// Renders page (a page-store index) into out: 0, or -4 when the page cannot
// be read or reduced (out is then left as it was).
int RenderPageThumbnail(CPageStore& store, int page, wxImage& out);
