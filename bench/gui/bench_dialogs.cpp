// Preview figures of the tone and sharpness dialogs on a 24-bit A4 page at
// 300 dpi in the real editor under Xvfb: one preview update after a slider
// step (the slider moved, Preview pressed, the right box repainted), against
// the same treatment of the whole page, which a preview on the page itself
// would cost, measured in the same run.
#include "figure.h"

#include "bench_pages.h"
#include "command_ids.h"
#include "editor_session.h"
#include "enhancement_dlg.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "orvel_app.h"
#include "page_image.h"
#include "page_store.h"
#include "sharpness_dlg.h"
#include "tone_settings.h"

#include <wx/button.h>
#include <wx/slider.h>

namespace {

// Enough steps to span several seconds; the whole page takes far longer each.
constexpr int kPreviewSteps = 301, kWholePageRuns = 31;

bool OpenColourPage(EditorSession& s) {
    const std::string doc = BenchDir() + "/dialog_colour.tif";
    KitSavePage(doc, *BenchColourPage(4), KIT_FMT_TIFF, 0, 2, 0);
    if (!s.Open(doc)) return false;
    return s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen(); }, 120000);
}

void Run(EditorSession& s, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    s.Frame()->ProcessWindowEvent(event);
}

// One slider step as the slider reports it, then Preview, then the right
// box painted; the best over kPreviewSteps steps back and forth.
double PreviewUpdateMs(wxDialog& dialog, int sliderId, int previewId, int afterId) {
    auto* slider = dynamic_cast<wxSlider*>(dialog.FindWindow(sliderId));
    wxWindow* preview = dialog.FindWindow(previewId);
    wxWindow* after = dialog.FindWindow(afterId);
    if (!slider || !preview || !after) return -1;
    int run = 0;
    return BestOf(TimesMs(kPreviewSteps, [&] {
        slider->SetValue(slider->GetValue() + (run++ % 2 ? -1 : 1));
        wxCommandEvent moved(wxEVT_SLIDER, sliderId);
        moved.SetEventObject(slider);
        slider->ProcessWindowEvent(moved);
        wxCommandEvent pressed(wxEVT_BUTTON, previewId);
        pressed.SetEventObject(preview);
        preview->ProcessWindowEvent(pressed);
        after->Update();
    }));
}

// The treatment of a copy of the whole page, the same way.
double WholePageMs(const CPageImage& page, const std::function<void(CPageImage&)>& treat) {
    return BestOf(TimesMs(kWholePageRuns, [&] {
        CPageImage copy;
        copy.CopyFrom(page);
        treat(copy);
    }));
}

}  // namespace

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"tone_preview_ms", "tone_preview_vs_whole_page",
                                                   "sharpness_preview_ms", "sharpness_preview_vs_whole_page"}),
                        [] {
    EditorSession s;
    MessageScript messages;
    DialogScript script;
    if (!OpenColourPage(s)) return std::vector<double>{};
    double tone = -1, sharpness = -1;
    script.QueueStep([&](wxDialog& d) { tone = PreviewUpdateMs(d, IDC_ENH_LEVEL_A, IDC_ENH_PREVIEW, IDC_ENH_AFTER); });
    Run(s, ID_IMAGE_TONE);
    script.QueueStep([&](wxDialog& d) {
        sharpness = PreviewUpdateMs(d, IDC_SHARP_SLIDER, IDC_SHARP_PREVIEW, IDC_SHARP_AFTER);
    });
    Run(s, ID_IMAGE_SHARPNESS);
    const CPageImage& page = *s.Store()->GetPage();
    const double wholeTone = WholePageMs(page, [](CPageImage& copy) {
        ApplyToneSettings(copy, CToneSettings{400, 200, 108, 200, 1.0, 1.0, 1.0});
    });
    const double wholeSharpness = WholePageMs(page, [](CPageImage& copy) { copy.Sharpen(400); });
    if (tone < 0 || sharpness < 0) return std::vector<double>{};
    return std::vector<double>{tone, tone / wholeTone, sharpness, sharpness / wholeSharpness};
});
