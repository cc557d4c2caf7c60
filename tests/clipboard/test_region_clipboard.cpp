// Cut, Copy and Paste of regions through the real X clipboard, and the paste
// windows: pasted once after Cut and many times after Copy, another program's
// image pasted and ours read by another program, dragging clamped to the
// page, the place kept through zoom, merging by Save at the windows' places,
// and undo and redo of pastes.
#include "clipboard_fixture.h"

#include "page_store.h"
#include "save_test_support.h"

#include <cstring>

namespace {

const KitRgbQuad kGrey{160, 160, 160, 0};
// One image pixel per screen pixel at actual size.
const FlatPage kScreenPage{600, 400, 96, kGrey};

bool IsColour(const KitBitmap& page, int x, int y, KitRgbQuad c) {
    const uint8_t* p = page.Row(y) + size_t(x) * 3;
    return p[0] == c.blue && p[1] == c.green && p[2] == c.red;
}

// Every pixel of rect (image pixels of a 24-bit page) is c.
bool AllColour(const KitBitmap& page, const wxRect& rect, KitRgbQuad c) {
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            if (!IsColour(page, x, y, c)) return false;
    return true;
}

}  // namespace

TEST_F(ClipFixture, CutPastesOnceCopyPastesAgainAndTheClipboardHoldsTheRegionAsAnImage) {
    Open({kScreenPage});
    // Nothing selected: nothing to cut, copy or paste.
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));

    // A rectangle of no height can be neither cut nor copied.
    Select({100, 80}, {300, 80});
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));

    Select({100, 80}, {300, 200});
    ASSERT_TRUE(Enabled(ID_EDIT_CUT));
    Ctrl('x');
    ASSERT_TRUE(s.RunUntil([&] { return view->GetHistory().CanUndo(); }, 3000));
    // The cut area is white on the page, the rest untouched.
    const KitBitmap& page = *s.Store()->GetPage()->GetBitmap();
    EXPECT_TRUE(AllColour(page, wxRect(100, 80, 200, 120), KitRgbQuad{255, 255, 255, 0}));
    EXPECT_TRUE(IsColour(page, 99, 80, kGrey));
    EXPECT_TRUE(IsColour(page, 300, 200, kGrey));
    EXPECT_FALSE(view->IsSelectionShown());
    EXPECT_EQ(view->GetHistory().GetUndoSteps().back()->kind, STEP_IMAGE);

    // Another program reads the region as a PNG image of the page's pixels.
    const wxImage read = PngImage(ReadClipboard("image/png"), s.Doc("read.png"));
    ASSERT_TRUE(read.IsOk());
    EXPECT_EQ(read.GetSize(), wxSize(200, 120));
    EXPECT_TRUE(SameRgb(RgbAt(read, 0, 0), kGrey));
    EXPECT_TRUE(SameRgb(RgbAt(read, 199, 119), kGrey));

    // Cut, Paste, Paste: the second Paste is disabled and does nothing.
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    PasteExpecting(1);
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    Ctrl('v');
    EXPECT_EQ(OpenCount(), 1u);
    CPasteWindow* first = Pastes().GetOpen()[0];
    EXPECT_EQ(first->GetPosition(), wxPoint(5, 5));
    EXPECT_EQ(first->GetSize(), wxSize(200, 120));
    EXPECT_TRUE(view->HasPendingPasteWindows());
    EXPECT_EQ(view->GetHistory().GetUndoSteps().back()->kind, STEP_PASTE_ADDED);
    // Paste leaves no rectangle to cut or copy.
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));

    // Copy, Paste, Paste: two more windows; the page keeps its pixels.
    Select({400, 250}, {450, 300});
    Ctrl('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE); }, 3000));
    EXPECT_TRUE(IsColour(*s.Store()->GetPage()->GetBitmap(), 420, 270, kGrey));
    PasteExpecting(2);
    PasteExpecting(3);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    EXPECT_EQ(Pastes().GetOpen()[2]->GetSize(), wxSize(50, 50));
}

