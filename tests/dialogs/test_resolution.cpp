// Size and resolution in the running editor: the linked fields of a 300 dpi
// A4 page, their rewrites while typing, the range checks while typing and on
// OK, the 10-character limit, and the resampling command with its undo step.
#include "command_ids.h"
#include "dialog_test_support.h"
#include "message_beep.h"
#include "message_ids.h"
#include "resolution_dlg.h"
#include "test_support.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

// Gives null when the id is missing or belongs to another kind of control. Text() dereferences the
// result, so its id must name a text field of the dialog.
wxTextCtrl* Field(wxDialog& d, int id) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(id)); }
std::string Text(wxDialog& d, int id) { return Field(d, id)->GetValue().utf8_string(); }
// rfind from position 0 can match only at the very start, so this is a prefix test. It leaves the
// last digits of a converted length open.
bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Each test starts from a fresh 2480 x 3508 page. A step is queued first and runs inside Run(),
// while the dialog is modal, so what it leaves behind is checked after Run() returns.
struct ResolutionFixture : DialogFixture {
    void SetUp() override { Open(*MakePatternPage(2480, 3508, 1, 300)); }
};

}  // namespace

TEST_F(ResolutionFixture, AnA4PageAt300DpiOpensInMillimetresAndTypingAPointWritesANought) {
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        // 2480 / 300 * 25.4 = 209.973 and 3508 / 300 * 25.4 = 297.011 millimetres.
        EXPECT_TRUE(StartsWith(Text(d, IDC_RES_WIDTH), "209.97")) << Text(d, IDC_RES_WIDTH);
        EXPECT_TRUE(StartsWith(Text(d, IDC_RES_HEIGHT), "297.01")) << Text(d, IDC_RES_HEIGHT);
        for (int id : {IDC_RES_WIDTH, IDC_RES_HEIGHT}) EXPECT_LE(Text(d, id).size(), 10u);
        EXPECT_EQ(Text(d, IDC_RES_WIDTH_PX), "2480");
        EXPECT_EQ(Text(d, IDC_RES_HEIGHT_PX), "3508");
        EXPECT_EQ(Text(d, IDC_RES_DPI), "300");
        for (int id : {IDC_RES_WIDTH_UNIT, IDC_RES_HEIGHT_UNIT}) {
            auto* units = dynamic_cast<wxChoice*>(d.FindWindow(id));
            EXPECT_EQ(units->GetSelection(), 0);
            ASSERT_EQ(units->GetCount(), 3u);
            EXPECT_EQ(units->GetString(0), "Millimetres");
        }
        // ".5" becomes "0.5", the caret after the 5, the linked fields at once.
        Type(Field(d, IDC_RES_WIDTH), ".5");
        EXPECT_EQ(Text(d, IDC_RES_WIDTH), "0.5");
        EXPECT_EQ(Field(d, IDC_RES_WIDTH)->GetInsertionPoint(), 3);
        // The height keeps the page's proportions: 0.5 * 3508 / 2480 = 0.70726.
        EXPECT_TRUE(StartsWith(Text(d, IDC_RES_HEIGHT), "0.70725")) << Text(d, IDC_RES_HEIGHT);
        // Pixels are cut, not rounded: 0.5 / 25.4 * 300 = 5.9 gives 5, and 0.70726 mm gives 8.35,
        // so 8.
        EXPECT_EQ(Text(d, IDC_RES_WIDTH_PX), "5");
        EXPECT_EQ(Text(d, IDC_RES_HEIGHT_PX), "8");
        // Too small is left for OK to report, as more typing could mend it.
        EXPECT_TRUE(messages.Shown().empty());
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !messages.Shown().empty(); }));
        // A refused OK keeps the dialog open and puts the focus back on the field at fault.
        EXPECT_TRUE(d.IsModal());
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == Field(d, IDC_RES_WIDTH); }));
    });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_RES_WIDTH_MM_RANGE});
    EXPECT_EQ(messages.Shown()[0].captionId, CAPTION_APP);
    EXPECT_EQ(messages.Shown()[0].flags, MB_OK | MB_ICONHAND);
    EXPECT_EQ(Steps(), 0u);
}

TEST_F(ResolutionFixture, ALetterInAPixelFieldTurnsTheLinkedFieldsToNoughtAndIsReportedAtOnce) {
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        Type(Field(d, IDC_RES_WIDTH_PX), "x");
        ASSERT_TRUE(Until([&] { return messages.Shown().size() == 1; }));
        // Compared as numbers, since a length and a pixel count may write nought differently. The
        // field typed in is rewritten too: stod would throw on a remaining "x".
        for (int id : {IDC_RES_WIDTH, IDC_RES_HEIGHT, IDC_RES_WIDTH_PX, IDC_RES_HEIGHT_PX})
            EXPECT_EQ(std::stod(Text(d, id)), 0.0) << id << " " << Text(d, id);
        // The focus has to settle here before the next field is typed in, or a late move could
        // take it away from that field.
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == Field(d, IDC_RES_WIDTH_PX); }));
        Type(Field(d, IDC_RES_HEIGHT_PX), "y");
        ASSERT_TRUE(Until([&] { return messages.Shown().size() == 2; }));
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == Field(d, IDC_RES_HEIGHT_PX); }));
    });
    Run(ID_IMAGE_RESOLUTION);
    // The parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_RES_WIDTH_PIXELS_RANGE, MSG_RES_HEIGHT_PIXELS_RANGE}));
}

