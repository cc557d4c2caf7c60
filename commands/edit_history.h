// Undo and redo history of the image view: two stacks of steps (at most ten
// undo steps), what each kind of step holds, and the restoration of the
// document on undo and redo. A page-set step on a TIFF working file keeps the
// page chain it replaced: while any step keeps one, the working file is only
// appended to, so relinking to that chain brings the pages back. On any other
// working file the step owns a private copy of it, deleted with its step.
#pragma once

#include "page_image.h"
#include "page_store.h"
#include "page_store_host.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CPageOrder;

// Step kinds.
inline constexpr int STEP_IMAGE = 0;          // one page's picture changed: a copy of it
inline constexpr int STEP_PASTE_ADDED = 1;    // a paste window opened; the view keeps it
inline constexpr int STEP_PAGES = 2;          // the page set changed: the store's bookkeeping and its page chain
inline constexpr int STEP_PASTE_DELETED = 3;  // a paste window removed; the view keeps it
inline constexpr int STEP_STROKE = 4;         // an eraser stroke; the view keeps it
inline constexpr int STEP_PAGE_MOVE = 5;      // a thumbnail moved: numbers = [from position, to position]

// The undo stack never holds more steps than this; the redo stack only holds
// what undo took off it.
inline constexpr size_t HISTORY_UNDO_LIMIT = 10;

// Results of Undo and Redo. Any other negative value is the page store's code
// of a page that could not be made current (-3 unreadable, -17 not written
// back); the step then stays where it was and nothing changed.
inline constexpr int HISTORY_DONE = 0;
inline constexpr int HISTORY_EMPTY = 1;          // nothing to undo or redo
inline constexpr int HISTORY_NO_DOCUMENT = 2;    // no page store or no current page; the step stays
inline constexpr int HISTORY_STEP_LOST = -30;    // what the step names (paste, stroke, pane position) is gone; it is dropped
inline constexpr int HISTORY_NO_MEMORY = -31;    // a page or store copy could not be made; the step stays

// What a paste or stroke step carries for the view beyond its kind and page
// (the windows, bitmaps and strokes themselves live in the view's lists). The
// step owns it; undo and redo hand it on to the opposite step.
class IHistoryPayload {
public:
    virtual ~IHistoryPayload() = default;
};

// One step. Everything it points to is its own.
struct CHistoryStep {
    CHistoryStep() = default;
    ~CHistoryStep();  // deletes ownedWorkFile from the disk
    CHistoryStep(const CHistoryStep&) = delete;
    CHistoryStep& operator=(const CHistoryStep&) = delete;

    int page = -1;                       // page-store index current when the step was recorded
    int kind = STEP_IMAGE;
    std::unique_ptr<CPageImage> image;   // STEP_IMAGE: the picture and its edit counter
    std::unique_ptr<CPageStore> store;   // STEP_PAGES: the store's bookkeeping (and, with a file copy, current page)
    CPageChain chain;                    // STEP_PAGES on a TIFF working file: the pages as they were linked
    std::vector<int> numbers;            // STEP_PAGES: page index per thumbnail position; STEP_PAGE_MOVE: [from, to]
    // STEP_PAGES: the one page its command took out (a Delete), or -1. Undo
    // and redo then put back or take out that page alone, and every other
    // thumbnail keeps its picture.
    int removedPage = -1;
    std::unique_ptr<IHistoryPayload> payload;
    // A STEP_PAGES step on a working file that is not a TIFF: the private copy
    // this step owns (the store's working path), or empty once it was handed
    // to the document. Never the document's original file.
    std::string ownedWorkFile;
};

// What only the image view (with its thumbnail pane and side lists) can do.
// Positions are 0-based places in the thumbnail pane; pages are page-store indexes.
class IHistoryHost {
public:
    virtual ~IHistoryHost() = default;
    virtual CPageStore* GetPageStore() = 0;   // null: undo and redo do nothing
    // The relayout that ends every change of the page or the current page
    // (ApplyZoom at the current zoom), re-rendering the current page's thumbnail.
    virtual void ApplyZoom() = 0;
    // Makes the page current as a pick in the thumbnail pane does.
    virtual void GoToPage(int page) = 0;

    virtual bool AreThumbnailsShown() = 0;
    virtual void ShowThumbnails() = 0;
    // The display order the steps restore; the pane shows what is set there.
    virtual CPageOrder& GetPageOrder() = 0;
    // Sets m_nThumbTargetPage to position, then selects and focuses that
    // item; exclusive first clears the selection and focus of every item.
    virtual void SelectThumbnail(int position, bool exclusive) = 0;

