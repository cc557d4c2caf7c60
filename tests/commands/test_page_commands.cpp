// Page and image commands in the running editor: undo and redo of page
// edits, page deletion and page moves, the readiness check, the resolution
// limits of the library commands, a deskew that changes nothing, the colour
// commands' extension rules and page navigation with the thumbnail pane shown
// and hidden.
#include "command_ids.h"
#include "edit_history.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "synthetic_pages.h"
#include "temp_folder_lock.h"
#include "thumbnail_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct PageSpec {
    // The fields are filled by position from brace lists, so {160, 120, 24, 300} is a page 160
    // wide and 120 high with 24 bits per pixel at 300 dpi.
    int width, height, bitsPerPixel, dpi;
};

// Pattern pages (each with its own seed) in one uncompressed multi-page file.
std::vector<KitBitmap> WriteDocument(const std::string& path, const std::vector<PageSpec>& pages,
                                     int format = KIT_FMT_TIFF) {
    // The copies returned are the pixels as drawn, before any encoding. With a lossless format a
    // test can compare them with the opened pages bit for bit; after KIT_FMT_JPEG it cannot,
    // because JPEG changes pixel values.
    std::vector<KitBitmap> written;
    for (size_t i = 0; i < pages.size(); ++i) {
        const KitBitmapPtr page =
            MakePatternPage(pages[i].width, pages[i].height, pages[i].bitsPerPixel, pages[i].dpi, uint32_t(i + 1));
        // The first page is saved with flags 0 and the following ones are appended, so index i in
        // the returned vector is also page i of the file. The check is an EXPECT, so a failed save
        // is reported but the loop goes on.
        EXPECT_EQ(KitSavePage(path, *page, format, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
        written.push_back(CopyOf(*page));
    }
    return written;
}

// The three sizes differ, so a page shown or stored in the wrong place fails SamePixels by its
// dimensions as well as by its pattern.
const std::vector<PageSpec> kThreePages = {{160, 120, 24, 300}, {120, 160, 24, 300}, {140, 140, 24, 300}};

struct CommandFixture : ::testing::Test {
    EditorSession s;
    MessageScript script;
    // The expected pixels by original page index, filled by Open. It stays empty in a test that
    // writes its own file and calls OpenWritten.
    std::vector<KitBitmap> pages;

    // Closing must not ask to save the edits of a test.
    void TearDown() override {
        // The document and its current page carry separate modified flags, so both are cleared.
        // The null checks matter for a test that has already closed the session, and this must
        // happen here because the session member is destroyed only after TearDown.
        if (CPageStore* store = s.Store()) {
            store->SetModified(false);
            if (store->GetPage()) store->GetPage()->SetModified(false);
        }
    }

    void Open(const std::vector<PageSpec>& spec, const std::string& name = "doc.tif", int format = KIT_FMT_TIFF) {
        pages = WriteDocument(s.Doc(name), spec, format);
        OpenWritten(name);
    }
    // Opens the document name already written, once it is ready for editing.
    void OpenWritten(const std::string& name) {
        // A failing ASSERT returns from this helper only; the calling test records the failure and
        // carries on with its next line.
        ASSERT_TRUE(s.Open(s.Doc(name)));
        // Waiting for the working copy is essential: until it is ready, page-changing commands
        // answer with message 191 instead of doing their work. The pane is looked up again on each
        // check rather than held, and a hidden pane counts as having no thumbnails to wait for.
        ASSERT_TRUE(s.RunUntil([&] {
            CThumbnailView* pane = Pane();
            return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen() &&
                   (!pane || !pane->HasPendingThumbnails());
        }));
    }

    CORVELImageEditorView* View() { return s.View(); }
    // Gives null while the pane is hidden, so a test may use the result directly only when the
    // thumbnails are shown.
    CThumbnailView* Pane() {
        return s.Frame()->AreThumbnailsShown() ? dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailPane()) : nullptr;
    }
    CEditHistory& History() { return View()->GetHistory(); }
    // This refers to the bitmap of whichever page is current, not to a snapshot. Tests that
    // compare across a later command therefore take CopyOf first.
    const KitBitmap& Current() { return *s.Store()->GetPage()->GetBitmap(); }

    // As the menu does: through the main frame, which hands it to the view.
    void Run(int id) {
        // The command is sent without asking whether it is enabled, so a test can also run a
        // disabled one and check that nothing happens, as with ID_PAGE_NEXT on the last page.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(s.Frame());
        s.Frame()->ProcessWindowEvent(event);
        s.RunUntil([] { return true; });
    }

    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(s.Frame());
        s.Frame()->ProcessWindowEvent(event);
        // Without this check a command that has no update handler would look the same as a
        // disabled one, and an EXPECT_FALSE on Enabled would pass for the wrong reason.
        EXPECT_TRUE(event.GetSetEnabled()) << "no update handler for " << id;
        return event.GetEnabled();
    }

    // The index is the page's number in the store, not its position in the pane; the two differ
    // after a move. A page that cannot be fetched or has no bitmap counts as not matching.
    bool StoredPageIs(int index, const KitBitmap& expected) {
        std::unique_ptr<CPageImage> copy = s.Store()->GetPageCopy(index);
        return copy && copy->HasBitmap() && SamePixels(*copy->GetBitmap(), expected);
    }

    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (int i = 0; i < Pane()->GetItemCount(); ++i) captions.push_back(Pane()->GetCaption(i).utf8_string());
        return captions;
    }

    // The list covers every message since the script was created, not just those of the last
    // command, so tests compare it with the full sequence they expect.
    std::vector<int> ShownIds() const {
        std::vector<int> ids;
        for (const ShownMessage& m : script.Shown()) ids.push_back(m.textId);
        return ids;
    }
};

