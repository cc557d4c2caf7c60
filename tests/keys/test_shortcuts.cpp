// The menu shortcuts pressed as a user presses them, with the page focused
// (after a click on it) and with the thumbnail pane focused (after a click on
// a thumbnail): each reaches its command, or none when the command is
// disabled, and the pane's selection follows the page shown.
#include "command_ids.h"
#include "image_view.h"
#include "mouse_tool.h"
#include "tool_controller.h"
#include "key_session.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "thumbnail_view.h"
#include "zoom_modes.h"

#include <wx/uiaction.h>

#include <functional>

namespace {

enum class Focus { Page, Pane };

const char* NameOf(Focus focus) { return focus == Focus::Page ? "page" : "pane"; }

struct Shortcut {
    const char* name;
    int key;
    int modifiers;
    int startItem;                 // clicked first; its page is current
    std::vector<int> commands;     // what the key reaches (empty: nothing runs)
    std::function<void(KeySession&)> check;
};

// Page i of the fixture shows at item i while the order is plain.
void ExpectPageShownAndSelected(KeySession& t, int item) {
    EXPECT_EQ(t.CurrentPage(), t.Order().PageAt(item));
    EXPECT_EQ(t.Selected(), std::vector<int>{item});
    EXPECT_EQ(t.Focused(), item);
}

void ExpectSize(KeySession& t, int width, int height) {
    const CPageImage* page = t.s.Store()->GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), width);
    EXPECT_EQ(page->GetHeight(), height);
}

std::vector<Shortcut> Shortcuts() {
    const int ctrl = wxMOD_CONTROL, ctrlShift = wxMOD_CONTROL | wxMOD_SHIFT;
    return {
        {"Ctrl+PgDn", WXK_PAGEDOWN, ctrl, 1, {ID_PAGE_NEXT}, [](KeySession& t) { ExpectPageShownAndSelected(t, 2); }},
        {"Ctrl+PgUp", WXK_PAGEUP, ctrl, 2, {ID_PAGE_PREVIOUS}, [](KeySession& t) { ExpectPageShownAndSelected(t, 1); }},
        {"Ctrl+End", WXK_END, ctrl, 0, {ID_PAGE_LAST}, [](KeySession& t) { ExpectPageShownAndSelected(t, 3); }},
        {"Ctrl+Home", WXK_HOME, ctrl, 2, {ID_PAGE_FIRST}, [](KeySession& t) { ExpectPageShownAndSelected(t, 0); }},
        // Next on the last page is disabled: nothing moves, not even the list's focus.
        {"Ctrl+PgDn on the last page", WXK_PAGEDOWN, ctrl, 3, {}, [](KeySession& t) { ExpectPageShownAndSelected(t, 3); }},
        // Not a shortcut: the list must not move its focus away from the page shown.
        {"Ctrl+Down", WXK_DOWN, ctrl, 1, {}, [](KeySession& t) { ExpectPageShownAndSelected(t, 1); }},
        {"Ctrl+Shift+PgDn", WXK_PAGEDOWN, ctrlShift, 1, {ID_PAGE_MOVE_DOWN},
         [](KeySession& t) {
             EXPECT_EQ(t.Order().GetOrder(), (std::vector<int>{0, 2, 1, 3}));
             EXPECT_EQ(t.CurrentPage(), 1);
             ExpectPageShownAndSelected(t, 2);
         }},
        // Item 2 shows page 1 now; it moves back.
        {"Ctrl+Shift+PgUp", WXK_PAGEUP, ctrlShift, 2, {ID_PAGE_MOVE_UP},
         [](KeySession& t) {
             EXPECT_EQ(t.Order().GetOrder(), (std::vector<int>{0, 1, 2, 3}));
             ExpectPageShownAndSelected(t, 1);
         }},
        {"Ctrl+R", 'R', ctrl, 1, {ID_ROTATE_RIGHT}, [](KeySession& t) { ExpectSize(t, 120, 180); }},
        {"Ctrl+L", 'L', ctrl, 1, {ID_ROTATE_LEFT}, [](KeySession& t) { ExpectSize(t, 180, 120); }},
        {"Ctrl+Z", 'Z', ctrl, 1, {ID_EDIT_UNDO}, [](KeySession& t) { ExpectSize(t, 120, 180); }},
        {"Ctrl+Y", 'Y', ctrl, 1, {ID_EDIT_REDO}, [](KeySession& t) { ExpectSize(t, 180, 120); }},
        {"Del", WXK_DELETE, 0, 1, {ID_EDIT_DELETE_ITEM},
         [](KeySession& t) {
             // Asked, and declined.
             EXPECT_EQ(t.ShownMessages().back(), 135);
             EXPECT_EQ(t.s.Store()->GetPageCount(), 4);
         }},
        {"Ctrl+0", '0', ctrl, 1, {ID_VIEW_FIT_PAGE}, [](KeySession& t) { EXPECT_EQ(t.s.View()->GetZoomMode(), ZOOM_FIT_PAGE); }},
        {"Ctrl+2", '2', ctrl, 1, {ID_VIEW_FIT_WIDTH}, [](KeySession& t) { EXPECT_EQ(t.s.View()->GetZoomMode(), ZOOM_FIT_WIDTH); }},
        {"Ctrl+1", '1', ctrl, 1, {ID_VIEW_ACTUAL_SIZE},
         [](KeySession& t) { EXPECT_EQ(t.s.View()->GetZoomMode(), ZOOM_ACTUAL_SIZE); }},
        {"Ctrl+-", '-', ctrl, 1, {ID_TOOL_ZOOM_OUT},
         [](KeySession& t) { EXPECT_LT(t.s.View()->GetZoom(), t.s.View()->GetActualSizeFactor()); }},
        // '+' is the shifted '=' of the virtual screen's keyboard.
        {"Ctrl++", '=', ctrlShift, 1, {ID_TOOL_ZOOM_IN},
         [](KeySession& t) { EXPECT_GE(t.s.View()->GetZoom(), t.s.View()->GetActualSizeFactor()); }},
        {"Ctrl+Shift+A", 'A', ctrlShift, 1, {ID_TOOL_SELECT},
         [](KeySession& t) { EXPECT_EQ(t.s.View()->GetToolController().GetChosenTool(), TOOL_SELECT); }},
        // Commands not built yet are disabled: their keys run nothing.
        {"Ctrl+X", 'X', ctrl, 1, {}, [](KeySession& t) { ExpectPageShownAndSelected(t, 1); }},
        // Export opens its dialog (no suite listens); the test's dialog script cancels it.
        {"Ctrl+E", 'E', ctrl, 1, {ID_FILE_EXPORT_PDF}, [](KeySession& t) { ExpectPageShownAndSelected(t, 1); }},
        // A letter jumps to no caption.
        {"A", 'A', 0, 2, {}, [](KeySession& t) { ExpectPageShownAndSelected(t, 2); }},
        {"F4", WXK_F4, 0, 1, {ID_VIEW_THUMBNAILS},
         [](KeySession& t) {
             EXPECT_FALSE(t.s.Frame()->AreThumbnailsShown());
             // The keys go to the page now, and F4 brings the pane back.
             EXPECT_TRUE(t.PageHasFocus());
             t.Press(WXK_F4);
             EXPECT_EQ(t.Commands(), std::vector<int>{ID_VIEW_THUMBNAILS});
             ASSERT_TRUE(t.s.Frame()->AreThumbnailsShown());
             ExpectPageShownAndSelected(t, 1);
         }},
    };
}

