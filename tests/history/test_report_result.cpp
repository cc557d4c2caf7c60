// Result reporting of the page commands: every code of the failure table
// (message or none, undo step dropped or kept), the readiness check and the
// two resolution limits, read back through the message-box seam.
#include "history_test_hosts.h"
#include "message_box.h"
#include "report_result.h"
#include "test_support.h"

#include <gtest/gtest.h>

// Feeds each result code to ReportResult, and each readiness and dpi value to its check, then
// compares the return value with the message ids, captions and icons the script recorded. A new
// MessageScript per case keeps one case's messages out of the next. The senses are opposite:
// ReportResult returns true when it has shown a message, the two checks return true when they have
// shown none.
TEST(ReportResult, ShowsTheFailureMessageAndDropsTheStepOrKeepsItSilently) {
    // 0 for a result that is not reported.
    struct Case { int result; int text; };
    // Neighbouring codes differ, so a rule by range would not pass: 1003 shows 176 while 1002 is
    // silent, and 3001 shows 181 while 3002 is silent.
    const Case cases[] = {
        {1, 173},    {11, 212},   {12, 174},   {13, 181},   {19, 176},   {21, 177},
        {22, 178},   {1003, 176}, {3001, 181}, {3004, 211}, {3005, 181}, {4001, 181},
        {5004, 211}, {6000, 181}, {7000, 181},
        {0, 0},      {-1, 0},     {-10, 0},    {-20, 0},    {2, 0},      {20, 0},
        {1002, 0},   {3002, 0},   {8000, 0},
    };
    TestDir temp;
    FilesHost files(temp.path());
    CPageStore store(files);
    ViewHost view(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        CEditHistory history(files, view);
        // The two steps differ in kind so that the survivor tells which one was dropped: code 11
        // shows 212 and leaves the older STEP_PAGE_MOVE, code 1002 leaves both.
        ASSERT_TRUE(history.RecordStep(nullptr, 0, STEP_PAGE_MOVE, nullptr, {0, 1}));
        ASSERT_TRUE(history.RecordStep(nullptr, 0, STEP_STROKE, nullptr));
        MessageScript script;
        EXPECT_EQ(ReportResult(c.result, history), c.text != 0);
        if (c.text == 0) {
            EXPECT_TRUE(script.Shown().empty());
            EXPECT_EQ(history.GetUndoSteps().size(), 2u);
            continue;
        }
        // Stops the test on a wrong count, since the lines below index element 0.
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, c.text);
        EXPECT_EQ(script.Shown()[0].captionId, 184);
        EXPECT_EQ(script.Shown()[0].flags, MB_ICONHAND);
        ASSERT_EQ(history.GetUndoSteps().size(), 1u);
        EXPECT_EQ(history.GetUndoSteps()[0]->kind, STEP_PAGE_MOVE);
    }
}

TEST(ReportResult, RefusesCommandsUntilTheWorkingCopyIsReady) {
    for (bool ready : {false, true}) {
        MessageScript script;
        EXPECT_EQ(CheckWorkCopyReady(ready), ready);
        if (ready) {
            EXPECT_TRUE(script.Shown().empty());
            continue;
        }
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, 191);
        EXPECT_EQ(script.Shown()[0].captionId, 184);
        EXPECT_EQ(script.Shown()[0].flags, MB_ICONEXCLAMATION);
    }
}

TEST(ReportResult, RefusesPagesBelowTheResolutionLimit) {
    // 0 when the page is accepted.
    struct Case { int dpi; ResolutionLimit limit; int text; };
    // Both sides of each limit: 99 is refused and 100 accepted, 199 refused and 200 accepted. 150
    // passes the lower limit but fails the higher one.
    const Case cases[] = {
        {96, ResolutionLimit::Dpi100, 164},  {99, ResolutionLimit::Dpi100, 164},
        {0, ResolutionLimit::Dpi100, 164},   {100, ResolutionLimit::Dpi100, 0},
        {150, ResolutionLimit::Dpi100, 0},   {150, ResolutionLimit::Dpi200, 179},
        {199, ResolutionLimit::Dpi200, 179}, {200, ResolutionLimit::Dpi200, 0},
        {600, ResolutionLimit::Dpi200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        MessageScript script;
        EXPECT_EQ(CheckResolution(c.dpi, c.limit), c.text == 0);
        if (c.text == 0) {
            EXPECT_TRUE(script.Shown().empty());
            continue;
        }
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, c.text);
        EXPECT_EQ(script.Shown()[0].captionId, 184);
        EXPECT_EQ(script.Shown()[0].flags, MB_ICONHAND);
    }
}