TEST_F(CommandFixture, UndoOfARotationRestoresThePageBitForBitAndRedoTurnsItAgain) {
    // The page is deliberately not square: a quarter turn swaps 100 x 50 to 50 x 100, which the
    // size checks can see.
    Open({{100, 50, 24, 300}});
    ASSERT_FALSE(Enabled(ID_EDIT_UNDO));
    Run(ID_ROTATE_RIGHT);
    ASSERT_EQ(Current().width, 50);
    ASSERT_EQ(Current().height, 100);
    const KitBitmap turned = CopyOf(Current());
    EXPECT_TRUE(s.Store()->IsModified());
    ASSERT_TRUE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));

    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), pages[0]));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ASSERT_TRUE(Enabled(ID_EDIT_REDO));
    Run(ID_EDIT_REDO);
    EXPECT_TRUE(SamePixels(Current(), turned));

    // The half and left turns come back through the same step.
    Run(ID_ROTATE_180);
    // From the turned 50 x 100 page, the half turn keeps the size and the left turn gives 100 x 50
    // again. Two undos then lead back to the turned page, not to the original.
    Run(ID_ROTATE_LEFT);
    EXPECT_EQ(Current().width, 100);
    Run(ID_EDIT_UNDO);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), turned));
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(CommandFixture, ElevenEditsLeaveTenUndosAndANewEditEndsRedo) {
    Open({{100, 50, 24, 300}});
    Run(ID_ROTATE_RIGHT);
    const KitBitmap afterFirst = CopyOf(Current());
    // With the first rotation this makes eleven edits: odd i asks for grey, even i rotates. Grey
    // is requested five times, and repeats on a page that is already grey must count as steps too:
    // six rotations and one grey would give only 7, not the 10 expected below.
    for (int i = 1; i < 11; ++i) Run(i % 2 ? ID_COLOR_GRAY : ID_ROTATE_RIGHT);
    EXPECT_EQ(History().GetUndoSteps().size(), 10u);
    int undone = 0;
    // The bound of 20 ends the loop if Undo never becomes disabled, so such an error shows as a
    // wrong count rather than a hang.
    while (Enabled(ID_EDIT_UNDO) && undone < 20) {
        Run(ID_EDIT_UNDO);
        ++undone;
    }
    EXPECT_EQ(undone, 10);
    // The first edit can no longer be taken back.
    EXPECT_TRUE(SamePixels(Current(), afterFirst));
    ASSERT_TRUE(Enabled(ID_EDIT_REDO));
    Run(ID_IMAGE_FILTER_C);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_TRUE(History().GetRedoSteps().empty());
}

