// Undo and redo history on real working files: the undo limit, picture steps
// on the current and on another page, page-set steps (a deleted page) that
// keep the page chain of a TIFF working file, private copies of any other
// working file, page moves, paste and stroke steps, the end of the redo
// branch and the removal of every private copy when the history is cleared or
// destroyed.
#include "edit_history.h"
#include "history_test_hosts.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "message_box.h"
#include "message_ids.h"
#include "temp_name.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The order of the members matters: each one is built from those above it, and destruction runs
// the other way. The history therefore goes first, while the store, the view and the temporary
// folder it works with still exist. The pages vector keeps the source bitmaps for comparison with
// what undo brings back.
struct HistoryFixture : ::testing::Test {
    TestDir docs;
    TestDir temp;
    FilesHost files{temp.path()};
    CPageStore store{files};
    ViewHost view{store};
    CEditHistory history{files, view};
    std::vector<KitBitmapPtr> pages;

    // A document of n distinct pages (depths 1, 8, 24 in turn), opened with its
    // working copy in the temporary folder as after the background copy.
    void Open(int n) {
        const std::string doc = docs.File("doc.tif");
        const int depths[] = {1, 8, 24};
        for (int i = 0; i < n; ++i) {
            // Size, depth and pattern seed all depend on i, so no two pages can be mistaken for
            // each other: page 0 is 40 x 30 at 1 bit, page 1 is 42 x 31 at 8 bits, page 2 is 44 x
            // 32 at 24 bits.
            pages.push_back(MakePatternPage(40 + 2 * i, 30 + i, depths[i % 3], 200, uint32_t(i + 7)));
            ASSERT_EQ(KitSavePage(doc, *pages.back(), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        }
        OpenWithCopy(doc, n);
    }
    // A one-page PNG document: a page-set step on it owns a private copy.
    void OpenPng() {
        const std::string doc = docs.File("doc.png");
        pages.push_back(MakePatternPage(40, 30, 24, 200, 7));
        ASSERT_EQ(KitSavePage(doc, *pages.back(), KIT_FMT_PNG, 0, 2, 0), KIT_SUCCESS);
        OpenWithCopy(doc, 1);
    }
    // The document is loaded from its own path first and only then given a byte-for-byte copy as
    // working file. n must be the number of pages in the document, as the display order is reset
    // to it. An ASSERT that fails in here leaves only this helper, and the calling test runs on.
    void OpenWithCopy(const std::string& doc, int n) {
        store.SetOriginalPath(doc);
        ASSERT_EQ(store.LoadDocument(), 0);
        const std::string copy = MakeTempName(temp.path(), files.GetProcessId());
        WriteFileBytes(copy, ReadFileBytes(doc));
        store.SetWorkPath(copy);
        view.pageOrder.Reset(n);
    }
    // The page as the working file holds it.
    KitBitmap FilePage(int index) {
        // The function returns a value, so the check has to be an EXPECT: the fatal ASSERT forms
        // compile only in functions returning void.
        KitBitmap b;
        EXPECT_EQ(store.ReadPage(index, b), 0);
        return b;
    }
    const KitBitmap& Current() { return *store.GetPage()->GetBitmap(); }
    // Temporary files other than the document's working file.
    std::vector<std::string> PrivateFiles() {
        std::vector<std::string> names;
        // The store is asked for its working path at the time of the call, so the result stays
        // right after an undo or redo that has changed the working file. The folder listing gives
        // bare names, which are made into full paths before they are compared.
        for (const std::string& name : temp.List())
            if (temp.File(name) != store.GetWorkPath()) names.push_back(temp.File(name));
        return names;
    }
    // One step of a command: end the redo branch, record, then change.
    void RecordImage() {
        // The redo branch has to end before the step is recorded, and the step has to be recorded
        // before the caller changes the page, because it keeps the picture as it is at this
        // moment.
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(store.GetPage(), store.GetCurPage(), STEP_IMAGE, nullptr));
    }
    void RecordPages(const std::vector<int>& order = {}) {
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(nullptr, store.GetCurPage(), STEP_PAGES, &store, order));
    }
};

}  // namespace

