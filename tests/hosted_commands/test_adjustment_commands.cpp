// The dialog-led image commands without a window, on real files through the
// test host and a dialog stand-in that answers as a user would: what each
// command asks of its dialog, what it changes as one undo step, and the
// failures and refusals that the dialogs' own ranges keep from the user.
#include "adjustment_commands.h"
#include "adjustment_dialogs.h"
#include "command_test_host.h"
#include "history_commands.h"
#include "image_commands.h"
#include "message_box.h"
#include "message_ids.h"

#include <gtest/gtest.h>

namespace {

// Answers every dialog with the choice set here (cancelled when not accepted);
// the angle dialog presses Apply once per angle in applies first.
struct AnsweringDialogs : IAdjustmentDialogs {
    bool accepted = true;
    std::vector<float> applies;
    CDeskewAngleChoice angle;
    CToneSettings tone;
    int scene = 0;
    CResolutionChoice resolution;
    int amount = 0;
    CTrimChoice trim;
    int opened = 0;

    bool RunDeskewAngle(CPageImage&, const std::function<void(float)>& apply, CDeskewAngleChoice& choice) override {
        ++opened;
        for (float degrees : applies) apply(degrees);
        choice = angle;
        return accepted;
    }
    bool RunTone(CPageImage&, CToneSettings& choice) override { return Answer(choice, tone); }
    bool RunScene(CPageImage&, int& choice) override { return Answer(choice, scene); }
    bool RunResolution(CPageImage&, CResolutionChoice& choice) override { return Answer(choice, resolution); }
    bool RunSharpness(CPageImage&, int& choice) override { return Answer(choice, amount); }
    bool RunTrim(CPageImage&, CTrimChoice& choice) override { return Answer(choice, trim); }

    template <class T>
    bool Answer(T& choice, const T& given) {
        ++opened;
        choice = given;
        return accepted;
    }
};

struct AdjustmentFixture : ::testing::Test {
    TestDir docs, temp;
    CommandTestHost host{temp.path()};
    MessageScript script;
    AnsweringDialogs dialogs;
    CImageCommands imageCommands{host};
    CAdjustmentCommands commands{host, imageCommands, dialogs};

    void SetUp() override { host.Open(docs.path(), "doc.tif", 1); }
    const KitBitmap& Current() { return *host.store.GetPage()->GetBitmap(); }
    size_t Steps() const { return host.history.GetUndoSteps().size(); }
    std::vector<int> ShownIds() const {
        std::vector<int> ids;
        for (const ShownMessage& m : script.Shown()) ids.push_back(m.textId);
        return ids;
    }
};

}  // namespace