TEST_F(CommandFixture, UndoOfAnEditOnAnotherPageRestoresItAndReturnsToTheCurrentPage) {
    Open(kThreePages);
    Run(ID_PAGE_LAST);
    ASSERT_EQ(s.Store()->GetCurPage(), 2);
    Run(ID_ROTATE_180);
    const KitBitmap turned = CopyOf(Current());
    Run(ID_PAGE_FIRST);
    ASSERT_EQ(s.Store()->GetCurPage(), 0);
    // Page 0 is current by now, so this shows that moving away from page 2 carried its unsaved
    // rotation into the store. The undo below then has to change a stored page without making it
    // current.
    EXPECT_TRUE(StoredPageIs(2, turned));

    Run(ID_EDIT_UNDO);
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_TRUE(StoredPageIs(2, pages[2]));
    EXPECT_TRUE(SamePixels(Current(), pages[0]));
    Run(ID_EDIT_REDO);
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_TRUE(StoredPageIs(2, turned));
}

TEST_F(CommandFixture, DeleteAsksRenumbersTheCaptionsAndUndoPutsThePageBackInItsPlace) {
    Open(kThreePages);
    Run(ID_PAGE_NEXT);
    ASSERT_EQ(s.Store()->GetCurPage(), 1);
    ASSERT_TRUE(Enabled(ID_EDIT_DELETE_ITEM));

    // The answer must be queued before the command, because the question is asked and answered
    // inside Run.
    script.QueueAnswer(IDNO);
    Run(ID_EDIT_DELETE_ITEM);
    EXPECT_EQ(ShownIds(), std::vector<int>({135}));
    EXPECT_EQ(s.Store()->GetPageCount(), 3);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));

    script.QueueAnswer(IDYES);
    Run(ID_EDIT_DELETE_ITEM);
    ASSERT_EQ(s.Store()->GetPageCount(), 2);
    EXPECT_EQ(Captions(), std::vector<std::string>({"1/2", "2/2"}));
    // The item now at the deleted one's place is selected and its page shown.
    EXPECT_EQ(Pane()->GetFirstSelectedItem(), 1);
    // Deleting index 1 of three closes the gap in the store: the page that was number 2 is now
    // number 1 and becomes current, while page 0 keeps its number.
    EXPECT_TRUE(SamePixels(Current(), pages[2]));
    EXPECT_TRUE(StoredPageIs(0, pages[0]));

    Run(ID_EDIT_UNDO);
    ASSERT_EQ(s.Store()->GetPageCount(), 3);
    EXPECT_EQ(Captions(), std::vector<std::string>({"1/3", "2/3", "3/3"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(StoredPageIs(i, pages[size_t(i)])) << "page " << i;
    EXPECT_EQ(s.Store()->GetCurPage(), 1);
    EXPECT_TRUE(SamePixels(Current(), pages[1]));

    Run(ID_EDIT_REDO);
    EXPECT_EQ(s.Store()->GetPageCount(), 2);
    EXPECT_TRUE(StoredPageIs(1, pages[2]));
}

TEST_F(CommandFixture, DeleteWithThePaneHiddenAndItsUndoShowThePaneAgain) {
    Open({{160, 120, 24, 300}, {120, 160, 24, 300}});
    Run(ID_VIEW_THUMBNAILS);
    ASSERT_EQ(Pane(), nullptr);
    script.QueueAnswer(IDYES);
    Run(ID_EDIT_DELETE_ITEM);
    ASSERT_EQ(s.Store()->GetPageCount(), 1);
    EXPECT_TRUE(SamePixels(Current(), pages[1]));
    // The order list must shrink and renumber along with the store. A remaining entry of 1 would
    // point past the single page left.
    EXPECT_EQ(View()->GetPageOrder().GetOrder(), std::vector<int>({0}));
    // One page left: nothing more can be deleted.
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE_ITEM));

    Run(ID_EDIT_UNDO);
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(s.Store()->GetPageCount(), 2);
    EXPECT_EQ(Captions(), std::vector<std::string>({"1/2", "2/2"}));
    EXPECT_TRUE(StoredPageIs(0, pages[0]));
    EXPECT_TRUE(StoredPageIs(1, pages[1]));
}

