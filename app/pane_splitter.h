// Pane host of the main frame: a splitter with the thumbnail column on the
// left and the image view's canvas on the right. It hides and shows the
// thumbnail column and tells the application object which state it is in.
// Until the thumbnail pane and the view exist, empty windows hold their places.
#pragma once

#include <wx/splitter.h>

class CThumbnailPaneBase;

// The thumbnail column never shrinks below this width in pixels.
inline constexpr int THUMBNAIL_MIN_WIDTH = 24;

class CPaneSplitter : public wxSplitterWindow {
public:
    // Reads "Show Thumbnail" and "Thumbnail Width": the column's width is the
    // stored one when the pane was shown, else 150 pixels.
    explicit CPaneSplitter(wxWindow* parent);

    // The shown test: the thumbnail column is in the splitter.
    bool IsThumbnailColumnShown() const;
    // Shows or hides the column; showing selects and focuses item (item 0
    // when negative), beside the thumbnails selected before only while a
    // multiple selection is kept.
    void ShowThumbnailColumn(bool show, int item);

    // The left column's window: the thumbnail pane or its placeholder.
    wxWindow* GetThumbnailWindow() const { return m_pThumbnails; }
    // The thumbnail pane, null while only the placeholder is there.
    CThumbnailPaneBase* GetThumbnailPane() const;
    // Width in pixels of the thumbnail column's window (kept while hidden).
    int GetThumbnailWidth() const;
    // Puts pane (a child of this splitter) in the left column in place of
    // the window there, which is destroyed.
    void SetThumbnailPane(CThumbnailPaneBase* pane);

    // Puts canvas (a child of this splitter) in the right column.
    void SetViewWindow(wxWindow* canvas);
    wxWindow* GetViewWindow() const { return m_pView; }

private:
    void ReplaceColumn(wxWindow*& slot, wxWindow* window);

    wxWindow* m_pThumbnails;   // owned by the toolkit (child)
    wxWindow* m_pView;         // owned by the toolkit (child)
    int m_nColumnWidth;        // pixels, applied whenever the column is shown again
};
