// Main frame: the one top-level window with its menu, three dockable toolbars
// (standard, zoom with the zoom box, secondary), the status bar and the pane
// splitter that holds the thumbnail pane (left column) and the image view. It
// is the shell the view and the pane reach the program through, listens to the
// view's announcements, keeps the selected item while the thumbnail pane is
// hidden, stores its placement and bar layout in the settings store and
// guards closing.
#pragma once

#include "control_bar_store.h"
#include "thumbnail_host.h"
#include "view_listener.h"
#include "view_shell.h"
#include "zoom_modes.h"

#include <wx/accel.h>
#include <wx/aui/framemanager.h>
#include <wx/docview.h>

#include <memory>
#include <string>
#include <vector>

class CORVELImageEditorView;
class CStatusFields;
class CPaneSplitter;
class CThumbnailView;
class CThumbnailPaneBase;
class CViewToolBar;
class wxAuiToolBar;
class wxMenuBar;
class wxSplitterWindow;
class wxStatusBar;
struct WindowPlacement;

// The control-bar records' profile under the settings store's Profile key.
inline constexpr const char* CONTROL_BARS_PROFILE = "Control Bars State";
// While closing, the working copy is looked for at this interval.
inline constexpr int CLOSE_WAIT_INTERVAL_MS = 500;

// The menu and toolbar commands whose handlers are not built yet: each is
// disabled wherever it appears. A command leaves this list when it is built.
const std::vector<int>& CommandsNotBuilt();

class CMainFrame : public wxDocParentFrame, public IViewShell, public IThumbnailHost, public IViewListener {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
    ~CMainFrame() override;

    // In print mode raising the frame leaves it hidden: the document manager
    // raises the frame when the document opens, and GTK would map it then.
    void Raise() override;

    // Zoom box: shows percent in the given zoom mode (after every zoom change
    // of the view) and gives back the text it shows.
    void ShowZoom(float percent, int mode);
    std::string GetZoomText() override;
    // The zoom last shown, in percent (m_fZoomPercent).
    float GetZoomPercent() const;
    void SetZoomOnView(float zoom);
    // Gives the keyboard focus to the image view (after Enter in the zoom box).
    void FocusImageView();

    // The window the image view's canvas is created in, and where it is
    // placed; the frame and the pane then listen to the view.
    wxWindow* GetViewParent() override;
    void AttachImageView(wxView* view, wxWindow* canvas) override;
    void DetachImageView(wxView* view) override;
    CORVELImageEditorView* GetImageView() const;
    // The thumbnail pane's window while it is shown, else null (null until
    // the thumbnail pane exists).
    wxWindow* GetThumbnailView() const;
    CThumbnailPaneBase* GetThumbnailPane() const;
    // Puts the thumbnail pane (created with GetViewParent() as its parent) in
    // the left column in place of its placeholder.
    void AttachThumbnailPane(CThumbnailPaneBase* pane);
    bool AreThumbnailsShown() override;
    void ShowThumbnails() override;

    // The item kept while the thumbnail pane is hidden, and its page.
    int GetRememberedPage() const;
    int GetRememberedItem() const;
    void SetRememberedItem(int item);

    // The shell of the image view.
    bool IsWorkCopyReady() override;
    bool IsPrintMode() override;
    bool IsCopyFailed() override;
    int GetExitCode() override;
    int GetDocNumber() override;
    std::string GetFilePath() override;
    std::string GetTitleText() override;
    CPrintJobSettings GetPrintJobSettings() override;
    wxPrintData GetPrintData() override;
    SaveSettingCheck CheckImportPdfSetting() override;
    void RebuildThumbnails() override;
    void RefreshAllThumbnails() override;
    void ShowDocumentTitle(const std::string& path) override;
    // The selection of pages: the pane's while it is shown, else the remembered item.
    int GetSelectedCount() override;
    int GetFirstSelected() override;
    int GetFocused() override;
    std::vector<int> GetSelectedPositions() override;
    void MoveSelection(int from, int to) override;
    void SelectThumbnail(int position, bool exclusive) override;

    // The host of the thumbnail pane.
    CPageStore* GetPageStore() override;
    CPageOrder* GetPageOrder() override;
    void GoToPage(int page) override;
    bool IsPageShown() override;
    void HideSelection() override;
    bool RecordPageMove(int from, int to) override;
    bool ArePastesPending() override;
    bool AgreeToLeavePastes() override;
    int GetThumbTargetPage() override;
    void SetThumbTargetPage(int position) override;
    wxEvtHandler* GetCommandTarget() override;
    wxWindow* GetMenuOwner() override;

