// Erasing the selection rectangle: on the current page (one image undo step),
// on the selected pages and on every page (one page-set undo step each), with
// their questions (messages 170, 154, 155), the refusal without a selection
// or with another tool than the selection tool (171), and the progress of the
// multi-page forms in the status bar under the wait cursor.
#pragma once

#include "page_command_host.h"

#include <vector>

class CPageImage;

// Whites out the selection (physical units) on image: the image-pixel
// rectangle from (left / fx, top / fy) to (right / fx + 1, bottom / fy + 1),
// with fx and fy the screen-to-page dpi ratios, each quotient truncated. True
// when it covers part of the page, which is then marked modified; otherwise
// nothing changes.
bool EraseSelectionOnPage(CPageImage& image, const CSelectionRect& selection);

class CEraseSelectionCommand {
public:
    explicit CEraseSelectionCommand(IPageCommandHost& host) : m_host(host) {}
    CEraseSelectionCommand(const CEraseSelectionCommand&) = delete;
    CEraseSelectionCommand& operator=(const CEraseSelectionCommand&) = delete;

    // ID_ERASE_SELECTION, ID_ERASE_SELECTION_SELECTED_PAGES, ID_ERASE_SELECTION_ALL_PAGES.
    void EraseOnCurrentPage();
    void EraseOnSelectedPages();
    void EraseOnAllPages();

    bool CanEraseOnCurrentPage();
    bool CanEraseOnSelectedPages();
    bool CanEraseOnAllPages();

private:
    // The erase on the current page once the selection is known.
    void EraseCurrent(const CSelectionRect& selection);
    // The multi-page forms once their pages (page-store indexes) are known:
    // one page-set undo step, unless no page changed.
    void EraseOnPageSet(const std::vector<int>& pages, const CSelectionRect& selection);
    // Erases on the current page and on each of pages; a page that cannot be
    // read or written back ends the walk with its message. changed tells
    // whether any page changed.
    void EraseOnPages(const std::vector<int>& pages, const CSelectionRect& selection, bool& changed);
    // The selection to erase: the one shown, with the selection tool chosen.
    bool HasErasableSelection(const CSelectionRect& selection);

    IPageCommandHost& m_host;
    bool m_bNoConfirm = false;  // the next erase on the current page asks nothing
};