    // A picture was restored by undo: the first count strokes of the stroke
    // list (oldest first, whatever their page) are pending again.
    virtual void MarkFirstStrokesPending(int count) = 0;
    // A picture was restored by redo: no stroke is pending.
    virtual void MarkAllStrokesBurnt() = 0;
    // A paste or stroke step: moves the window with its bitmap, or the stroke,
    // between the view's lists (undo: takes it back; redo: puts it back) and
    // repaints. false when what the step refers to is no longer there.
    virtual bool ApplySideStep(int kind, bool undo, IHistoryPayload* payload) = 0;
    // The redo branch ended: destroy the undone paste windows and their bitmaps.
    virtual void DiscardUndoneSideData() = 0;
    // The history was cleared: destroy every paste window (open, undone and
    // removed) with its bitmap and empty the current page's paste list.
    virtual void DiscardAllSideData() = 0;
};

class CEditHistory {
public:
    // files: the temporary folder and the process id. view: the view's side.
    // The destructor uses neither.
    CEditHistory(IPageStoreHost& files, IHistoryHost& view);
    ~CEditHistory();  // every step and every private copy it owns goes
    CEditHistory(const CEditHistory&) = delete;
    CEditHistory& operator=(const CEditHistory&) = delete;

    // Records a step just before a command changes anything: copies image,
    // store (its bookkeeping and page chain; a working file that is not a TIFF
    // to a fresh temporary file that the step owns) and numbers, then pushes
    // it, deleting the oldest step when ten are
    // held. false and nothing recorded when a copy cannot be made or the step
    // lacks its data (STEP_IMAGE needs image, STEP_PAGES store, STEP_PAGE_MOVE
    // two numbers); a failed file copy has also shown message 352, and the
    // command must then not run.
    bool RecordStep(const CPageImage* image, int page, int kind, const CPageStore* store,
                    const std::vector<int>& numbers = {}, std::unique_ptr<IHistoryPayload> payload = nullptr);

    // Records a picture step (STEP_IMAGE) from the copy a command took of the
    // page before it changed it, taking that copy over. A command that may end
    // without a change records this way once it knows the page changed, so
    // that a command that changed nothing leaves the history as it was.
    // false and nothing recorded without a picture.
    bool RecordImageStep(std::unique_ptr<CPageImage> picture, int page);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

    // Deletes the newest undo step without restoring anything (its command failed).
    void PopLastStep();
    // The newest undo step's command took out page and did nothing else.
    void SetLastStepRemovedPage(int page);
    // Deletes every undo step of kind, keeping the others in order.
    void RemoveStepsOfKind(int kind);
    void ClearUndo();
    void ClearRedo();
    // Ends the redo branch before a new step is recorded: the redo steps and
    // the view's undone paste windows go.
    void DiscardRedo();
    // Save and export: both stacks and all the view's paste side data go.
    void ClearHistory();

    // Take the newest step back, or do it again. The view's command handler
    // holds the wait cursor around the call.
    int Undo();
    int Redo();

    using Steps = std::vector<std::unique_ptr<CHistoryStep>>;
    const Steps& GetUndoSteps() const { return m_undo; }  // oldest first
    const Steps& GetRedoSteps() const { return m_redo; }

private:
    int Apply(bool undo);
    int ExchangeImage(CPageStore& store, CHistoryStep& s, CHistoryStep& r, bool undo);
    int ExchangePages(CPageStore& store, CHistoryStep& s, CHistoryStep& r);
    int ExchangeChains(CPageStore& store, CHistoryStep& s, CHistoryStep& r);
    // The pages and order the document shows after a page-set step was undone or redone.
    void ShowPageSet(CPageStore& store, int current, const CHistoryStep& s, CHistoryStep& r);
    // Tells the page store whether a kept chain needs its replaced pages.
    void StepsChanged();
    int MovePage(const CHistoryStep& s, CHistoryStep& r, bool undo);
    int ApplySide(CPageStore& store, CHistoryStep& s, CHistoryStep& r, bool undo);
    void PushUndo(std::unique_ptr<CHistoryStep> step);

    IPageStoreHost& m_files;
    IHistoryHost& m_view;
    Steps m_undo;  // newest at the end
    Steps m_redo;
};
