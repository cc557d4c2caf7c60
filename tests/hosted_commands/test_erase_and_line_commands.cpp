// Erasing the selection and straightening along a line without a window, on
// real files through the test host: the rectangle's image pixels, the
// questions and refusals, the undo steps, the page walk of the multi-page
// forms with its progress, the angle rule and the line's refusals.
#include "command_test_host.h"
#include "deskew_line_command.h"
#include "erase_selection_command.h"
#include "history_commands.h"
#include "message_box.h"
#include "message_ids.h"

#include <gtest/gtest.h>

namespace {

// Runs the erase and line commands against a CommandTestHost and reads back page pixels, message
// ids, undo steps and the calls the host recorded. The fixture opens no document, so each test
// calls host.Open first, then sets the selection, queues the answer to the coming question and
// runs the command. ErasedAsSelected is the shared pixel check and fits only kSelection on a 300
// dpi page. The angle test needs neither host nor files.
const KitRgbQuad kWhite{255, 255, 255, 0};

struct EraseFixture : ::testing::Test {
    TestDir docs, temp;
    // Must stay below temp, whose path it is built from; members are initialised in the order of
    // declaration.
    CommandTestHost host{temp.path()};
    MessageScript script;

    std::vector<int> ShownIds() const {
        std::vector<int> ids;
        for (const ShownMessage& m : script.Shown()) ids.push_back(m.textId);
        return ids;
    }
    // A selection shown with the selection tool chosen, in physical units.
    void Select(const CSelectionRect& rect) {
        // An erase needs all three: with the selection hidden or another tool chosen, the command
        // answers with MSG_NO_SELECTION_TO_ERASE instead of its question.
        host.selection = rect;
        host.selectionShown = true;
        host.selectToolChosen = true;
    }
    KitBitmap Page(int index) { return CopyOf(*host.store.GetPageCopy(index)->GetBitmap()); }
};

bool White(const KitBitmap& page, int x, int y) {
    const KitRgbQuad c = PixelAt(page, x, y);
    return c.red == kWhite.red && c.green == kWhite.green && c.blue == kWhite.blue;
}

// On a 300 dpi page a physical unit is 300 / 96 image pixels: (5, 5) ..
// (10, 10) covers image pixels 15 .. 31 both ways.
const CSelectionRect kSelection{5, 5, 10, 10};

// Probes the edges: 5 * 3.125 = 15.625 gives the first pixel 15, and 10 * 3.125 = 31.25 gives the
// last pixel 31, itself erased. Pixels 14 and 32 just outside must keep their pattern colour.
bool ErasedAsSelected(const KitBitmap& page) {
    return White(page, 15, 15) && White(page, 31, 31) && White(page, 20, 25) && !White(page, 14, 20) &&
           !White(page, 32, 20) && !White(page, 20, 32);
}

}  // namespace

TEST_F(EraseFixture, OnThePageTheRectangleFollowsTheScreenToPageRatioAndMissesNothingElse) {
    host.Open(docs.path(), "doc.tif", 1);
    CPageImage& image = *host.store.GetPage();
    EXPECT_TRUE(EraseSelectionOnPage(image, kSelection));
    EXPECT_TRUE(ErasedAsSelected(*image.GetBitmap()));
    EXPECT_TRUE(image.IsModified());
    // Beyond the page (60 x 40 pixels) nothing changes.
    image.SetModified(false);
    // Taken after the first erase, with the modified flag cleared, so the checks below see the
    // second call alone. Its left edge, 100 * 3.125 = 312, lies far right of the 60 pixel width.
    const KitBitmap before = CopyOf(*image.GetBitmap());
    EXPECT_FALSE(EraseSelectionOnPage(image, CSelectionRect{100, 100, 120, 120}));
    EXPECT_TRUE(SamePixels(*image.GetBitmap(), before));
    EXPECT_FALSE(image.IsModified());
}