TEST_F(HistoryFixture, ElevenPictureEditsLeaveTenUndos) {
    Open(1);
    std::vector<KitBitmap> states;
    states.push_back(CopyOf(Current()));
    for (int i = 0; i < 11; ++i) {
        RecordImage();
        ASSERT_EQ(store.GetPage()->Rotate(9000), 1);
        states.push_back(CopyOf(Current()));
    }
    EXPECT_EQ(history.GetUndoSteps().size(), HISTORY_UNDO_LIMIT);
    // The eleven edits leave twelve states, 0 to 11. The first undo goes from 11 back to
    // states[10] and the tenth to states[1]. states[0] is out of reach, since the step leading to
    // it was dropped when the eleventh was recorded.
    for (int i = 10; i >= 1; --i) {
        ASSERT_EQ(history.Undo(), HISTORY_DONE) << i;
        EXPECT_TRUE(SamePixels(Current(), states[size_t(i)])) << i;
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Undo(), HISTORY_EMPTY);
    EXPECT_EQ(history.GetRedoSteps().size(), 10u);
}

TEST_F(HistoryFixture, TheEleventhPageSetStepDeletesTheOldestPrivateCopy) {
    OpenPng();
    RecordPages();
    const std::string oldest = history.GetUndoSteps().front()->ownedWorkFile;
    ASSERT_TRUE(Exists(oldest));
    // Nothing has changed since the step was recorded, so its copy must equal the working file
    // byte for byte.
    EXPECT_EQ(ReadFileBytes(oldest), ReadFileBytes(store.GetWorkPath()));
    // With the step above this makes eleven, one more than the limit, so exactly the oldest step
    // has to go and take its file with it.
    for (int i = 0; i < 10; ++i) RecordPages();
    EXPECT_EQ(history.GetUndoSteps().size(), HISTORY_UNDO_LIMIT);
    EXPECT_FALSE(Exists(oldest));
    EXPECT_EQ(PrivateFiles().size(), HISTORY_UNDO_LIMIT);
    for (const auto& step : history.GetUndoSteps()) EXPECT_TRUE(Exists(step->ownedWorkFile));
}