    // Runs the menu command whose shortcut key is, as choosing it in the menu
    // would: nothing when it is disabled. False when key is no menu shortcut.
    bool RunShortcut(const wxKeyEvent& key) override;
    // The shortcuts of the menu bar, one per command that has one.
    const std::vector<wxAcceleratorEntry>& GetShortcuts() const { return m_shortcuts; }

    // The view's announcements: the zoom box and the status bar follow the
    // zoom and the page, the pane the pictures.
    void OnZoomChanged(float percent, int mode) override;
    void OnPageChanged(int page, bool pictureChanged) override;
    void OnSelectionChanged(bool shown) override;
    void OnProgress(const std::string& text) override;

    // Placement, thumbnail pane and control bars from / to the settings store.
    void LoadWindowState();
    void SaveWindowState();

    // The bars, by their resource ids (135 standard, 137 zoom, 133 secondary).
    wxAuiToolBar* GetToolBar(int barId) const;
    CViewToolBar* GetViewToolBar() const { return m_wndViewToolBar; }
    wxAuiManager& GetBarManager() { return m_mgr; }
    bool IsBarShown(int barId) const;
    // Shows or hides a toolbar or (AFX_IDW_STATUS_BAR) the status bar.
    void ShowControlBar(int barId, bool show);
    CPaneSplitter* GetPaneSplitter() const { return m_wndSplitter; }

private:
    void CreateToolBars();
    void CollectShortcuts(const wxMenuBar& menuBar);
    void ShowThumbnailColumn(bool show);
    // The status bar's page fields for the view's current page.
    void ShowPageStatus();
    // The thumbnail pane while it is shown, else null; with its pictures.
    CThumbnailPaneBase* GetShownPaneBase() const;
    CThumbnailView* GetShownPane() const;
    // The document's page count through the view, else the pane's item count.
    int GetPageCount() const;
    // The frame's bars as control-bar records and back.
    CRegDockState CollectDockState() const;
    void ApplyDockState(const CRegDockState& state);

    void OnViewBar(wxCommandEvent& event);
    void OnUpdateViewBar(wxUpdateUIEvent& event);
    void OnViewThumbnails(wxCommandEvent& event);
    void OnUpdateViewThumbnails(wxUpdateUIEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnUpdateHelpContents(wxUpdateUIEvent& event);
    void OnSelectAllPages(wxCommandEvent& event);
    void OnUpdateSelectAllPages(wxUpdateUIEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);
    void OnUpdateNotBuilt(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnHelpKey(wxHelpEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void RememberNormalRect();
    // The frame's size in the measure a placement is applied in: the size
    // without the window manager's decorations, plus the decorations the
    // toolkit knew of when the placement was applied.
    wxSize AppliedMeasureSize() const;
    wxSize DecorationsKnown() const;
    void ApplyPlacement(const WindowPlacement& placement);
    // Takes the page order, the first selected item and the multiple selection
    // from the pane before it is hidden.
    void RememberPaneState();

    wxAuiManager m_mgr;                         // lays the bars out around the splitter
    wxStatusBar* m_wndStatusBar = nullptr;      // owned by the toolkit
    std::unique_ptr<CStatusFields> m_statusFields;  // the bar's fields
    int m_bThumbnailsShown = 1;
    CPaneSplitter* m_wndSplitter = nullptr;     // owned by the toolkit
    wxAuiToolBar* m_wndToolBar = nullptr;       // 135, owned by the toolkit
    CViewToolBar* m_wndViewToolBar = nullptr;   // 137, owned by the toolkit
    wxAuiToolBar* m_wndSecondToolBar = nullptr; // 133, owned by the toolkit
    int m_nRememberedItem = 0;                  // position in the display order

    CORVELImageEditorView* m_pView = nullptr;   // not owned (the document's view)
    wxRect m_rcNormal;                          // screen pixels while neither maximised nor minimised
    wxSize m_szAppliedDecorations;              // window manager's frame known at the placement, pixels
    bool m_bClosing = false;                    // the close protocol is waiting
    std::vector<wxAcceleratorEntry> m_shortcuts;  // of the menu bar's commands

    wxDECLARE_CLASS(CMainFrame);
    wxDECLARE_EVENT_TABLE();
};
