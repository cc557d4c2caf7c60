// What the thumbnail pane needs of the program around it, given by the main
// frame: the document's pages and their display order, the page change a
// click asks for, the undo step of a drag, the pending target item
// (m_nThumbTargetPage), and where its commands, its shortcut keys and its
// context menu go.
#pragma once

class CPageOrder;
class CPageStore;
class wxEvtHandler;
class wxKeyEvent;
class wxWindow;

class IThumbnailHost {
public:
    virtual ~IThumbnailHost() = default;
    virtual CPageStore* GetPageStore() = 0;   // null while no document is open
    virtual CPageOrder* GetPageOrder() = 0;   // null while no document is open
    // Makes page (a page-store index) current in the image view.
    virtual void GoToPage(int page) = 0;
    // The image view has shown its page once: the first paint waits for no picture.
    virtual bool IsPageShown() = 0;
    // Hides the image view's selection rectangle.
    virtual void HideSelection() = 0;
    // Records the undo step of a drag that moves the page at position from to
    // position to, ending the redo branch first; false when none was recorded
    // (the move is then not made).
    virtual bool RecordPageMove(int from, int to) = 0;
    // Paste windows float on the image view's page and no page is being
    // deleted or cut: leaving the page needs the user's word.
    virtual bool ArePastesPending() = 0;
    // Asks it (message 198): true and the merge agreed on Yes; false and the
    // agreement withdrawn otherwise.
    virtual bool AgreeToLeavePastes() = 0;
    virtual int GetThumbTargetPage() = 0;
    virtual void SetThumbTargetPage(int position) = 0;
    // The image view, which takes the pane's commands first; null without one.
    virtual wxEvtHandler* GetCommandTarget() = 0;
    // The window that owns the context menu, so that its commands reach the view.
    virtual wxWindow* GetMenuOwner() = 0;
    // Runs the menu command whose shortcut key is (nothing when it is
    // disabled); false when key is no menu shortcut.
    virtual bool RunShortcut(const wxKeyEvent& key) = 0;
};
