// Thumbnail drag reordering: the drag states (armed, dragging, dropped or
// cancelled), the marker's geometry for row and column layouts, auto-scroll
// on its window timer, and the drop rules that turn the release point into
// the target position.
#include "thumbnail_drag.h"

#include "message_box.h"
#include "message_ids.h"
#include "resource_bundle.h"

#include <wx/dc.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <utility>

namespace {

constexpr int MARKER_WIDTH = 2;       // the bar, in pixels
constexpr int MARKER_CAP = 2;         // the caps reach this far beyond the bar
constexpr int MARKER_ERASE_MARGIN = 3;
// A fifth of the window's height at the top and the bottom starts auto-scroll.
constexpr int AUTO_SCROLL_ZONE_PARTS = 5;
// The marker follows the scrolled items from the pointer moved this far right.
constexpr int TIMER_POINT_SHIFT_X = 1;
constexpr size_t RECENT_POINT_COUNT = 2;
// Along the picture's side the bar stops this far from its corners.
constexpr int MARKER_INSET = 2;

// Where the bar lies across the layout's direction, given the picture's
// leading and trailing edges there (trailing one past its last pixel):
// before or after the picture with half of gap between, kept inside the
// window's extent limit. Start and end, end one past the bar.
std::pair<int, int> BarAcross(int leading, int trailing, int gap, bool before, int limit) {
    if (before) {
        int start = leading - (gap + MARKER_WIDTH) / 2;
        if (start < 0) start = 1;
        return {start, start + MARKER_WIDTH};
    }
    const int start = trailing + (gap - MARKER_WIDTH) / 2;
    if (start + MARKER_WIDTH >= limit) return {limit - 2 * MARKER_WIDTH, limit - MARKER_WIDTH};
    return {start, start + MARKER_WIDTH};
}

}  // namespace

CThumbnailDrag::CThumbnailDrag(IThumbnailDragHost& host)
    : m_host(host), m_pItems(host.GetItemsWindow()), m_timer(this, AUTO_SCROLL_TIMER_ID) {
    m_pItems->Bind(wxEVT_MOTION, &CThumbnailDrag::OnMotion, this);
    m_pItems->Bind(wxEVT_LEFT_UP, &CThumbnailDrag::OnLeftUp, this);
    m_pItems->Bind(wxEVT_KEY_DOWN, &CThumbnailDrag::OnKeyDown, this);
    Bind(wxEVT_TIMER, &CThumbnailDrag::OnAutoScrollTimer, this, AUTO_SCROLL_TIMER_ID);
}

CThumbnailDrag::~CThumbnailDrag() {
    m_timer.Stop();
    m_pItems->Unbind(wxEVT_MOTION, &CThumbnailDrag::OnMotion, this);
    m_pItems->Unbind(wxEVT_LEFT_UP, &CThumbnailDrag::OnLeftUp, this);
    m_pItems->Unbind(wxEVT_KEY_DOWN, &CThumbnailDrag::OnKeyDown, this);
}

// ---- Arming ----------------------------------------------------------------

void CThumbnailDrag::Arm(int item) {
    m_savedCursor = m_pItems->GetCursor();
    if (!m_dragCursor.IsOk()) m_dragCursor = LoadResourceCursor(CURSOR_THUMBNAIL_DRAG);
    m_nDragItem = item;
    m_bArmed = true;
}

void CThumbnailDrag::Disarm() {
    m_bArmed = false;
    m_bDragging = false;
    m_nDragItem = -1;
}

// ---- Marker ------------------------------------------------------------------

bool CThumbnailDrag::IsRowLayout() const {
    wxRect first, second;
    return m_host.GetItemCount() > 1 && m_host.GetIconRect(0, first) && m_host.GetIconRect(1, second) &&
           first.y == second.y;
}