TEST_F(AdjustmentFixture, EachCommandChangesThePageAsOneStepThatUndoTakesBack) {
    const KitBitmap before = CopyOf(Current());
    dialogs.angle = CDeskewAngleChoice{true, 1, 3.0f};
    dialogs.tone = CToneSettings{400, -200, 150, 0, 1.0, 0.8, 1.2};
    dialogs.scene = 3;
    dialogs.resolution = CResolutionChoice{before.width * 2, before.height * 2, 600};
    dialogs.amount = 600;
    dialogs.trim = CTrimChoice{KitRect{5, 4, 30, 20}, true, true};
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"angle", [&] { commands.DeskewByAngle(); }},     {"tone", [&] { commands.AdjustTone(); }},
        {"scene", [&] { commands.EnhanceScene(); }},      {"resolution", [&] { commands.ChangeResolution(); }},
        {"sharpness", [&] { commands.Sharpen(); }},       {"trim", [&] { commands.Trim(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.selectionShown = true;
        c.run();
        EXPECT_FALSE(host.selectionShown);
        EXPECT_FALSE(SamePixels(Current(), before));
        ASSERT_EQ(Steps(), 1u);
        EXPECT_EQ(host.history.GetUndoSteps().back()->kind, STEP_IMAGE);
        CHistoryCommands(host.history).Undo();
        EXPECT_TRUE(SamePixels(Current(), before));
        host.history.ClearHistory();
    }
    EXPECT_EQ(dialogs.opened, 6);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(AdjustmentFixture, CancelledUnchangedAndUnfittingChoicesChangeNothing) {
    const KitBitmap before = CopyOf(Current());
    const auto nothingHappened = [&] {
        EXPECT_TRUE(SamePixels(Current(), before));
        EXPECT_EQ(Steps(), 0u);
    };
    dialogs.accepted = false;
    dialogs.angle = CDeskewAngleChoice{true, 0, 2.0f};
    dialogs.amount = 400;
    commands.DeskewByAngle();
    commands.AdjustTone();
    commands.EnhanceScene();
    commands.ChangeResolution();
    commands.Sharpen();
    commands.Trim();
    nothingHappened();
    dialogs.accepted = true;
    // OK after an Apply with nothing changed since: the Apply's turn only.
    dialogs.applies = {-2.0f};
    dialogs.angle = CDeskewAngleChoice{false, 0, 2.0f};
    commands.DeskewByAngle();
    EXPECT_EQ(Steps(), 1u);
    CHistoryCommands(host.history).Undo();
    host.history.ClearHistory();
    dialogs.applies.clear();
    // The same size and resolution: nothing to resample.
    dialogs.resolution = CResolutionChoice{before.width, before.height, before.xResolution};
    commands.ChangeResolution();
    // A paper not smaller than the page, or a frame only pressed.
    dialogs.trim = CTrimChoice{KitRect{0, 0, 10, 10}, false, true};
    commands.Trim();
    dialogs.trim = CTrimChoice{KitRect{0, 0, 10, 10}, true, false};
    commands.Trim();
    // Sharpening by 0 leaves the page as it is: nothing to undo.
    dialogs.amount = 0;
    commands.Sharpen();
    nothingHappened();
    EXPECT_TRUE(script.Shown().empty());
    // Not ready: message 191, no dialog.
    host.ready = false;
    const int opened = dialogs.opened;
    commands.AdjustTone();
    EXPECT_EQ(dialogs.opened, opened);
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_WORK_COPY_NOT_READY});
}

TEST_F(AdjustmentFixture, ToneAndSharpeningOfABilevelPageLeaveItAndRecordNothing) {
    CommandTestHost bilevel(temp.path());
    std::vector<KitBitmapPtr> pages;
    pages.push_back(MakePatternPage(64, 48, 1, 300));
    bilevel.OpenPages(docs.path(), "bilevel.tif", std::move(pages));
    CImageCommands image(bilevel);
    CAdjustmentCommands adjust(bilevel, image, dialogs);
    const KitBitmap before = CopyOf(*bilevel.store.GetPage()->GetBitmap());
    dialogs.tone = CToneSettings{1000, 1000, 500, 1000, 2.0, 0.0, 2.0};
    dialogs.amount = 1000;
    adjust.AdjustTone();
    adjust.Sharpen();
    EXPECT_TRUE(SamePixels(*bilevel.store.GetPage()->GetBitmap(), before));
    EXPECT_TRUE(bilevel.history.GetUndoSteps().empty());
    EXPECT_FALSE(bilevel.store.GetPage()->IsModified());
    // Blurring is a change, of its own step.
    dialogs.amount = -1000;
    adjust.Sharpen();
    EXPECT_EQ(bilevel.history.GetUndoSteps().size(), 1u);
}

TEST_F(AdjustmentFixture, FailuresAreReportedByTheirStringsAndDropTheirSteps) {
    const KitBitmap before = CopyOf(Current());
    // Values the dialogs' own ranges never give, to make each operation fail.
    dialogs.angle = CDeskewAngleChoice{true, 0, 0.0f};
    dialogs.amount = 5000;
    dialogs.resolution = CResolutionChoice{70000, 10, 300};
    dialogs.trim = CTrimChoice{KitRect{5000, 5000, 10, 10}, true, true};
    commands.DeskewByAngle();
    commands.Sharpen();
    commands.ChangeResolution();
    commands.Trim();
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_ANGLE_ZERO, MSG_SHARPEN_FAILED, MSG_RESIZE_FAILED, MSG_TRIM_FAILED}));
    EXPECT_EQ(script.Shown()[0].flags, MB_ICONHAND);
    EXPECT_EQ(script.Shown()[0].captionId, CAPTION_APP);
    // The kit commands' failures are application messages.
    EXPECT_EQ(script.Shown()[1].captionId, 0);
    EXPECT_TRUE(SamePixels(Current(), before));
    EXPECT_EQ(Steps(), 0u);
}