TEST_F(CommandFixture, UndoOfAMoveRestoresTheOrderAndLeavesTheStoreUntouched) {
    Open(kThreePages);
    const std::string work = s.Store()->GetWorkPath();
    // The bytes of the working file are kept so that the end of the test can show that a move, its
    // undo and its redo write nothing there. Only the order list changes, though the document
    // still counts as modified.
    const std::string before = ReadFileBytes(work);
    Run(ID_PAGE_LAST);
    EXPECT_FALSE(Enabled(ID_PAGE_MOVE_DOWN));
    ASSERT_TRUE(Enabled(ID_PAGE_MOVE_UP));
    Run(ID_PAGE_MOVE_UP);
    // Each entry is a store page number at its display position. Store page 2 now stands at
    // position 1, which is why the selected item is 1 while GetCurPage stays 2.
    EXPECT_EQ(View()->GetPageOrder().GetOrder(), std::vector<int>({0, 2, 1}));
    EXPECT_TRUE(s.Store()->IsModified());
    EXPECT_EQ(Pane()->GetFirstSelectedItem(), 1);

    Run(ID_EDIT_UNDO);
    EXPECT_EQ(View()->GetPageOrder().GetOrder(), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(Pane()->GetFirstSelectedItem(), 2);
    EXPECT_EQ(s.Store()->GetCurPage(), 2);
    Run(ID_EDIT_REDO);
    EXPECT_EQ(View()->GetPageOrder().GetOrder(), std::vector<int>({0, 2, 1}));
    EXPECT_EQ(s.Store()->GetCurPage(), 2);
    EXPECT_EQ(ReadFileBytes(work), before);

    Run(ID_PAGE_FIRST);
    EXPECT_FALSE(Enabled(ID_PAGE_MOVE_UP));
    EXPECT_TRUE(Enabled(ID_PAGE_MOVE_DOWN));
}

TEST_F(CommandFixture, APageThatCannotBeReadKeepsTheCurrentPageWithItsChanges) {
    Open(kThreePages);
    Run(ID_ROTATE_RIGHT);
    const KitBitmap turned = CopyOf(Current());
    // The working file loses its last page's data behind the editor's back.
    const std::string work = s.Store()->GetWorkPath();
    // The cut takes 160 * 140 * 3 / 2 = 33600 bytes off the end. The last page alone has 140 * 140
    // * 3 = 58800 bytes of uncompressed pixels, so the damage stays within it and the first two
    // pages remain readable.
    const std::string bytes = ReadFileBytes(work);
    // The last page was written last: its data and directory end the file.
    ASSERT_EQ(truncate(work.c_str(), off_t(bytes.size() - 160 * 140 * 3 / 2)), 0);
    // Page 0 has an unsaved rotation at this point. The failed move must leave both its pixels and
    // its modified flag in place, or the edit would be lost.
    Run(ID_PAGE_LAST);
    EXPECT_EQ(ShownIds(), std::vector<int>({233}));
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_TRUE(SamePixels(Current(), turned));
    EXPECT_TRUE(s.Store()->GetPage()->IsModified());
    // The full contents are put back before the session is torn down, so closing works on an
    // undamaged file.
    WriteFileBytes(work, bytes);
}

TEST_F(CommandFixture, NavigationFollowsThePaneAndWithThePaneHiddenTheFramesOrder) {
    Open(kThreePages);
    EXPECT_FALSE(Enabled(ID_PAGE_FIRST));
    EXPECT_FALSE(Enabled(ID_PAGE_PREVIOUS));
    Run(ID_PAGE_NEXT);
    EXPECT_EQ(s.Store()->GetCurPage(), 1);
    EXPECT_TRUE(View()->IsSelectionStale());
    Run(ID_PAGE_LAST);
    EXPECT_EQ(s.Store()->GetCurPage(), 2);
    EXPECT_EQ(Pane()->GetFirstSelectedItem(), 2);
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));
    EXPECT_FALSE(Enabled(ID_PAGE_LAST));
    Run(ID_PAGE_NEXT);
    EXPECT_EQ(s.Store()->GetCurPage(), 2);
    Run(ID_PAGE_PREVIOUS);
    EXPECT_EQ(s.Store()->GetCurPage(), 1);

    Run(ID_VIEW_THUMBNAILS);
    ASSERT_EQ(Pane(), nullptr);
    // The item selected when the pane was hidden is remembered by the frame, and the page commands
    // below work from there without a pane.
    EXPECT_EQ(s.Frame()->GetRememberedItem(), 1);
    Run(ID_PAGE_FIRST);
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_FALSE(Enabled(ID_PAGE_PREVIOUS));
    Run(ID_PAGE_LAST);
    EXPECT_EQ(s.Store()->GetCurPage(), 2);
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));
    // Several pages selected before hiding: the one-page commands are off.
    s.App().SetMultiSelect(true);
    EXPECT_FALSE(Enabled(ID_PAGE_FIRST));
    EXPECT_FALSE(Enabled(ID_ROTATE_RIGHT));
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE_ITEM));
    s.App().SetMultiSelect(false);
    EXPECT_TRUE(Enabled(ID_ROTATE_RIGHT));
}

