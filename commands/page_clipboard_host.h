// What the region and page clipboard commands need of the editor beyond the
// page commands' host: the thumbnail pane, the marks on the desktop's
// clipboard, the paste windows, the Save command, the document's flags and
// the rebuilt thumbnails. The image view gives it; tests give their own.
#pragma once

class IPageClipboardHost {
public:
    virtual ~IPageClipboardHost() = default;

    virtual bool AreThumbnailsShown() = 0;
    virtual void ShowThumbnails() = 0;

    // The page mark this program put on the clipboard ('1' cut, '2' copied),
    // 0 when the clipboard holds anything else.
    virtual char GetPageMark() = 0;
    // Replaces the clipboard's content by mark; false when it could not be set.
    virtual bool PutPageMark(char mark) = 0;
    virtual void EmptyClipboard() = 0;

    // Moves the paste window that has the keyboard focus to the history's
    // removed windows, recording its step; false when no paste window has the focus.
    virtual bool RemoveFocusedPasteWindow() = 0;

    // The Save command as the menu runs it.
    virtual void RunSave() = 0;
    virtual int GetDocNumber() = 0;
    // A one-page document in a single-page format became a multi-page TIFF:
    // once saved, closing tells the suite.
    virtual void SetFormatChanged() = 0;
    // Pages were appended to the working file, which holds the others in
    // display order: the order becomes plain and gains an item for each new
    // page, then the pane's pending target (m_nThumbTargetPage) is set to
    // position target and that item selected alone; false when it failed.
    virtual bool ShowAppendedPagesAndSelect(int target) = 0;
};
