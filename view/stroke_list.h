// Eraser strokes: each stroke's points in image pixels of its page, its size
// and colour, and whether it is still pending (drawn over the page by the
// view's paint handler) or burned into the page bitmap. The view owns one
// list, oldest stroke first, with the stroke being drawn and the strokes that
// undo took back; the history's stroke steps name their stroke by its id.
#pragma once

#include "edit_history.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPageImage;
class wxDC;
class wxRect;
struct CPageGeometry;

// A colour as red, green and blue bytes: 0x00BBGGRR.
using ColorRef = uint32_t;
inline constexpr ColorRef MakeColorRef(int red, int green, int blue) {
    return ColorRef(red & 0xFF) | (ColorRef(green & 0xFF) << 8) | (ColorRef(blue & 0xFF) << 16);
}
inline constexpr int RedOf(ColorRef c) { return int(c & 0xFF); }
inline constexpr int GreenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
inline constexpr int BlueOf(ColorRef c) { return int((c >> 16) & 0xFF); }

inline constexpr ColorRef ERASER_DEFAULT_COLOR = 0xFFFFFF;  // white
inline constexpr int ERASER_DEFAULT_SIZE = 10;              // screen pixels at actual size

// Strokes kept as overlays at most; the next one burns the oldest into its page.
inline constexpr size_t STROKE_OVERLAY_LIMIT = 10;

struct CEraserPoint {
    int32_t x = 0, y = 0;   // image pixels
    ColorRef colour = 0;
    int32_t skip = 0;       // not drawn, and breaks the segments on both sides; the eraser records 0
};

struct CEraserStroke {
    int id = -1;            // the stroke counter's value at its start
    int page = -1;          // page-store index
    int size = 0;           // eraser size when drawn: screen pixels at actual size
    int pending = 0;        // not yet burned into the page
    ColorRef colour = 0;
    std::vector<CEraserPoint> points;

    int LastPoint() const { return int(points.size()) - 1; }
    // Appends a point; the stroke takes size, page and colour from it.
    void AddPoint(int x, int y, ColorRef pointColour, int eraserSize, int pageIndex, int skipPoint);
    // Client rectangle covering segment j..j+1 (or point j alone) drawn at geometry.
    wxRect PaintBounds(const CPageGeometry& geometry, int first, int last) const;
};

// What a stroke step of the history carries: the id of its stroke.
class CStrokeStepPayload : public IHistoryPayload {
public:
    explicit CStrokeStepPayload(int strokeId) : m_nStrokeId(strokeId) {}
    int GetStrokeId() const { return m_nStrokeId; }

private:
    int m_nStrokeId;
};

class CStrokeList {
public:
    CStrokeList() = default;
    CStrokeList(const CStrokeList&) = delete;
    CStrokeList& operator=(const CStrokeList&) = delete;

    // The stroke being drawn: started (pending, with the next id) if there is none.
    CEraserStroke& BeginStroke();
    CEraserStroke* GetCurrentStroke() { return m_pCurrent.get(); }
    // Appends the stroke being drawn to the list; its id, or -1 without one.
    int FinishStroke();
    void DropCurrentStroke() { m_pCurrent.reset(); }

    size_t GetCount() const { return m_strokes.size(); }
    const CEraserStroke* GetOldest() const { return m_strokes.empty() ? nullptr : m_strokes.front().get(); }
    void RemoveOldest();
    int CountPending(int page) const;
    // Pages with pending strokes, in index order.
    std::vector<int> PagesWithPending() const;

    // Walks the list from the oldest stroke: every pending stroke of page is
    // drawn into image, the picture of page (width truncate(size / k) image
    // pixels, k its actual-size factor), and is pending no longer; with remove
    // the strokes of page leave the list; firstOnly stops after the oldest
    // stroke whatever its page. True when something was drawn (the image is
    // then marked modified).
    bool Burn(CPageImage& image, int page, bool firstOnly, bool remove);
    // Draws the pending strokes of the geometry's page and the stroke being
    // drawn, as far as they meet clip (client pixels), clipped to the page.
    void Paint(wxDC& dc, const wxRect& clip, const CPageGeometry& geometry) const;

    // History: a restored picture of page lacks its count newest strokes,
    // which are pending again; or holds all of them.
    void MarkNewestPending(int page, int count);
    void MarkAllBurnt(int page);
    // Undo takes the stroke back into the undone list, redo puts it back at
    // the end; false when it is not there.
    bool TakeBack(int id);
    bool PutBack(int id);
    void DiscardUndone();
    // Drops the burned strokes and the undone ones; pending strokes stay.
    void DropBurnt();

private:
    std::vector<std::unique_ptr<CEraserStroke>> m_strokes;  // oldest first
    std::vector<std::unique_ptr<CEraserStroke>> m_undone;   // newest at the end
    std::unique_ptr<CEraserStroke> m_pCurrent;
    int m_nStrokeCounter = -1;
};
