// Test hosts of the history: the application's side (a private temporary
// folder) and the view's side (the display order as the real model),
// each recording every call it receives.
#pragma once

#include "edit_history.h"
#include "page_order.h"

#include <string>
#include <utility>
#include <vector>

class FilesHost : public IPageStoreHost {
public:
    explicit FilesHost(const std::string& temp) : m_temp(temp) {}
    std::string GetTempPath() const override { return m_temp; }
    int GetProcessId() const override { return 5150; }
    void SetWorkCopyReady() override {}

private:
    std::string m_temp;
};

// The view's side: the display order as the real model, and a record of
// every call, with the page that was current at each relayout.
class ViewHost : public IHistoryHost {
public:
    explicit ViewHost(CPageStore& store) : m_store(store) {}
    CPageStore* GetPageStore() override { return &m_store; }
    void ApplyZoom() override { relayoutPages.push_back(m_store.GetCurPage()); }
    void GoToPage(int page) override {
        goToPages.push_back(page);
        m_store.SelectPage(page, false);
    }
    bool AreThumbnailsShown() override { return shown; }
    void ShowThumbnails() override {
        shown = true;
        ++showCalls;
    }
    CPageOrder& GetPageOrder() override { return pageOrder; }
    void SelectThumbnail(int position, bool exclusive) override { selected.push_back({position, exclusive}); }
    void MarkFirstStrokesPending(int count) override { pendingCounts.push_back(count); }
    void MarkAllStrokesBurnt() override { pendingCounts.push_back(-1); }
    bool ApplySideStep(int kind, bool undo, IHistoryPayload* payload) override {
        sideSteps.push_back({kind, undo, payload});
        return sideStepAvailable;
    }
    void DiscardUndoneSideData() override { ++undoneDiscards; }
    void DiscardAllSideData() override { ++allDiscards; }

    bool shown = true;
    CPageOrder pageOrder;
    std::vector<int> relayoutPages;
    std::vector<int> goToPages;
    std::vector<std::pair<int, bool>> selected;
    std::vector<int> pendingCounts;  // -1: all burnt
    struct Side { int kind; bool undo; IHistoryPayload* payload; };
    std::vector<Side> sideSteps;
    bool sideStepAvailable = true;
    int showCalls = 0, undoneDiscards = 0, allDiscards = 0;

private:
    CPageStore& m_store;
};
