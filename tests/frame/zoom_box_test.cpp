// Zoom box: the display rule, parsing, typing filter, picks and Enter, alone
// and against the real image view of the running document.
#include "frame_test_env.h"

#include "command_ids.h"
#include "image_view.h"
#include "main_frame.h"
#include "message_beep.h"
#include "message_box.h"
#include "view_toolbar.h"

namespace {

CZoomComboBox* Box(CMainFrame* frame) { return frame->GetViewToolBar()->GetZoomBox(); }

// This is the text in the control itself. GetZoomText is the frame's own account of it, and
// several tests check that the two agree.
std::string Shown(CMainFrame* frame) { return Box(frame)->GetValue().utf8_string(); }

// Typing: the entry's text changes (the toolkit reports it as an edit), then Enter.
void Type(CMainFrame* frame, const std::string& text) { Box(frame)->SetValue(wxString::FromUTF8(text)); }

void PressEnter(CMainFrame* frame) {
    // The event is built by hand and handed straight to the box's handler. It needs no keyboard
    // focus and has been dealt with by the time ProcessEvent returns.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, Box(frame)->GetId());
    enter.SetEventObject(Box(frame));
    Box(frame)->GetEventHandler()->ProcessEvent(enter);
}

}  // namespace

TEST(ZoomText, FormatsAndClampsByMode) {
    OwnFrame frame;
    const struct {
        float percent;
        int mode;
        const char* text;
        // The stored percentage is limited like the text but not rounded: 12.34 is shown as
        // "12.3%" and kept as 12.34. 99.96 rounds to 100.0 and is shown without the decimal.
        float stored;
    } cases[] = {
        {100.0f, ZOOM_EXPLICIT, "100%", 100.0f},
        {37.5f, ZOOM_FIT_WIDTH, "37.5%", 37.5f},
        {5.3f, ZOOM_FIT_PAGE, "5.3%", 5.3f},
        {5.3f, ZOOM_FIT_WIDTH, "5.3%", 5.3f},
        {5.3f, ZOOM_EXPLICIT, "10%", 10.0f},
        {5.0f, ZOOM_ACTUAL_SIZE, "10%", 10.0f},
        {600.0f, ZOOM_EXPLICIT, "500%", 500.0f},
        {12.34f, ZOOM_EXPLICIT, "12.3%", 12.34f},
        {99.96f, ZOOM_EXPLICIT, "100%", 99.96f},
        {250.0f, ZOOM_ACTUAL_SIZE, "250%", 250.0f},
    };
    // The lower limit of 10 holds for explicit zoom and actual size, while the two fit modes may
    // go below it: 5.3 stays "5.3%" when fitting but becomes "10%" when explicit. 600 in explicit
    // mode is cut to 500.
    for (const auto& c : cases) {
        frame->ShowZoom(c.percent, c.mode);
        EXPECT_EQ(frame->GetZoomText(), c.text) << c.percent << " mode " << c.mode;
        EXPECT_EQ(Shown(frame.get()), c.text);
        EXPECT_FLOAT_EQ(frame->GetZoomPercent(), c.stored);
    }
}

TEST(ZoomText, ParsesTheLeadingNumber) {
    const struct {
        const char* text;
        float value;
    } cases[] = {{"150%", 150.0f}, {"%", 0.0f}, {"", 0.0f}, {"37.5%", 37.5f}, {"1.5.2", 1.5f}, {".5", 0.5f}, {"7%5", 7.0f}};
    // Parsing stops at the first character that can't continue the number: the second point in
    // "1.5.2" leaves 1.5, and the percent sign in "7%5" leaves 7. Text without a leading number
    // gives 0 rather than an error.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CViewToolBar::ParseZoomPercent(c.text), c.value) << c.text;
}

TEST(ZoomBox, OffersThePresetsAndStartsAt100) {
    OwnFrame frame;
    const std::vector<std::string> expected = {"10%", "25%", "50%", "75%", "100%", "150%", "200%", "500%"};
    std::vector<std::string> entries;
    for (unsigned i = 0; i < Box(frame.get())->GetCount(); ++i) entries.push_back(Box(frame.get())->GetString(i).utf8_string());
    // Comparing whole lists checks the order and the number of entries as well as their text.
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(Shown(frame.get()), "100%");
}

TEST(ZoomBox, TypedFiveShowsTenPercentAtOnce) {
    // A frame without a view: what the box shows before the view answers.
    OwnFrame frame;
    Type(frame.get(), "5");
    // Typing alone applies no limit; the text stays "5" until Enter, when the explicit minimum
    // turns it into 10.
    EXPECT_EQ(frame->GetZoomText(), "5");
    PressEnter(frame.get());
    EXPECT_EQ(Shown(frame.get()), "10%");
    EXPECT_FLOAT_EQ(frame->GetZoomPercent(), 10.0f);
}