TEST_F(CommandFixture, TwoSelectedThumbnailsDisableTheOnePageCommands) {
    Open(kThreePages);
    const std::vector<int> onePage = {ID_ROTATE_RIGHT, ID_IMAGE_AUTO_DESKEW, ID_DOC_ENHANCE_B2, ID_COLOR_FULL,
                                      ID_IMAGE_FILTER_D, ID_PHOTO_AUTO_ENHANCE, ID_EDIT_DELETE_ITEM};
    // This first pass proves that the commands are available with one page selected, so the second
    // pass can put their disabling down to the selection.
    for (int id : onePage) EXPECT_TRUE(Enabled(id)) << id;
    // Item 0 is already selected after opening, and setting the state of item 1 adds to that
    // selection instead of replacing it.
    Pane()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(Pane()->GetSelectedItemCount(), 2);
    for (int id : onePage) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ID_PAGE_NEXT));
    EXPECT_FALSE(Enabled(ID_PAGE_MOVE_DOWN));
}

TEST_F(CommandFixture, ClosingLeavesNoWorkingOrUndoFileBehind) {
    Open(kThreePages);
    script.QueueAnswer(IDYES);
    Run(ID_EDIT_DELETE_ITEM);
    Run(ID_ROTATE_LEFT);
    Run(ID_EDIT_UNDO);  // a redo step too
    // The path is copied now because it is needed again after Close.
    const std::string work = s.Store()->GetWorkPath();
    // The working file alone (the page-set step keeps its page chain), beside
    // the lock that marks the editor's files as in use while it runs.
    const std::string lock = TempLockPath(s.Temp(), s.App().GetProcessId());
    // Counts regular files directly in the temporary folder, leaving out the lock. The final zero
    // therefore says nothing about whether the lock itself is gone.
    const auto filesLeft = [&] {
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(s.Temp()))
            files += entry.is_regular_file() && entry.path() != lock;
        return files;
    };
    EXPECT_EQ(filesLeft(), 1u);
    script.QueueAnswer(IDNO);  // the question about the unsaved changes
    ASSERT_TRUE(s.Close());
    EXPECT_FALSE(std::filesystem::exists(work));
    EXPECT_EQ(filesLeft(), 0u);
}

