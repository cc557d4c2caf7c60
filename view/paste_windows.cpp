// Paste windows: the open, undone and removed lists, the drag with the arrow
// tool clamped to the page, the places kept through zoom changes, and the
// merge into the page.
#include "paste_windows.h"

#include "kit_color.h"
#include "kit_region.h"
#include "page_image.h"

#include <wx/app.h>

#include <algorithm>

namespace {

// A bilevel page may number white 0 (fax pages) or 1: the pasted bits are
// renumbered to the page's palette, as they are copied unmapped.
void FollowBilevelPalette(KitBitmap& pasted, const KitBitmap& page) {
    // Without two entries on both sides there is nothing to compare, so bits and palette stay as
    // they are.
    if (pasted.palette.size() < 2 || page.palette.size() < 2) return;
    // Light means a channel sum above 381: white gives 765, black 0.
    const auto light = [](const KitRgbQuad& c) { return int(c.red) + c.green + c.blue > 3 * 127; };
    // Entry 0 alone decides. If it is black in the paste and white in the page, every bit flips,
    // so a byte 0xF0 becomes 0x0F.
    if (light(pasted.palette[0]) != light(page.palette[0]))
        for (int32_t y = 0; y < pasted.height; ++y) {
            uint8_t* row = pasted.Row(y);
            for (size_t i = 0; i < pasted.bytesPerRow; ++i) row[i] = uint8_t(~row[i]);
        }
    // Comes after the comparison, which needs the paste's old palette.
    pasted.palette = page.palette;
}

// Brings pasted to the page's colour depth (a grey page gets grey, a palette
// page the nearest entries of its own palette); false when it cannot be done.
bool MatchDepth(KitBitmap& pasted, const KitBitmap& page) {
    // Equal depth is enough only above 8 bits. At 8 or fewer the pixels are palette indexes, and
    // the two palettes may differ, so those go through the conversion below.
    if (pasted.bitsPerPixel == page.bitsPerPixel && page.bitsPerPixel > 8) return true;
    int rc = KIT_SUCCESS;
    switch (page.bitsPerPixel) {
        case 8:
            if (KitIsGray(page))
                rc = KitConvertToGray8(pasted);
            else
                rc = KitColorResolution(pasted, 8, KIT_CR_USE_TARGET_PALETTE | KIT_CR_DITHER | KIT_CR_OPTIMIZED_PALETTE,
                                        &page.palette);
            break;
        case 1:
            rc = KitColorResolution(pasted, 1, KIT_CR_THRESHOLD);
            if (rc == KIT_SUCCESS) FollowBilevelPalette(pasted, page);
            break;
        case 24: rc = KitColorResolution(pasted, 24, KIT_CR_FULL_COLOR); break;
        default: rc = KitColorResolution(pasted, page.bitsPerPixel, 0, &page.palette); break;
    }
    return rc == KIT_SUCCESS;
}

}  // namespace

// Destroys whatever is still listed. If the canvas goes first, ForgetAll has to run before this,
// or the lists would hold pointers to windows already freed.
CPasteWindows::~CPasteWindows() { DiscardAll(); }

CPasteWindow* CPasteWindows::Add(KitBitmapPtr bitmap, float zoom) {
    wxWindow* canvas = m_host.GetCanvas();
    if (!canvas || !bitmap) return nullptr;
    auto* window = new CPasteWindow(canvas, *this, std::move(bitmap), zoom);
    // Also records the place on the page, which Reposition later reads.
    window->MoveOnPage(wxPoint(PASTE_FIRST_OFFSET, PASTE_FIRST_OFFSET), m_host.GetGeometry().scroll);
    window->m_nZOrder = ++m_nTopZ;
    window->Show();
    window->Raise();
    m_open.push_back(window);
    return window;
}

// The test for an empty list is needed because all_of is true for an empty range.
bool CPasteWindows::HasPending() const {
    return !m_open.empty() && std::all_of(m_open.begin(), m_open.end(), [](const CPasteWindow* w) { return w->IsShown(); });
}

int CPasteWindows::MergeInto(CPageImage& page, const CPageGeometry& geometry) {
    KitBitmap* target = page.GetBitmap();
    int merged = 0;
    if (target && geometry.zoom > 0) {
        // List order, not stacking order, decides overlaps: a later entry is copied over an
        // earlier one, and raising a window by a press does not change that.
        for (CPasteWindow* window : m_open) {
            const wxPoint at = window->GetPosition();
            // Client x 5 with scroll 100 at zoom 0.5 lands on image pixel 210.
            const int x = int(float(at.x + geometry.scroll.x) / geometry.zoom);
            const int y = int(float(at.y + geometry.scroll.y) / geometry.zoom);
            // The window no longer owns its bitmap from here on. A failed conversion or copy is
            // not counted, so the result can be smaller than the number of open windows.
            KitBitmapPtr pasted = window->TakePastedBitmap();
            if (!pasted || !MatchDepth(*pasted, *target)) continue;
            if (KitCombine(*target, x, y, *pasted, KIT_COMBINE_COPY) == KIT_SUCCESS) ++merged;
        }
        if (merged > 0) page.SetModified(true);
    }
    DropOpen();
    return merged;
}

