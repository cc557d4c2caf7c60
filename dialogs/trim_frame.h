// The trim dialog's frame without the window: the paper sizes, the frame of
// a paper size drawn on the small picture of the page (turned to the page's
// orientation, or covering the whole picture when the paper is not smaller
// than the page), the frame dragged within the picture, and the frame back in
// page pixels. Frames are in the preview's client pixels, right and bottom
// exclusive.
#pragma once

#include "kit_bitmap.h"
#include "page_image.h"

struct CTrimRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const CTrimRect&) const = default;
};

// Paper sizes of the list, in inches (width, height; either orientation).
struct CTrimPaper {
    double width;
    double height;
};
inline constexpr int TRIM_PAPER_COUNT = 9;
inline constexpr int TRIM_DEFAULT_PAPER = 1;
extern const CTrimPaper kTrimPapers[TRIM_PAPER_COUNT];

class CTrimFrame {
public:
    // The page in pixels with its horizontal resolution, where its picture
    // lies in the preview, and the preview's client size.
    void Setup(int pageWidth, int pageHeight, int dpi, const CFitRect& picture, int clientWidth, int clientHeight);

    // Places the frame for paper row at its default place (the frame and the default).
    void Place(int row);
    // The default frame moved by (dx, dy) preview pixels, held inside the
    // picture's part of the preview with its size kept.
    CTrimRect MovedBy(int dx, int dy) const;
    // frame in page pixels.
    KitRect ToPageRect(const CTrimRect& frame) const;

    const CTrimRect& Frame() const { return m_rcFrame; }
    void SetFrame(const CTrimRect& frame) { m_rcFrame = frame; }
    const CTrimRect& Default() const { return m_rcDefault; }
    const CFitRect& Picture() const { return m_picture; }
    bool IsFits() const { return m_bFits; }
    bool IsWholePage() const { return m_bWholePage; }
    bool IsPortrait() const { return m_bPortrait; }
    bool IsSquare() const { return m_bSquare; }

private:
    int m_nPageWidth = 0, m_nPageHeight = 0;
    int m_nResolution = 0;
    CFitRect m_picture;   // m_nPicX, m_nPicY, m_nPicW, m_nPicH
    int m_nClientWidth = 0, m_nClientHeight = 0;
    float m_fScaleX = 0, m_fScaleY = 0;   // preview pixels per page pixel
    CTrimRect m_rcDefault, m_rcFrame;
    bool m_bPortrait = true;
    bool m_bSquare = false;
    bool m_bFits = false;
    bool m_bWholePage = false;
};
