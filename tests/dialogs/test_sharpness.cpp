// Sharpness in the running editor: the detail at full size from the page's
// top-left corner (bottom-left for a bottom-up page) sharpened as the page
// would be, the scroll bars moving it, the view mode showing and hiding them,
// and the amount of the slider position on OK as one undo step.
#include "command_ids.h"
#include "dialog_test_support.h"
#include "kit_display.h"
#include "sharpness_dlg.h"
#include "test_support.h"

#include <wx/scrolbar.h>
#include <wx/slider.h>

namespace {

wxScrollBar* Bar(wxDialog& d, int id) { return dynamic_cast<wxScrollBar*>(d.FindWindow(id)); }

// Whether the picture shows part of page at full size.
bool ShowsPart(const wxBitmap& picture, const KitBitmap& page, const KitRect& part) {
    wxImage expected;
    if (!picture.IsOk() || KitRenderScaledPart(page, page.width, page.height, part, expected) != KIT_SUCCESS) return false;
    const wxImage shown = picture.ConvertToImage();
    return shown.GetSize() == expected.GetSize() &&
           std::equal(shown.GetData(), shown.GetData() + size_t(shown.GetWidth()) * size_t(shown.GetHeight()) * 3,
                      expected.GetData());
}

KitBitmap Sharpened(const KitBitmap& page, int amount) {
    CPageImage image;
    image.Attach(std::make_unique<KitBitmap>(CopyOf(page)));
    EXPECT_EQ(image.Sharpen(amount), 1);
    return CopyOf(*image.GetBitmap());
}

KitRect DetailPart(const CSharpnessDlg& d) {
    return KitRect{d.GetDetailStart().x + 1, d.GetDetailStart().y + 1, d.GetDetailSize().x, d.GetDetailSize().y};
}

}  // namespace

TEST_F(DialogFixture, SharpnessOpensOnTheSharpenedDetailAndOkGivesTheSlidersAmount) {
    Open(*MakePatternPage(900, 1200, 24, 300));
    const KitBitmap sharpenedBy200 = Sharpened(original, 200);
    Step<CSharpnessDlg>([&](CSharpnessDlg& d) {
        Shown(d);
        EXPECT_FALSE(d.IsFitMode());
        EXPECT_EQ(d.GetDetailStart(), wxPoint(0, 0));
        EXPECT_TRUE(Bar(d, IDC_SHARP_HSCROLL)->IsShown());
        EXPECT_TRUE(Bar(d, IDC_SHARP_VSCROLL)->IsShown());
        auto* slider = dynamic_cast<wxSlider*>(d.FindWindow(IDC_SHARP_SLIDER));
        EXPECT_EQ(slider->GetValue(), 1);
        // The detail is sharpened as the whole page would be there.
        EXPECT_TRUE(ShowsPart(d.GetDetailBefore(), original, DetailPart(d)));
        EXPECT_TRUE(ShowsPart(d.GetDetailAfter(), sharpenedBy200, DetailPart(d)));

        // A click on the far end of the bar moves the detail across.
        wxScrollBar* across = Bar(d, IDC_SHARP_HSCROLL);
        Click(across, wxPoint(across->GetClientSize().x - 3, across->GetClientSize().y / 2));
        ASSERT_TRUE(Until([&] { return d.GetDetailStart().x > 0; }));
        EXPECT_EQ(d.GetDetailStart().x, int(across->GetThumbPosition() * float(900 - d.GetDetailSize().x - 2) / 100));
        EXPECT_TRUE(ShowsPart(d.GetDetailBefore(), original, DetailPart(d)));
        EXPECT_TRUE(ShowsPart(d.GetDetailAfter(), sharpenedBy200, DetailPart(d)));

        // Whole pages hide the bars; the detail shows them again.
        wxWindow* viewMode = d.FindWindow(IDC_SHARP_VIEWMODE);
        Click(viewMode);
        ASSERT_TRUE(Until([&] { return d.IsFitMode(); }));
        EXPECT_FALSE(Bar(d, IDC_SHARP_HSCROLL)->IsShown());
        EXPECT_FALSE(Bar(d, IDC_SHARP_VSCROLL)->IsShown());
        Click(viewMode);
        ASSERT_TRUE(Until([&] { return !d.IsFitMode(); }));
        EXPECT_TRUE(Bar(d, IDC_SHARP_HSCROLL)->IsShown());
        EXPECT_TRUE(Bar(d, IDC_SHARP_VSCROLL)->IsShown());

        // -5 and OK without Preview.
        Click(slider);
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == slider; }));
        sim.Char(WXK_HOME);
        ASSERT_TRUE(Until([&] { return slider->GetValue() == -5; }));
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
        EXPECT_EQ(d.GetAmount(), -1000);
    });
    Run(ID_IMAGE_SHARPNESS);
    EXPECT_TRUE(SamePixels(Current(), Sharpened(original, -1000)));
    ASSERT_EQ(Steps(), 1u);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(DialogFixture, SharpnessDetailOfABottomUpPageStartsFromTheBottom) {
    Open(*MakePatternPage(900, 1200, 24, 300));
    *Store().GetPage()->GetBitmap() = BottomUpCopy(original);
    Step<CSharpnessDlg>([&](CSharpnessDlg& d) {
        Shown(d);
        EXPECT_EQ(d.GetDetailStart(), wxPoint(0, 1200 - d.GetDetailSize().y));
        const KitRect part = DetailPart(d);
        EXPECT_TRUE(ShowsPart(d.GetDetailBefore(), original, KitRect{part.left, part.top, part.width, 1200 - part.top}));
    });
    Run(ID_IMAGE_SHARPNESS);
    EXPECT_EQ(Steps(), 0u);
}