// The fixture is not used because its OpenWritten waits for the working copy, and its Run pumps
// events that could start the copy. Events are sent straight to the frame here, so the session
// stays in its early state for the whole loop.
TEST(CommandsBeforeTheCopy, EveryPageChangingCommandShows191AndChangesNothing) {
    EditorSession s;
    MessageScript script;
    const std::vector<KitBitmap> pages = WriteDocument(s.Doc("doc.tif"), {{160, 120, 24, 300}, {120, 160, 24, 300}});
    ASSERT_TRUE(s.Open(s.Doc("doc.tif")));
    // The copy starts at the first idle moment: no event has been dispatched yet.
    ASSERT_FALSE(s.App().IsWorkCopyReady());
    const std::vector<int> commands = {
        ID_ROTATE_RIGHT, ID_ROTATE_LEFT, ID_ROTATE_180, ID_IMAGE_AUTO_DESKEW, ID_DOC_ENHANCE_A1,
        ID_DOC_ENHANCE_B3, ID_DOC_ENHANCE_C2, ID_DOC_ENHANCE_COMBINED, ID_PHOTO_AUTO_ENHANCE, ID_IMAGE_FILTER_A,
        ID_IMAGE_FILTER_B, ID_IMAGE_FILTER_C, ID_IMAGE_FILTER_D, ID_COLOR_BILEVEL, ID_COLOR_GRAY,
        ID_COLOR_PALETTE, ID_COLOR_FULL, ID_EDIT_DELETE_ITEM};
    for (size_t i = 0; i < commands.size(); ++i) {
        const int id = commands[i];
        // Agreeing in advance makes the test stricter: a command that wrongly got as far as asking
        // would go ahead, and the checks after the loop would see the change.
        script.QueueAnswer(IDYES);  // were a question asked, it would be agreed to
        wxCommandEvent event(wxEVT_MENU, id);
        s.Frame()->ProcessWindowEvent(event);
        ASSERT_EQ(script.Shown().size(), i + 1) << id;
        EXPECT_EQ(script.Shown().back().textId, 191) << id;
        EXPECT_EQ(script.Shown().back().flags & MB_ICONEXCLAMATION, unsigned(MB_ICONEXCLAMATION));
    }
    ASSERT_FALSE(s.App().IsWorkCopyReady());
    EXPECT_EQ(s.Store()->GetPageCount(), 2);
    EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), pages[0]));
    EXPECT_FALSE(s.Store()->IsModified());
    EXPECT_TRUE(s.View()->GetHistory().GetUndoSteps().empty());
    // The copy is still allowed to complete, which shows that the refused commands did not prevent
    // it.
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
}

TEST_F(CommandFixture, LibraryCommandsRefusePagesBelowTheirResolution) {
    // Page 0 at 96 dpi, page 1 at 150 dpi: bilevel text-like patterns.
    Open({{300, 200, 1, 96}, {470, 310, 1, 150}});
    // The table brackets the limits rather than stating them: 96 dpi is refused throughout, while
    // 150 dpi is enough for A2 and C1 but not for B2, which has its own message 179.
    struct Case {
        int page, command, refusal;  // refusal: the string shown, 0 when the page is accepted
    };
    const Case cases[] = {
        {0, ID_IMAGE_AUTO_DESKEW, 164}, {0, ID_DOC_ENHANCE_A1, 164}, {0, ID_DOC_ENHANCE_C3, 164},
        {0, ID_DOC_ENHANCE_COMBINED, 164}, {0, ID_DOC_ENHANCE_B1, 179}, {1, ID_DOC_ENHANCE_B2, 179},
        {1, ID_DOC_ENHANCE_A2, 0}, {1, ID_DOC_ENHANCE_C1, 0},
    };
    for (const Case& c : cases) {
        Run(c.page == 0 ? ID_PAGE_FIRST : ID_PAGE_LAST);
        ASSERT_EQ(s.Store()->GetCurPage(), c.page);
        // Messages and undo steps pile up over the cases, so each case is measured against the
        // counts just before it. The two accepted commands run on the same page, C1 on the result
        // of A2. The step count can grow by one only while it is below the history's limit of ten.
        const size_t steps = History().GetUndoSteps().size(), shown = script.Shown().size();
        Run(c.command);
        if (c.refusal) {
            ASSERT_EQ(script.Shown().size(), shown + 1) << c.command;
            EXPECT_EQ(script.Shown().back().textId, c.refusal) << c.command;
            EXPECT_EQ(History().GetUndoSteps().size(), steps) << c.command;
        } else {
            EXPECT_EQ(script.Shown().size(), shown) << c.command;
            EXPECT_EQ(History().GetUndoSteps().size(), steps + 1) << c.command;
        }
    }
}

