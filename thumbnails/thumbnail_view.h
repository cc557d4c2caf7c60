// Thumbnail pane: one vertical column of numbered 120 x 120 page pictures in
// the splitter's left column. Item i shows the page whose page-store index is
// its item data (the display order). Clicks and paging keys make the page
// current in the image view; commands the pane receives go to the view first.
#pragma once

#include "thumbnail_pane.h"

#include <memory>
#include <vector>

class CORVELImageEditorView;
class CPageStore;
class wxImageList;
class wxMenu;

class CThumbnailView : public CThumbnailPaneBase {
public:
    explicit CThumbnailView(wxWindow* parent);

    // Full build for a newly opened document: item 0 selected and focused.
    void OnInitialUpdate();
    // Rebuilds every item in the plain order; nothing selected.
    void RebuildThumbnails();
    // Rebuilds every item and selects and focuses item m_nThumbTargetPage.
    void RebuildAndSelectPending();
    // Rebuilds with item j showing page order[j]; nothing selected.
    void RebuildThumbnailsInOrder(const std::vector<int>& order);
    // Re-renders the picture of the item showing page (a page-store index).
    void RefreshPageThumbnail(int page);
    // Re-renders every picture in one batch (after a save burnt edits into pages).
    void RefreshAllThumbnails();
    // Drops the item of page after the store dropped the page, renumbers the
    // captions, selects a neighbour and shows its page.
    void RemovePageThumbnail(int page);
    // Exchanges the pictures and pages of items a and b and selects b.
    void SwapThumbnails(int a, int b);
    // Moves the focused item one place: direction 1 forward, 0 back.
    void MoveFocusedPage(int direction);
    // Sets every item's page to its position.
    void ResetDisplayOrder() override;
    int GetThumbPageCount() const;

    // The context menu for the selection: the pane's menu with nothing
    // selected, the pages' menu otherwise. screen is where it opens (screen
    // pixels); wxDefaultPosition (asked for by keyboard) is replaced by the
    // selected item's icon centre, kept within the pane. Null without the bundle.
    std::unique_ptr<wxMenu> MakeContextMenu(wxPoint& screen) const;

    // Pictures not rendered yet render at idle time, those in view first.
    bool HasPendingThumbnails() const;
    // Renders every picture still pending now.
    void RenderPendingThumbnails();

private:
    CORVELImageEditorView* GetImageView() const;
    CPageStore* GetPageStore() const;
    // Deletes the items and makes count new ones with captions and unrendered
    // pictures; item data is the position.
    void ResetItems(int count);
    // Renders the pages of items into their pictures in one batch; false
    // when any of them failed.
    bool RenderItems(const std::vector<int>& items);
    // Renders the pending pictures of the items in view.
    void RenderVisibleItems();
    // Renders the pending pictures of items first to last, in one batch.
    void RenderPendingIn(int first, int last);
    void RenumberCaptions();
    void ReportRenderFailure();
    void GoToItemPage(int item);

    void OnIdle(wxIdleEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnItemChanged(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    bool TryBefore(wxEvent& event) override;

    wxImageList* m_pImages = nullptr;   // owned by the list control
    std::vector<bool> m_pending;        // per item: picture not rendered yet
    int m_nPageCount = 0;
    int m_nLastNotifiedItem = -1;
    bool m_bFailureReported = false;    // one message per build, not one per page
};