TEST(ZoomBox, ALetterBeepsAndRestoresThePreviousText) {
    OwnFrame frame;
    // This sets the text that the rejected input must fall back to.
    frame->ShowZoom(150.0f, ZOOM_EXPLICIT);
    BeepRecorder beeps;
    Type(frame.get(), "15x");
    // Putting the old text back changes the entry again, and that change must not cause a second
    // beep.
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(beeps.LastFlags(), MB_ICONEXCLAMATION);
    EXPECT_EQ(Shown(frame.get()), "150%");
    EXPECT_EQ(frame->GetZoomText(), "150%");
    Type(frame.get(), "12.5%");
    // Digits, a decimal point and a percent sign are accepted, so the count stays at 1 and the
    // frame's text follows without Enter.
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(frame->GetZoomText(), "12.5%");
}

TEST(ZoomBox, TheViewRefusesFivePercentAndKeepsItsZoom) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    CORVELImageEditorView* view = frame->GetImageView();
    ASSERT_NE(view, nullptr);
    // The view works with factors and the box with percentages, so 0.5 here is 50%.
    frame->SetZoomOnView(0.5f);
    ASSERT_FLOAT_EQ(view->GetZoom(), 0.5f);
    ASSERT_EQ(Shown(frame), "50%");
    Type(frame, "5");
    PressEnter(frame);
    EXPECT_FLOAT_EQ(view->GetZoom(), 0.5f);
    // With a view attached, the box ends up showing the zoom the view kept, not the 10% that a
    // frame without a view shows for the same input.
    EXPECT_EQ(Shown(frame), "50%");
    EXPECT_EQ(view->GetZoomMode(), ZOOM_EXPLICIT);
}

TEST(ZoomBox, ZeroOrALonePercentSignGivesActualHundredPercent) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    CORVELImageEditorView* view = frame->GetImageView();
    ASSERT_NE(view, nullptr);
    for (const char* typed : {"0", "%"}) {
        // Each round starts from 200%, so the 100% left by the first input can't make the second
        // one pass.
        frame->SetZoomOnView(2.0f);
        Type(frame, typed);
        PressEnter(frame);
        // Both inputs parse to 0, which stands for actual size here instead of being raised to the
        // 10% minimum.
        EXPECT_FLOAT_EQ(view->GetZoom(), 1.0f) << typed;
        EXPECT_EQ(Shown(frame), "100%") << typed;
    }
}

TEST(ZoomBox, APickedEntryIsApplied) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    CORVELImageEditorView* view = frame->GetImageView();
    ASSERT_NE(view, nullptr);
    const int index = Box(frame)->FindString("200%", true);
    // Selecting an entry from code sends no wxEVT_COMBOBOX, so the event a user's pick would cause
    // is built below with the same index. "200%" is entry 6, counted from 0.
    Box(frame)->SetSelection(index);
    wxCommandEvent pick(wxEVT_COMBOBOX, Box(frame)->GetId());
    pick.SetInt(index);
    pick.SetEventObject(Box(frame));
    Box(frame)->GetEventHandler()->ProcessEvent(pick);
    EXPECT_FLOAT_EQ(view->GetZoom(), 2.0f);
    EXPECT_EQ(Shown(frame), "200%");
}

TEST(ZoomBox, HidingThumbnailsInFitWidthWidensThePage) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    CORVELImageEditorView* view = frame->GetImageView();
    ASSERT_NE(view, nullptr);
    // The thumbnail command toggles, so the column is shown first to make sure that sending the
    // command hides it.
    frame->ShowThumbnails();
    PumpPending();
    SendCommand(frame, ID_VIEW_FIT_WIDTH);
    // The layout has to settle before the zoom is read, because fitting to width depends on the
    // view's final size.
    PumpPending();
    ASSERT_EQ(view->GetZoomMode(), ZOOM_FIT_WIDTH);
    const float narrow = view->GetZoom();
    EXPECT_TRUE(QueryCommand(frame, ID_VIEW_FIT_WIDTH).checked);
    SendCommand(frame, ID_VIEW_THUMBNAILS);
    PumpPending();
    EXPECT_FALSE(frame->AreThumbnailsShown());
    // The view gains the width of the hidden column and must refit by itself; no second fit
    // command is sent.
    EXPECT_GT(view->GetZoom(), narrow);
    EXPECT_FLOAT_EQ(frame->GetZoomPercent(), view->GetZoom() * 100.0f);
    // The main frame is shared with other tests, so it is taken out of fit-width mode and returned
    // to 100%.
    frame->SetZoomOnView(1.0f);
}