// Deskew of a page that is already straight: the page stays as it was and
// Save and Undo stay disabled; a skewed page is straightened and enables both.
TEST_F(CommandFixture, DeskewOfAStraightPageLeavesSaveAndUndoDisabled) {
    // The pages are written as CCITT G4, which is lossless for bilevel images, so the opened page
    // can be compared with this bitmap bit for bit.
    const KitBitmapPtr straight = synthetic::TextPage(0.0, true, 3, 150);
    const KitBitmapPtr skewed = synthetic::TextPage(-6.0, true, 4, 150);
    ASSERT_EQ(KitSavePage(s.Doc("scan.tif"), *straight, KIT_FMT_TIFF_CCITT_G4, 1, 0, 0), KIT_SUCCESS);
    ASSERT_EQ(KitSavePage(s.Doc("scan.tif"), *skewed, KIT_FMT_TIFF_CCITT_G4, 1, 0, KIT_SAVE_APPEND), KIT_SUCCESS);
    OpenWritten("scan.tif");
    ASSERT_FALSE(Enabled(ID_FILE_SAVE));
    ASSERT_FALSE(Enabled(ID_EDIT_UNDO));

    Run(ID_IMAGE_AUTO_DESKEW);
    EXPECT_TRUE(SamePixels(Current(), *straight));
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(s.Store()->IsModified());

    Run(ID_PAGE_LAST);
    ASSERT_EQ(s.Store()->GetCurPage(), 1);
    Run(ID_IMAGE_AUTO_DESKEW);
    EXPECT_NEAR(synthetic::MeasureSkewDeg(Current(), 8.0), 0.0, 0.1);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(CommandFixture, ColourCommandsFollowTheDocumentsExtension) {
    Open({{120, 90, 24, 300}}, "photo.JPG", KIT_FMT_JPEG);
    struct Case {
        const char* path;
        bool bilevel, palette;
    };
    // Black and white is refused for any case of the JPEG extensions, the
    // palette only for their lower-case spelling.
    const Case cases[] = {
        {"/docs/photo.JPG", false, true},  {"/docs/photo.jpg", false, false}, {"/docs/photo.Jpeg", false, true},
        {"/docs/photo.j2k", false, false}, {"/docs/photo.jpe", false, false}, {"/docs/photo.tif", true, true},
        {"/docs/photo.jpg.tif", true, true}, {"/docs/photo", true, true},
    };
    CPageStore* store = s.Store();
    // Only the recorded path is swapped in the loop, not the document, so any difference between
    // cases comes from the name alone. The real path is put back before the last command runs.
    const std::string real = store->GetOriginalPath();
    EXPECT_FALSE(Enabled(ID_COLOR_BILEVEL));
    EXPECT_TRUE(Enabled(ID_COLOR_PALETTE));
    // The last extension decides: "photo.jpg.tif" allows both commands like any TIFF name, and a
    // name without an extension allows both as well.
    for (const Case& c : cases) {
        store->SetOriginalPath(c.path);
        EXPECT_EQ(Enabled(ID_COLOR_BILEVEL), c.bilevel) << c.path;
        EXPECT_EQ(Enabled(ID_COLOR_PALETTE), c.palette) << c.path;
        EXPECT_TRUE(Enabled(ID_COLOR_GRAY)) << c.path;
        EXPECT_TRUE(Enabled(ID_COLOR_FULL)) << c.path;
    }
    store->SetOriginalPath(real);
    Run(ID_COLOR_GRAY);
    // The 24-bit page must now have 8 bits per pixel. The depth is checked rather than the pixels,
    // since a page read from a JPEG file does not match its drawn pattern exactly.
    EXPECT_EQ(Current().bitsPerPixel, 8);
    EXPECT_TRUE(script.Shown().empty());
}

}  // namespace
