// What the page and image commands need of the editor: the document's pages
// and their order, the undo history, the view's relayout and page change, its
// selection rectangle and paste windows, and the selection of pages. The image
// view gives it; tests give their own on real files.
#pragma once

class CEditHistory;
class CPageImage;
class CPageOrder;
class CPageStore;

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

    // The selection rectangle on the page.
    virtual bool IsSelectionShown() = 0;
    virtual void HideSelection() = 0;
    // Runs the erase command on the selection rectangle.
    virtual void EraseSelection() = 0;

    // Paste windows and eraser strokes of the view.
    virtual bool HasPendingPasteWindows() = 0;
    virtual void MergePasteWindows(int flag) = 0;   // 1: the page is marked modified
    virtual void DropPasteWindows() = 0;
    virtual void BurnStrokes(CPageImage* image, int firstOnly, int remove) = 0;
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
    virtual void MoveSelection(int from, int to) = 0;
    // Two or more pages selected.
    virtual bool IsMultiSelection() = 0;
};
