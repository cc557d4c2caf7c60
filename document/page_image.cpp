// Page image: bookkeeping, display geometry, drawing and the kit-backed image
// operations of one page. The library operations (deskew, enhancement) live in
// page_image_library.cpp.
#include "page_image.h"

#include "fault_report.h"
#include "kit_color.h"
#include "kit_display.h"
#include "kit_filter.h"
#include "kit_geometry.h"
#include "kit_region.h"
#include "screen_metrics.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <algorithm>

namespace {

// A page without a stored resolution shows one image pixel per screen pixel.
float DpiOr(int dpi, float screen) { return dpi > 0 ? float(dpi) : screen; }

}  // namespace

// Holds one page's bitmap and serves its screen geometry, drawing, and the conversions, filters
// and tone changes the imaging kit makes. Operations change the bitmap in place inside Guarded,
// which turns an exception into 0 and sets the modified flag when the result equals the success
// code passed with the operation. That flag and the edit counter are not reset when the bitmap is
// freed or replaced, so the owner has to set them. Paint and HitTestView build on GetDisplaySize
// and GetActualSizeFactor and must stay inverse to each other.
CPageImage::~CPageImage() { Free(); }

void CPageImage::Free() { m_pBitmap.reset(); }

// Pointers taken earlier from GetBitmap are stale after this. The modified flag is left alone;
// CPageStore::SelectPage clears it right after attaching a freshly read page.
void CPageImage::Attach(KitBitmapPtr bitmap) {
    if (!bitmap) return;
    Free();
    m_pBitmap = std::move(bitmap);
}

// The modified flag is not copied: CPageStore sets it on the copy itself.
bool CPageImage::CopyFrom(const CPageImage& other) {
    // Without this check Free would destroy the very bitmap that is to be copied.
    if (&other == this) return true;
    Free();
    m_nEditCount = other.m_nEditCount;
    if (!other.m_pBitmap) return true;
    // Attached only once the kit has filled it, so a failed copy leaves this page without a
    // bitmap, but already with the other page's edit count.
    auto copy = std::make_unique<KitBitmap>();
    if (KitCopyBitmap(*copy, *other.m_pBitmap) != KIT_SUCCESS) return false;
    m_pBitmap = std::move(copy);
    return true;
}

// The move leaves m_pBitmap null, so HasBitmap is false from here on.
KitBitmapPtr CPageImage::Detach() { return std::move(m_pBitmap); }

int CPageImage::GetWidth() const { return m_pBitmap ? m_pBitmap->width : 0; }
int CPageImage::GetHeight() const { return m_pBitmap ? m_pBitmap->height : 0; }
int CPageImage::GetBitsPerPixel() const { return m_pBitmap ? m_pBitmap->bitsPerPixel : 0; }
int CPageImage::GetXResolution() const { return m_pBitmap ? m_pBitmap->xResolution : 0; }
int CPageImage::GetYResolution() const { return m_pBitmap ? m_pBitmap->yResolution : 0; }
bool CPageImage::IsGray() const { return m_pBitmap && KitIsGray(*m_pBitmap); }

CDisplaySize CPageImage::GetDisplaySize() const {
    if (!m_pBitmap) return {};
    const CScreenDpi screen = GetScreenDpi();
    // Each axis uses its own resolution: 2480 pixels at 300 dpi on a 96 dpi screen give 2480 * 96
    // / 300 = 793.6.
    return CDisplaySize{float(m_pBitmap->width) * (screen.x / DpiOr(m_pBitmap->xResolution, screen.x)),
                        float(m_pBitmap->height) * (screen.y / DpiOr(m_pBitmap->yResolution, screen.y))};
}

bool CPageImage::HitTestDisplay(float x, float y) const {
    const CDisplaySize d = GetDisplaySize();
    // The right and bottom edges lie outside. Without a bitmap the size is 0 x 0, so no point
    // hits.
    return x >= 0 && x < d.cx && y >= 0 && y < d.cy;
}