// The list is emptied before the first window is destroyed, so that anything reached from Destroy
// finds no dying window in m_open.
void CPasteWindows::DropOpen() {
    EndDrag();
    std::vector<CPasteWindow*> open;
    open.swap(m_open);
    for (CPasteWindow* window : open) Destroy(window);
}

void CPasteWindows::Reposition(float newZoom) {
    wxWindow* canvas = m_host.GetCanvas();
    if (!canvas || m_open.empty()) return;
    // The children move with the canvas's scrolling; their page places scale.
    const wxPoint scroll = m_host.GetGeometry().scroll;
    for (CPasteWindow* window : m_open) {
        if (window->GetZoom() == newZoom) continue;
        const wxSize size = window->SizeAtZoom(newZoom);
        // m_ptPage is read but not rewritten, as MoveOnPage would derive it anew from truncated
        // pixels. Page x 33.4 at zoom 1.5 gives 50, less a scroll of 20 is client x 30.
        window->SetSize(int(window->m_ptPage.x * newZoom) - scroll.x, int(window->m_ptPage.y * newZoom) - scroll.y,
                        size.x, size.y);
        window->SetZoom(newZoom);
    }
}

CPasteWindow* CPasteWindows::WindowAt(const wxPoint& client) const {
    CPasteWindow* top = nullptr;
    for (CPasteWindow* window : m_open)
        if (window->IsShown() && window->GetRect().Contains(client) && (!top || window->m_nZOrder > top->m_nZOrder))
            top = window;
    return top;
}

bool CPasteWindows::PressAt(const wxPoint& client) {
    CPasteWindow* window = WindowAt(client);
    if (!window) return false;
    window->Raise();
    window->m_nZOrder = ++m_nTopZ;
    // m_pDragWindow outlives its drag, so the window pressed before still carries the frame until
    // another one is pressed.
    if (m_pDragWindow && m_pDragWindow != window) m_pDragWindow->SetActive(false);
    window->SetActive(true);
    window->SetFocus();
    // Keeps the grabbed spot under the pointer: a press at (60, 40) on a window at (50, 30) stores
    // (10, 10), which DragTo subtracts again.
    m_ptDragOffset = client - window->GetPosition();
    m_pDragWindow = window;
    m_bDraggingWindow = true;
    if (wxWindow* canvas = m_host.GetCanvas(); canvas && !canvas->HasCapture()) canvas->CaptureMouse();
    return true;
}

void CPasteWindows::DragTo(const wxPoint& client) {
    if (!m_bDraggingWindow || !m_pDragWindow) return;
    const CPageGeometry g = m_host.GetGeometry();
    const wxSize size = m_pDragWindow->GetSize();
    const wxPoint o = client - m_ptDragOffset;
    if (g.IsOnPage(o) && g.IsOnPage(o + wxPoint(size.x, size.y))) {
        m_pDragWindow->MoveOnPage(o, g.scroll);
        return;
    }
    // The page's right and bottom edges in client pixels.
    const int e = g.content.x - g.scroll.x, f = g.content.y - g.scroll.y;
    const bool pastLeft = o.x < 0, pastRight = o.x + size.x > e;
    const bool pastTop = o.y < 0, pastBottom = o.y + size.y > f;
    // A window that crosses an edge and is at least as large as the space up to e or f cannot be
    // fitted, so it stays where it was.
    if (((pastLeft || pastRight) && size.x >= e) || ((pastTop || pastBottom) && size.y >= f)) return;
    // With content 800 wide and scroll 100, e is 700; a window 200 wide dragged to x 600 stops at
    // 500.
    const int left = pastLeft ? 0 : pastRight ? e - size.x : o.x;
    const int top = pastTop ? 0 : pastBottom ? f - size.y : o.y;
    m_pDragWindow->MoveOnPage(wxPoint(left, top), g.scroll);
}

// Leaves m_pDragWindow set, because IsActiveFocused and RemoveActive still need it after the
// button is up.
void CPasteWindows::EndDrag() {
    if (!m_bDraggingWindow) return;
    m_bDraggingWindow = false;
    wxWindow* canvas = m_host.GetCanvas();
    if (canvas && canvas->HasCapture()) canvas->ReleaseMouse();
    if (canvas) canvas->Refresh();
}

