// Trim to paper size in the running editor: a paper larger than the page
// frames the whole page and cuts nothing, a smaller one gives a frame the
// mouse drags (held inside the picture) and OK cuts the page to it as one
// undo step, a press without a move cuts nothing, and a landscape page turns
// the paper on its side.
#include "command_ids.h"
#include "dialog_test_support.h"
#include "kit_geometry.h"
#include "test_support.h"
#include "trim_dlg.h"

#include <wx/choice.h>

namespace {

wxChoice* Paper(wxDialog& d) { return dynamic_cast<wxChoice*>(d.FindWindow(IDC_TRIM_PAPER)); }
wxWindow* Preview(wxDialog& d) { return d.FindWindow(IDC_TRIM_PREVIEW); }

CTrimRect PictureRect(const CTrimdlg& d) {
    const CFitRect& p = d.GetFrame().Picture();
    return CTrimRect{p.x + 1, p.y + 1, p.x + p.width, p.y + p.height};
}

constexpr int LETTER = 7, EXECUTIVE = 8, LEGAL = 5;

}  // namespace

struct TrimFixture : DialogFixture {
    // Presses inside the frame, moves by (dx, dy) (none: no move) and releases.
    void Drag(CTrimdlg& d, int dx, int dy) {
        const CTrimRect frame = d.GetFrame().Frame();
        const wxPoint start((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
        sim.MouseMove(Preview(d)->ClientToScreen(start));
        ASSERT_TRUE(Until([&] { return wxGetMousePosition() == Preview(d)->ClientToScreen(start); }));
        sim.MouseDown();
        // A press always leaves the frame unused; a frame that fits takes the mouse.
        ASSERT_TRUE(Until([&] { return !d.IsUseFrame(); }));
        EXPECT_EQ(Preview(d)->HasCapture(), d.IsFits());
        if (dx || dy) {
            sim.MouseMove(Preview(d)->ClientToScreen(start + wxPoint(dx, dy)));
            ASSERT_TRUE(Until([&] { return d.GetFrame().Frame() != d.GetFrame().Default(); }));
        }
        sim.MouseUp();
        ASSERT_TRUE(Until([&] { return !Preview(d)->HasCapture(); }));
    }
};

TEST_F(TrimFixture, LetterOnAnA4PageFramesTheWholePageAndCutsNothing) {
    Open(*MakePatternPage(2480, 3508, 1, 300));
    Step<CTrimdlg>([&](CTrimdlg& d) {
        Shown(d);
        EXPECT_EQ(Paper(d)->GetSelection(), 1);
        Choose(Paper(d), LETTER);
        EXPECT_FALSE(d.IsFits());
        EXPECT_TRUE(d.GetFrame().IsPortrait());
        EXPECT_EQ(d.GetFrame().Frame(), PictureRect(d));
        // Nothing to drag.
        Drag(d, 0, 0);
        EXPECT_EQ(d.GetFrame().Frame(), PictureRect(d));
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_TRIM);
    EXPECT_EQ(script.Shown().back().result, IDOK);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(TrimFixture, ExecutiveGivesAFrameTheMouseDragsAndOkCutsThePageToIt) {
    Open(*MakePatternPage(2480, 3508, 1, 300));
    KitRect cut;
    Step<CTrimdlg>([&](CTrimdlg& d) {
        Shown(d);
        Choose(Paper(d), EXECUTIVE);
        ASSERT_TRUE(d.IsFits());
        const CTrimRect home = d.GetFrame().Default();
        // The frame starts at the picture's top-left corner, 7.25 x 10.5 inches in size.
        EXPECT_EQ(home.left, d.GetFrame().Picture().x + 1);
        EXPECT_EQ(home.top, d.GetFrame().Picture().y + 1);
        // Dragged past the picture's left edge it stops there, its size kept.
        Drag(d, -60, 0);
        EXPECT_EQ(d.GetFrame().Frame().left, d.GetFrame().Picture().x);
        EXPECT_EQ(d.GetFrame().Frame().Width(), home.Width());
        // Every drag starts from the default place.
        Drag(d, 9, 11);
        EXPECT_EQ(d.GetFrame().Frame(), (CTrimRect{home.left + 9, home.top + 11, home.right + 9, home.bottom + 11}));
        EXPECT_TRUE(d.IsUseFrame());
        cut = d.GetTrimRect();
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_TRIM);
    // The paper's size in page pixels, give or take the picture's rounding.
    EXPECT_NEAR(cut.width, 2175, 25);
    EXPECT_NEAR(cut.height, 3150, 25);
    KitBitmap expected = CopyOf(original);
    ASSERT_EQ(KitTrim(expected, cut), KIT_SUCCESS);
    EXPECT_TRUE(SamePixels(Current(), expected));
    ASSERT_EQ(Steps(), 1u);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(TrimFixture, APressWithoutAMoveCutsNothing) {
    Open(*MakePatternPage(2480, 3508, 1, 300));
    Step<CTrimdlg>([&](CTrimdlg& d) {
        Shown(d);
        Choose(Paper(d), EXECUTIVE);
        ASSERT_TRUE(d.IsFits());
        EXPECT_TRUE(d.IsUseFrame());
        Drag(d, 0, 0);
        EXPECT_FALSE(d.IsUseFrame());
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_TRIM);
    EXPECT_EQ(script.Shown().back().result, IDOK);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(TrimFixture, ALandscapePageTurnsThePaperOnItsSide) {
    Open(*MakePatternPage(3508, 2480, 1, 300));
    Step<CTrimdlg>([&](CTrimdlg& d) {
        Shown(d);
        Choose(Paper(d), LEGAL);
        EXPECT_FALSE(d.GetFrame().IsPortrait());
        // 14 inches across do not fit 3508 pixels: the whole page is framed.
        EXPECT_FALSE(d.IsFits());
        EXPECT_EQ(d.GetFrame().Frame(), PictureRect(d));
        // A4 on its side is the page's own size, not smaller: whole page again.
        Choose(Paper(d), 1);
        EXPECT_FALSE(d.GetFrame().IsPortrait());
        EXPECT_FALSE(d.IsFits());
        Choose(Paper(d), EXECUTIVE);
        EXPECT_TRUE(d.IsFits());
        EXPECT_GT(d.GetFrame().Frame().Width(), d.GetFrame().Frame().Height());
    });
    Run(ID_IMAGE_TRIM);
    EXPECT_EQ(Steps(), 0u);
}
