// The thumbnail pane's selection after the page commands, driven by real keys
// and clicks: after a shortcut, Delete (in the middle and at the end) and its
// undo, a Save that rewrote the page order, and hiding and showing the pane,
// exactly the item of the page in view is selected, the one-page commands
// stay enabled, and a click on another thumbnail selects that one alone.
#include "command_ids.h"
#include "image_view.h"
#include "key_session.h"
#include "main_frame.h"
#include "page_order.h"
#include "page_store.h"
#include "thumbnail_view.h"

namespace {

const std::vector<int> kOnePageCommands = {ID_ROTATE_RIGHT, ID_IMAGE_AUTO_DESKEW, ID_EDIT_DELETE_ITEM};

// The one-page commands and the navigation that item's place allows.
void ExpectCommandsFollow(KeySession& t, int item) {
    for (const int id : kOnePageCommands) EXPECT_TRUE(t.Enabled(id)) << id;
    const int last = t.Order().GetCount() - 1;
    EXPECT_EQ(t.Enabled(ID_PAGE_NEXT), item < last);
    EXPECT_EQ(t.Enabled(ID_PAGE_PREVIOUS), item > 0);
}

void ExpectOnlySelected(KeySession& t, int item) {
    EXPECT_EQ(t.Selected(), std::vector<int>{item});
    EXPECT_EQ(t.Focused(), item);
    EXPECT_EQ(t.CurrentPage(), t.Order().PageAt(item));
    ExpectCommandsFollow(t, item);
}

}  // namespace

TEST_F(KeySession, AClickAfterAShortcutInThePaneSelectsTheClickedThumbnailAlone) {
    Open(4);
    ClickThumbnail(0);
    Press(WXK_PAGEDOWN, wxMOD_CONTROL);
    ExpectOnlySelected(*this, 1);
    ClickThumbnail(3);
    ExpectOnlySelected(*this, 3);
}

TEST_F(KeySession, AfterDeleteTheFollowerIsTheOneSelectedAndAfterUndoClicksSelectOneThumbnail) {
    Open(4);
    struct Case {
        int deleted;   // item whose page Del deletes
        int follower;  // item selected and shown afterwards
    };
    // A page in the middle, then the last one.
    for (const Case c : {Case{1, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.deleted);
        ClickThumbnail(c.deleted);
        script.QueueAnswer(IDYES);
        Press(WXK_DELETE);
        ASSERT_EQ(Order().GetCount(), 3);
        ExpectOnlySelected(*this, c.follower);
        for (const int item : {0, 2, c.follower}) {
            ClickThumbnail(item);
            ExpectOnlySelected(*this, item);
        }

        Press('Z', wxMOD_CONTROL);
        ASSERT_EQ(Order().GetCount(), 4);
        EXPECT_EQ(Selected().size(), 1u);
        ClickThumbnail(2);
        ExpectOnlySelected(*this, 2);
        ClickThumbnail(c.deleted);
        ExpectOnlySelected(*this, c.deleted);
    }
    EXPECT_EQ(ShownMessages(), (std::vector<int>{135, 135}));
}

TEST_F(KeySession, AfterASaveThatChangedThePageOrderThePageInViewStaysSelected) {
    Open(3);
    ClickThumbnail(0);
    Press(WXK_PAGEDOWN, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(Order().GetOrder(), (std::vector<int>{1, 0, 2}));
    const KitBitmap shown = CopyOf(*s.Store()->GetPage()->GetBitmap());
    Press('S', wxMOD_CONTROL);
    ASSERT_FALSE(Order().IsChanged());
    EXPECT_FALSE(s.Store()->IsModified());
    // The first page now stands second in the saved document, and stays in view.
    EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), shown));
    ExpectOnlySelected(*this, 1);
    Press(WXK_PAGEDOWN, wxMOD_CONTROL);
    ExpectOnlySelected(*this, 2);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(KeySession, ThePaneShownAgainSelectsThePageTurnedToWhileItWasHidden) {
    Open(4);
    ClickThumbnail(1);
    Press(WXK_F4);
    ASSERT_FALSE(s.Frame()->AreThumbnailsShown());
    Press(WXK_END, wxMOD_CONTROL);
    ASSERT_EQ(CurrentPage(), 3);
    Press(WXK_F4);
    ASSERT_TRUE(s.Frame()->AreThumbnailsShown());
    ExpectOnlySelected(*this, 3);
}
