// Thumbnail pane: one vertical column of numbered 120 x 120 page pictures in
// the splitter's left column. Item i shows the page at position i of the
// document's page-order model, which the pane listens to: a new order builds
// the items anew, an exchange swaps two pictures, a removal drops an item.
// Clicks and paging keys make the page current in the image view; commands
// the pane receives go to the view first. The pane paints its items: each
// picture with its caption centred under it, and the drag marker while a
// thumbnail is dragged to a new place (CThumbnailDrag).
#pragma once

#include "page_order.h"
#include "pane_drag_host.h"
#include "thumbnail_drag.h"
#include "thumbnail_pane.h"

#include <wx/bitmap.h>

#include <memory>
#include <vector>

class CPageStore;
class IThumbnailHost;
class wxMenu;

class CThumbnailView : public CThumbnailPaneBase, public IPageOrderListener {
public:
    CThumbnailView(wxWindow* parent, IThumbnailHost& host);

    // Full build for a newly opened document: item 0 selected and focused,
    // pictures at idle time; from now on the pane follows the document's page order.
    void OnInitialUpdate();
    // Rebuilds every item in the display order; the item of the page in view
    // is selected and focused.
    void RebuildThumbnails();
    // Re-renders the picture of the item showing page (a page-store index).
    void RefreshPageThumbnail(int page);
    // Re-renders every picture (after a save burnt edits into pages) at idle
    // time, those in view first.
    void RefreshAllThumbnails();
    int GetThumbPageCount() const;

    // The page-order model changed.
    void OnPageOrderChanged(const CPageOrderChange& change) override;

    // The context menu for the selection: the pane's menu with nothing
    // selected, the pages' menu otherwise. screen is where it opens (screen
    // pixels); wxDefaultPosition (asked for by keyboard) is replaced by the
    // selected item's icon centre, kept within the pane. Null without the bundle.
    std::unique_ptr<wxMenu> MakeContextMenu(wxPoint& screen) const;

    // What item shows: its caption ("3/12") and its picture.
    wxString GetCaption(int item) const;
    wxBitmap GetPicture(int item) const;

    // Pictures not rendered yet render at idle time, those in view first.
    bool HasPendingThumbnails() const;
    // Renders every picture still pending now.
    void RenderPendingThumbnails();

    // Where an item's picture sits in its cell (client pixels): centred, at the top.
    wxRect PictureRect(const wxRect& cell) const;
    const CThumbnailDrag& GetDrag() const { return m_drag; }

private:
    CPageStore* GetPageStore() const;
    // The page at item (its position in the display order); -1 for none.
    int PageOfItem(int item) const;
    // Drops item, whose page left the document, and renumbers the captions.
    void RemoveItem(int item);
    // A new item at item for a page that came (back) into the document: its
    // picture alone is rendered, at idle time; the others keep theirs.
    void InsertItemAt(int item);
    // Exchanges the pictures of items a and b and selects b.
    void SwapItems(int a, int b);
    // The picture of item from goes to item to, those between one place
    // towards from; to is selected.
    void MoveItem(int from, int to);
    // Deletes the items and makes count new ones with unrendered pictures.
    void ResetItems(int count);
    // Renders the pages of items into their pictures in one batch; false
    // when any of them failed.
    bool RenderItems(const std::vector<int>& items);
    // The items whose cells meet area (client pixels): first to last, none
    // when first > last; with item 0's cell and the distance between cells.
    struct CItemSpan {
        int first = 0;
        int last = -1;
        wxRect firstCell;
        int pitch = 0;
    };
    CItemSpan ItemsIn(const wxRect& area) const;
    // Renders the pending pictures of the items in view.
    void RenderVisibleItems();
    // Renders the pending pictures of items first to last, in one batch.
    void RenderPendingIn(int first, int last);
    static wxString CaptionOf(int item, int count);
    // The one blank image every item has, which sizes the cells.
    void SetCellImage();
    void ReportRenderFailure();
    void GoToItemPage(int item);
    // Paste windows are pending: the page may be left only when the user
    // agrees; otherwise the current page's item is selected again.
    bool MayLeavePage();

    void OnIdle(wxIdleEvent& event);
    void OnPaintItems(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnItemChanged(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    bool TryBefore(wxEvent& event) override;

    IThumbnailHost& m_host;             // the main frame; outlives the pane
    std::vector<wxBitmap> m_pictures;   // per item, in display order
    std::vector<bool> m_pending;        // per item: picture not rendered yet
    int m_nPageCount = 0;
    bool m_bFailureReported = false;    // one message per build, not one per page
    CPaneDragHost m_dragHost{*this, m_host};
    CThumbnailDrag m_drag{m_dragHost};  // after the list control exists
};
