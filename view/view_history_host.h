// The image view's side of the undo history: the relayout, page changes, the
// display order and the thumbnail column that undo and redo need, carried out
// on the view, its document and its shell.
#pragma once

#include "edit_history.h"

class CORVELImageEditorView;

class CViewHistoryHost : public IHistoryHost {
public:
    explicit CViewHistoryHost(CORVELImageEditorView& view) : m_view(view) {}

    CPageStore* GetPageStore() override;
    void ApplyZoom() override;
    void GoToPage(int page) override;
    bool AreThumbnailsShown() override;
    void ShowThumbnails() override;
    CPageOrder& GetPageOrder() override;
    void SelectThumbnail(int position, bool exclusive) override;
    void MarkFirstStrokesPending(int count) override;
    void MarkAllStrokesBurnt() override;
    bool ApplySideStep(int kind, bool undo, IHistoryPayload* payload) override;
    void DiscardUndoneSideData() override;
    void DiscardAllSideData() override;

private:
    CORVELImageEditorView& m_view;  // owns this host
};