TEST_F(HistoryFixture, UndoRestoresThePictureBitForBitAndRedoReappliesIt) {
    for (int bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        // Each depth gets its own folder, store, view and history, so the recorded calls checked
        // below start from empty in each pass.
        TestDir d;
        FilesHost f(d.path());
        CPageStore s(f);
        ViewHost v(s);
        CEditHistory h(f, v);
        const std::string doc = d.File("page.tif");
        const KitBitmapPtr page = MakePatternPage(100, 50, bpp, 300, 3);
        ASSERT_EQ(KitSavePage(doc, *page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
        s.SetOriginalPath(doc);
        ASSERT_EQ(s.LoadDocument(), 0);
        // Two strokes burnt before the turn, one with it.
        s.GetPage()->IncEditCount();
        s.GetPage()->IncEditCount();
        // The step is recorded at an edit count of 2 and the turn raises it to 3, so undo has to
        // bring back the count along with the pixels, and redo has to return to 3.
        ASSERT_TRUE(h.RecordStep(s.GetPage(), 0, STEP_IMAGE, nullptr));
        ASSERT_EQ(s.GetPage()->Rotate(9000), 1);
        s.GetPage()->IncEditCount();
        const KitBitmap turned = CopyOf(*s.GetPage()->GetBitmap());
        ASSERT_EQ(turned.width, 50);

        ASSERT_EQ(h.Undo(), HISTORY_DONE);
        EXPECT_TRUE(SamePixels(*s.GetPage()->GetBitmap(), *page));
        EXPECT_EQ(s.GetPage()->GetWidth(), 100);
        EXPECT_EQ(s.GetPage()->GetEditCount(), 2);
        // Undo is itself a change to the page, so the page still counts as modified although its
        // pixels are the original ones again.
        EXPECT_TRUE(s.GetPage()->IsModified());
        EXPECT_TRUE(h.CanRedo());

        ASSERT_EQ(h.Redo(), HISTORY_DONE);
        EXPECT_TRUE(SamePixels(*s.GetPage()->GetBitmap(), turned));
        EXPECT_EQ(s.GetPage()->GetEditCount(), 3);
        // Undo tells the view that the first 2 strokes are pending again, the count the page went
        // back to. Redo reports all strokes as burnt, which the test host records as -1.
        EXPECT_EQ(v.pendingCounts, (std::vector<int>{2, -1}));
        EXPECT_EQ(v.relayoutPages, (std::vector<int>{0, 0}));
        EXPECT_TRUE(h.CanUndo());
        EXPECT_FALSE(h.CanRedo());
    }
}

TEST_F(HistoryFixture, UndoOfAnEditOnAnotherPageReturnsToTheCurrentPage) {
    Open(3);
    ASSERT_EQ(store.SelectPage(2, false), 0);
    RecordImage();
    ASSERT_EQ(store.GetPage()->Rotate(18000), 1);
    const KitBitmap turned = CopyOf(Current());
    ASSERT_EQ(store.SelectPage(0, false), 0);
    // Leaving page 2 wrote the turned picture into the working file. Undo therefore cannot just
    // change a bitmap in memory but has to bring the page back from the file and write it again.
    ASSERT_TRUE(SamePixels(FilePage(2), turned));

    ASSERT_EQ(history.Undo(), HISTORY_DONE);
    // Shown on its own page, restored, then back on the page that was current.
    EXPECT_EQ(view.relayoutPages, (std::vector<int>{2, 0}));
    EXPECT_EQ(store.GetCurPage(), 0);
    EXPECT_TRUE(SamePixels(FilePage(2), *pages[2]));
    EXPECT_TRUE(SamePixels(Current(), *pages[0]));
    // The history changes pages through the store, so the view gets no request to go to a page,
    // only the two relayouts.
    EXPECT_TRUE(view.goToPages.empty());
    EXPECT_EQ(history.GetRedoSteps().back()->page, 2);

    ASSERT_EQ(history.Redo(), HISTORY_DONE);
    EXPECT_EQ(store.GetCurPage(), 0);
    EXPECT_TRUE(SamePixels(FilePage(2), turned));
}

TEST_F(HistoryFixture, UndoOfADeletedPageRestoresTheWorkingFileAndThePageCount) {
    // Which page is deleted while which is current, and the page current just
    // before undo and before redo; the index stays unless it is out of range.
    struct Case { int deleted; int beforeUndo; int afterUndo; int beforeRedo; int afterRedo; };
    // In the second case page 2, the last one, is deleted. Undo runs with page 1 current and stays
    // there. Redo starts on page 2, which no longer exists once two pages are left, so the current
    // page becomes 0.
    const Case cases[] = {
        {1, 1, 1, 1, 1},
        {2, 1, 1, 2, 0},
        {0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        TestDir d, t;
        FilesHost f(t.path());
        CPageStore s(f);
        ViewHost v(s);
        CEditHistory h(f, v);
        std::vector<KitBitmapPtr> originals;
        const std::string doc = d.File("doc.tif");
        for (int i = 0; i < 3; ++i) {
            originals.push_back(MakePatternPage(30 + i, 20, 8, 150, uint32_t(20 + i)));
            ASSERT_EQ(KitSavePage(doc, *originals.back(), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        }
        s.SetOriginalPath(doc);
        ASSERT_EQ(s.LoadDocument(), 0);
        const std::string work = MakeTempName(t.path(), f.GetProcessId());
        WriteFileBytes(work, ReadFileBytes(doc));
        s.SetWorkPath(work);
        v.pageOrder.Reset(3);
        // The pane starts hidden so that the undo has to show it, which showCalls counts below.
        v.shown = false;

        // Delete as the command does it.
        ASSERT_EQ(s.SelectPage(c.deleted, false), 0);
        // Pending changes go into the working file before its bytes are kept. The comparison after
        // the undo is thus made with the very state the step recorded.
        s.CommitCurrentPage(false, false, {});
        const std::string before = ReadFileBytes(work);
        ASSERT_TRUE(h.RecordStep(nullptr, c.deleted, STEP_PAGES, &s, v.pageOrder.GetOrder()));
        // The step keeps the chain: nothing is copied, nothing written.
        EXPECT_TRUE(h.GetUndoSteps().back()->ownedWorkFile.empty());
        EXPECT_EQ(h.GetUndoSteps().back()->chain.offsets.size(), 3u);
        EXPECT_EQ(t.List().size(), 1u);
        EXPECT_TRUE(s.GetKeepReplacedPages());
        ASSERT_EQ(s.DeletePage(c.deleted), 0);
        // The store and the display order are separate models, and the command changes both. The
        // step was given the old order, which is how undo can put back 0, 1, 2.
        v.pageOrder.RemovePage(c.deleted);
        ASSERT_EQ(s.GetPageCount(), 2);
        // The deleted page's directory and strips stay, only unlinked.
        EXPECT_EQ(ReadFileBytes(work).size(), before.size());

        ASSERT_EQ(s.SelectPage(c.beforeUndo, false), 0);
        ASSERT_EQ(h.Undo(), HISTORY_DONE);
        EXPECT_EQ(s.GetPageCount(), 3);
        EXPECT_EQ(s.GetWorkPath(), work);
        // Relinked to the chain it had: the file is the one from before the delete.
        EXPECT_EQ(ReadFileBytes(work), before);
        for (int i = 0; i < 3; ++i) {
            auto p = s.GetPageCopy(i);
            ASSERT_TRUE(p);
            EXPECT_TRUE(SamePixels(*p->GetBitmap(), *originals[size_t(i)])) << i;
        }
        EXPECT_EQ(s.GetCurPage(), c.afterUndo);
        EXPECT_TRUE(s.IsModified());
        EXPECT_EQ(v.showCalls, 1);
        EXPECT_EQ(v.pageOrder.GetOrder(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(v.selected.back(), std::make_pair(c.afterUndo, true));
        // Undo first records the state it leaves, here the chain of two pages, and that is what
        // the redo below links back in.
        EXPECT_EQ(h.GetRedoSteps().back()->chain.offsets.size(), 2u);

        ASSERT_EQ(s.SelectPage(c.beforeRedo, false), 0);
        ASSERT_EQ(h.Redo(), HISTORY_DONE);
        EXPECT_EQ(s.GetPageCount(), 2);
        EXPECT_EQ(s.GetWorkPath(), work);
        EXPECT_EQ(s.GetCurPage(), c.afterRedo);
        EXPECT_EQ(v.pageOrder.GetOrder(), (std::vector<int>{0, 1}));
        for (int i = 0; i < 2; ++i) {
            auto p = s.GetPageCopy(i);
            ASSERT_TRUE(p);
            // Pages behind the deleted one have moved down by one: with page 1 deleted, index 0 is
            // still original 0 and index 1 is original 2.
            EXPECT_TRUE(SamePixels(*p->GetBitmap(), *originals[size_t(i < c.deleted ? i : i + 1)])) << i;
        }
        EXPECT_EQ(t.List().size(), 1u);
        // Without steps the pages may be written over in place again.
        h.ClearHistory();
        EXPECT_FALSE(s.GetKeepReplacedPages());
    }
}

TEST_F(HistoryFixture, UndoOfAPageMoveRestoresTheOrderAndLeavesTheFileAlone) {
    // Both numbers are positions in the display order, not page indices. The two differ as soon as
    // one move has been made.
    struct Case { int from; int to; };
    const Case cases[] = {{0, 2}, {3, 1}, {1, 2}, {3, 0}};
    Open(4);
    const std::string bytes = ReadFileBytes(store.GetWorkPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const std::vector<int> before = view.pageOrder.GetOrder();
        // The move, then its step.
        std::vector<int> after = before;
        // Position to is meant in the list after the removal. From 0, 1, 2, 3 the move 0 to 2
        // first leaves 1, 2, 3 and then gives 1, 2, 0, 3. Each case ends with a redo, so the next
        // one starts from this order: 3 to 1 now moves page 3 and gives 1, 3, 2, 0.
        const int moved = after[size_t(c.from)];
        after.erase(after.begin() + c.from);
        after.insert(after.begin() + c.to, moved);
        ASSERT_TRUE(view.pageOrder.SetOrder(after));
        history.DiscardRedo();
        // Unlike a picture or page-set step, a move is recorded after the change: the two
        // positions are enough to reverse it, so no earlier state has to be caught.
        ASSERT_TRUE(history.RecordStep(nullptr, store.GetCurPage(), STEP_PAGE_MOVE, nullptr, {c.from, c.to}));
        view.shown = false;
        view.goToPages.clear();

        ASSERT_EQ(history.Undo(), HISTORY_DONE);
        EXPECT_TRUE(view.shown);
        EXPECT_EQ(view.pageOrder.GetOrder(), before);
        EXPECT_EQ(view.selected.back(), std::make_pair(c.from, true));
        // The pane is addressed by position and the view by page index, so the selection is
        // checked against from and the page shown against moved.
        EXPECT_EQ(view.goToPages, std::vector<int>{moved});

        ASSERT_EQ(history.Redo(), HISTORY_DONE);
        EXPECT_EQ(view.pageOrder.GetOrder(), after);
        EXPECT_EQ(view.selected.back(), std::make_pair(c.to, true));
        EXPECT_EQ(view.goToPages, (std::vector<int>{moved, moved}));
        EXPECT_EQ(store.GetPageCount(), 4);
        // A move lives in the display order alone, so the working file must not change by a single
        // byte.
        EXPECT_EQ(ReadFileBytes(store.GetWorkPath()), bytes);
    }
    EXPECT_TRUE(PrivateFiles().empty());

    // A position the pane no longer has: the step goes, nothing moves.
    const std::vector<int> order = view.pageOrder.GetOrder();
    const size_t held = history.GetUndoSteps().size();
    // Four pages have positions 0 to 3, so 4 lies just outside. The undo fails but still uses up
    // its step, which brings the count back to the value held before it was recorded.
    ASSERT_TRUE(history.RecordStep(nullptr, 0, STEP_PAGE_MOVE, nullptr, {1, 4}));
    EXPECT_EQ(history.Undo(), HISTORY_STEP_LOST);
    EXPECT_EQ(view.pageOrder.GetOrder(), order);
    EXPECT_EQ(history.GetUndoSteps().size(), held);
}

TEST_F(HistoryFixture, ANewStepEndsTheRedoBranch) {
    OpenPng();
    RecordPages();
    ASSERT_EQ(history.Undo(), HISTORY_DONE);
    ASSERT_TRUE(history.CanRedo());
    const std::string redoFile = history.GetRedoSteps().back()->ownedWorkFile;
    ASSERT_TRUE(Exists(redoFile));
    // Recording the first step has already ended a redo branch once, so the call is counted from
    // here.
    const int discards = view.undoneDiscards;

    RecordImage();
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), HISTORY_EMPTY);
    EXPECT_FALSE(Exists(redoFile));
    EXPECT_EQ(view.undoneDiscards, discards + 1);
    // The new picture step keeps its data in memory, so no private file at all may be left once
    // the redo step's copy is gone.
    EXPECT_TRUE(PrivateFiles().empty());
}

TEST_F(HistoryFixture, ClearingOrDestroyingTheHistoryDeletesEveryPrivateCopy) {
    OpenPng();
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        auto h = std::make_unique<CEditHistory>(files, view);
        for (int i = 0; i < 4; ++i) {
            h->DiscardRedo();
            ASSERT_TRUE(h->RecordStep(nullptr, store.GetCurPage(), STEP_PAGES, &store));
        }
        // Two undos out of four leave two steps on each side, so clearing has to delete the files
        // of the undo and of the redo steps.
        ASSERT_EQ(h->Undo(), HISTORY_DONE);
        ASSERT_EQ(h->Undo(), HISTORY_DONE);
        const std::string working = store.GetWorkPath();
        ASSERT_EQ(PrivateFiles().size(), 4u);
        if (destroy) {
            h.reset();
        } else {
            h->ClearHistory();
            EXPECT_FALSE(h->CanUndo());
            EXPECT_FALSE(h->CanRedo());
            // The count is checked only in the first pass, because both passes share the fixture's
            // view and its counters run on.
            EXPECT_EQ(view.allDiscards, 1);
        }
        EXPECT_TRUE(PrivateFiles().empty());
        EXPECT_EQ(temp.List().size(), 1u);
        EXPECT_TRUE(Exists(working));
    }
}

// A copy that cannot be made is told (message 352) and ends nothing: the
// command that asked for it does not run, and the session goes on.
TEST_F(HistoryFixture, AFailedWorkingFileCopyRecordsNothingAndLeavesNothing) {
    Open(1);
    // No file has this name, so neither a page chain nor a copy can be taken from it. The real
    // working copy stays in the folder and is the one file counted at the end.
    store.SetWorkPath(temp.File("vanished"));
    MessageScript script;
    EXPECT_FALSE(history.RecordStep(nullptr, 0, STEP_PAGES, &store));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, MSG_UNDO_COPY_FAILED);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(temp.List().size(), 1u);
}

TEST_F(HistoryFixture, StepsWithoutTheirDataAreRefused) {
    Open(1);
    struct Case { const CPageImage* image; int kind; const CPageStore* store; std::vector<int> numbers; };
    // In turn: a picture step without a picture, a page-set step without a store, a move with only
    // one of its two positions, and a kind below and one above the accepted range.
    const Case cases[] = {
        {nullptr, STEP_IMAGE, nullptr, {}},
        {nullptr, STEP_PAGES, nullptr, {}},
        {nullptr, STEP_PAGE_MOVE, nullptr, {1}},
        {store.GetPage(), -1, nullptr, {}},
        {store.GetPage(), STEP_PAGE_MOVE + 1, nullptr, {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(history.RecordStep(c.image, 0, c.kind, c.store, c.numbers)) << c.kind;
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(PrivateFiles().empty());
}

TEST_F(HistoryFixture, PopAndRemoveByKindDeleteStepsWithTheirCopies) {
    OpenPng();
    const int kinds[] = {STEP_PASTE_ADDED, STEP_PAGES, STEP_PASTE_ADDED, STEP_STROKE, STEP_PASTE_ADDED, STEP_PAGES};
    for (int i = 0; i < 6; ++i) {
        const CPageStore* s = kinds[i] == STEP_PAGES ? &store : nullptr;
        // The page argument is just the running number i, which lets the check at the end tell
        // which steps are left.
        ASSERT_TRUE(history.RecordStep(nullptr, i, kinds[i], s));
    }
    history.PopLastStep();
    // The popped step was the page-set step number 5, and its file went with it, so only the copy
    // of step 1 remains. Removing the paste steps 0, 2 and 4 then leaves steps 1 and 3 in their
    // old order.
    EXPECT_EQ(PrivateFiles().size(), 1u);
    history.RemoveStepsOfKind(STEP_PASTE_ADDED);
    std::vector<std::pair<int, int>> left;
    for (const auto& s : history.GetUndoSteps()) left.push_back({s->kind, s->page});
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{STEP_PAGES, 1}, {STEP_STROKE, 3}}));
}

TEST_F(HistoryFixture, StrokeAndPasteStepsAskTheViewAndCarryTheirPayload) {
    Open(1);
    struct Marker : IHistoryPayload {};
    auto marker = std::make_unique<Marker>();
    // Ownership passes to the history below. The plain pointer is kept only to check that the same
    // object, not a copy, travels from the undo to the redo side and back.
    IHistoryPayload* const payload = marker.get();
    // The stroke is counted before its step is recorded, so undo takes the count from 1 to 0 and
    // redo raises it to 1 again.
    store.GetPage()->IncEditCount();
    ASSERT_TRUE(history.RecordStep(nullptr, 0, STEP_STROKE, nullptr, {}, std::move(marker)));

    ASSERT_EQ(history.Undo(), HISTORY_DONE);
    EXPECT_EQ(store.GetPage()->GetEditCount(), 0);
    EXPECT_EQ(history.GetRedoSteps().back()->payload.get(), payload);
    ASSERT_EQ(history.Redo(), HISTORY_DONE);
    EXPECT_EQ(store.GetPage()->GetEditCount(), 1);
    EXPECT_EQ(history.GetUndoSteps().back()->payload.get(), payload);
    ASSERT_EQ(view.sideSteps.size(), 2u);
    EXPECT_TRUE(view.sideSteps[0].undo && view.sideSteps[0].kind == STEP_STROKE);
    EXPECT_FALSE(view.sideSteps[1].undo);
    EXPECT_EQ(view.sideSteps[1].payload, payload);

    // A paste whose window the view no longer holds cannot come back.
    ASSERT_TRUE(history.RecordStep(nullptr, 0, STEP_PASTE_ADDED, nullptr));
    ASSERT_EQ(history.Undo(), HISTORY_DONE);
    // From here the view answers false to ApplySideStep. The redo then reports the step as lost,
    // shows one message and drops it, while the earlier stroke step stays as the single undo step.
    view.sideStepAvailable = false;
    MessageScript script;
    EXPECT_EQ(history.Redo(), HISTORY_STEP_LOST);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 156);
    EXPECT_EQ(script.Shown()[0].captionId, 184);
    EXPECT_EQ(script.Shown()[0].flags, MB_ICONHAND);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetUndoSteps().size(), 1u);
}
