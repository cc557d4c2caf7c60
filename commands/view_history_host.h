// The image view's side of the undo history: the relayout, page changes and
// thumbnail-pane operations that undo and redo need, carried out on the view,
// its main frame and its thumbnail pane.
#pragma once

#include "edit_history.h"

class CORVELImageEditorView;
class CThumbnailView;

class CViewHistoryHost : public IHistoryHost {
public:
    explicit CViewHistoryHost(CORVELImageEditorView& view) : m_view(view) {}

    CPageStore* GetPageStore() override;
    void ApplyZoom() override;
    void GoToPage(int page) override;
    bool AreThumbnailsShown() override;
    void ShowThumbnails() override;
    std::vector<int> GetDisplayOrder() override;
    void RebuildThumbnailsInOrder(const std::vector<int>& order) override;
    void SwapThumbnails(int first, int second) override;
    int GetPageAtPosition(int position) override;
    void SelectThumbnail(int position, bool exclusive) override;
    void MarkFirstStrokesPending(int count) override;
    void MarkAllStrokesBurnt() override;
    bool ApplySideStep(int kind, bool undo, IHistoryPayload* payload) override;
    void DiscardUndoneSideData() override;
    void DiscardAllSideData() override;

private:
    CThumbnailView* Pane();

    CORVELImageEditorView& m_view;  // owns this host
};
