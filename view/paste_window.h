// A floating paste window: a child of the image view's canvas showing one
// pasted image at the view's zoom until it is merged into the page, dropped
// or removed. It owns the pasted bitmap that merging puts into the page. Its
// mouse and key events go on to the view through its host, so that the tools
// and the menu shortcuts act on it as on the page beneath.
#pragma once

#include "kit_bitmap.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class CPasteWindow;

class IPasteWindowHost {
public:
    virtual ~IPasteWindowHost() = default;
    // A mouse event on window, its position already in the canvas's client pixels.
    virtual void OnPasteWindowMouse(CPasteWindow& window, wxMouseEvent& event) = 0;
    // A key pressed while window has the focus; false when nothing took it.
    virtual bool OnPasteWindowKey(const wxKeyEvent& key) = 0;
};

class CPasteWindow : public wxWindow {
public:
    // bitmap: the pasted image (taken over); zoom: the view's m_fZoom. The
    // window is made hidden at (0, 0) with its size at that zoom.
    CPasteWindow(wxWindow* canvas, IPasteWindowHost& host, KitBitmapPtr bitmap, float zoom);
    ~CPasteWindow() override;

    const KitBitmap& GetPastedBitmap() const { return *m_pBitmap; }
    // Gives up the pasted bitmap (merging frees it).
    KitBitmapPtr TakePastedBitmap() { return std::move(m_pBitmap); }
    float GetZoom() const { return m_fZoom; }
    // The window's size at zoom: the bitmap's pixels times zoom, truncated.
    wxSize SizeAtZoom(float zoom) const;
    // Draws the image at zoom from now on (its size follows).
    void SetZoom(float zoom);
    // The hatched frame of the window being moved.
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

    bool AcceptsFocus() const override { return true; }

    // Bookkeeping of removal (Cut Page or Delete while it had the focus).
    // Where the window lies on the page: its content position at zoom 1
    // (content pixels / zoom, not truncated), so that zoom steps do not drift.
    wxRealPoint m_ptPage;
    // Moves the window to client at the current zoom, scroll the view's scroll position.
    void MoveOnPage(const wxPoint& client, const wxPoint& scroll);

    bool m_bRemoved = false;
    int m_nRemovedPosition = -1;   // its place in the open list when it was removed
    int m_nZOrder = 0;             // the newest press is on top

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // The image scaled to the window, built on the first paint at a zoom.
    const wxBitmap& Picture();

    IPasteWindowHost& m_host;
    KitBitmapPtr m_pBitmap;      // owned until merged
    float m_fZoom = 1.0f;
    bool m_bActive = false;
    wxBitmap m_picture;          // at m_fPictureZoom
    float m_fPictureZoom = 0.0f;
};
