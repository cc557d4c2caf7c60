// Trim frame: paper table, placing, dragging and converting the frame.
#include "trim_frame.h"

#include <algorithm>
#include <utility>

namespace {

// The scale factors divide these fixed numbers (the preview's designed size
// less 2, across and down) rather than the measured preview.
constexpr float DESIGN_SHORT_SIDE = 251.0f;
constexpr float DESIGN_LONG_SIDE = 256.0f;

}  // namespace

// The row number is the selection in the dialog's paper list, so the order here must match that
// list. Either side may come first, since Place turns the paper to the page.
const CTrimPaper kTrimPapers[TRIM_PAPER_COUNT] = {
    {16.5312, 11.68992}, {11.68992, 8.2656}, {8.2656, 5.82528}, {14.44512, 10.11552}, {10.11552, 7.16352},
    {8.5, 14.0},         {17.0, 11.0},       {8.5, 11.0},       {7.25, 10.5},
};

// Must run before Place, which reads these values; the frame itself stays as it was. Squareness is
// judged on the fitted picture, so a nearly square page can count as square.
void CTrimFrame::Setup(int pageWidth, int pageHeight, int dpi, const CFitRect& picture, int clientWidth,
                       int clientHeight) {
    m_nPageWidth = pageWidth;
    m_nPageHeight = pageHeight;
    m_nResolution = dpi;
    m_picture = picture;
    m_nClientWidth = clientWidth;
    m_nClientHeight = clientHeight;
    m_bSquare = picture.width == picture.height;
}

// A row outside the table, such as -1 for no selection, leaves the previous frame, scales and
// flags in force.
void CTrimFrame::Place(int row) {
    if (row < 0 || row >= TRIM_PAPER_COUNT) return;
    const int W = m_nPageWidth, H = m_nPageHeight;
    // Both sides by the horizontal resolution.
    int pw = int(m_nResolution * kTrimPapers[row].width);
    // The product is cut to whole pixels: 8.5 x 11 at 200 dpi gives 1700 x 2200, swapped below to
    // 2200 x 1700 when the page is wider than high.
    int ph = int(m_nResolution * kTrimPapers[row].height);
    if (pw == ph) {
        m_bPortrait = true;
    } else if (W > H) {
        if (pw < ph) std::swap(pw, ph);
        m_bPortrait = false;
    } else {
        if (pw > ph) std::swap(pw, ph);
        m_bPortrait = true;
    }
    const float x0 = float(m_picture.x), y0 = float(m_picture.y);
    if (m_bSquare) {
        m_fScaleX = (DESIGN_SHORT_SIDE - 2 * x0) / (float(W) - x0);
        m_fScaleY = (DESIGN_LONG_SIDE - 2 * y0) / (float(H) - y0);
    } else if (m_bPortrait) {
        // With a page 1700 pixels wide and the picture at x = 27, this is (251 - 54) / (1700 -
        // 27), about 0.118 preview pixels per page pixel.
        m_fScaleX = (DESIGN_SHORT_SIDE - 2 * x0) / (float(W) - x0);
        m_fScaleY = (DESIGN_LONG_SIDE - 2 * y0) / float(H);
    } else {
        m_fScaleX = (DESIGN_LONG_SIDE - 2 * x0) / float(W);
        m_fScaleY = (DESIGN_SHORT_SIDE - 2 * y0) / (float(H) - y0);
    }
    CTrimRect frame;
    frame.left = m_picture.x + 1;
    frame.top = m_picture.y + 1;
    // Both sides must be at least 3 pixels smaller than the page: paper 1700 wide fits a page of
    // 1703 but not one of 1702.
    if (pw + 2 < W && ph + 2 < H) {
        frame.right = int(float(pw) * m_fScaleX + float(frame.left));
        frame.bottom = int(float(ph) * m_fScaleY + float(frame.top));
        m_bFits = true;
        m_bWholePage = false;
    } else {
        // The paper is not smaller than the page: the frame covers the page's picture.
        m_bFits = false;
        m_bWholePage = true;
        frame.right = m_picture.x + m_picture.width;
        frame.bottom = m_picture.y + m_picture.height;
    }
    m_rcFrame = m_rcDefault = frame;
}

// The offset counts from the default frame, not the current one, so a drag passes its whole
// distance since the press and no rounding builds up.
CTrimRect CTrimFrame::MovedBy(int dx, int dy) const {
    CTrimRect moved{m_rcDefault.left + dx, m_rcDefault.top + dy, m_rcDefault.right + dx, m_rcDefault.bottom + dy};
    // The allowed area: the preview, less the margins beside the picture.
    CTrimRect allowed{0, 0, m_nClientWidth, m_nClientHeight};
    if (m_bSquare || m_bPortrait) {
        allowed.left += m_picture.x;
        allowed.right -= m_picture.x;
    }
    if (m_bSquare || !m_bPortrait) {
        allowed.top += m_picture.y;
        allowed.bottom -= m_picture.y;
    }
    const int width = m_rcDefault.Width(), height = m_rcDefault.Height();
    // Each correction shifts both edges, which keeps the size. Right and bottom are checked last,
    // so a frame larger than the area would stick out at the left or top.
    if (moved.left < allowed.left) {
        moved.left = allowed.left;
        moved.right = moved.left + width;
    }
    if (moved.top < allowed.top) {
        moved.top = allowed.top;
        moved.bottom = moved.top + height;
    }
    if (moved.right > allowed.right) {
        moved.right = allowed.right;
        moved.left = moved.right - width;
    }
    if (moved.bottom > allowed.bottom) {
        moved.bottom = allowed.bottom;
        moved.top = moved.bottom - height;
    }
    return moved;
}

// Undoes the scales of the last Place, so it needs the same picture and orientation. Results are
// cut to whole pixels: at scale 0.125 with the picture at x = 20, a portrait frame from 30 to 110
// becomes 80 to 720, a width of 640.
KitRect CTrimFrame::ToPageRect(const CTrimRect& frame) const {
    // A picture too thin for the fixed numbers has no scale: nothing to cut.
    if (!(m_fScaleX > 0) || !(m_fScaleY > 0)) return KitRect{};
    const float sx = 1.0f / m_fScaleX, sy = 1.0f / m_fScaleY;
    const float l = float(frame.left), t = float(frame.top), r = float(frame.right), b = float(frame.bottom);
    const float x0 = float(m_picture.x), y0 = float(m_picture.y);
    int left, top, right, bottom;
    if (m_bSquare) {
        left = int((l - x0 - 1) * sx);
        top = int((t - y0 - 1) * sy);
        right = int(sx * (r - x0));
        bottom = int(sy * (b - y0));
    } else if (m_bPortrait) {
        left = int(sx * (l - x0));
        top = int(sy * t);
        right = int(sx * (r - x0));
        bottom = int(sy * b);
    } else {
        left = int(l * sx);
        top = int((t - y0) * sy);
        right = int(sx * r);
        bottom = int(sy * (b - y0));
    }
    // The last two values are sizes, not edges.
    return KitRect{left, top, right - left, bottom - top};
}