bool CPasteWindows::IsActiveFocused() const {
    return m_pDragWindow && m_pDragWindow->IsShown() && wxWindow::FindFocus() == m_pDragWindow;
}

// The caller must already have taken window out of m_open, as only the hidden list is updated
// here.
void CPasteWindows::Hide(std::deque<CPasteWindow*>& list, CPasteWindow* window) {
    window->Hide();
    window->SetActive(false);
    if (window == m_pDragWindow) {
        EndDrag();
        m_pDragWindow = nullptr;
        // The hidden window can no longer take keys, so the focus goes to the canvas.
        if (wxWindow* canvas = m_host.GetCanvas()) canvas->SetFocus();
    }
    // Room is made before the append: with ten windows listed, the front one is destroyed and the
    // new one becomes the tenth.
    if (list.size() >= PASTE_HIDDEN_LIMIT) {
        Destroy(list.front());
        list.pop_front();
    }
    list.push_back(window);
}

bool CPasteWindows::UndoAdd() {
    if (m_open.empty()) return false;
    CPasteWindow* window = m_open.back();
    m_open.pop_back();
    Hide(m_undone, window);
    return true;
}

bool CPasteWindows::RedoAdd() {
    if (m_undone.empty()) return false;
    CPasteWindow* window = m_undone.back();
    m_undone.pop_back();
    m_open.push_back(window);
    window->Show();
    window->Raise();
    return true;
}

bool CPasteWindows::RemoveActive() {
    if (!IsActiveFocused()) return false;
    const auto it = std::find(m_open.begin(), m_open.end(), m_pDragWindow);
    if (it == m_open.end()) return false;
    CPasteWindow* window = *it;
    // Must be taken before the erase, which invalidates the iterator.
    window->m_nRemovedPosition = int(it - m_open.begin());
    m_open.erase(it);
    Hide(m_removed, window);
    return true;
}

bool CPasteWindows::UndoRemove() {
    if (m_removed.empty()) return false;
    CPasteWindow* window = m_removed.back();
    m_removed.pop_back();
    const int position = window->m_nRemovedPosition;
    m_removedPositions.push_back(position);
    // The list may have shrunk since the removal: a window from place 2 is appended when only one
    // is open.
    if (position < 0 || size_t(position) >= m_open.size())
        m_open.push_back(window);
    else
        m_open.insert(m_open.begin() + position, window);
    window->Show();
    window->Raise();
    return true;
}

// Finds the window by its recorded place, not by pointer, so it relies on m_open being as
// UndoRemove left it.
bool CPasteWindows::RedoRemove() {
    if (m_removedPositions.empty()) return false;
    const int position = m_removedPositions.back();
    m_removedPositions.pop_back();
    if (position < 0 || size_t(position) >= m_open.size()) return false;
    CPasteWindow* window = m_open[size_t(position)];
    window->m_nRemovedPosition = position;
    m_open.erase(m_open.begin() + position);
    Hide(m_removed, window);
    return true;
}

// Destroy does not touch the lists, so looping over one is sound and clearing it is left to the
// caller.
void CPasteWindows::DiscardUndone() {
    for (CPasteWindow* window : m_undone) Destroy(window);
    m_undone.clear();
}

void CPasteWindows::DiscardAll() {
    DropOpen();
    DiscardUndone();
    for (CPasteWindow* window : m_removed) Destroy(window);
    m_removed.clear();
    m_removedPositions.clear();
}

// Nothing is dereferenced or destroyed, since a wxWidgets parent deletes its own children.
void CPasteWindows::ForgetAll() {
    m_open.clear();
    m_undone.clear();
    m_removed.clear();
    m_removedPositions.clear();
    m_pDragWindow = nullptr;
    m_bDraggingWindow = false;
}

void CPasteWindows::Destroy(CPasteWindow* window) {
    // Clears the pointer so that no later press or drag reaches a freed window; EndDrag goes first
    // to release the capture.
    if (window == m_pDragWindow) {
        EndDrag();
        m_pDragWindow = nullptr;
    }
    // It may be handling the very event that led here (a shortcut pressed on
    // it): the toolkit frees it once its events are done, or with the canvas.
    window->Hide();
    // Deferred destruction needs the application object; without one the window is deleted at
    // once.
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(window);
    else
        delete window;
}

// The position needs no conversion, as CPasteWindow::OnMouse has already added the window's own
// offset.
void CPasteWindows::OnPasteWindowMouse(CPasteWindow&, wxMouseEvent& event) { m_host.OnCanvasMouse(event); }

bool CPasteWindows::OnPasteWindowKey(const wxKeyEvent& key) { return m_host.RunShortcut(key); }
