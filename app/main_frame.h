// Main frame: the one top-level window with its menu, three dockable toolbars
// (standard, zoom with the zoom box, secondary), the status bar and the pane
// splitter that holds the thumbnail pane (left column) and the image view. It
// keeps the page order while the thumbnail pane is hidden, stores its
// placement and bar layout in the settings store and guards closing.
#pragma once

#include <wx/docview.h>

#include <string>
#include <vector>

class CORVELImageEditorView;
class wxSplitterWindow;

// Zoom modes (the view's m_nZoomMode values).
inline constexpr int ZOOM_EXPLICIT = 0;
inline constexpr int ZOOM_FIT_WIDTH = -1;
inline constexpr int ZOOM_FIT_PAGE = -2;
inline constexpr int ZOOM_ACTUAL_SIZE = -3;

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
    ~CMainFrame() override;

    // Zoom box: shows percent in the given zoom mode (called by the view after
    // every zoom change) and gives back the text it shows.
    void ShowZoom(float percent, int mode);
    std::string GetZoomText() const;
    // The zoom last shown, in percent (m_fZoomPercent).
    float GetZoomPercent() const;
    void SetZoomOnView(float zoom);

    // The window the image view's canvas is created in, and where it is placed.
    wxWindow* GetViewParent();
    void AttachImageView(CORVELImageEditorView* view, wxWindow* canvas);
    CORVELImageEditorView* GetImageView() const;
    // The thumbnail pane's window while it is shown, else null (filled by the
    // thumbnail pane; null until it exists).
    wxWindow* GetThumbnailView() const;
    bool AreThumbnailsShown() const;
    void ShowThumbnails();

    // Page order kept while the thumbnail pane is hidden.
    void GetPageOrder(std::vector<int>& order) const;
    void RemoveFromPageOrder(int position);
    int GetRememberedPage() const;
    int GetRememberedItem() const;
    void SetRememberedItem(int item);
    void SetThumbResetPending();

    // Placement, thumbnail pane and control bars from / to the settings store.
    void LoadWindowState();
    void SaveWindowState();

private:
    struct Impl;
    Impl* m_pImpl;  // owned; the toolkit owns the child windows
    wxDECLARE_EVENT_TABLE();
};
