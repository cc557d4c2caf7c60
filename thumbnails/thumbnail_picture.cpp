// Thumbnail pictures: the framed grey square and one page reduced into it.
// The current page is drawn from memory; every other page is read from the
// page store's working file.
#include "thumbnail_picture.h"

#include "kit_display.h"
#include "page_image.h"
#include "page_store.h"

#include <cstring>
#include <memory>

namespace {

// Reduced bilevel pages are averaged to grey so that text keeps its strokes;
// the display-mode flag is process-wide, so the previous setting comes back.
class SmoothBilevelScope {
public:
    SmoothBilevelScope() : m_nPrevious(KitGetDisplayMode() & KIT_DISPLAY_SMOOTH_BITONAL) {
        KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    }
    ~SmoothBilevelScope() { KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, m_nPrevious); }
    SmoothBilevelScope(const SmoothBilevelScope&) = delete;
    SmoothBilevelScope& operator=(const SmoothBilevelScope&) = delete;

private:
    uint32_t m_nPrevious;
};

int RenderImage(const CPageImage& image, wxImage& out) {
    const KitBitmap* bitmap = image.GetBitmap();
    if (!bitmap) return -4;
    const CFitRect fit = image.FitInBox(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS);
    wxImage picture = MakeEmptyThumbnail();
    // The page sits 1 pixel inside its fitted rectangle, on top of the frame.
    const int width = fit.width - 2, height = fit.height - 2;
    if (width > 0 && height > 0) {
        wxImage reduced;
        SmoothBilevelScope smooth;
        if (KitRenderScaled(*bitmap, width, height, reduced) != KIT_SUCCESS) return -4;
        picture.Paste(reduced, fit.x + 1, fit.y + 1);
    }
    out = picture;
    return 0;
}

}  // namespace

wxImage MakeEmptyThumbnail() {
    constexpr int side = THUMB_BOX_PIXELS;
    wxImage picture(side, side, false);
    unsigned char* rgb = picture.GetData();
    std::memset(rgb, THUMB_BACKGROUND_GREY, size_t(side) * side * 3);
    for (int i = 0; i < side; ++i)
        for (const int pixel : {i, (side - 1) * side + i, i * side, i * side + side - 1})
            std::memset(rgb + size_t(pixel) * 3, 0, 3);
    return picture;
}

int RenderPageThumbnail(CPageStore& store, int page, wxImage& out) {
    CPageImage* current = store.GetPage();
    if (page == store.GetCurPage() && current && current->HasBitmap()) return RenderImage(*current, out);
    const std::unique_ptr<CPageImage> copy = store.GetPageCopy(page);
    if (!copy) return -4;
    return RenderImage(*copy, out);
}
