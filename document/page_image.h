// Page image: one page in memory, the kit bitmap it owns plus the bookkeeping
// the page store, the commands and the history need (modified flag, edit
// counter), and the page-level image operations with their result codes.
#pragma once

#include "fault_report.h"
#include "kit_bitmap.h"

class wxBitmap;
class wxDC;
class wxRect;

// Where a fitted page picture lies in a box (FitInBox), in box pixels.
struct CFitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Result of an operation that found nothing to change (a deskew without a
// confident skew or of a straight page, a turn by a whole number of turns, a
// sharpening by 0 or of a bilevel page, tone settings on a bilevel page):
// the page is exactly as it was, its modified flag too. Callers that do not
// look for it see a success that changed nothing.
inline constexpr int PAGE_UNCHANGED = 2;

// The page's size on screen at 100 %, in screen pixels (floats, not truncated).
struct CDisplaySize {
    float cx = 0.0f;
    float cy = 0.0f;
};

class CPageImage {
public:
    CPageImage() = default;
    ~CPageImage();
    CPageImage(const CPageImage&) = delete;
    CPageImage& operator=(const CPageImage&) = delete;

    // Bookkeeping.
    void Free();
    void Attach(KitBitmapPtr bitmap);           // null: nothing happens
    bool CopyFrom(const CPageImage& other);     // false when the copy could not be made
    KitBitmapPtr Detach();                      // gives up the bitmap
    bool HasBitmap() const { return m_pBitmap != nullptr; }
    KitBitmap* GetBitmap() { return m_pBitmap.get(); }
    const KitBitmap* GetBitmap() const { return m_pBitmap.get(); }
    bool IsModified() const { return m_bModified != 0; }
    void SetModified(bool modified) { m_bModified = modified ? 1 : 0; }
    void IncEditCount() { ++m_nEditCount; }
    void DecEditCount() { if (m_nEditCount > 0) --m_nEditCount; }
    void ResetEditCount() { m_nEditCount = 0; }
    void SetEditCount(int count) { m_nEditCount = count > 0 ? count : 0; }
    int GetEditCount() const { return m_nEditCount; }

    int GetWidth() const;          // pixels, 0 without a bitmap
    int GetHeight() const;         // rows
    int GetBitsPerPixel() const;
    int GetXResolution() const;    // dots per inch
    int GetYResolution() const;
    bool IsGray() const;

    // Page size in screen pixels at 100 %: pixels * screen dpi / image dpi.
    CDisplaySize GetDisplaySize() const;
    // k: the smaller of the two screen-dpi-to-image-dpi ratios (the actual-size
    // factor; a missing resolution counts as the screen's); 1 without a bitmap.
    float GetActualSizeFactor() const;
    bool HitTestDisplay(float x, float y) const;
    // (x, y) in client pixels, scroll position in content pixels, zoom factor.
    bool HitTestView(int x, int y, int scrollX, int scrollY, float zoom) const;
    CFitRect FitInBox(int boxWidth, int boxHeight) const;

    // Drawing: Paint fills (0, 0, display width * zoom / k, display height *
    // zoom / k) clipped to clip (device pixels); PaintStretched fills the box.
    void Paint(wxDC& dc, const wxRect& clip, float zoom) const;
    void PaintStretched(wxDC& dc, int x, int y, int width, int height) const;
    int ToDibSection(wxBitmap& out) const;          // 0; -4 on failure
    int MakeThumbnailBitmap(wxBitmap& out) const;   // 1; -4 on failure (100 x 100)

    // Colour modes: 1 on success, -10 on failure.
    int ToBilevel();
    int ToGray8();
    int ToPalette8();
    int ToColor24();
    int SetColorMode(int mode);     // 0 bilevel, 1 grey, 2 palette, 3 colour; else 0

    // Geometry: 1 on success.
    int Resize(int width, int height, int resolution);  // -9
    int Rotate(int angleHundredths);                    // -13, clockwise positive; PAGE_UNCHANGED by whole turns
    int Crop(const KitRect& rect);                      // -23

    // Image processing: 1 on success (tone operations 0).
    int KitFilterA();               // -6  despeckle
    int KitFilterB();               // -14 auto-levels
    int KitFilterC();               // -15 invert
    int KitFilterD();               // -16 smoothing, size 7, strength 1000
    int Sharpen(int amount);        // -8; PAGE_UNCHANGED by 0, or above 0 on a bilevel page
    int AdjustToneA(int value);     // -5 brightness -1000..1000
    int AdjustToneB(int value);     // -5 contrast -1000..1000
    int AdjustToneC(int value);     // -5 gamma 10..500 hundredths
    int AdjustToneD(int value);     // -5 saturation -1000..1000
    int AdjustToneE(double red, double green, double blue);  // -5 channel factors
    int GetToneValue() const;       // the tone dialog's v: estimated gamma, 100 neutral

    // Library operations (deskew, document and photo enhancement): 0 on
    // success, -10 when the depth rule fails, else the library's code. The
    // two deskews give PAGE_UNCHANGED when there was nothing to turn; a depth
    // conversion made for the library is then undone as well.
    int AutoDeskew();
    int DeskewByAngle(float angleDegrees);
    int EnhanceDocA(int strength);
    int EnhanceDocB(int strength);
    int EnhanceDocC(int strength);
    int EnhanceDocCombined();
    int EnhancePhoto(int scene);

private:
    // Runs op on the bitmap inside the catch-all: an unexpected fault is
    // reported (message 174) and gives 0. Success marks the page modified.
    template <typename Op> int Guarded(Op op, int successResult);
    // The depth the processing libraries need the page brought to: 24, 8, or
    // 0 when they take it as it is.
    int LibraryTargetDepth() const;
    // Brings the page to a depth the processing libraries accept; false on failure.
    bool PrepareForLibrary();
    // Runs a deskew wrapper (call on the kit bitmap) on the page prepared for
    // the library; nothing to turn gives PAGE_UNCHANGED and the page as it was.
    template <typename Call> int RunDeskew(Call call);

    int m_nEditCount = 0;
    KitBitmapPtr m_pBitmap;
    int m_bModified = 0;
};

template <typename Op>
int CPageImage::Guarded(Op op, int successResult) {
    try {
        const int rc = op();
        if (rc == successResult) m_bModified = 1;
        return rc;
    } catch (...) {
        // The bitmap may be partly changed: the caller restores it from its undo step.
        ReportUnexpectedFault();
        return 0;
    }
}

// Turns a kit bitmap into a toolkit bitmap at its own pixel size (paste
// windows). 1 on success; 0 for an unsupported depth or a null bitmap.
int BitmapToDibSection(const KitBitmap* bitmap, wxBitmap& out);
