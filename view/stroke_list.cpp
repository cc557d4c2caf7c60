// Eraser strokes: recording, painting over the page at the view's zoom and
// scroll, burning into the page bitmap, and the moves of undo and redo.
// Painted and burned strokes follow one rule: a square at the first and the
// last point, wide segments with square ends between the points in order.
#include "stroke_list.h"

#include "kit_draw.h"
#include "page_geometry.h"
#include "page_image.h"

#include <wx/dc.h>

#include <algorithm>

namespace {

// Holds eraser strokes in three places: the stroke being drawn, the finished list and the strokes
// undo took back. A stroke is filled through BeginStroke and AddPoint and enters the list at
// FinishStroke. Its pending flag then decides where it shows: Paint draws pending strokes on
// screen, while Burn draws them into the bitmap and clears the flag. Both go through WalkStroke,
// so screen and bitmap get the same shapes. Undo and redo either set the flags to match a restored
// picture or move one stroke between the lists by its id.
KitRgbQuad KitColourOf(ColorRef c) { return KitRgbQuad{uint8_t(BlueOf(c)), uint8_t(GreenOf(c)), uint8_t(RedOf(c)), 0}; }

wxColour WxColourOf(ColorRef c) { return wxColour(uint8_t(RedOf(c)), uint8_t(GreenOf(c)), uint8_t(BlueOf(c))); }

// Side of a stroke's squares and width of its segments on screen.
int ScreenWidth(const CEraserStroke& stroke, const CPageGeometry& geometry) {
    // A small eraser at a low zoom could come out as 0; one pixel keeps the stroke visible.
    return std::max(1, geometry.ScreenEraserWidth(stroke.size));
}

// Walks the stroke by the drawing rule: square(j) at the first and the last
// point, segment(j, j + 1) for the points between; skipped points are left out.
template <typename Square, typename Segment>
void WalkStroke(const CEraserStroke& stroke, Square square, Segment segment) {
    const int last = stroke.LastPoint();
    // An empty stroke has last = -1 and draws nothing; a single point is both first and last and
    // gives one square.
    for (int j = 0; j <= last; ++j) {
        const CEraserPoint& p = stroke.points[size_t(j)];
        // The last point always ends up here, so the other branch can read point j + 1 without
        // leaving the array.
        if (j == 0 || j == last) {
            if (!p.skip) square(j);
        } else if (!p.skip && !stroke.points[size_t(j) + 1].skip) {
            segment(j, j + 1);
        }
    }
}

}  // namespace

// Each call overwrites size, page and colour, so the latest point decides them for the whole
// stroke; Burn and Paint use the stroke's colour, not the point's.
void CEraserStroke::AddPoint(int x, int y, ColorRef pointColour, int eraserSize, int pageIndex, int skipPoint) {
    points.push_back(CEraserPoint{x, y, pointColour, skipPoint});
    size = eraserSize;
    page = pageIndex;
    colour = pointColour;
}

wxRect CEraserStroke::PaintBounds(const CPageGeometry& geometry, int first, int last) const {
    const int width = ScreenWidth(*this, geometry);
    const wxPoint a = geometry.ImageToClient(wxPoint(points[size_t(first)].x, points[size_t(first)].y));
    const wxPoint b = geometry.ImageToClient(wxPoint(points[size_t(last)].x, points[size_t(last)].y));
    // Square ends reach half a width beyond the points on every side, and a
    // diagonal one up to sqrt(2) times that.
    const int reach = width - width / 2 + 2;
    return wxRect(wxPoint(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach),
                  wxPoint(std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach));
}

// Repeated calls return the same stroke until FinishStroke or DropCurrentStroke empties
// m_pCurrent. The counter starts at -1, so the first id is 0, and a dropped stroke's id is not
// given out again.
CEraserStroke& CStrokeList::BeginStroke() {
    if (!m_pCurrent) {
        m_pCurrent = std::make_unique<CEraserStroke>();
        m_pCurrent->id = ++m_nStrokeCounter;
        m_pCurrent->pending = 1;
    }
    return *m_pCurrent;
}

int CStrokeList::FinishStroke() {
    if (!m_pCurrent) return -1;
    // Read before the move, which leaves m_pCurrent null so that the next BeginStroke starts a new
    // stroke.
    const int id = m_pCurrent->id;
    m_strokes.push_back(std::move(m_pCurrent));
    return id;
}

// Takes the stroke out without drawing it: one still pending is lost unless Burn ran first. A
// pointer got from GetOldest dangles afterwards.
void CStrokeList::RemoveOldest() {
    if (!m_strokes.empty()) m_strokes.erase(m_strokes.begin());
}

int CStrokeList::CountPending(int page) const {
    return int(std::count_if(m_strokes.begin(), m_strokes.end(),
                             [page](const auto& s) { return s->page == page && s->pending; }));
}

