// Tone and photo scene in the running editor: OK untouched applies the
// sliders' starting settings, a slider moved enables Preview, which shows the
// settings on the reduced page; a scene picked after a preview shows the page
// untreated again until Preview; each command is one undo step.
#include "command_ids.h"
#include "dialog_test_support.h"
#include "enhancement_dlg.h"
#include "pre_enhancement_dlg.h"
#include "test_support.h"
#include "tone_settings.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

namespace {

wxButton* PreviewButton(wxDialog& d) { return dynamic_cast<wxButton*>(d.FindWindow(IDC_ENH_PREVIEW)); }

std::unique_ptr<CPageImage> PageOf(const KitBitmap& bitmap) {
    auto image = std::make_unique<CPageImage>();
    image->Attach(std::make_unique<KitBitmap>(CopyOf(bitmap)));
    return image;
}

}  // namespace

TEST_F(DialogFixture, ToneOkUntouchedAppliesTheStartingSettingsAsOneStep) {
    Open(*MakePatternPage(300, 400, 24, 300));
    const int v = PageOf(original)->GetToneValue();
    Step<CEnhancementDlg>([&](CEnhancementDlg& d) {
        Shown(d);
        EXPECT_FALSE(PreviewButton(d)->IsEnabled());
        EXPECT_TRUE(d.Previews().Working().IsEmpty());
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
    });
    Run(ID_IMAGE_TONE);
    // Levels 200, the gamma slider at v / 49 in whole steps, the factors at 1.
    const auto expected = PageOf(original);
    ApplyToneSettings(*expected, CToneSettings{200, 200, v / 49 * 49 + 10, 200, 1.0, 1.0, 1.0});
    EXPECT_TRUE(SamePixels(Current(), *expected->GetBitmap()));
    ASSERT_EQ(Steps(), 1u);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(DialogFixture, ToneSliderEnablesPreviewWhichShowsTheSettingsOnTheReducedPage) {
    Open(*MakePatternPage(300, 400, 24, 300));
    Step<CEnhancementDlg>([&](CEnhancementDlg& d) {
        Shown(d);
        auto* brightness = dynamic_cast<wxSlider*>(d.FindWindow(IDC_ENH_LEVEL_A));
        // Clicked for the focus, then End takes it to its far end.
        Click(brightness);
        ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == brightness; }));
        sim.Char(WXK_END);
        ASSERT_TRUE(Until([&] { return brightness->GetValue() == 5; }));
        EXPECT_TRUE(PreviewButton(d)->IsEnabled());
        Click(PreviewButton(d));
        ASSERT_TRUE(Until([&] { return !PreviewButton(d)->IsEnabled(); }));
        CPageImage expected;
        ASSERT_TRUE(expected.CopyFrom(d.Previews().Original().Image()));
        const int gamma = dynamic_cast<wxSlider*>(d.FindWindow(IDC_ENH_LEVEL_C))->GetValue() * 49 + 10;
        ApplyToneSettings(expected, CToneSettings{1000, 200, gamma, 200, 1.0, 1.0, 1.0});
        EXPECT_TRUE(SamePixels(*d.Previews().Working().Image().GetBitmap(), *expected.GetBitmap()));
        // The preview is the fitted picture's size, far fewer pixels than the page.
        EXPECT_EQ(expected.GetWidth(), d.Previews().Fit().width);
        EXPECT_EQ(expected.GetHeight(), d.Previews().Fit().height);
    });
    Run(ID_IMAGE_TONE);
    EXPECT_EQ(script.Shown().back().result, IDCANCEL);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(SamePixels(Current(), original));
}

TEST_F(DialogFixture, SceneAfterAPreviewShowsThePageUntreatedUntilTheNextPreview) {
    Open(*MakePatternPage(300, 400, 24, 300));
    Step<CPreEnhancementDlg>([&](CPreEnhancementDlg& d) {
        Shown(d);
        EXPECT_TRUE(PreviewButton(d)->IsEnabled());
        EXPECT_TRUE(d.Previews().Working().IsEmpty());
        Click(d.FindWindow(IDC_SCENE_3));
        Click(PreviewButton(d));
        ASSERT_TRUE(Until([&] { return !PreviewButton(d)->IsEnabled(); }));
        CPageImage treated;
        ASSERT_TRUE(treated.CopyFrom(d.Previews().Original().Image()));
        ASSERT_EQ(treated.EnhancePhoto(2), 0);
        EXPECT_TRUE(SamePixels(*d.Previews().Working().Image().GetBitmap(), *treated.GetBitmap()));
        Click(d.FindWindow(IDC_SCENE_5));
        ASSERT_TRUE(Until([&] { return PreviewButton(d)->IsEnabled(); }));
        EXPECT_TRUE(SamePixels(*d.Previews().Working().Image().GetBitmap(), *d.Previews().Original().Image().GetBitmap()));
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(Until([&] { return !d.IsModal(); }));
        EXPECT_EQ(d.GetScene(), 4);
    });
    Run(ID_PHOTO_SCENE_ENHANCE);
    const auto expected = PageOf(original);
    ASSERT_EQ(expected->EnhancePhoto(4), 0);
    EXPECT_TRUE(SamePixels(Current(), *expected->GetBitmap()));
    ASSERT_EQ(Steps(), 1u);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(Current(), original));
}