TEST_F(ClipFixture, AWindowIsDraggedWithTheArrowToolAndStopsAtThePageEdges) {
    Open({kScreenPage});
    Select({10, 10}, {110, 90});
    Ctrl('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE); }, 3000));
    PasteExpecting(1);
    CPasteWindow* window = Pastes().GetOpen()[0];
    ASSERT_EQ(window->GetSize(), wxSize(100, 80));
    Run(ID_TOOL_NONE);

    // Pressed, it shows a hatched frame, takes the focus and follows the pointer.
    MoveTo({50, 40});
    Press();
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(wxWindow::FindFocus(), window);
    MoveTo({150, 140});
    MoveTo({250, 240});
    EXPECT_EQ(window->GetPosition(), wxPoint(205, 205));
    const wxImage shot = Grab();
    Keep(shot, "paste_drag");
    // The frame's hatch: dark pixels along the window's top edge, the image's grey inside.
    int dark = 0;
    for (int x = 205; x < 305; ++x) dark += shot.GetRed(x, 206) < 60 ? 1 : 0;
    EXPECT_GT(dark, 5);
    EXPECT_TRUE(SameRgb(RgbAt(shot, 255, 245), kGrey));

    // Past the right edge it stops flush with it; past the left edge at the view's border.
    MoveTo({590, 240});
    EXPECT_EQ(window->GetPosition(), wxPoint(600 - 100, 205));
    MoveTo({20, 240});
    EXPECT_EQ(window->GetPosition(), wxPoint(0, 205));
    MoveTo({60, 100});
    EXPECT_EQ(window->GetPosition(), wxPoint(15, 65));
    Release();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(Pastes().IsDragging());

    // Zoom from 100 % to 200 %: twice the size, over the same page point.
    const wxPoint content = window->GetPosition() + canvas->GetViewStart();
    Run(ID_TOOL_ZOOM_IN);
    Run(ID_TOOL_ZOOM_IN);
    ASSERT_FLOAT_EQ(view->GetZoom(), 2.0f);
    EXPECT_EQ(window->GetSize(), wxSize(200, 160));
    EXPECT_EQ(window->GetPosition() + canvas->GetViewStart(), content * 2);
    // Scrolling moves it with the page.
    view->ScrollToClamped(100, 50);
    Settle();
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(100, 50));
    EXPECT_EQ(window->GetPosition(), content * 2 - wxPoint(100, 50));
}

TEST_F(ClipFixture, SaveMergesAnotherProgramsImageAtEachWindowsPlace) {
    Open({kScreenPage});
    // Another program copied a red picture: it pastes as often as wanted.
    auto owner = OwnClipboard("image/png", FlatPng(40, 30, 255, 0, 0, s.Doc("red.png")));
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE); }, 5000));
    PasteExpecting(1);
    PasteExpecting(2);
    Run(ID_TOOL_NONE);
    // The newer window lies on top of the older one; it is moved first.
    Drag({10, 10}, {{100, 100}, {305, 205}});
    Drag({10, 10}, {{60, 60}, {105, 55}});
    ASSERT_EQ(Pastes().GetOpen()[1]->GetPosition(), wxPoint(300, 200));
    ASSERT_EQ(Pastes().GetOpen()[0]->GetPosition(), wxPoint(100, 50));

    Ctrl('s');
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 0 && !s.Store()->IsModified(); }, 5000));
    EXPECT_FALSE(view->GetHistory().CanUndo());
    const std::vector<KitBitmap> saved = ReadAllPages(s.Doc("doc.tif"));
    ASSERT_EQ(saved.size(), 1u);
    const KitRgbQuad red{0, 0, 255, 0};
    EXPECT_TRUE(AllColour(saved[0], wxRect(100, 50, 40, 30), red));
    EXPECT_TRUE(AllColour(saved[0], wxRect(300, 200, 40, 30), red));
    EXPECT_TRUE(IsColour(saved[0], 99, 50, kGrey));
    EXPECT_TRUE(IsColour(saved[0], 140, 79, kGrey));
    EXPECT_TRUE(IsColour(saved[0], 300, 230, kGrey));
}

TEST_F(ClipFixture, PastesAreUndoneAndRedoneAndAPasteLostToTheHistoryIsTold) {
    Open({kScreenPage});
    Select({10, 10}, {60, 40});
    Ctrl('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE); }, 3000));
    // Eleven pastes: the history keeps the newest ten.
    for (size_t n = 1; n <= 11; ++n) PasteExpecting(n);
    EXPECT_EQ(view->GetHistory().GetUndoSteps().size(), HISTORY_UNDO_LIMIT);
    for (int n = 0; n < 10; ++n) Ctrl('z');
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 1; }, 3000));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_EQ(Pastes().GetUndoneCount(), PASTE_HIDDEN_LIMIT);
    EXPECT_TRUE(view->HasPendingPasteWindows());
    Ctrl('y');
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 2; }, 3000));
    EXPECT_TRUE(Pastes().GetOpen()[1]->IsShown());

    // A redo whose window has gone from the undone list (its eleventh
    // undone paste pushed it out): message 156, and that redo is dropped.
    Pastes().DiscardUndone();
    const size_t redoBefore = view->GetHistory().GetRedoSteps().size();
    Ctrl('y');
    ASSERT_TRUE(s.RunUntil([&] { return !script.Shown().empty(); }, 3000));
    EXPECT_EQ(script.Shown()[0].textId, 156);
    EXPECT_EQ(script.Shown()[0].flags, unsigned(MB_ICONHAND));
    EXPECT_EQ(view->GetHistory().GetRedoSteps().size(), redoBefore - 1);
    EXPECT_EQ(OpenCount(), 2u);
}

