// The page, image and save commands without a window, on real files through a
// test host: what each command changes in the pages, the order and the history,
// what it refuses and what it tells the user.
#include "command_ids.h"
#include "command_test_host.h"
#include "delete_page_command.h"
#include "history_commands.h"
#include "image_commands.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_navigation.h"
#include "save_as_command.h"
#include "save_command.h"
#include "synthetic_pages.h"

#include <gtest/gtest.h>

namespace {

// Runs each editor command directly against a fake host and compares what is left behind: pixels,
// page order, undo steps, messages and files. A test opens a document through the host, builds the
// command on that host, runs it and reads back the store, the history and the calls the host
// recorded. The script stands in for the user, so an answer must be queued before the command that
// asks for it. Both folders are declared ahead of the host because members are initialised in that
// order and the host is given the path of the second.
struct HostedFixture : ::testing::Test {
    TestDir docs, temp;
    CommandTestHost host{temp.path()};
    MessageScript script;

    // Looks the page up again on each call and returns a reference to the store's bitmap, so a
    // test that needs the earlier pixels has to take a CopyOf before running a command.
    const KitBitmap& Current() { return *host.store.GetPage()->GetBitmap(); }
    // Gives the text ids in the order shown. Comparing the whole list makes an extra, missing or
    // misplaced message fail the test.
    std::vector<int> ShownIds() const {
        std::vector<int> ids;
        for (const ShownMessage& m : script.Shown()) ids.push_back(m.textId);
        return ids;
    }
};

}  // namespace