float CPageImage::GetActualSizeFactor() const {
    if (!m_pBitmap) return 1.0f;
    const CScreenDpi screen = GetScreenDpi();
    // For a page of 204 x 98 dpi on a 96 dpi screen the ratios are about 0.47 and 0.98, and 0.47
    // is returned: the axis with the finer resolution decides.
    return std::min(screen.x / DpiOr(m_pBitmap->xResolution, screen.x), screen.y / DpiOr(m_pBitmap->yResolution, screen.y));
}

bool CPageImage::HitTestView(int x, int y, int scrollX, int scrollY, float zoom) const {
    if (!m_pBitmap || zoom <= 0) return false;
    const float f = GetActualSizeFactor();
    // Undoes the zoom / k scaling of Paint. With k = 0.32 and zoom 0.5, client x 100 scrolled by
    // 60 becomes 160 * 0.32 / 0.5 = 102.4 display pixels.
    return HitTestDisplay(float(x + scrollX) * f / zoom, float(y + scrollY) * f / zoom);
}

CFitRect CPageImage::FitInBox(int boxWidth, int boxHeight) const {
    const CDisplaySize d = GetDisplaySize();
    const int dw = int(d.cx), dh = int(d.cy);
    if (dw <= 0 || dh <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
    // The tighter side decides, and small pages are enlarged too. A page of 800 x 1000 in a box of
    // 400 x 250 gets min(0.25, 0.5) = 0.25, so 200 x 250 at x = 100, y = 0.
    const float scale = std::min(float(boxHeight) / float(dh), float(boxWidth) / float(dw));
    CFitRect r;
    r.width = int(float(dw) * scale);
    r.height = int(float(dh) * scale);
    r.x = (boxWidth - r.width) / 2;
    r.y = (boxHeight - r.height) / 2;
    return r;
}

void CPageImage::Paint(wxDC& dc, const wxRect& clip, float zoom) const {
    if (!m_pBitmap || zoom <= 0) return;
    const CDisplaySize d = GetDisplaySize();
    const float k = GetActualSizeFactor();
    // Dividing by k makes zoom 1 show one image pixel per device pixel on the finer axis; the
    // other axis is stretched to keep the page's true proportions when its two resolutions differ.
    const int w = int(d.cx * zoom / k), h = int(d.cy * zoom / k);
    const wxRect page(0, 0, w, h);
    // Only the visible part is rendered, so the cost follows the clip area and not the zoomed page
    // size.
    const wxRect part = page.Intersect(clip);
    if (part.IsEmpty()) return;
    wxImage image;
    if (KitRenderScaledPart(*m_pBitmap, w, h, KitRect{part.x, part.y, part.width, part.height}, image) != KIT_SUCCESS)
        return;
    dc.DrawBitmap(wxBitmap(image), part.x, part.y);
}

// Width and height are scaled independently; proportions survive only when the caller passes a box
// that has them, such as the one from FitInBox.
void CPageImage::PaintStretched(wxDC& dc, int x, int y, int width, int height) const {
    if (!m_pBitmap || width <= 0 || height <= 0) return;
    wxImage image;
    if (KitRenderScaled(*m_pBitmap, width, height, image) != KIT_SUCCESS) return;
    dc.DrawBitmap(wxBitmap(image), x, y);
}

int CPageImage::ToDibSection(wxBitmap& out) const {
    wxImage image;
    if (!m_pBitmap || KitToWxImage(*m_pBitmap, image) != KIT_SUCCESS) return -4;
    // Assigned only after the conversion worked, so a failure before this leaves out as it was.
    out = wxBitmap(image);
    return out.IsOk() ? 0 : -4;
}

int CPageImage::MakeThumbnailBitmap(wxBitmap& out) const {
    if (!m_pBitmap) return -4;
    // The depth conversion and the resize work in place, so they run on a copy and the page itself
    // keeps its depth and size.
    KitBitmap copy;
    if (KitCopyBitmap(copy, *m_pBitmap) != KIT_SUCCESS) return -4;
    // Reduced in grey or colour, so that text pages keep their strokes; the
    // thumbnail is square whatever the page's proportions.
    if (copy.bitsPerPixel < 8 || (copy.bitsPerPixel == 8 && !KitIsGray(copy))) {
        // Black and white goes to 8-bit grey and a colour palette to 24 bits; 8-bit grey and
        // deeper pages skip this step.
        const int rc = KitIsGray(copy) ? KitConvertToGray8(copy) : KitColorResolution(copy, 24, KIT_CR_FULL_COLOR);
        if (rc != KIT_SUCCESS) return -4;
    }
    if (KitResize(copy, 100, 100, KIT_RESIZE_BICUBIC) != KIT_SUCCESS) return -4;
    wxImage image;
    if (KitToWxImage(copy, image) != KIT_SUCCESS) return -4;
    out = wxBitmap(image);
    return out.IsOk() ? 1 : -4;
}

int CPageImage::ToBilevel() {
    return Guarded([this] {
        if (!m_pBitmap) return -10;
        // A 1-bit page with a coloured palette is still converted. A page already in the wanted
        // form returns 1, which Guarded counts as success, so it is marked modified as well; the
        // other three conversions do the same.
        if (m_pBitmap->bitsPerPixel == 1 && KitIsGray(*m_pBitmap)) return 1;
        return KitColorResolution(*m_pBitmap, 1, KIT_CR_THRESHOLD) == KIT_SUCCESS ? 1 : -10;
    }, 1);
}

int CPageImage::ToGray8() {
    return Guarded([this] {
        if (!m_pBitmap) return -10;
        if (m_pBitmap->bitsPerPixel == 8 && KitIsGray(*m_pBitmap)) return 1;
        return KitConvertToGray8(*m_pBitmap) == KIT_SUCCESS ? 1 : -10;
    }, 1);
}

int CPageImage::ToPalette8() {
    return Guarded([this] {
        if (!m_pBitmap) return -10;
        // Depth alone decides here: an 8-bit grey page passes as it is and keeps its grey levels.
        if (m_pBitmap->bitsPerPixel == 8) return 1;
        return KitColorResolution(*m_pBitmap, 8, KIT_CR_OPTIMIZED_PALETTE | KIT_CR_DITHER) == KIT_SUCCESS ? 1 : -10;
    }, 1);
}

int CPageImage::ToColor24() {
    return Guarded([this] {
        if (!m_pBitmap) return -10;
        if (m_pBitmap->bitsPerPixel == 24) return 1;
        return KitColorResolution(*m_pBitmap, 24, KIT_CR_FULL_COLOR) == KIT_SUCCESS ? 1 : -10;
    }, 1);
}

int CPageImage::SetColorMode(int mode) {
    // Guarded hides exceptions behind a 0, which an unknown mode gives too, so the fault count and
    // not rc is compared below.
    const int faults = GetReportedFaultCount();
    int rc;
    switch (mode) {
        case 0: rc = ToBilevel(); break;
        case 1: rc = ToGray8(); break;
        case 2: rc = ToPalette8(); break;
        case 3: rc = ToColor24(); break;
        default: rc = 0; break;
    }
    if (GetReportedFaultCount() == faults) m_bModified = 1;
    return rc;
}

int CPageImage::Resize(int width, int height, int resolution) {
    return Guarded([&] {
        if (!m_pBitmap) return -9;
        // At an unchanged size the resampling is skipped, so a call can set the resolution alone
        // without touching the pixels.
        if ((width != m_pBitmap->width || height != m_pBitmap->height) &&
            KitResize(*m_pBitmap, width, height, KIT_RESIZE_RESAMPLE) != KIT_SUCCESS)
            return -9;
        // A resolution of 0 keeps the stored values; any other is set for both axes, and only
        // after the resize succeeded.
        if (resolution != 0) m_pBitmap->xResolution = m_pBitmap->yResolution = resolution;
        return 1;
    }, 1);
}

int CPageImage::Rotate(int angleHundredths) {
    // Tested outside Guarded so that the modified flag stays as it was. 36000, -36000 and 0 all
    // leave remainder 0; 9000, a quarter turn, goes on.
    if (m_pBitmap && angleHundredths % 36000 == 0) return PAGE_UNCHANGED;
    return Guarded([&] {
        if (!m_pBitmap) return -13;
        const KitRgbQuad lightGrey{221, 221, 221, 0};
        return KitRotate(*m_pBitmap, angleHundredths, KIT_ROTATE_RESIZE, lightGrey) == KIT_SUCCESS ? 1 : -13;
    }, 1);
}

int CPageImage::Crop(const KitRect& rect) {
    return Guarded([&] {
        if (!m_pBitmap) return -23;
        KitClearRegion(*m_pBitmap);
        return KitTrim(*m_pBitmap, rect) == KIT_SUCCESS ? 1 : -23;
    }, 1);
}

int CPageImage::KitFilterA() {
    // The condition covers both parts, so a missing bitmap and a failed kit call give the same
    // code, here and in the filters below.
    return Guarded([this] { return m_pBitmap && KitDespeckle(*m_pBitmap) == KIT_SUCCESS ? 1 : -6; }, 1);
}
int CPageImage::KitFilterB() {
    return Guarded([this] { return m_pBitmap && KitAutoLevels(*m_pBitmap) == KIT_SUCCESS ? 1 : -14; }, 1);
}
int CPageImage::KitFilterC() {
    return Guarded([this] { return m_pBitmap && KitInvert(*m_pBitmap) == KIT_SUCCESS ? 1 : -15; }, 1);
}
int CPageImage::KitFilterD() {
    return Guarded([this] { return m_pBitmap && KitSmooth(*m_pBitmap, 7, 1000) == KIT_SUCCESS ? 1 : -16; }, 1);
}
// A negative amount goes on to the kit even for a 1-bit page.
int CPageImage::Sharpen(int amount) {
    // The kit leaves black and white as it is when sharpening, and any page by 0.
    if (m_pBitmap && (amount == 0 || (amount > 0 && m_pBitmap->bitsPerPixel == 1))) return PAGE_UNCHANGED;
    return Guarded([&] { return m_pBitmap && KitSharpen(*m_pBitmap, amount) == KIT_SUCCESS ? 1 : -8; }, 1);
}

int CPageImage::AdjustToneA(int value) {
    // Tone operations report success as 0, so 0 must also be the second argument, or Guarded would
    // not mark the page modified.
    return Guarded([&] { return m_pBitmap && KitAdjustBrightness(*m_pBitmap, value) == KIT_SUCCESS ? 0 : -5; }, 0);
}
int CPageImage::AdjustToneB(int value) {
    return Guarded([&] { return m_pBitmap && KitAdjustContrast(*m_pBitmap, value) == KIT_SUCCESS ? 0 : -5; }, 0);
}
int CPageImage::AdjustToneC(int value) {
    return Guarded([&] { return m_pBitmap && KitAdjustGamma(*m_pBitmap, value) == KIT_SUCCESS ? 0 : -5; }, 0);
}
int CPageImage::AdjustToneD(int value) {
    return Guarded([&] { return m_pBitmap && KitAdjustSaturation(*m_pBitmap, value) == KIT_SUCCESS ? 0 : -5; }, 0);
}
int CPageImage::AdjustToneE(double red, double green, double blue) {
    return Guarded([&] {
        return m_pBitmap && KitAdjustChannels(*m_pBitmap, red, green, blue) == KIT_SUCCESS ? 0 : -5;
    }, 0);
}

int CPageImage::GetToneValue() const { return m_pBitmap ? KitEstimateGamma(*m_pBitmap) : 100; }

// The result reads the other way round from ToDibSection, where 0 is success.
int BitmapToDibSection(const KitBitmap* bitmap, wxBitmap& out) {
    if (!bitmap || !bitmap->IsAllocated()) return 0;
    switch (bitmap->bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return 0;
    }
    wxImage image;
    if (KitToWxImage(*bitmap, image) != KIT_SUCCESS) return 0;
    out = wxBitmap(image);
    return out.IsOk() ? 1 : 0;
}
