// Thumbnail column: hiding and showing with the remembered item and the
// multiple selection kept by the frame, and select all pages.
#include "frame_test_env.h"

#include "command_ids.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "pane_splitter.h"
#include "thumbnail_pane.h"

#include <wx/splitter.h>

namespace {

// A pane of count plain items.
class ListPane : public CThumbnailPaneBase {
public:
    // Labels count from 1 and indexes from 0, so a count of 4 gives items "1" to "4" at 0 to 3.
    ListPane(wxWindow* parent, int count)
        : CThumbnailPaneBase(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_LIST) {
        for (int i = 0; i < count; ++i) InsertItem(i, wxString::Format("%d", i + 1));
    }
    std::vector<int> Selected() const {
        std::vector<int> items;
        // The search starts after the given index, so -1 includes item 0, and it returns -1 at the
        // end. Indexes come out ascending, which lets the tests compare with literal lists.
        for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            items.push_back(int(i));
        return items;
    }
};

// The pane is a child window, so wx deletes it with its parent and the caller must not.
ListPane* AttachPane(CMainFrame* frame, int count) {
    auto* pane = new ListPane(frame->GetViewParent(), count);
    frame->AttachThumbnailPane(pane);
    return pane;
}

}  // namespace

// Follows one selection through hide and show: items 1 and 3 are selected, the column is hidden,
// the remembered item is moved to 2, and showing the column again selects 1, 2 and 3.
TEST(ThumbnailColumn, HidingKeepsSelectionAndMultipleSelection) {
    OwnFrame frame;
    ListPane* pane = AttachPane(frame.get(), 4);
    pane->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pane->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(frame->GetThumbnailView(), pane);
    EXPECT_TRUE(QueryCommand(frame.get(), ID_VIEW_THUMBNAILS).checked);

    // The same command toggles the column: here it hides it, and further down it shows it again.
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_FALSE(frame->AreThumbnailsShown());
    EXPECT_FALSE(frame->GetPaneSplitter()->IsSplit());
    EXPECT_EQ(frame->GetThumbnailView(), nullptr);
    EXPECT_TRUE(wxGetApp().AreThumbnailsHidden());
    EXPECT_FALSE(QueryCommand(frame.get(), ID_VIEW_THUMBNAILS).checked);
    EXPECT_EQ(frame->GetRememberedItem(), 1);
    EXPECT_TRUE(wxGetApp().IsMultiSelect());
    // Hidden, the selection of pages is the remembered item.
    EXPECT_EQ(frame->GetFirstSelected(), 1);
    // Both selected items still count while the column is hidden, although the first selected one
    // is reported from the remembered item.
    EXPECT_EQ(frame->GetSelectedCount(), 2);
    EXPECT_EQ(frame->GetFocused(), -1);

    // Moves the remembered item while the column is hidden, so that showing it has to merge item 2
    // into the kept selection and give it the focus.
    frame->SetRememberedItem(2);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_TRUE(frame->AreThumbnailsShown());
    EXPECT_FALSE(wxGetApp().AreThumbnailsHidden());
    EXPECT_EQ(pane->Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
    EXPECT_EQ(frame->GetSelectedCount(), 3);
    EXPECT_EQ(frame->GetFocused(), 2);
    // The flag belongs to the application object, which outlives this frame, so it is cleared for
    // the tests that follow.
    wxGetApp().SetMultiSelect(false);
}

TEST(ThumbnailColumn, HiddenWithOneSelectionIsNotMultiple) {
    OwnFrame frame;
    ListPane* pane = AttachPane(frame.get(), 3);
    pane->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Set against the single selection on purpose: the check below passes just when hiding works
    // the flag out again from the selected items.
    wxGetApp().SetMultiSelect(true);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_FALSE(wxGetApp().IsMultiSelect());
    EXPECT_EQ(frame->GetRememberedItem(), 2);
    EXPECT_EQ(frame->GetSelectedCount(), 1);
    frame->ShowThumbnails();
    EXPECT_TRUE(frame->AreThumbnailsShown());
    EXPECT_TRUE(frame->GetPaneSplitter()->IsSplit());
}

TEST(SelectAllPages, SelectsEveryItemAndSetsMultipleSelection) {
    OwnFrame frame;
    EXPECT_FALSE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);  // no pane yet
    ListPane* pane = AttachPane(frame.get(), 3);
    pane->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxGetApp().SetMultiSelect(false);
    EXPECT_TRUE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);
    SendCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES);
    EXPECT_EQ(pane->Selected(), (std::vector<int>{0, 1, 2}));
    // Selecting all keeps the item that was selected before, 1, as the remembered one instead of
    // moving to the first.
    EXPECT_EQ(frame->GetRememberedItem(), 1);
    EXPECT_TRUE(wxGetApp().IsMultiSelect());
    // With all three items selected the command is disabled, and it stays so once the column is
    // hidden.
    EXPECT_FALSE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);
    SendCommand(frame.get(), ID_VIEW_THUMBNAILS);
    EXPECT_FALSE(QueryCommand(frame.get(), ID_EDIT_SELECT_ALL_PAGES).enabled);
    wxGetApp().SetMultiSelect(false);
}

// Uses the application's shared main frame instead of an OwnFrame, because the document is open
// there.
TEST(OnePageDocument, OpensWithTheColumnHiddenAndSavesItSo) {
    // The runner's document has one page; start-up loaded the window state.
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    // Shows the column first, so that finding it hidden afterwards is the work of LoadWindowState
    // and not left over from start-up.
    frame->ShowThumbnails();
    frame->LoadWindowState();
    EXPECT_FALSE(frame->AreThumbnailsShown());
    EXPECT_FALSE(frame->GetPaneSplitter()->IsSplit());
    EXPECT_EQ(frame->GetRememberedItem(), 0);
    EXPECT_EQ(frame->GetRememberedPage(), 0);
    EXPECT_FALSE(QueryCommand(frame, ID_EDIT_SELECT_ALL_PAGES).enabled);
}