namespace {

// Pastes another program's flat picture of colour on a white page of
// bitsPerPixel (a 1-bit page with white as index 0 when whiteFirst), saves,
// and gives the saved page's value (palette index or grey level) at the
// picture's place and beside it.
void MergeInto(ClipFixture& f, int bitsPerPixel, bool whiteFirst, KitRgbQuad colour, int& inside, int& beside) {
    const std::string path = f.s.Doc("depth.tif");
    KitBitmapPtr page = MakeFlatPage(300, 200, bitsPerPixel, KitRgbQuad{255, 255, 255, 0}, 96);
    ASSERT_NE(page, nullptr);
    if (bitsPerPixel == 1 && whiteFirst) {
        page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
        for (int y = 0; y < page->height; ++y) std::memset(page->Row(y), 0, page->bytesPerRow);
    }
    ASSERT_EQ(KitSavePage(path, *page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
    f.OpenFile(path);
    auto owner = f.OwnClipboard("image/png", FlatPng(40, 30, colour.red, colour.green, colour.blue, f.s.Doc("flat.png")));
    ASSERT_TRUE(f.s.RunUntil([&] { return f.Enabled(ID_EDIT_PASTE); }, 5000));
    f.PasteExpecting(1);
    f.Ctrl('s');
    ASSERT_TRUE(f.s.RunUntil([&] { return f.OpenCount() == 0 && !f.s.Store()->IsModified(); }, 5000));
    const std::vector<KitBitmap> saved = ReadAllPages(path);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].bitsPerPixel, bitsPerPixel);
    const auto value = [&](int x, int y) {
        const uint8_t* row = saved[0].Row(y);
        return bitsPerPixel == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : int(row[x]);
    };
    inside = value(20, 20);
    beside = value(60, 60);
}

void MergeRedInto(ClipFixture& f, int bitsPerPixel, int& inside, int& beside) {
    MergeInto(f, bitsPerPixel, false, KitRgbQuad{0, 0, 255, 0}, inside, beside);
}

int PaletteGrey(const KitBitmap& page, int index) { return page.palette.empty() ? index : page.palette[size_t(index)].red; }

}  // namespace

TEST_F(ClipFixture, AColourPasteBecomesGreyOnAGreyPage) {
    int inside = -1, beside = -1;
    MergeRedInto(*this, 8, inside, beside);
    const std::vector<KitBitmap> saved = ReadAllPages(s.Doc("depth.tif"));
    ASSERT_EQ(saved.size(), 1u);
    // Red's luminance: 0.299 * 255.
    EXPECT_NEAR(PaletteGrey(saved[0], inside), 76, 2);
    EXPECT_EQ(PaletteGrey(saved[0], beside), 255);
}

// Fax pages keep white as 0, scanner pages as 1: red becomes black and white
// stays white on both.
struct BilevelCase {
    bool whiteFirst;
    KitRgbQuad colour;
    int grey;
};

struct BilevelPaste : ClipFixture, testing::WithParamInterface<BilevelCase> {};

TEST_P(BilevelPaste, KeepsItsBlackAndWhiteWhicheverWayThePageNumbersThem) {
    const BilevelCase& c = GetParam();
    int inside = -1, beside = -1;
    MergeInto(*this, 1, c.whiteFirst, c.colour, inside, beside);
    const std::vector<KitBitmap> saved = ReadAllPages(s.Doc("depth.tif"));
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].palette.size(), 2u);
    EXPECT_EQ(saved[0].palette[size_t(inside)].red, c.grey);
    EXPECT_EQ(saved[0].palette[size_t(beside)].red, 255);
}

INSTANTIATE_TEST_SUITE_P(Palettes, BilevelPaste,
                         testing::Values(BilevelCase{false, {0, 0, 255, 0}, 0}, BilevelCase{true, {0, 0, 255, 0}, 0},
                                         BilevelCase{false, {255, 255, 255, 0}, 255},
                                         BilevelCase{true, {255, 255, 255, 0}, 255}),
                         [](const testing::TestParamInfo<BilevelCase>& info) {
                             return std::string(info.param.whiteFirst ? "WhiteFirst" : "BlackFirst") +
                                    (info.param.grey ? "White" : "Red");
                         });
