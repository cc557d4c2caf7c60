// What the page and image commands need of the editor: the document's pages
// and their order, the undo history, the view's relayout, page change and
// scroll position, its selection rectangle, paste windows and eraser strokes,
// the selection of pages and the status bar. The image view gives it; tests
// give their own on real files.
#pragma once

#include <string>
#include <vector>

class CEditHistory;
class CPageImage;
class CPageOrder;
class CPageStore;

// The selection rectangle in physical units (screen pixels at the page's true
// size); all four -1 when there is none.
struct CSelectionRect {
    int left = -1, top = -1, right = -1, bottom = -1;
    // All four coordinates 0 or more, and a width and a height other than 0.
    bool IsValid() const {
        return left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && right != left && bottom != top;
    }
};

class IPageCommandHost {
public:
    virtual ~IPageCommandHost() = default;

    virtual CPageStore* GetPageStore() = 0;   // null: no document, the commands do nothing
    virtual CPageOrder& GetPageOrder() = 0;
    virtual CEditHistory& GetHistory() = 0;
    virtual bool IsWorkCopyReady() = 0;

    // The relayout at the current zoom that ends every change of the page;
    // thumbnailSync re-renders the current page's thumbnail.
    virtual void Relayout(bool thumbnailSync) = 0;
    // Makes page (a page-store index) current.
    virtual void GoToPage(int page) = 0;

    // The selection rectangle on the page: the one shown (else none), and
    // whether the selection tool is the one chosen. Hiding it drops it.
    virtual bool IsSelectionShown() = 0;
    virtual CSelectionRect GetSelection() = 0;
    virtual bool IsSelectToolChosen() = 0;
    virtual void HideSelection() = 0;
    // Runs the erase command on the selection rectangle.
    virtual void EraseSelection() = 0;
    // The view's scroll position in content pixels, noted and put back around
    // work on other pages.
    virtual void GetScrollPosition(int& x, int& y) = 0;
    virtual void SetScrollPosition(int x, int y) = 0;
    // Progress of a long command in the status bar; empty clears it.
    virtual void ShowProgress(const std::string& text) = 0;
    // Every thumbnail picture afresh (after a change of several pages).
    virtual void RefreshAllThumbnails() = 0;

    // Paste windows and eraser strokes of the view.
    virtual bool HasPendingPasteWindows() = 0;
    virtual void MergePasteWindows(int flag) = 0;   // 1: the page is marked modified
    virtual void DropPasteWindows() = 0;
    // Draws the pending eraser strokes of image (the current page) into it;
    // firstOnly: only the oldest stroke; remove: the burnt strokes are dropped.
    virtual void BurnStrokes(CPageImage* image, int firstOnly, int remove) = 0;
    // The same for every page with pending strokes, the current page again
    // current afterwards (each other page written back).
    virtual void BurnStrokesOfAllPages(bool remove) = 0;
    // A page is being deleted or cut: leaving the paste windows needs no question.
    virtual bool IsPageOperation() = 0;
    virtual void SetPageOperation(bool active) = 0;
    // The user agreed to merge the paste windows and save at a page change.
    virtual void SetMergeAgreed() = 0;
    // Next and Previous leave the page's selection behind.
    virtual void SetSelectionStale() = 0;

    // The selection of pages, by position in the display order.
    virtual int GetSelectedCount() = 0;
    virtual int GetFirstSelected() = 0;
    virtual int GetFocused() = 0;
    // Every selected position, in list order.
    virtual std::vector<int> GetSelectedPositions() = 0;
    virtual void MoveSelection(int from, int to) = 0;
    // Two or more pages selected.
    virtual bool IsMultiSelection() = 0;
};