std::vector<int> CStrokeList::PagesWithPending() const {
    std::vector<int> pages;
    for (const auto& s : m_strokes)
        if (s->pending) pages.push_back(s->page);
    // unique removes only neighbouring duplicates, hence the sort: 3, 1, 3 becomes 1, 3, 3 and
    // then 1, 3.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

bool CStrokeList::Burn(CPageImage& image, int page, bool firstOnly, bool remove) {
    KitBitmap* bitmap = image.GetBitmap();
    const float k = image.GetActualSizeFactor();
    // k is a divisor below. On this exit the strokes stay pending, so Paint goes on showing them.
    if (!bitmap || k <= 0) return false;
    bool drew = false;
    for (auto it = m_strokes.begin(); it != m_strokes.end();) {
        CEraserStroke& stroke = **it;
        bool removed = false;
        if (stroke.page == page) {
            if (stroke.pending && !stroke.points.empty()) {
                stroke.pending = 0;
                KitDrawContext dc(*bitmap);
                dc.SetColour(KitColourOf(stroke.colour));
                // Size 10 at k = 0.5 gives 20 image pixels; size 1 at k = 4 truncates to 0 and is
                // raised to 1.
                const int width = std::max(1, int(float(stroke.size) / k));
                const auto& pts = stroke.points;
                WalkStroke(
                    stroke, [&](int j) { dc.Square(pts[size_t(j)].x, pts[size_t(j)].y, width); },
                    [&](int a, int b) { dc.Line(pts[size_t(a)].x, pts[size_t(a)].y, pts[size_t(b)].x, pts[size_t(b)].y, width); });
                drew = true;
            }
            // Also takes strokes of the page that were burned earlier or have no points.
            if (remove) {
                // erase returns the next stroke, so the loop must not advance again; the reference
                // stroke is dead from here on.
                it = m_strokes.erase(it);
                removed = true;
            }
        }
        if (firstOnly) break;
        if (!removed) ++it;
    }
    if (drew) image.SetModified(true);
    return drew;
}

void CStrokeList::Paint(wxDC& dc, const wxRect& clip, const CPageGeometry& geometry) const {
    if (!geometry.hasPage) return;
    const wxRect area = clip.Intersect(geometry.PageRect());
    if (area.IsEmpty()) return;
    dc.SetClippingRegion(area);
    const auto paintStroke = [&](const CEraserStroke& stroke) {
        if (stroke.page != geometry.page || !stroke.pending || stroke.points.empty()) return;
        const int width = ScreenWidth(stroke, geometry);
        const wxColour colour = WxColourOf(stroke.colour);
        wxPen wide(colour, width, wxPENSTYLE_SOLID);
        // A projecting cap carries each line half a width past its ends, which gives the square
        // ends and closes the corners between segments drawn one by one.
        wide.SetCap(wxCAP_PROJECTING);
        wide.SetJoin(wxJOIN_MITER);
        const wxPen outline(colour, 1, wxPENSTYLE_SOLID);
        const wxBrush fill(colour, wxBRUSHSTYLE_SOLID);
        const auto at = [&](int j) { return geometry.ImageToClient(wxPoint(stroke.points[size_t(j)].x, stroke.points[size_t(j)].y)); };
        WalkStroke(
            stroke,
            [&](int j) {
                if (!stroke.PaintBounds(geometry, j, j).Intersects(area)) return;
                const wxPoint p = at(j);
                dc.SetPen(outline);
                dc.SetBrush(fill);
                // Centred on the point: width 5 starts 2 pixels before it and ends 2 after.
                dc.DrawRectangle(p.x - width / 2, p.y - width / 2, width, width);
            },
            [&](int a, int b) {
                if (!stroke.PaintBounds(geometry, a, b).Intersects(area)) return;
                dc.SetPen(wide);
                dc.DrawLine(at(a), at(b));
            });
    };
    // Oldest first, as in Burn, so overlapping colours stack the same way; the stroke being drawn
    // comes last, on top.
    for (const auto& stroke : m_strokes) paintStroke(*stroke);
    if (m_pCurrent) paintStroke(*m_pCurrent);
    dc.DestroyClippingRegion();
}

// Walks back from the newest stroke and counts only those of page. With strokes on pages 1, 1, 2,
// 1 and a count of 2 for page 1, the fourth and the second become pending.
void CStrokeList::MarkNewestPending(int page, int count) {
    for (auto it = m_strokes.rbegin(); it != m_strokes.rend() && count > 0; ++it)
        if ((*it)->page == page) {
            (*it)->pending = 1;
            --count;
        }
}

// Changes flags only and draws nothing: the picture must already contain these strokes.
void CStrokeList::MarkAllBurnt(int page) {
    for (auto& s : m_strokes)
        if (s->page == page) s->pending = 0;
}

namespace {

// Hands over ownership, so the stroke keeps its address, id and pending flag. from and to must be
// different lists, as push_back could otherwise invalidate the iterator.
bool MoveStroke(std::vector<std::unique_ptr<CEraserStroke>>& from, std::vector<std::unique_ptr<CEraserStroke>>& to,
                int id) {
    const auto it = std::find_if(from.begin(), from.end(), [id](const auto& s) { return s->id == id; });
    if (it == from.end()) return false;
    to.push_back(std::move(*it));
    from.erase(it);
    return true;
}

}  // namespace

// Once in m_undone the stroke is neither painted, burned nor counted, since those methods walk
// m_strokes.
bool CStrokeList::TakeBack(int id) { return MoveStroke(m_strokes, m_undone, id); }

bool CStrokeList::PutBack(int id) { return MoveStroke(m_undone, m_strokes, id); }

// The ids of these strokes can no longer be found, so a later PutBack for them returns false.
void CStrokeList::DiscardUndone() { m_undone.clear(); }

void CStrokeList::DropBurnt() {
    // The remaining strokes keep their order, and the stroke being drawn is left alone.
    std::erase_if(m_strokes, [](const auto& s) { return !s->pending; });
    m_undone.clear();
}
