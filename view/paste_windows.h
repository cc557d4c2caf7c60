// The paste windows of the image view: the open ones (oldest first, each
// with the bitmap it will put into the page), the ones undo took back and the
// ones Cut Page or Delete removed (both kept hidden for redo and undo, at most
// ten each), dragging with the arrow tool clamped to the page, keeping their
// place on the page through zoom changes, and merging into the page at their
// image-pixel places with the page's colour depth.
#pragma once

#include "page_geometry.h"
#include "paste_window.h"

#include <deque>
#include <vector>

class CPageImage;

// What the paste windows need of the image view.
class IPasteListHost {
public:
    virtual ~IPasteListHost() = default;
    // The canvas the windows are children of; null once it has gone.
    virtual wxWindow* GetCanvas() = 0;
    virtual CPageGeometry GetGeometry() = 0;
    // A mouse event over a paste window, in the canvas's client pixels: the
    // canvas handles it as its own.
    virtual void OnCanvasMouse(wxMouseEvent& event) = 0;
    // A key on a paste window: a menu shortcut, else false.
    virtual bool RunShortcut(const wxKeyEvent& key) = 0;
};

// Each of the history's lists of hidden windows keeps at most this many.
inline constexpr size_t PASTE_HIDDEN_LIMIT = 10;

// Where a paste window is first put, in client pixels.
inline constexpr int PASTE_FIRST_OFFSET = 5;

class CPasteWindows : public IPasteWindowHost {
public:
    explicit CPasteWindows(IPasteListHost& host) : m_host(host) {}
    ~CPasteWindows() override;
    CPasteWindows(const CPasteWindows&) = delete;
    CPasteWindows& operator=(const CPasteWindows&) = delete;

    // A new window with bitmap (taken over) at the view's zoom, at client
    // (5, 5), shown on top of the others; null without a canvas.
    CPasteWindow* Add(KitBitmapPtr bitmap, float zoom);
    const std::vector<CPasteWindow*>& GetOpen() const { return m_open; }
    // Windows are open and every one of them is visible.
    bool HasPending() const;

    // Puts every open window's bitmap into page at its place ((client +
    // scroll) / zoom image pixels, truncated), in the page's colour depth,
    // and destroys the windows. The number merged.
    int MergeInto(CPageImage& page, const CPageGeometry& geometry);
    // Destroys every open window without merging.
    void DropOpen();
    // The zoom changed to newZoom: every window keeps its place on the page
    // and its size follows (called once the scroll position is the new one).
    void Reposition(float newZoom);

    // Dragging with the arrow tool, client pixels. PressAt starts a drag when
    // a visible window lies under the point (true), raising it, giving it the
    // focus and capturing the mouse for the canvas.
    bool PressAt(const wxPoint& client);
    void DragTo(const wxPoint& client);
    void EndDrag();
    bool IsDragging() const { return m_bDraggingWindow; }
    // The window last pressed (m_pDragWindow) has the keyboard focus.
    bool IsActiveFocused() const;

    // The history's moves, each false when there is nothing to move.
    bool UndoAdd();       // the newest open window is hidden in the undone list
    bool RedoAdd();       // the newest undone window is open and shown again
    bool RemoveActive();  // the focused window is hidden in the removed list
    bool UndoRemove();    // the newest removed window is back at its place
    bool RedoRemove();    // the window put back last is removed again
    size_t GetUndoneCount() const { return m_undone.size(); }
    size_t GetRemovedCount() const { return m_removed.size(); }
    // The redo branch ended: the undone windows go.
    void DiscardUndone();
    // The history was cleared: every window goes, open, undone and removed.
    void DiscardAll();
    // The canvas is going and takes its child windows with it: only the lists empty.
    void ForgetAll();

    // IPasteWindowHost
    void OnPasteWindowMouse(CPasteWindow& window, wxMouseEvent& event) override;
    bool OnPasteWindowKey(const wxKeyEvent& key) override;

private:
    CPasteWindow* WindowAt(const wxPoint& client) const;
    void Destroy(CPasteWindow* window);
    // Appends window to a hidden list, destroying the oldest beyond the limit.
    void Hide(std::deque<CPasteWindow*>& list, CPasteWindow* window);

    IPasteListHost& m_host;
    std::vector<CPasteWindow*> m_open;      // m_pPasteWindows, oldest first
    std::deque<CPasteWindow*> m_undone;     // hidden by undo of a paste
    std::deque<CPasteWindow*> m_removed;    // hidden by Cut Page or Delete
    std::vector<int> m_removedPositions;    // where undo put removed windows back, for redo
    CPasteWindow* m_pDragWindow = nullptr;  // the window last pressed
    bool m_bDraggingWindow = false;
    wxPoint m_ptDragOffset;                 // the press point minus the window's top-left
    int m_nTopZ = 0;
};