TEST_F(HostedFixture, ImageCommandsChangeThePageAsOneUndoStep) {
    host.Open(docs.path(), "doc.tif", 1);
    CImageCommands commands(host);
    const struct {
        int command;
        bool swapsSides;
    } cases[] = {{ID_ROTATE_RIGHT, true}, {ID_ROTATE_LEFT, true}, {ID_ROTATE_180, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const KitBitmap before = CopyOf(Current());
        // Raised before each turn, so the check after it proves that the command itself takes the
        // selection away.
        host.selectionShown = true;
        commands.Rotate(c.command);
        EXPECT_FALSE(host.selectionShown);
        // A quarter turn makes the old height the new width, while a half turn keeps the width.
        // The pixel comparison that follows is what catches a half turn that did nothing.
        EXPECT_EQ(Current().width, c.swapsSides ? before.height : before.width);
        EXPECT_FALSE(SamePixels(Current(), before));
        ASSERT_EQ(host.history.GetUndoSteps().size(), 1u);
        EXPECT_EQ(host.history.GetUndoSteps().back()->kind, STEP_IMAGE);
        EXPECT_EQ(host.relayouts.back(), true);
        // Undo brings the page back exactly.
        CHistoryCommands(host.history).Undo();
        EXPECT_TRUE(SamePixels(Current(), before));
        // The undone turn would otherwise stay behind for redo; clearing gives the next case an
        // empty history, so its count of one step is its own.
        host.history.ClearHistory();
    }
    EXPECT_TRUE(script.Shown().empty());
}

// A deskew that finds nothing to turn records no step, keeps every older
// step (all ten) and the redo branch, and leaves the page and the document
// unchanged, so that Save stays disabled; the same command on a skewed page
// records its step and marks the document.
TEST_F(HostedFixture, ACommandThatChangesNothingRecordsNothing) {
    // Page 0 is straight text, page 1 is skewed text, and page 2 exists only to be turned, so
    // filling the history leaves both text pages as they were.
    std::vector<KitBitmapPtr> given;
    given.push_back(synthetic::TextPage(0.0, true, 5, 150));
    given.push_back(synthetic::TextPage(4.0, false, 6, 150));
    given.push_back(MakePatternPage(60, 40, 24, 300));
    host.OpenPages(docs.path(), "doc.tif", std::move(given));
    CImageCommands commands(host);
    CHistoryCommands undo(host.history);
    CSaveAsCommand saveAs(host);
    const CSaveCommand save(host, saveAs);
    // Collects the addresses of the steps, not their contents, so a step replaced by an equal one
    // still shows as a difference. The pointers are only compared and belong to the history.
    auto heldSteps = [&] {
        std::vector<const CHistoryStep*> held;
        for (const auto& step : host.history.GetUndoSteps()) held.push_back(step.get());
        return held;
    };

    // A full history of turns of the pattern page, written back, the document
    // then taken as saved.
    host.GoToPage(2);
    // Filled to the limit on purpose: with no room left, one step recorded by mistake would push
    // out the oldest and change the list.
    for (size_t i = 0; i < HISTORY_UNDO_LIMIT; ++i) commands.Rotate(ID_ROTATE_RIGHT);
    host.GoToPage(0);
    host.store.SetModified(false);
    ASSERT_FALSE(save.CanRun());
    const KitBitmap straight = CopyOf(Current());
    const size_t relayouts = host.relayouts.size();
    for (const bool withRedo : {false, true}) {
        SCOPED_TRACE(withRedo ? "with a step to redo" : "with a full history");
        if (withRedo) {
            undo.Undo();
            // Cleared again after the undo, so that if Save is enabled further down, only the
            // deskew can have caused it.
            host.store.SetModified(false);
            ASSERT_TRUE(host.history.CanRedo());
        }
        const std::vector<const CHistoryStep*> steps = heldSteps();
        commands.AutoDeskew();
        EXPECT_TRUE(SamePixels(Current(), straight));
        EXPECT_FALSE(host.store.GetPage()->IsModified());
        EXPECT_FALSE(save.CanRun());
        EXPECT_EQ(heldSteps(), steps);
        // The loop variable is also the expected value: there is nothing to redo in the first
        // round, and in the second the undone turn must still be there.
        EXPECT_EQ(host.history.CanRedo(), withRedo);
        EXPECT_EQ(host.relayouts.size(), relayouts);
    }
    EXPECT_TRUE(script.Shown().empty());

    host.GoToPage(1);
    const KitBitmap skewed = CopyOf(Current());
    commands.AutoDeskew();
    EXPECT_FALSE(SamePixels(Current(), skewed));
    EXPECT_TRUE(save.CanRun());
    // The undo in the second round left nine of the ten steps; the deskew adds one, which makes
    // ten again, and drops the step that could be redone.
    EXPECT_EQ(host.history.GetUndoSteps().size(), HISTORY_UNDO_LIMIT);
    EXPECT_EQ(host.history.GetUndoSteps().back()->kind, STEP_IMAGE);
    EXPECT_FALSE(host.history.CanRedo());
    undo.Undo();
    EXPECT_TRUE(SamePixels(Current(), skewed));
}

TEST_F(HostedFixture, ImageCommandsRefuseWhatTheyCannotDo) {
    host.Open(docs.path(), "doc.tif", 1, 96);
    CImageCommands commands(host);
    const KitBitmap before = CopyOf(Current());
    // Not ready: message 191 and nothing else.
    host.ready = false;
    commands.Rotate(ID_ROTATE_RIGHT);
    // This page's resolution is too low for deskewing as well, yet the message is the one about
    // readiness, so that check has to come first.
    commands.AutoDeskew();
    host.ready = true;
    // 96 dpi is below both resolution limits.
    commands.AutoDeskew();
    commands.EnhanceDocument(ID_DOC_ENHANCE_B2);
    commands.EnhanceDocument(ID_DOC_ENHANCE_C1);
    // Five refused commands give five messages, one each. At 96 dpi the deskew and C1 fail the
    // limit of 100, and B2 fails its own limit of 200.
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_WORK_COPY_NOT_READY, MSG_WORK_COPY_NOT_READY,
                                            MSG_RESOLUTION_BELOW_100, MSG_RESOLUTION_BELOW_200,
                                            MSG_RESOLUTION_BELOW_100}));
    EXPECT_TRUE(SamePixels(Current(), before));
    EXPECT_TRUE(host.history.GetUndoSteps().empty());
    EXPECT_TRUE(host.relayouts.empty());
}

