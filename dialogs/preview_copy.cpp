// Preview copies: reduced 24-bit copies (or full bilevel ones) and their pictures.
#include "preview_copy.h"

#include "kit_display.h"

#include <wx/dc.h>

#include <memory>

namespace {

// Renders bitmap at width x height with bilevel smoothing on, as previews are painted.
bool RenderSmoothed(const KitBitmap& bitmap, int width, int height, wxImage& out) {
    // The display mode belongs to the library, not to this call, so it is read first and put back
    // after rendering, even when rendering failed.
    const uint32_t mode = KitGetDisplayMode();
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    const bool ok = KitRenderScaled(bitmap, width, height, out) == KIT_SUCCESS;
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, mode);
    return ok;
}

}  // namespace

// The old copy is dropped first, so each failure below leaves this object empty.
bool CPreviewCopy::MakeFrom(const CPageImage& page, int width, int height, Bilevel bilevel) {
    Clear();
    if (!page.HasBitmap() || width <= 0 || height <= 0) return false;
    auto copy = std::make_unique<KitBitmap>();
    // Keep affects one-bit pages only; deeper pages are reduced in either mode.
    if (bilevel == Bilevel::Keep && page.GetBitsPerPixel() == 1) {
        if (KitCopyBitmap(*copy, *page.GetBitmap()) != KIT_SUCCESS) return false;
    } else {
        wxImage reduced;
        if (!RenderSmoothed(*page.GetBitmap(), width, height, reduced) || KitFromWxImage(reduced, *copy) != KIT_SUCCESS)
            return false;
        // Reduced, the copy keeps the page's size in inches.
        copy->xResolution = int(int64_t(page.GetXResolution()) * width / page.GetWidth());
        copy->yResolution = int(int64_t(page.GetYResolution()) * height / page.GetHeight());
    }
    m_image.Attach(std::move(copy));
    // This is the size of the painted picture; a bilevel copy kept at full size is scaled to it in
    // Picture().
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

// Clearing comes before copying, so other must be a different object. The cached picture is not
// copied but rendered again when needed.
bool CPreviewCopy::CopyFrom(const CPreviewCopy& other) {
    Clear();
    if (!m_image.CopyFrom(other.m_image)) return false;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    return true;
}

void CPreviewCopy::Clear() {
    m_image.Free();
    m_picture = wxBitmap();
}

const wxBitmap& CPreviewCopy::Picture() {
    // Rendering happens only when no valid picture is cached; if it fails, the picture stays
    // invalid and the next call tries again.
    if (!m_picture.IsOk() && m_image.HasBitmap()) {
        wxImage picture;
        if (RenderSmoothed(*m_image.GetBitmap(), m_nWidth, m_nHeight, picture)) m_picture = wxBitmap(picture);
    }
    return m_picture;
}

void CPreviewCopy::Paint(wxDC& dc, int x, int y) {
    const wxBitmap& picture = Picture();
    if (picture.IsOk()) dc.DrawBitmap(picture, x, y);
}