TEST_F(EraseFixture, OnTheCurrentPageTheEraseAsksRefusesAndRecordsOneStep) {
    host.Open(docs.path(), "doc.tif", 1);
    const KitBitmap original = Page(0);
    CEraseSelectionCommand erase(host);
    const struct {
        const char* name;
        bool shown, selectTool;
        CSelectionRect rect;
        int answer;
        std::vector<int> shownIds;
        bool erased;
    } cases[] = {
        {"no selection", false, true, kSelection, IDYES, {MSG_NO_SELECTION_TO_ERASE}, false},
        {"another tool", true, false, kSelection, IDYES, {MSG_NO_SELECTION_TO_ERASE}, false},
        {"no", true, true, kSelection, IDNO, {MSG_CONFIRM_ERASE_SELECTION}, false},
        {"off the page", true, true, {100, 100, 120, 120}, IDYES, {MSG_CONFIRM_ERASE_SELECTION}, false},
        {"yes", true, true, kSelection, IDYES, {MSG_CONFIRM_ERASE_SELECTION}, true},
    };
    // Page and history carry over from case to case, so the one case that erases has to come last;
    // an earlier one would leave its step and white pixels to the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript answers;
        // A script of its own for each case: the two refusals ask nothing, so their queued answer
        // is left over and must not reach the next case.
        answers.QueueAnswer(c.answer);
        host.selection = c.rect;
        host.selectionShown = c.shown;
        host.selectToolChosen = c.selectTool;
        host.burns = 0;
        erase.EraseOnCurrentPage();
        std::vector<int> ids;
        for (const ShownMessage& m : answers.Shown()) ids.push_back(m.textId);
        EXPECT_EQ(ids, c.shownIds);
        EXPECT_EQ(host.history.GetUndoSteps().size(), c.erased ? 1u : 0u);
        // Strokes are burned only for an erase that takes place: "off the page" is confirmed with
        // IDYES, yet burns stays 0.
        EXPECT_EQ(host.burns, c.erased ? 1 : 0);
        EXPECT_EQ(ErasedAsSelected(*host.store.GetPage()->GetBitmap()), c.erased);
        EXPECT_EQ(host.store.GetPage()->IsModified(), c.erased);
    }
    EXPECT_FALSE(host.selectionShown);
    EXPECT_EQ(host.history.GetUndoSteps().back()->kind, STEP_IMAGE);
    CHistoryCommands(host.history).Undo();
    EXPECT_TRUE(SamePixels(*host.store.GetPage()->GetBitmap(), original));
}

TEST_F(EraseFixture, OnAllPagesEveryPageIsErasedAsOnePageSetStepWithProgress) {
    host.Open(docs.path(), "doc.tif", 3);
    // Starts on page 1 rather than on the first or last, so that the check of the current page
    // after the walk shows a real return. The scroll values 7 and 9 serve the same end, as the
    // host starts at 0.
    ASSERT_EQ(host.store.SelectPage(1, false), 0);
    std::vector<KitBitmap> originals;
    for (int i = 0; i < 3; ++i) originals.push_back(Page(i));
    host.scrollX = 7;
    host.scrollY = 9;
    Select(kSelection);
    script.QueueAnswer(IDYES);
    CEraseSelectionCommand(host).EraseOnAllPages();
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_CONFIRM_ERASE_ALL_PAGES});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ErasedAsSelected(Page(i))) << i;
    EXPECT_EQ(host.store.GetCurPage(), 1);
    // Page i of n in the status bar (at most ten times a second), then cleared.
    ASSERT_GE(host.progress.size(), 2u);
    EXPECT_FALSE(host.progress.front().empty());
    EXPECT_TRUE(host.progress.back().empty());
    EXPECT_EQ(host.burnsOfAllPages, std::vector<bool>{false});
    EXPECT_EQ(host.scrollX, 7);
    EXPECT_EQ(host.scrollY, 9);
    EXPECT_EQ(host.refreshes, 1);
    // Three pages changed, but one step holds them all, so a single Undo brings every page back.
    ASSERT_EQ(host.history.GetUndoSteps().size(), 1u);
    EXPECT_EQ(host.history.GetUndoSteps()[0]->kind, STEP_PAGES);
    CHistoryCommands(host.history).Undo();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(Page(i), originals[size_t(i)])) << i;

    // A rectangle beyond every page changes none and records nothing.
    Select(CSelectionRect{500, 500, 520, 520});
    script.QueueAnswer(IDYES);
    // Clears what the erase and undo above may have left in the flag, so that it speaks for the
    // second run only.
    host.store.SetModified(false);
    CEraseSelectionCommand(host).EraseOnAllPages();
    EXPECT_FALSE(host.history.CanUndo());
    EXPECT_FALSE(host.store.IsModified());
}

