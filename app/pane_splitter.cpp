// Pane host: the splitter's columns and the thumbnail column's visibility.
#include "pane_splitter.h"

#include "frame_settings.h"
#include "orvel_app.h"
#include "thumbnail_pane.h"

#include <algorithm>

// Keeps two columns, thumbnails on the left and the view on the right, each starting as a plain
// placeholder window until ReplaceColumn swaps in the real one. Hiding the thumbnails unsplits the
// window but keeps their pane and width in members, so that showing them again restores both.
CPaneSplitter::CPaneSplitter(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH) {
    const ThumbnailPaneSettings settings = LoadThumbnailPaneSettings();
    m_nColumnWidth = std::max(int(settings.widthPx), THUMBNAIL_MIN_WIDTH);
    SetMinimumPaneSize(THUMBNAIL_MIN_WIDTH);
    // The view keeps the extra width when the frame grows.
    SetSashGravity(0.0);
    m_pThumbnails = new wxWindow(this, wxID_ANY);
    m_pView = new wxWindow(this, wxID_ANY);
    SplitVertically(m_pThumbnails, m_pView, m_nColumnWidth);
    wxGetApp().SetThumbnailsHidden(false);
}

bool CPaneSplitter::IsThumbnailColumnShown() const { return IsSplit(); }

void CPaneSplitter::ShowThumbnailColumn(bool show, int item) {
    // A repeated hide must stop here: the sash of an unsplit window reads 0, so the remembered
    // width would fall to the minimum.
    if (show == IsThumbnailColumnShown()) return;
    if (show) {
        wxGetApp().SetThumbnailsHidden(false);
        SplitVertically(m_pThumbnails, m_pView, m_nColumnWidth);
        if (CThumbnailPaneBase* pane = GetThumbnailPane())
            pane->RestoreSelection(item < 0 ? 0 : item, wxGetApp().IsMultiSelect());
    } else {
        // Read before Unsplit, which resets the sash position.
        m_nColumnWidth = std::max(GetSashPosition(), THUMBNAIL_MIN_WIDTH);
        wxGetApp().SetThumbnailsHidden(true);
        Unsplit(m_pThumbnails);
    }
    UpdateSize();
}

// Null while the column still holds its placeholder.
CThumbnailPaneBase* CPaneSplitter::GetThumbnailPane() const { return dynamic_cast<CThumbnailPaneBase*>(m_pThumbnails); }

int CPaneSplitter::GetThumbnailWidth() const { return m_pThumbnails->GetSize().x; }

void CPaneSplitter::SetThumbnailPane(CThumbnailPaneBase* pane) {
    ReplaceColumn(m_pThumbnails, pane);
}

void CPaneSplitter::SetViewWindow(wxWindow* canvas) { ReplaceColumn(m_pView, canvas); }

void CPaneSplitter::ReplaceColumn(wxWindow*& slot, wxWindow* window) {
    if (!window || window == slot) return;
    wxWindow* old = slot;
    // A hidden thumbnail column is in neither half, so ReplaceWindow cannot be used; the new pane
    // stays hidden until SplitVertically shows it.
    const bool inSplitter = GetWindow1() == old || GetWindow2() == old;
    if (inSplitter) {
        ReplaceWindow(old, window);
    } else {
        window->Hide();
    }
    slot = window;
    // ReplaceWindow does not delete the window it takes out.
    old->Destroy();
    UpdateSize();
}
