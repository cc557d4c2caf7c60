// What the image view needs of the program around it, given by the main
// frame: the application's state (working copy, document number, paths,
// printer), the thumbnail column, the selection of pages (the pane's while it
// is shown, else the item the frame remembers), the menu shortcuts and the
// window titles.
// Positions are 0-based places in the display order.
#pragma once

#include "print_job_settings.h"
#include "save_host.h"

#include <wx/cmndata.h>

#include <string>
#include <vector>

class wxKeyEvent;
class wxView;
class wxWindow;

class IPageSelection {
public:
    virtual ~IPageSelection() = default;
    // Selected positions; without the pane 1, or 2 while a multiple selection is kept.
    virtual int GetSelectedCount() = 0;
    // The first selected position (without the pane the remembered one), -1 for none.
    virtual int GetFirstSelected() = 0;
    // The focused position of the pane; -1 without the pane.
    virtual int GetFocused() = 0;
    // Every selected position in list order; without the pane the ones kept
    // when it was hidden.
    virtual std::vector<int> GetSelectedPositions() = 0;
    // Makes position the one selected and focused (from, when not -1, loses
    // both) and keeps it in sight. The page is not made current.
    virtual void MoveSelection(int from, int to) = 0;
    // Sets the pane's pending target (m_nThumbTargetPage) to position, then
    // selects and focuses it; exclusive first clears every other item.
    virtual void SelectThumbnail(int position, bool exclusive) = 0;
};

class IViewShell : public IPageSelection {
public:
    // The window the view's canvas is made in, and where it is placed.
    virtual wxWindow* GetViewParent() = 0;
    virtual void AttachImageView(wxView* view, wxWindow* canvas) = 0;
    // The view is going: the shell forgets it.
    virtual void DetachImageView(wxView* view) = 0;

    virtual bool IsWorkCopyReady() = 0;
    // Printing every page without a window (the command line's print mode).
    virtual bool IsPrintMode() = 0;
    virtual bool IsCopyFailed() = 0;
    // The exit code the program ends with; negative while it is not ending.
    virtual int GetExitCode() = 0;
    virtual int GetDocNumber() = 0;
    // The image file named on the command line.
    virtual std::string GetFilePath() = 0;
    virtual std::string GetTitleText() = 0;
    virtual CPrintJobSettings GetPrintJobSettings() = 0;
    virtual wxPrintData GetPrintData() = 0;
    virtual SaveSettingCheck CheckImportPdfSetting() = 0;

    virtual bool AreThumbnailsShown() = 0;
    virtual void ShowThumbnails() = 0;
    // Every item again in the display order, nothing selected; or only every picture afresh.
    virtual void RebuildThumbnails() = 0;
    virtual void RefreshAllThumbnails() = 0;
    // The text the zoom box shows now.
    virtual std::string GetZoomText() = 0;
    // Runs the menu command whose shortcut key is (nothing when it is
    // disabled); false when key is no menu shortcut.
    virtual bool RunShortcut(const wxKeyEvent& key) = 0;
    // The frame and document titles for the document file at path.
    virtual void ShowDocumentTitle(const std::string& path) = 0;
};
