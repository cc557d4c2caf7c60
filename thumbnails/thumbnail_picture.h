// Pictures of the thumbnail pane: a 120 x 120 pixel light grey square with a
// black 1-pixel frame, the page fitted into it by its display size (FitInBox)
// and drawn 1 pixel inside the fitted rectangle. Each page is read once and
// reduced straight to its picture size; a batch of pages renders in parallel.
#pragma once

#include <wx/image.h>

#include <vector>

class CPageStore;

// Side of a thumbnail picture, in screen pixels.
inline constexpr int THUMB_BOX_PIXELS = 120;
// Fill of the square around the page, RGB(221, 221, 221).
inline constexpr unsigned char THUMB_BACKGROUND_GREY = 221;

// The grey framed square without a page (a picture not rendered yet).
wxImage MakeEmptyThumbnail();

// Results of rendering one picture.
enum ThumbnailResult : int {
    THUMB_RENDERED = 0,
    THUMB_NOT_RENDERED = -4,  // the page cannot be read or reduced
};

// How many page pictures this process has rendered so far (each page reduced
// into its square counts once), for measuring what an operation renders.
long RenderedThumbnailCount();

// Renders page (a page-store index) into out: THUMB_RENDERED, or
// THUMB_NOT_RENDERED with out left as it was.
int RenderPageThumbnail(CPageStore& store, int page, wxImage& out);

// Renders the pictures of pages (page-store indices) into pictures (one per
// page, resized to match) and returns one result per page, as
// RenderPageThumbnail does. The current page comes from memory on the calling
// thread; every other page is read and reduced on worker threads, each through
// its own page reader of the store's working file (CPageStore::OpenPageReader),
// made before the workers start. Workers never touch the store; the call
// returns when every picture is done.
std::vector<int> RenderPageThumbnails(CPageStore& store, const std::vector<int>& pages,
                                      std::vector<wxImage>& pictures);