bool CThumbnailDrag::MarkerBar(int item, bool before, wxRect& bar) const {
    wxRect icon;
    if (item < 0 || item >= m_host.GetItemCount() || !m_host.GetIconRect(item, icon)) return false;
    const wxSize client = m_pItems->GetClientSize();
    // A row puts the bar in the middle of the gap between two pictures (twice
    // the first picture's left margin); a column across the picture's edge.
    const bool row = IsRowLayout();
    wxRect firstIcon;
    const int gap = row && m_host.GetIconRect(0, firstIcon) ? 2 * firstIcon.x : 0;
    // Edges as a window rectangle has them: the end is one past the last pixel.
    const auto [start, end] = row ? BarAcross(icon.x, icon.GetRight() + 1, gap, before, client.x)
                                  : BarAcross(icon.y, icon.GetBottom() + 1, gap, before, client.y);
    if (row)
        bar = wxRect(start, icon.y + MARKER_INSET, end - start, icon.height - 2 * MARKER_INSET);
    else
        bar = wxRect(icon.x + MARKER_INSET, start, icon.width - 2 * MARKER_INSET, end - start);
    return true;
}

bool CThumbnailDrag::GetMarkerBar(wxRect& bar) const {
    return m_bDragging && MarkerBar(m_nMarkerItem, m_bMarkerBefore, bar);
}

void CThumbnailDrag::InvalidateMarker() const {
    wxRect bar;
    if (!MarkerBar(m_nMarkerItem, m_bMarkerBefore, bar)) return;
    m_pItems->RefreshRect(bar.Inflate(MARKER_CAP + MARKER_ERASE_MARGIN), true);
}

void CThumbnailDrag::ShowMarker(int item, bool before) {
    if (item == m_nMarkerItem && before == m_bMarkerBefore) return;
    InvalidateMarker();
    m_nMarkerItem = item;
    m_bMarkerBefore = before;
    InvalidateMarker();
}

void CThumbnailDrag::EraseMarker() {
    InvalidateMarker();
    m_nMarkerItem = -1;
}

void CThumbnailDrag::PaintMarker(wxDC& dc) const {
    wxRect bar;
    if (!GetMarkerBar(bar)) return;
    // The corners of the bar lie on the rectangle's edges, right and bottom ones included.
    const int l = bar.x, t = bar.y, r = bar.x + bar.width, b = bar.y + bar.height;
    const int c = MARKER_CAP;
    std::vector<wxPoint> corners;
    if (IsRowLayout()) {
        // An upright bar with caps across its ends.
        corners = {{l - c, t - c}, {r + c, t - c}, {r + c, t}, {r, t}, {r, b}, {r + c, b},
                   {r + c, b + c}, {l - c, b + c}, {l - c, b}, {l, b}, {l, t}, {l - c, t}};
    } else {
        // Drawn only while the item's picture is below the window's top.
        wxRect icon;
        if (!m_host.GetIconRect(m_nMarkerItem, icon) || icon.y < 0 || icon.GetBottom() + 1 < 0) return;
        corners = {{l - c, t - c}, {l, t - c}, {l, t}, {r, t}, {r, t - c}, {r + c, t - c},
                   {r + c, b + c}, {r, b + c}, {r, b}, {l, b}, {l, b + c}, {l - c, b + c}};
    }
    dc.SetPen(wxPen(*wxRED, 1));
    dc.SetBrush(*wxRED_BRUSH);
    dc.DrawPolygon(int(corners.size()), corners.data());
}

// ---- Dragging -----------------------------------------------------------------

void CThumbnailDrag::Track(const wxPoint& point, bool leftDown) {
    m_bDragging = leftDown && m_bArmed && m_nDragItem >= 0;
    if (!leftDown) {
        m_bArmed = false;
        m_nDragItem = -1;
    }
    if (m_bDragging) {
        if (m_dragCursor.IsOk()) m_pItems->SetCursor(m_dragCursor);
        const int item = m_host.HitItem(point);
        wxRect icon;
        if (item >= 0 && m_host.GetIconRect(item, icon) && icon.Contains(point)) {
            const bool before = IsRowLayout() ? point.x < icon.x + icon.width / 2 : point.y < icon.y + icon.height / 2;
            ShowMarker(item, before);
        }
    }
    m_recentPoints.push_back(point);
    while (m_recentPoints.size() > RECENT_POINT_COUNT) m_recentPoints.erase(m_recentPoints.begin());
}

