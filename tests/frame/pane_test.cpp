// Thumbnail column: hiding and showing with the page order, the remembered
// item and the multiple selection kept by the frame, and select all pages.
#include "frame_test_env.h"

#include "command_ids.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "pane_splitter.h"
#include "thumbnail_pane.h"

#include <wx/splitter.h>

namespace {

// A pane whose items carry the given page indices, as the thumbnail pane's do.
class ListPane : public CThumbnailPaneBase {
public:
    ListPane(wxWindow* parent, const std::vector<int>& pages)
        : CThumbnailPaneBase(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_LIST) {
        for (size_t i = 0; i < pages.size(); ++i) {
            InsertItem(long(i), wxString::Format("%d", pages[i] + 1));
            SetItemData(long(i), pages[i]);
        }
    }
    void ResetDisplayOrder() override {
        ++m_nResets;
        for (int i = 0; i < GetItemCount(); ++i) SetItemData(i, i);
    }
    int Resets() const { return m_nResets; }
    std::vector<int> Selected() const {
        std::vector<int> items;
        for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            items.push_back(int(i));
        return items;
    }

private:
    int m_nResets = 0;
};

ListPane* AttachPane(CMainFrame* frame, const std::vector<int>& pages) {
    auto* pane = new ListPane(frame->GetViewParent(), pages);
    frame->AttachThumbnailPane(pane);
    return pane;
}

std::vector<int> PageOrder(CMainFrame* frame) {
    std::vector<int> order;
    frame->GetPageOrder(order);
    return order;
}

}  // namespace

TEST(ThumbnailColumn, HidingKeepsOrderSelectionAndMultipleSelection) {
    OwnFrame frame;
    ListPane* pane = AttachPane(frame.get(), {2, 0, 1, 3});
    pane->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pane->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(frame->GetThumbnailView(), pane);
    EXPECT_TRUE(QueryCommand(frame.get(), ID_VIEW_THUMBNAILS).checked);

    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_FALSE(frame->AreThumbnailsShown());
    EXPECT_FALSE(frame->GetPaneSplitter()->IsSplit());
    EXPECT_EQ(frame->GetThumbnailView(), nullptr);
    EXPECT_TRUE(wxGetApp().AreThumbnailsHidden());
    EXPECT_FALSE(QueryCommand(frame.get(), ID_VIEW_THUMBNAILS).checked);
    EXPECT_EQ(PageOrder(frame.get()), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(frame->GetRememberedItem(), 1);
    EXPECT_EQ(frame->GetRememberedPage(), 0);
    EXPECT_TRUE(wxGetApp().IsMultiSelect());

    // Save rewrote the file in display order while the pane was hidden.
    frame->SetThumbResetPending();
    frame->SetRememberedItem(2);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_TRUE(frame->AreThumbnailsShown());
    EXPECT_FALSE(wxGetApp().AreThumbnailsHidden());
    EXPECT_EQ(pane->Resets(), 1);
    EXPECT_EQ(pane->Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
    // The reset is done once.
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_EQ(pane->Resets(), 1);
    wxGetApp().SetMultiSelect(false);
}

TEST(ThumbnailColumn, HiddenWithOneSelectionIsNotMultiple) {
    OwnFrame frame;
    ListPane* pane = AttachPane(frame.get(), {0, 1, 2});
    pane->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxGetApp().SetMultiSelect(true);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_FALSE(wxGetApp().IsMultiSelect());
    EXPECT_EQ(frame->GetRememberedPage(), 2);
    frame->ShowThumbnails();
    EXPECT_TRUE(frame->AreThumbnailsShown());
    EXPECT_TRUE(frame->GetPaneSplitter()->IsSplit());
}

TEST(PageOrder, RemovingRenumbersTheLaterPages) {
    const struct {
        int position;
        std::vector<int> after;
    } cases[] = {
        {0, {0, 1, 2}},     // page 2 removed: 3 becomes 2
        {1, {1, 0, 2}},     // page 0 removed: every page moves down
        {3, {2, 0, 1}},     // the last page removed
        {4, {2, 0, 1, 3}},  // no such position
        {-1, {2, 0, 1, 3}},
    };
    for (const auto& c : cases) {
        OwnFrame frame;
        AttachPane(frame.get(), {2, 0, 1, 3});
        SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
        frame->RemoveFromPageOrder(c.position);
        EXPECT_EQ(PageOrder(frame.get()), c.after) << c.position;
    }
}

TEST(PageOrder, RememberedPageIsTheEntryAtTheRememberedItem) {
    OwnFrame frame;
    AttachPane(frame.get(), {3, 1, 0, 2});
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    const struct {
        int item;
        int page;
    } cases[] = {{0, 3}, {3, 2}, {-1, -1}, {4, -1}};
    for (const auto& c : cases) {
        frame->SetRememberedItem(c.item);
        EXPECT_EQ(frame->GetRememberedPage(), c.page) << c.item;
    }
    std::vector<int> appended = {9};
    frame->GetPageOrder(appended);
    EXPECT_EQ(appended, (std::vector<int>{9, 3, 1, 0, 2}));
}

TEST(SelectAllPages, SelectsEveryItemAndSetsMultipleSelection) {
    OwnFrame frame;
    EXPECT_FALSE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);  // no pane yet
    ListPane* pane = AttachPane(frame.get(), {1, 0, 2});
    pane->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxGetApp().SetMultiSelect(false);
    EXPECT_TRUE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);
    EXPECT_EQ(PageOrder(frame.get()), (std::vector<int>{1, 0, 2}));
    SendCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES);
    EXPECT_EQ(pane->Selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(frame->GetRememberedItem(), 1);
    EXPECT_TRUE(wxGetApp().IsMultiSelect());
    EXPECT_FALSE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_FALSE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);
    wxGetApp().SetMultiSelect(false);
}

TEST(OnePageDocument, OpensWithTheColumnHiddenAndSavesItSo) {
    // The runner's document has one page; start-up loaded the window state.
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    frame->ShowThumbnails();
    frame->LoadWindowState();
    EXPECT_FALSE(frame->AreThumbnailsShown());
    EXPECT_FALSE(frame->GetPaneSplitter()->IsSplit());
    EXPECT_EQ(PageOrder(frame), (std::vector<int>{0}));
    EXPECT_EQ(frame->GetRememberedPage(), 0);
    EXPECT_FALSE(QueryCommand(frame, ID_EDIT_SELECT_ALL_PAGES).enabled);
}
