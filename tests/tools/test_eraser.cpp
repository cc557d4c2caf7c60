// The eraser in the running editor, driven by the real mouse: the stroke's
// width on screen and in the page at zoom 2, strokes that stay on their page,
// the eleventh stroke burned into its page, burning at Save, undo and redo of
// strokes, the eraser settings dialog through the modal seam, and the run-time
// cursor as the X server shows it over a black page.
#include "tool_fixture.h"

#include "edit_history.h"
#include "eraser_tool.h"
#include "page_image.h"
#include "tool_controller.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

const KitRgbQuad kGrey{120, 120, 120, 0};
const KitRgbQuad kWhite{255, 255, 255, 0};

// Rows of column x, from y0 to y1, that show exactly colour.
int RowsOf(const wxImage& shot, int x, int y0, int y1, KitRgbQuad colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += SameRgb(RgbAt(shot, x, y), colour) ? 1 : 0;
    return n;
}

int RowsOf(const KitBitmap& page, int x, int y0, int y1, KitRgbQuad colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += SameRgb(PixelAt(page, x, y), colour) ? 1 : 0;
    return n;
}

KitBitmap SavedPage(const std::string& path, int page) {
    KitBitmap bitmap;
    KitLoadOptions options;
    KitGetDefaultLoadOptions(options);
    options.pageNumber = page + 1;
    EXPECT_EQ(KitLoadPage(path, bitmap, options), KIT_SUCCESS);
    return bitmap;
}

// A button press inside a dialog, as its click sends it.
void PressButton(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

}  // namespace

TEST_F(ToolFixture, AtZoomTwoTheDefaultEraserIs20ScreenAnd10ImagePixelsWide) {
    Open({{400, 300, 96, kGrey}});
    view->SetZoomFromToolbar(2.0f);
    Run(ID_TOOL_ERASER);
    ASSERT_TRUE(Checked(ID_TOOL_ERASER));
    Drag({100, 100}, {{200, 100}, {300, 100}});
    // Centred on row 100: rows 90 to 109 on screen.
    const wxImage shot = Grab();
    Keep(shot, "stroke_zoom2");
    for (int x : {100, 200, 300}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(RowsOf(shot, x, 80, 120, kWhite), 20);
        EXPECT_TRUE(SameRgb(RgbAt(shot, x, 90), kWhite));
        EXPECT_TRUE(SameRgb(RgbAt(shot, x, 109), kWhite));
    }
    EXPECT_EQ(RowsOf(shot, 320, 80, 120, kWhite), 0);
    // Not yet in the page: the view paints it over.
    EXPECT_EQ(RowsOf(*s.Store()->GetPage()->GetBitmap(), 100, 40, 60, kWhite), 0);

    // In image pixels: the zoom moves and shrinks it with the page.
    view->SetZoomFromToolbar(1.0f);
    const wxImage small = Grab();
    EXPECT_EQ(RowsOf(small, 100, 40, 60, kWhite), 10);

    // Save burns it in, 10 image pixels wide (rows 45 to 54).
    Run(ID_FILE_SAVE);
    const KitBitmap& page = *s.Store()->GetPage()->GetBitmap();
    EXPECT_EQ(RowsOf(page, 100, 40, 60, kWhite), 10);
    EXPECT_TRUE(SameRgb(PixelAt(page, 100, 45), kWhite));
    EXPECT_TRUE(SameRgb(PixelAt(page, 100, 54), kWhite));
    EXPECT_EQ(RowsOf(SavedPage(s.Store()->GetOriginalPath(), 0), 100, 40, 60, kWhite), 10);
}