void CThumbnailDrag::UpdateAutoScroll(const wxPoint& point) {
    if (!m_bDragging) {
        StopAutoScroll();
        EraseMarker();
        RestoreCursor();
        return;
    }
    if (!m_host.CanScrollVertically() || m_recentPoints.size() < RECENT_POINT_COUNT) return;
    const wxPoint newest = m_recentPoints.back(), previous = m_recentPoints.front();
    m_recentPoints.clear();
    const wxRect client(m_pItems->GetClientSize());
    if (!client.Contains(point)) return;
    const int zone = client.height / AUTO_SCROLL_ZONE_PARTS;
    // Without vertical movement the direction stays as it was.
    bool inside = true;
    if (previous.y < newest.y) {
        inside = point.y >= client.GetBottom() + 1 - zone;
        if (inside) m_nScrollDir = SCROLL_DIR_DOWN;
    } else if (previous.y > newest.y) {
        inside = point.y < client.y + zone;
        if (inside) m_nScrollDir = SCROLL_DIR_UP;
    }
    if (!inside) {
        StopAutoScroll();
        return;
    }
    if (!m_timer.IsRunning()) m_timer.Start(AUTO_SCROLL_PERIOD_MS);
}

void CThumbnailDrag::StopAutoScroll() {
    m_timer.Stop();
    m_nScrollDir = SCROLL_DIR_NONE;
}

void CThumbnailDrag::OnAutoScrollTimer(wxTimerEvent&) {
    if (m_nScrollDir == SCROLL_DIR_NONE || !m_bDragging) return;
    m_host.ScrollItems(m_nScrollDir == SCROLL_DIR_DOWN ? AUTO_SCROLL_DOWN_PIXELS : -AUTO_SCROLL_UP_PIXELS);
    const wxPoint pointer = m_pItems->ScreenToClient(wxGetMousePosition());
    Track(pointer + wxPoint(TIMER_POINT_SHIFT_X, 0), true);
}

void CThumbnailDrag::OnMotion(wxMouseEvent& event) {
    const bool wasDragging = m_bDragging;
    Track(event.GetPosition(), event.LeftIsDown());
    UpdateAutoScroll(event.GetPosition());
    // While dragging the list must not see the moves: over empty space it
    // would drop the selection, and it would start its own drag.
    if (!m_bDragging && !wasDragging) event.Skip();
}

// ---- Drop ---------------------------------------------------------------------

void CThumbnailDrag::RestoreCursor() {
    if (m_pItems->GetCursor().IsSameAs(m_savedCursor)) return;
    m_pItems->SetCursor(m_savedCursor);
}

void CThumbnailDrag::Cancel() {
    StopAutoScroll();
    EraseMarker();
    RestoreCursor();
    m_bDragging = false;
    m_bArmed = false;
    m_nDragItem = -1;
}

void CThumbnailDrag::Drop(const wxPoint& point) {
    const int count = m_host.GetItemCount();
    wxRect first;
    if (count == 0 || !m_host.GetItemBounds(0, first)) {
        Cancel();
        return;
    }
    const int w = first.width, h = first.height;
    int target = m_host.HitItem(point);
    if (target < 0) {
        // In the empty space after the last item of a row: the neighbour half
        // an item to the right, else half an item to the left and below.
        target = m_host.HitItem(wxPoint(point.x + w / 2, point.y));
        if (target >= 0) {
            if (m_nDragItem < target) --target;
        } else {
            target = m_host.HitItem(wxPoint(point.x + w / 2 - w, point.y + h / 2));
        }
    } else if (m_nMarkerItem >= 0) {
        // The marker's side says on which side of the item the page goes.
        if (m_bMarkerBefore && m_nDragItem < target) --target;
        else if (!m_bMarkerBefore && m_nDragItem > target) ++target;
    }
    const int from = m_nDragItem;
    const bool valid = target >= 0 && target < count && from >= 0 && target != from;
    StopAutoScroll();
    RestoreCursor();
    if (valid && ShowMessage(MSG_CONFIRM_MOVE_PAGE, 0, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        wxBusyCursor wait;
        m_host.MoveItem(from, target);
    }
    Cancel();
}

void CThumbnailDrag::OnLeftUp(wxMouseEvent& event) {
    if (!m_bDragging) {
        m_bArmed = false;
        event.Skip();
        return;
    }
    // The list's own release handling would select again the item the drag
    // began on, or drop the selection when released on no item.
    Drop(event.GetPosition());
}

void CThumbnailDrag::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && (m_bDragging || m_bArmed)) {
        Cancel();
        return;
    }
    event.Skip();
}
