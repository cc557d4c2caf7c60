// Straighten by angle in the running editor: an angle typed and applied
// turns the page at once as one undo step, OK turns it once more only after
// a change, angles out of range and pages below 100 dpi are refused.
#include "command_ids.h"
#include "deskew_angle_dlg.h"
#include "dialog_test_support.h"
#include "message_ids.h"
#include "page_image.h"
#include "test_support.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

wxTextCtrl* AngleField(wxDialog& d) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(IDC_DESKEW_ANGLE)); }
wxButton* ApplyButton(wxDialog& d) { return dynamic_cast<wxButton*>(d.FindWindow(IDC_DESKEW_APPLY)); }

// The page as the deskew library turns it by degrees (positive clockwise).
KitBitmap Turned(const KitBitmap& page, std::initializer_list<float> turns) {
    CPageImage image;
    image.Attach(std::make_unique<KitBitmap>(CopyOf(page)));
    for (float degrees : turns) EXPECT_EQ(image.DeskewByAngle(degrees), 0);
    return CopyOf(*image.GetBitmap());
}

}  // namespace

TEST_F(DialogFixture, ApplyTurnsAtOnceAndOkAfterANewDirectionTurnsAgain) {
    Open(*MakePatternPage(240, 180, 24, 300));
    const KitBitmap once = Turned(original, {-4.5f});
    Step<DeskewAngleDlg>([&](DeskewAngleDlg& d) {
        Shown(d);
        EXPECT_EQ(AngleField(d)->GetValue(), "0");
        EXPECT_FALSE(ApplyButton(d)->IsEnabled());
        Type(AngleField(d), "4.5");
        EXPECT_TRUE(ApplyButton(d)->IsEnabled());
        Click(ApplyButton(d));
        // Anticlockwise is the direction at opening: -45 tenths of a degree.
        ASSERT_TRUE(Until([&] { return Steps() == 1; }));
        EXPECT_TRUE(SamePixels(Current(), once));
        EXPECT_FALSE(ApplyButton(d)->IsEnabled());
        EXPECT_FALSE(d.IsChanged());
        // Another direction is a change: Apply comes back, OK turns once more.
        Click(dynamic_cast<wxRadioButton*>(d.FindWindow(IDC_DESKEW_DIR_POSITIVE)));
        ASSERT_TRUE(Until([&] { return ApplyButton(d)->IsEnabled(); }));
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_DESKEW_ANGLE);
    ASSERT_EQ(Steps(), 2u);
    EXPECT_TRUE(SamePixels(Current(), Turned(original, {-4.5f, 4.5f})));
    EXPECT_TRUE(messages.Shown().empty());
    // Each turn is undone on its own, back to the page bit for bit.
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), once));
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(DialogFixture, OkRightAfterApplyTurnsNoMore) {
    Open(*MakePatternPage(240, 180, 24, 300));
    Step<DeskewAngleDlg>([&](DeskewAngleDlg& d) {
        Shown(d);
        Type(AngleField(d), "2");
        Click(ApplyButton(d));
        ASSERT_TRUE(Until([&] { return Steps() == 1; }));
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_DESKEW_ANGLE);
    EXPECT_EQ(script.Shown().back().result, IDOK);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_TRUE(SamePixels(Current(), Turned(original, {-2.0f})));
}

TEST_F(DialogFixture, AnglesOutsideOneToTenAreRefusedByTheRangeMessage) {
    Open(*MakePatternPage(240, 180, 24, 300));
    Step<DeskewAngleDlg>([&](DeskewAngleDlg& d) {
        Shown(d);
        for (const char* typed : {"0", "11", "4x"}) {
            SCOPED_TRACE(typed);
            const size_t shown = messages.Shown().size();
            Type(AngleField(d), typed);
            Click(ApplyButton(d));
            ASSERT_TRUE(Until([&] { return messages.Shown().size() == shown + 1; }));
            EXPECT_EQ(d.GetAngle(), 0.0f);
            // The field keeps the focus with its text selected, for retyping.
            ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == AngleField(d); }));
        }
        // OK refuses the same way and leaves the dialog open.
        Type(AngleField(d), "11");
        const size_t shown = messages.Shown().size();
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return messages.Shown().size() == shown + 1; }));
        EXPECT_TRUE(d.IsModal());
    });
    Run(ID_IMAGE_DESKEW_ANGLE);
    EXPECT_EQ(script.Shown().back().result, IDCANCEL);
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_DDX_NUMBER_RANGE, MSG_DDX_NUMBER_RANGE, MSG_DDX_NOT_A_NUMBER,
                                            MSG_DDX_NUMBER_RANGE}));
    EXPECT_EQ(messages.Shown()[0].text, "Enter a number between 1 and 10.");
    EXPECT_EQ(messages.Shown()[0].flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(DialogFixture, ApplyOnAPageBelow100DpiIsRefusedAndRecordsNothing) {
    Open(*MakePatternPage(240, 180, 24, 96));
    Step<DeskewAngleDlg>([&](DeskewAngleDlg& d) {
        Shown(d);
        Type(AngleField(d), "3");
        Click(ApplyButton(d));
        ASSERT_TRUE(Until([&] { return !messages.Shown().empty(); }));
    });
    Run(ID_IMAGE_DESKEW_ANGLE);
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_RESOLUTION_BELOW_100});
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(SamePixels(Current(), original));
}
