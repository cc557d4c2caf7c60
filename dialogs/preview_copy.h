// A page as a dialog's preview shows it, on which the preview's processing
// runs: a copy reduced to the fitted picture's size, in 24-bit colour as the
// page shows on screen (smoothed), so that a preview costs a fraction of the
// page's millions of pixels while the tone, sharpening and scene treatments,
// which act on colours and small neighbourhoods, look as they will on the
// page. A bilevel page may instead be copied at its own size and depth, for
// the treatments that leave black and white pages black and white.
// Painting draws the copy from a cached bitmap.
#pragma once

#include "page_image.h"

#include <wx/bitmap.h>

class wxDC;

class CPreviewCopy {
public:
    enum class Bilevel {
        Reduce,   // reduced in grey like every other page (the treatment works in colour anyway)
        Keep,     // copied at full size and depth: treatments see black and white
    };

    CPreviewCopy() = default;
    CPreviewCopy(const CPreviewCopy&) = delete;
    CPreviewCopy& operator=(const CPreviewCopy&) = delete;

    // The copy of page for a picture of width x height pixels; false (and
    // empty) when it could not be made.
    bool MakeFrom(const CPageImage& page, int width, int height, Bilevel bilevel);
    // Another copy's pixels (empty when that one is).
    bool CopyFrom(const CPreviewCopy& other);
    void Clear();
    bool IsEmpty() const { return !m_image.HasBitmap(); }

    // The pixels to process; Changed after processing them drops the picture.
    CPageImage& Image() { return m_image; }
    const CPageImage& Image() const { return m_image; }
    void Changed() { m_picture = wxBitmap(); }

    // Draws the copy scaled to the picture size at (x, y); nothing when empty.
    void Paint(wxDC& dc, int x, int y);
    // The picture as painted (width x height), made on first use; invalid when empty.
    const wxBitmap& Picture();

private:
    CPageImage m_image;
    int m_nWidth = 0;
    int m_nHeight = 0;
    wxBitmap m_picture;
};