TEST_F(HostedFixture, ColourDepthAndPageCommandEnabling) {
    // Bilevel is refused for the JPEG extension in either letter case. With two pages selected all
    // three answers are no, even for a TIFF.
    const struct {
        const char* name;
        int selected;
        bool page, bilevel, palette;
    } cases[] = {
        {"doc.tif", 1, true, true, true},
        {"doc.jpg", 1, true, false, false},
        {"doc.JPG", 1, true, false, true},  // palette compares the extension exactly
        {"doc.tif", 2, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTestHost h(temp.path());
        // Only the path is set and no document is opened: the answers are expected from the
        // extension and the number of selected pages alone.
        h.store.SetOriginalPath(docs.File(c.name));
        h.selectedCount = c.selected;
        const CImageCommands commands(h);
        EXPECT_EQ(commands.CanRunOnPage(), c.page);
        EXPECT_EQ(commands.CanSetBilevel(), c.bilevel);
        EXPECT_EQ(commands.CanSetPalette(), c.palette);
    }
}

TEST_F(HostedFixture, DeleteRemovesThePageFromStoreAndOrderAndItsUndoBringsBoth) {
    host.Open(docs.path(), "doc.tif", 4);
    // The list maps positions to page numbers: position 0 shows page 2, and page 3 sits at
    // position 2.
    ASSERT_TRUE(host.view.pageOrder.SetOrder({2, 0, 3, 1}));
    CDeletePageCommand remove(host);
    host.GoToPage(3);  // at position 2

    script.QueueAnswer(IDNO);
    remove.Run();
    EXPECT_EQ(host.store.GetPageCount(), 4);

    script.QueueAnswer(IDYES);
    remove.Run();
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_CONFIRM_DELETE_PAGE, MSG_CONFIRM_DELETE_PAGE}));
    EXPECT_EQ(host.store.GetPageCount(), 3);
    // Removing page 3 leaves 2, 0, 1 with no renumbering, because no page has a higher number.
    // Position 2 now shows page 1.
    EXPECT_EQ(host.view.pageOrder.GetOrder(), (std::vector<int>{2, 0, 1}));
    // The follower takes the deleted page's position and becomes current.
    EXPECT_EQ(host.moves.back(), std::make_pair(-1, 2));
    EXPECT_EQ(host.store.GetCurPage(), 1);
    EXPECT_TRUE(SamePixels(Current(), *host.pages[1]));
    EXPECT_FALSE(host.pageOperation);
    EXPECT_EQ(host.history.GetUndoSteps().back()->kind, STEP_PAGES);

    // Deleting the page at the last position: the one before follows.
    script.QueueAnswer(IDYES);
    remove.Run();
    // Page 1 goes from 2, 0, 1, and the old page 2 is renumbered to 1 to close the gap, which
    // gives 1, 0. Position 1 is then the last one and shows page 0.
    EXPECT_EQ(host.view.pageOrder.GetOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(host.moves.back(), std::make_pair(-1, 1));
    EXPECT_TRUE(SamePixels(Current(), *host.pages[0]));

    CHistoryCommands undo(host.history);
    // Two undos for two deletions, newest first: the order goes from 1, 0 to 2, 0, 1 and then to
    // 2, 0, 3, 1. Each must also restore the page numbers that its deletion shifted.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(host.store.GetPageCount(), 4);
    EXPECT_EQ(host.view.pageOrder.GetOrder(), (std::vector<int>{2, 0, 3, 1}));
    for (int i = 0; i < 4; ++i) {
        const auto page = host.store.GetPageCopy(i);
        ASSERT_TRUE(page);
        EXPECT_TRUE(SamePixels(*page->GetBitmap(), *host.pages[size_t(i)])) << i;
    }
}

TEST_F(HostedFixture, DeleteErasesAShownSelectionAndKeepsTheLastPage) {
    host.Open(docs.path(), "doc.tif", 1);
    CDeletePageCommand remove(host);
    // A document's only page cannot be deleted. With a selection shown, the same command erases
    // that instead, so it becomes available and asks no question.
    EXPECT_FALSE(remove.CanRun());
    host.selectionShown = true;
    EXPECT_TRUE(remove.CanRun());
    remove.Run();
    EXPECT_EQ(host.erases, 1);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(host.store.GetPageCount(), 1);
}

TEST_F(HostedFixture, NavigationGoesToThePageAtTheTargetPosition) {
    host.Open(docs.path(), "doc.tif", 3);
    ASSERT_TRUE(host.view.pageOrder.SetOrder({2, 0, 1}));
    CPageNavigation navigation(host);
    // The from and to fields are positions, and page is the page number expected there: last goes
    // from position 0 to 2, which shows page 1. A to of -1 means that there is nowhere to go and
    // no page change may be requested.
    const struct {
        int command, from, to, page;
    } cases[] = {
        {ID_PAGE_LAST, 0, 2, 1}, {ID_PAGE_FIRST, 2, 0, 2}, {ID_PAGE_NEXT, 0, 1, 0}, {ID_PAGE_PREVIOUS, 1, 0, 2},
        {ID_PAGE_NEXT, 2, -1, -1}, {ID_PAGE_PREVIOUS, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " from " << c.from);
        host.selected = c.from;
        host.goToPages.clear();
        host.moves.clear();
        navigation.Navigate(c.command);
        if (c.to < 0) {
            EXPECT_TRUE(host.goToPages.empty());
            continue;
        }
        EXPECT_EQ(host.moves, (std::vector<std::pair<int, int>>{{c.from, c.to}}));
        EXPECT_EQ(host.goToPages, std::vector<int>{c.page});
        EXPECT_EQ(host.store.GetCurPage(), c.page);
    }
    // Open paste windows: No keeps everything as it is.
    host.pastesPending = true;
    host.goToPages.clear();
    script.QueueAnswer(IDNO);
    navigation.Navigate(ID_PAGE_LAST);
    EXPECT_TRUE(host.goToPages.empty());
    EXPECT_FALSE(host.mergeAgreed);
    script.QueueAnswer(IDYES);
    navigation.Navigate(ID_PAGE_LAST);
    EXPECT_TRUE(host.mergeAgreed);
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_LEAVE_PASTE_WINDOWS, MSG_LEAVE_PASTE_WINDOWS}));
}

