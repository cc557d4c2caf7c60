// Cut, Copy and Paste of the selected rectangle through the desktop's
// clipboard: Cut takes the rectangle with the pending eraser strokes and
// whitens it on the page (an undo step), Copy takes it as it is, and Paste
// opens a paste window with the clipboard's image. A region cut here can be
// pasted once, a copied one, or another program's image, any number of times.
#pragma once

#include "kit_bitmap.h"
#include "page_command_host.h"

class CDesktopClipboard;
class CPasteWindows;
class IPageClipboardHost;

// What the region commands need of the view besides the page commands' host.
class IRegionClipboardHost {
public:
    virtual ~IRegionClipboardHost() = default;
    // A finished selection may be cut or copied (m_bCanCut, m_bCanCopy).
    virtual bool IsCutCopyAllowed() = 0;
    virtual void DisableCutCopy() = 0;
    virtual float GetZoom() = 0;
    virtual CDesktopClipboard& GetClipboard() = 0;
    virtual CPasteWindows& GetPasteWindows() = 0;
};

// The rectangle rect (physical units) of a page of width x height image
// pixels at xres by yres dpi, in image pixels: x / (screen dpi / xres) and
// so on, truncated, clipped to the page. false when nothing is left.
bool PhysicalToImageRect(const CSelectionRect& rect, int width, int height, int xres, int yres, KitRect& pixels);

class CRegionClipboard {
public:
    CRegionClipboard(IPageCommandHost& commands, IPageClipboardHost& pane, IRegionClipboardHost& view)
        : m_commands(commands), m_pane(pane), m_view(view) {}

    void Cut();
    void Copy();
    void Paste();
    bool CanCut();
    bool CanCopy() { return CanCut(); }
    bool CanPaste();

private:
    // At most one page selected while the pane is shown.
    bool IsSinglePage();
    // Puts the selection's rectangle of the current page on the clipboard;
    // pixels receives it in image pixels. false when nothing was put there.
    bool PutSelection(const CSelectionRect& selection, KitRect& pixels);

    IPageCommandHost& m_commands;
    IPageClipboardHost& m_pane;
    IRegionClipboardHost& m_view;
    CSelectionRect m_rcClipboard;    // the rectangle last cut or copied, physical units
    int m_bClipboardOwned = 0;       // the clipboard's image may be pasted
    int m_bLastWasCut = 0;           // it came from Cut: it is pasted once
};