TEST_F(ToolFixture, StrokesStayOnTheirPageAndTheEleventhBurnsTheFirstIntoItsPage) {
    Open({{300, 200, 96, kGrey}, {300, 200, 96, kGrey}});
    view->GoToPage(1);
    Run(ID_TOOL_ERASER);
    Drag({50, 150}, {{150, 150}, {250, 150}});
    EXPECT_TRUE(SameRgb(RgbAt(Grab(), 150, 150), kWhite));

    // Page 1 shows nothing of page 2's stroke.
    view->GoToPage(0);
    const wxImage first = Grab();
    Keep(first, "page1_without_page2_stroke");
    EXPECT_EQ(RowsOf(first, 150, 140, 160, kWhite), 0);

    // Ten strokes on page 1: the tenth of them, the eleventh in all, burns
    // the first into page 2, which the store made current for a moment.
    Run(ID_TOOL_ERASER);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowsOf(*s.Store()->GetPageCopy(1)->GetBitmap(), 150, 140, 160, kWhite), 0);
        Drag({20 + 3 * i, 10 + 15 * i}, {{120, 10 + 15 * i}});
    }
    EXPECT_EQ(view->GetStrokes().GetCount(), 10u);
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_EQ(RowsOf(*s.Store()->GetPageCopy(1)->GetBitmap(), 150, 140, 160, kWhite), 10);
    // The ten stay overlays of page 1.
    EXPECT_EQ(RowsOf(*s.Store()->GetPage()->GetBitmap(), 70, 0, 160, kWhite), 0);
    EXPECT_EQ(RowsOf(Grab(), 70, 0, 160, kWhite), 100);

    // Save burns the pending strokes of every page into it and comes back.
    view->GoToPage(1);
    Run(ID_TOOL_ERASER);
    Drag({50, 50}, {{150, 50}});
    Run(ID_FILE_SAVE);
    EXPECT_EQ(s.Store()->GetCurPage(), 1);
    EXPECT_EQ(view->GetStrokes().GetCount(), 0u);
    const std::string saved = s.Store()->GetOriginalPath();
    EXPECT_EQ(RowsOf(SavedPage(saved, 0), 70, 0, 160, kWhite), 100);
    EXPECT_EQ(RowsOf(SavedPage(saved, 1), 100, 40, 60, kWhite), 10);
    EXPECT_EQ(RowsOf(SavedPage(saved, 1), 150, 140, 160, kWhite), 10);
}

TEST_F(ToolFixture, UndoAndRedoTakeStrokesBackAndBringThemAgainAfterABurn) {
    Open({{300, 200, 96, kGrey}});
    Run(ID_TOOL_ERASER);
    Drag({40, 50}, {{200, 50}});
    Drag({40, 120}, {{200, 120}});
    ASSERT_EQ(view->GetHistory().GetUndoSteps().size(), 2u);
    EXPECT_EQ(view->GetHistory().GetUndoSteps().back()->kind, STEP_STROKE);
    EXPECT_EQ(s.Store()->GetPage()->GetEditCount(), 2);

    Run(ID_EDIT_UNDO);
    wxImage shot = Grab();
    EXPECT_EQ(RowsOf(shot, 100, 40, 60, kWhite), 10);
    EXPECT_EQ(RowsOf(shot, 100, 110, 130, kWhite), 0);
    EXPECT_EQ(s.Store()->GetPage()->GetEditCount(), 1);
    Run(ID_EDIT_REDO);
    EXPECT_EQ(RowsOf(Grab(), 100, 110, 130, kWhite), 10);

    // A kit command burns the strokes in first (then turns the colours over);
    // its undo gives back the page without them and the strokes as overlays.
    const KitBitmap before = CopyOf(*s.Store()->GetPage()->GetBitmap());
    Run(ID_IMAGE_FILTER_C);
    const KitRgbQuad black{0, 0, 0, 0};
    EXPECT_EQ(RowsOf(*s.Store()->GetPage()->GetBitmap(), 100, 110, 130, black), 10);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), before));
    shot = Grab();
    EXPECT_EQ(RowsOf(shot, 100, 40, 60, kWhite), 10);
    EXPECT_EQ(RowsOf(shot, 100, 110, 130, kWhite), 10);
    Run(ID_EDIT_REDO);
    EXPECT_EQ(RowsOf(*s.Store()->GetPage()->GetBitmap(), 100, 40, 60, black), 10);
    EXPECT_EQ(RowsOf(Grab(), 100, 40, 60, black), 10);
}