TEST_F(ResolutionFixture, AResolutionOutOfRangeStopsTheNextEditOfAnotherField) {
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        // 2480 * 700 / 300 = 5786.7 and 3508 * 700 / 300 = 8185.3, both cut to whole pixels. The
        // value is out of range but stays unreported until another field is edited.
        Type(Field(d, IDC_RES_DPI), "700");
        // The size in inches stays: the pixels follow the resolution.
        EXPECT_EQ(Text(d, IDC_RES_WIDTH_PX), "5786");
        EXPECT_EQ(Text(d, IDC_RES_HEIGHT_PX), "8185");
        EXPECT_TRUE(StartsWith(Text(d, IDC_RES_WIDTH), "209.97"));
        EXPECT_TRUE(messages.Shown().empty());
        // Kept as text, so that even a rewrite to an equal number would show.
        const std::string width = Text(d, IDC_RES_WIDTH);
        Type(Field(d, IDC_RES_WIDTH), "1");
        ASSERT_TRUE(Until([&] { return !messages.Shown().empty(); }));
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == Field(d, IDC_RES_DPI); }));
        // The width's keystroke was not taken.
        EXPECT_EQ(Text(d, IDC_RES_WIDTH), width);
    });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_RES_DPI_RANGE});
    EXPECT_EQ(Steps(), 0u);
}

TEST_F(ResolutionFixture, NinetyOneInchesAreReportedWhileTypingAndAgainOnOk) {
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        // A new unit rewrites the width from the height, in inches.
        Choose(dynamic_cast<wxChoice*>(d.FindWindow(IDC_RES_WIDTH_UNIT)), 1);
        // 2480 / 300 = 8.2666 inches. The height has its own unit and stays in millimetres.
        EXPECT_TRUE(StartsWith(Text(d, IDC_RES_WIDTH), "8.2666")) << Text(d, IDC_RES_WIDTH);
        EXPECT_TRUE(StartsWith(Text(d, IDC_RES_HEIGHT), "297.01"));
        Type(Field(d, IDC_RES_WIDTH), "91");
        // Both keystrokes together give a single message; OK then checks the width again and adds
        // the second.
        ASSERT_EQ(messages.Shown().size(), 1u);
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return messages.Shown().size() == 2; }));
        EXPECT_TRUE(d.IsModal());
    });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_RES_WIDTH_INCHES_RANGE, MSG_RES_WIDTH_INCHES_RANGE}));
}

TEST_F(ResolutionFixture, ANewResolutionResamplesThePageAsOneStepAndUnchangedValuesRecordNothing) {
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_RESOLUTION);
    // The dialog did end with OK, so the missing undo step comes from the unchanged values and not
    // from a cancel.
    EXPECT_EQ(script.Shown().back().result, IDOK);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_FALSE(Store().IsModified());

    // The second opening starts from the same untouched page. Half the resolution at the same size
    // in inches halves both pixel counts: 2480 to 1240, 3508 to 1754.
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        Type(Field(d, IDC_RES_DPI), "150");
        EXPECT_EQ(Text(d, IDC_RES_WIDTH_PX), "1240");
        EXPECT_EQ(Text(d, IDC_RES_HEIGHT_PX), "1754");
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(Current().width, 1240);
    EXPECT_EQ(Current().height, 1754);
    EXPECT_EQ(Current().xResolution, 150);
    EXPECT_EQ(Current().yResolution, 150);
    // Asserted before the undo, which would otherwise have no step to take back.
    ASSERT_EQ(Steps(), 1u);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), original));
    // Undo has to bring back the resolution as well as the pixels.
    EXPECT_EQ(Current().xResolution, 300);
}

TEST_F(ResolutionFixture, AFieldAtItsTenCharactersBeepsAtTheNextKey) {
    // Declared outside the step, so it lives through the whole dialog and can be read after Run().
    BeepRecorder beeps;
    Step<CResolutionDlg>([&](CResolutionDlg& d) {
        Shown(d);
        wxTextCtrl* width = Field(d, IDC_RES_WIDTH);
        // 209.9733... runs on without end, so the opening width already fills the field.
        ASSERT_EQ(Text(d, IDC_RES_WIDTH).size(), 10u);
        Click(width);
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == width; }));
        // End puts the caret behind the last character with nothing selected; a key over a
        // selection would replace text instead of exceeding the limit.
        sim.Char(WXK_END);
        ASSERT_TRUE(Until([&] { return width->GetInsertionPoint() == 10; }));
        const std::string before = Text(d, IDC_RES_WIDTH);
        // Key() adds to the text there, whereas Type() replaces the field's contents.
        Key(width, '7');
        EXPECT_EQ(Text(d, IDC_RES_WIDTH), before);
    });
    Run(ID_IMAGE_RESOLUTION);
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(beeps.LastFlags(), MB_ICONEXCLAMATION);
}
