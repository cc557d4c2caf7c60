// Thumbnail drag reordering: a drag begun on a thumbnail follows the mouse
// with a red marker beside the picture under the pointer, scrolls the list
// while the pointer keeps moving into its top or bottom fifth, and on release
// asks (message 160) whether to move the page there. The marker is drawn by
// the list's paint handler (PaintMarker) and erased by invalidating its small
// rectangle, so it is never left behind; no picture is rendered. Escape
// cancels. The list's own drag support is not used.
#pragma once

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <vector>

class wxDC;
class wxWindow;

// Cursor resource shown while dragging.
inline constexpr int CURSOR_THUMBNAIL_DRAG = 170;
// Auto-scroll: window timer 1 every 300 ms, 150 pixels down or 90 up per tick.
inline constexpr int AUTO_SCROLL_TIMER_ID = 1;
inline constexpr int AUTO_SCROLL_PERIOD_MS = 300;
inline constexpr int AUTO_SCROLL_DOWN_PIXELS = 150;
inline constexpr int AUTO_SCROLL_UP_PIXELS = 90;
// Auto-scroll directions.
inline constexpr int SCROLL_DIR_NONE = 0;
inline constexpr int SCROLL_DIR_UP = 256;
inline constexpr int SCROLL_DIR_DOWN = 512;

// What the drag needs of the list it serves. Items are positions in the
// display order; rectangles and points are client pixels of the items window.
class IThumbnailDragHost {
public:
    virtual ~IThumbnailDragHost() = default;
    // The window that takes the mouse input and shows the items.
    virtual wxWindow* GetItemsWindow() = 0;
    virtual int GetItemCount() = 0;
    // The item's whole cell and its picture; false outside the list.
    virtual bool GetItemBounds(int item, wxRect& bounds) = 0;
    virtual bool GetIconRect(int item, wxRect& icon) = 0;
    // The item whose cell holds point, else -1.
    virtual int HitItem(const wxPoint& point) = 0;
    // The items reach beyond the window's height.
    virtual bool CanScrollVertically() = 0;
    // Scrolls the items by dy pixels (positive: towards the end of the list).
    virtual void ScrollItems(int dy) = 0;
    // The user agreed to the drop: the item at from goes to position to by
    // exchanges with its neighbours, as one undo step, and is selected.
    virtual void MoveItem(int from, int to) = 0;
};

class CThumbnailDrag : public wxEvtHandler {
public:
    // Takes the mouse and key input of host's items window.
    explicit CThumbnailDrag(IThumbnailDragHost& host);
    ~CThumbnailDrag() override;
    CThumbnailDrag(const CThumbnailDrag&) = delete;
    CThumbnailDrag& operator=(const CThumbnailDrag&) = delete;

    // Left button down on item: a drag may start from it. Disarm: down
    // elsewhere, nothing to drag.
    void Arm(int item);
    void Disarm();
    bool IsDragging() const { return m_bDragging; }
    int GetScrollDirection() const { return m_nScrollDir; }
    bool IsAutoScrolling() const { return m_timer.IsRunning(); }

    // The marker's bar as drawn (without its caps), in client pixels; false
    // when no marker is shown.
    bool GetMarkerBar(wxRect& bar) const;
    // Draws the marker (called at the end of the items window's paint handler).
    void PaintMarker(wxDC& dc) const;

private:
    // Row layout: items 0 and 1 side by side; otherwise a column.
    bool IsRowLayout() const;
    // The 2-pixel bar beside item: before it (left in a row, above in a
    // column) or after it, clamped to the window; false for no such item.
    bool MarkerBar(int item, bool before, wxRect& bar) const;
    void ShowMarker(int item, bool before);
    void EraseMarker();
    void InvalidateMarker() const;

    // Mouse-move handling: marker beside the picture under point.
    void Track(const wxPoint& point, bool leftDown);
    // The cursor query after each move: starts or stops auto-scroll.
    void UpdateAutoScroll(const wxPoint& point);
    void StopAutoScroll();
    void Drop(const wxPoint& point);
    // Ends the drag without moving anything.
    void Cancel();
    void RestoreCursor();

    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnAutoScrollTimer(wxTimerEvent& event);

    IThumbnailDragHost& m_host;
    wxWindow* m_pItems;                  // the host's items window; outlives the drag
    wxCursor m_dragCursor;               // loaded when armed
    wxCursor m_savedCursor;              // the items window's cursor before the drag
    bool m_bArmed = false;
    bool m_bDragging = false;            // the mouse moved with the left button held
    int m_nDragItem = -1;
    int m_nMarkerItem = -1;              // item beside which the marker stands; -1 none
    bool m_bMarkerBefore = false;        // the marker's side of m_nMarkerItem
    std::vector<wxPoint> m_recentPoints; // the last pointer positions, at most 2
    int m_nScrollDir = SCROLL_DIR_NONE;
    wxTimer m_timer;
};