TEST_F(ToolFixture, TheSettingsDialogChecksTheSizeAndCancelKeepsTheColour) {
    Open({{300, 200, 96, kGrey}});
    DialogScript dialogs;
    std::string sizeShown;
    wxColour swatchShown;
    dialogs.QueueStep([&](wxDialog& d) {
        sizeShown = dynamic_cast<wxTextCtrl*>(d.FindWindow(1047))->GetValue().utf8_string();
        const wxImage swatch = GrabWindow(d.FindWindow(1046));
        swatchShown = wxColour(swatch.GetRed(5, 5), swatch.GetGreen(5, 5), swatch.GetBlue(5, 5));
        dynamic_cast<wxTextCtrl*>(d.FindWindow(1047))->ChangeValue("31");
        PressButton(d, wxID_OK);
    });
    bool stayedOpen = false;
    dialogs.QueueStep([&](wxDialog& d) {
        stayedOpen = d.IsModal();
        dynamic_cast<wxTextCtrl*>(d.FindWindow(1047))->ChangeValue("30");
        PressButton(d, wxID_OK);
    });
    Run(ID_TOOL_ERASER_SETTINGS);
    EXPECT_EQ(sizeShown, "10");
    EXPECT_EQ(swatchShown, *wxWHITE);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Enter a whole number from 1 to 30.");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].result, IDOK);
    EXPECT_EQ(view->GetToolController().GetEraser().GetSize(), 30);
    EXPECT_TRUE(Checked(ID_TOOL_ERASER));

    // A colour picked, then Cancel: the eraser keeps its colour. The picker
    // opens without the eraser's colour chosen.
    wxColour pickerStart, swatchAfterPick;
    dialogs.QueueStep([&](wxDialog& d) { PressButton(d, 1043); });
    dialogs.QueueStep([&](wxDialog& picker) {
        pickerStart = dynamic_cast<wxColourDialog&>(picker).GetColourData().GetColour();
        picker.EndModal(wxID_OK);
    });
    dialogs.QueueStep([&](wxDialog& d) {
        const wxImage swatch = GrabWindow(d.FindWindow(1046));
        swatchAfterPick = wxColour(swatch.GetRed(5, 5), swatch.GetGreen(5, 5), swatch.GetBlue(5, 5));
        PressButton(d, wxID_CANCEL);
    });
    Run(ID_TOOL_ERASER_SETTINGS);
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    EXPECT_NE(pickerStart, *wxWHITE);
    EXPECT_EQ(swatchAfterPick, pickerStart);
    EXPECT_EQ(dialogs.Shown()[2].result, IDCANCEL);
    EXPECT_EQ(view->GetToolController().GetEraser().GetColour(), ERASER_DEFAULT_COLOR);
    EXPECT_EQ(view->GetToolController().GetEraser().GetSize(), 30);
}

TEST_F(ToolFixture, ABlackEraserShowsABlackSquareWithADottedEdgeOnABlackPage) {
    Open({{300, 200, 96, KitRgbQuad{0, 0, 0, 0}}});
    // The picker's colour is black; OK sets it for the eraser.
    DialogScript dialogs;
    dialogs.QueueStep([&](wxDialog& d) { PressButton(d, 1043); });
    dialogs.QueueStep([&](wxDialog& picker) { picker.EndModal(wxID_OK); });
    dialogs.QueueStep([&](wxDialog& d) { PressButton(d, wxID_OK); });
    Run(ID_TOOL_ERASER_SETTINGS);
    ASSERT_EQ(view->GetToolController().GetEraser().GetColour(), MakeColorRef(0, 0, 0));
    MoveTo({150, 100});

    // The pointer the X server shows: 10 x 10, every pixel opaque, black
    // inside, its edge dotted with white.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::unique_ptr<XFixesCursorImage, int (*)(void*)> image(nullptr, XFree);
    ASSERT_TRUE(s.RunUntil([&] {
        image.reset(XFixesGetCursorImage(display));
        return image && image->width == 10 && image->height == 10;
    }, 5000));
    XCloseDisplay(display);
    EXPECT_EQ(image->xhot, 5);
    int opaque = 0, white = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const unsigned long argb = image->pixels[y * 10 + x];
            opaque += ((argb >> 24) & 0xFF) == 0xFF ? 1 : 0;
            const bool edge = x == 0 || y == 0 || x == 9 || y == 9;
            if (!edge) {
                EXPECT_EQ(argb & 0xFFFFFF, 0u) << x << "," << y;
            }
            if (edge && (argb & 0xFFFFFF) == 0xFFFFFF) ++white;
        }
    EXPECT_EQ(opaque, 100);
    EXPECT_EQ(white, 18);  // every other pixel of the 36 on the edge
}