TEST_F(EraseFixture, OnSelectedPagesThePagesTheSelectedPositionsShowAreErased) {
    host.Open(docs.path(), "doc.tif", 3);
    // Positions 0 and 2 show pages 2 and 1; page 1 is current.
    ASSERT_TRUE(host.view.pageOrder.SetOrder({2, 0, 1}));
    ASSERT_EQ(host.store.SelectPage(1, false), 0);
    host.selectedCount = 2;
    // These are positions, not page indices. Through the order {2, 0, 1} they lead to pages 2 and
    // 1; read as indices they would erase pages 0 and 2, and the checks on pages 1 and 0 would
    // fail.
    host.selectedPositions = {0, 2};
    Select(kSelection);
    CEraseSelectionCommand erase(host);
    EXPECT_TRUE(erase.CanEraseOnSelectedPages());
    EXPECT_FALSE(erase.CanEraseOnCurrentPage());
    script.QueueAnswer(IDYES);
    erase.EraseOnSelectedPages();
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_CONFIRM_ERASE_SELECTED_PAGES});
    EXPECT_TRUE(ErasedAsSelected(Page(2)));
    EXPECT_TRUE(ErasedAsSelected(Page(1)));
    EXPECT_FALSE(White(Page(0), 20, 20));
    EXPECT_EQ(host.store.GetCurPage(), 1);
    ASSERT_GE(host.progress.size(), 2u);
    EXPECT_TRUE(host.progress.back().empty());
}

TEST(DeskewLineAngle, TheSlopeInTimes57IsBroughtIntoTheQuarterAroundZero) {
    // dx, dy of a line, y growing downward, and the angle the page turns by.
    const struct {
        int dx, dy;
        float angle;
    } lines[] = {
        {400, 231, -29.85f}, {200, 346, 30.34f}, {400, 407, 45.26f},   // 30, 60, 45.5 degrees
        {-400, 231, 29.85f}, {400, -231, 29.85f}, {200, -346, -30.34f},
    };
    // For 400, 231 the arctangent of 231 / 400 is 0.5237, times 57 is 29.85, and the sign is
    // flipped. The exact factor 57.296 would give 30.0 and miss the 0.01 tolerance. For 200, 346
    // the 59.66 becomes 90 - 59.66 = 30.34.
    for (const auto& l : lines) EXPECT_NEAR(NormaliseDeskewAngle(DeskewLineAngle(l.dx, l.dy)), l.angle, 0.01f) << l.dx << "," << l.dy;
    // The bands between 45 and 46 degrees either way stay as they are.
    for (float a : {45.5f, -45.5f}) EXPECT_EQ(NormaliseDeskewAngle(a), a);
    // From 46 on the angle is taken from 90 and keeps its sign: 90 - 46 = 44, and likewise -44 for
    // -46.
    EXPECT_EQ(NormaliseDeskewAngle(46.0f), 44.0f);
    EXPECT_EQ(NormaliseDeskewAngle(-46.0f), -44.0f);
    // 45 itself still belongs to the inner range, where only the sign changes.
    EXPECT_EQ(NormaliseDeskewAngle(45.0f), -45.0f);
}

TEST_F(EraseFixture, AStraightLineIsRefusedAndCancelOrALowResolutionChangesNothing) {
    // 96 dpi puts the page just under the limit of 100 that the last run below has to meet.
    host.Open(docs.path(), "doc.tif", 1, 96);
    const KitBitmap original = Page(0);
    CDeskewLineCommand line(host);
    // A level or upright line is refused before any question, so no answer is queued for these two
    // runs.
    EXPECT_EQ(line.Run(200, 0), DeskewLineOutcome::Refused);
    EXPECT_EQ(line.Run(0, 150), DeskewLineOutcome::Refused);
    script.QueueAnswer(IDCANCEL);
    EXPECT_EQ(line.Run(200, 100), DeskewLineOutcome::Cancelled);
    script.QueueAnswer(IDOK);
    EXPECT_EQ(line.Run(200, 100), DeskewLineOutcome::Refused);
    // Five messages from four runs: the last one asks first and checks the resolution only after
    // IDOK, while the cancelled run never gets that far.
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_NOTHING_TO_STRAIGHTEN, MSG_NOTHING_TO_STRAIGHTEN,
                                            MSG_CONFIRM_STRAIGHTEN_LINE, MSG_CONFIRM_STRAIGHTEN_LINE,
                                            MSG_RESOLUTION_BELOW_100}));
    EXPECT_FALSE(host.history.CanUndo());
    EXPECT_TRUE(SamePixels(Page(0), original));
}