TEST_F(KeySession, EachShortcutReachesItsCommandWithThePageOrThePaneFocused) {
    Open(4);
    DialogScript dialogs;
    for (const Focus focus : {Focus::Page, Focus::Pane}) {
        for (const Shortcut& c : Shortcuts()) {
            SCOPED_TRACE(std::string(c.name) + " with the " + NameOf(focus) + " focused");
            ClickThumbnail(c.startItem);
            ASSERT_EQ(CurrentPage(), Order().PageAt(c.startItem));
            if (focus == Focus::Page) ClickPage();
            ASSERT_TRUE(focus == Focus::Page ? PageHasFocus() : PaneHasFocus());
            Commands();
            if (c.key == WXK_DELETE) script.QueueAnswer(IDNO);
            Press(c.key, c.modifiers);
            EXPECT_EQ(Commands(), c.commands);
            c.check(*this);
        }
    }
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(dialogs.Shown().size(), 2u);
}

// Ctrl+Q ends the editor from either place.
class ExitKey : public KeySession, public ::testing::WithParamInterface<Focus> {};

TEST_P(ExitKey, CtrlQClosesTheEditor) {
    Open(3);
    ClickThumbnail(1);
    if (GetParam() == Focus::Page) ClickPage();
    // No marker can follow: the window it would go to is closing.
    wxUIActionSimulator sim;
    sim.Char('Q', wxMOD_CONTROL);
    EXPECT_TRUE(s.RunUntil([] { return !wxTheApp->GetTopWindow() || !wxTheApp->GetTopWindow()->IsShown(); }));
    EXPECT_EQ(Commands(), std::vector<int>{ID_APP_EXIT});
}

INSTANTIATE_TEST_SUITE_P(Focus, ExitKey, ::testing::Values(Focus::Page, Focus::Pane),
                         [](const ::testing::TestParamInfo<Focus>& info) { return std::string(NameOf(info.param)); });

}  // namespace