TEST_F(HostedFixture, MovingAPageSwapsTheOrderAsOneStepAndLeavesTheFile) {
    host.Open(docs.path(), "doc.tif", 3);
    const std::string work = ReadFileBytes(host.store.GetWorkPath());
    CPageNavigation navigation(host);
    // Argument 0 moves towards the start and 1 towards the end, so the first position refuses 0
    // and the last refuses 1.
    host.focused = 0;
    EXPECT_FALSE(navigation.CanMove(0));
    EXPECT_TRUE(navigation.CanMove(1));
    navigation.MoveFocusedPage(1);
    EXPECT_EQ(host.view.pageOrder.GetOrder(), (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(host.store.IsModified());
    ASSERT_EQ(host.history.GetUndoSteps().size(), 1u);
    EXPECT_EQ(host.history.GetUndoSteps().back()->numbers, (std::vector<int>{0, 1}));
    host.focused = 2;
    EXPECT_FALSE(navigation.CanMove(1));
    // Position 2 has room before it, so this refusal comes from the two selected pages and not
    // from the position.
    host.selectedCount = 2;
    EXPECT_FALSE(navigation.CanMove(0));
    // Moving changes the order held in memory; the working copy must stay the same byte for byte.
    EXPECT_EQ(ReadFileBytes(host.store.GetWorkPath()), work);
}

TEST_F(HostedFixture, SaveWritesTheDisplayOrderOverTheDocumentAndClearsTheHistory) {
    host.Open(docs.path(), "doc.tif", 3);
    CSaveAsCommand saveAs(host);
    CSaveCommand save(host, saveAs);
    EXPECT_FALSE(save.CanRun());  // nothing changed
    CPageNavigation(host).MoveFocusedPage(1);
    // The move gave 1, 0, 2 and this swap makes it 1, 2, 0. That order differs from its own
    // inverse, 2, 0, 1, so a save that mixed up positions and page numbers would be caught.
    ASSERT_TRUE(host.view.pageOrder.Swap(1, 2));
    ASSERT_EQ(host.view.pageOrder.GetOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(save.CanRun());
    // The order is still changed here, so it is the document number alone that disables Save.
    host.docNumber = 10000000;
    EXPECT_FALSE(save.CanRun());
    host.docNumber = 42;

    save.Run();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host.IdentityOf(host.document, i), (std::vector<int>{1, 2, 0})[size_t(i)]);
    EXPECT_FALSE(host.view.pageOrder.IsChanged());
    EXPECT_FALSE(host.history.CanUndo());
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_TRUE(host.cutCopyDisabled);
    EXPECT_EQ(host.titles, std::vector<std::string>{host.document});
    EXPECT_FALSE(save.CanRun());
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(HostedFixture, SaveAsRewritesTheWorkingCopyInOrderAndLeavesTheDocument) {
    host.Open(docs.path(), "doc.tif", 3);
    const std::string original = ReadFileBytes(host.document);
    ASSERT_TRUE(host.view.pageOrder.SetOrder({2, 1, 0}));
    CSaveAsCommand saveAs(host);

    // A copy that failed: nothing is touched.
    host.copyFailed = true;
    saveAs.Run();
    EXPECT_TRUE(host.view.pageOrder.IsChanged());

    host.copyFailed = false;
    host.setting = SaveSettingCheck::KeyFailed;
    saveAs.Run();
    EXPECT_EQ(ReadFileBytes(host.document), original);
    // Position 0 of the working copy must now hold the original page 2, and position 2 the
    // original page 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host.IdentityOf(host.store.GetWorkPath(), i), 2 - i);
    // The failed setting is reported but does not hold back the rewrite: the file now has the
    // display order, so the order counts as unchanged again.
    EXPECT_FALSE(host.view.pageOrder.IsChanged());
    // The list covers both runs, so it also shows that the run with the failed copy added no
    // message through this script.
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_SETTING_KEY_FAILED});
}
