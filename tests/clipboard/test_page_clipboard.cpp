// The page clipboard through the real X clipboard: Copy Page pastes as often
// as wanted and Cut Page once, Cut Page with a paste window focused removes
// only the window, a one-page JPEG document becomes a multi-page TIFF after
// the question, and another program taking the clipboard disables Paste Page
// and deletes the page clipboard's file.
#include "clipboard_fixture.h"

#include "kit_codecs.h"
#include "page_clipboard_command.h"
#include "page_store.h"
#include "pane_items.h"
#include "save_test_support.h"
#include "thumbnail_view.h"

namespace {

const KitRgbQuad kColours[] = {{200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}};

// The colour of a flat page's first pixel.
KitRgbQuad FirstPixel(CPageStore& store, int page) {
    const auto copy = store.GetPageCopy(page);
    if (!copy || !copy->HasBitmap()) return {};
    const uint8_t* p = copy->GetBitmap()->Row(0);
    return KitRgbQuad{p[0], p[1], p[2], 0};
}

std::string ClipboardFileOf(CPageStore& store) {
    return (std::filesystem::path(store.GetWorkPath()).parent_path() / "Temporary" / "Temporary.tiff").string();
}

}  // namespace

TEST_F(ClipFixture, CopyPagePastesTwiceAndCutPagePastesOnce) {
    Open({{300, 200, 96, kColours[0]}, {300, 200, 96, kColours[1]}, {300, 200, 96, kColours[2]}});
    CPageStore& store = *s.Store();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_PAGE));
    CtrlShift('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE_PAGE); }, 3000));
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), "2");
    const std::string file = ClipboardFileOf(store);
    EXPECT_TRUE(std::filesystem::exists(file));

    for (int count : {4, 5}) {
        CtrlShift('v');
        ASSERT_TRUE(s.RunUntil([&] { return store.GetPageCount() == count; }, 5000));
        // The pasted page is the last, current and alone selected.
        EXPECT_EQ(store.GetCurPage(), count - 1);
        EXPECT_TRUE(SameRgb(FirstPixel(store, count - 1), kColours[0]));
        CThumbnailView* pane = Pane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetSelectedItemCount(), 1);
        EXPECT_EQ(view->GetHistory().GetUndoSteps().back()->kind, STEP_PAGES);
        // The pane gains the item with its caption, and its picture follows:
        // the pasted first page, not the empty frame of a picture to come.
        ASSERT_EQ(pane->GetItemCount(), count);
        EXPECT_EQ(pane->GetCaption(count - 1).ToStdString(), std::to_string(count) + "/" + std::to_string(count));
        EXPECT_EQ(pane->GetCaption(0).ToStdString(), "1/" + std::to_string(count));
        ASSERT_TRUE(s.RunUntil([&] { return !pane->HasPendingThumbnails(); }, 5000));
        const wxImage picture = pane->GetPicture(count - 1).ConvertToImage();
        const int cx = picture.GetWidth() / 2, cy = picture.GetHeight() / 2;
        EXPECT_GT(picture.GetBlue(cx, cy), 150);  // the first page's colour (blue, green, red)
        EXPECT_LT(picture.GetRed(cx, cy), 60);
    }
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE_PAGE));
    // Undo takes the last paste back.
    Ctrl('z');
    ASSERT_TRUE(s.RunUntil([&] { return store.GetPageCount() == 4; }, 5000));

    // Cut Page: the current page (the pasted copy) leaves; it pastes once.
    CtrlShift('x');
    ASSERT_TRUE(s.RunUntil([&] { return store.GetPageCount() == 3; }, 5000));
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), "1");
    CtrlShift('v');
    ASSERT_TRUE(s.RunUntil([&] { return store.GetPageCount() == 4; }, 5000));
    EXPECT_TRUE(SameRgb(FirstPixel(store, 3), kColours[0]));
    ASSERT_TRUE(s.RunUntil([&] { return !Enabled(ID_EDIT_PASTE_PAGE); }, 3000));
    CtrlShift('v');
    EXPECT_EQ(store.GetPageCount(), 4);
    // Without the mark the file goes.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ClipFixture, CutPageWithAPasteWindowFocusedRemovesOnlyTheWindow) {
    Open({{300, 200, 96, kColours[0]}, {300, 200, 96, kColours[1]}});
    Select({20, 20}, {80, 60});
    Ctrl('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE); }, 3000));
    PasteExpecting(1);
    PasteExpecting(2);
    Run(ID_TOOL_NONE);
    Drag({10, 10}, {{100, 100}});
    CPasteWindow* moved = Pastes().GetOpen()[1];
    ASSERT_EQ(wxWindow::FindFocus(), moved);

    CtrlShift('x');
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 1; }, 3000));
    EXPECT_EQ(s.Store()->GetPageCount(), 2);
    EXPECT_FALSE(moved->IsShown());
    EXPECT_EQ(Pastes().GetRemovedCount(), 1u);
    EXPECT_EQ(view->GetHistory().GetUndoSteps().back()->kind, STEP_PASTE_DELETED);
    // The page went to the page clipboard all the same.
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), "1");
    EXPECT_TRUE(std::filesystem::exists(ClipboardFileOf(*s.Store())));

    // Undo puts the window back at its place; redo removes it again.
    Ctrl('z');
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 2; }, 3000));
    EXPECT_EQ(Pastes().GetOpen()[1], moved);
    EXPECT_TRUE(moved->IsShown());
    Ctrl('y');
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 1; }, 3000));
    EXPECT_FALSE(moved->IsShown());
    EXPECT_EQ(s.Store()->GetPageCount(), 2);

    // Delete on a focused window removes it too, without a question.
    CPasteWindow* other = Pastes().GetOpen()[0];
    Drag({10, 10}, {{150, 120}});
    ASSERT_EQ(wxWindow::FindFocus(), other);
    Key(WXK_DELETE);
    ASSERT_TRUE(s.RunUntil([&] { return OpenCount() == 0; }, 3000));
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(s.Store()->GetPageCount(), 2);
    EXPECT_EQ(Pastes().GetRemovedCount(), 2u);
}

TEST_F(ClipFixture, AOnePageJpegAsksFirstAndBecomesAMultiPageTiff) {
    TestDir suiteDir;
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    const std::string path = s.Doc("photo.jpg");
    ASSERT_EQ(KitSavePage(path, *MakeFlatPage(300, 200, 24, kColours[1], 96), KIT_FMT_JPEG, 0, 2, 0), KIT_SUCCESS);
    OpenFile(path);
    CPageStore& store = *s.Store();
    CtrlShift('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE_PAGE); }, 3000));

    // No keeps the document as it was.
    script.QueueAnswer(IDNO);
    CtrlShift('v');
    ASSERT_TRUE(s.RunUntil([&] { return script.Shown().size() == 1; }, 3000));
    EXPECT_EQ(script.Shown()[0].textId, 206);
    EXPECT_EQ(script.Shown()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(store.GetPageCount(), 1);
    EXPECT_FALSE(view->GetHistory().CanUndo());

    script.QueueAnswer(IDYES);
    CtrlShift('v');
    ASSERT_TRUE(s.RunUntil([&] { return store.GetPageCount() == 2; }, 5000));
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_TRUE(KitIsTiffFile(store.GetWorkPath()));
    EXPECT_EQ(store.GetFileFormat(), KIT_FMT_TIFF);

    // Saved (as a TIFF beside it), the format change makes closing tell the suite.
    Ctrl('s');
    ASSERT_TRUE(s.RunUntil([&] { return view->IsFormatChangeSaved(); }, 5000));
    EXPECT_EQ(ReadAllPages(s.Doc("photo.tif")).size(), 2u);
    ASSERT_TRUE(s.Close());
    EXPECT_EQ(suite.Log().find("dwData=1"), 0u);
}

TEST_F(ClipFixture, AnotherProgramTakingTheClipboardDisablesPastePageAndDeletesTheFile) {
    Open({{300, 200, 96, kColours[0]}, {300, 200, 96, kColours[1]}});
    CtrlShift('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE_PAGE); }, 3000));
    const std::string file = ClipboardFileOf(*s.Store());
    ASSERT_TRUE(std::filesystem::exists(file));
    // The editor is told by the X server; nothing here asks the clipboard.
    auto owner = OwnClipboard("UTF8_STRING", "some text");
    ASSERT_TRUE(s.RunUntil([&] { return !std::filesystem::exists(file); }, 5000));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_PAGE));
    EXPECT_EQ(view->GetClipboard().GetContent(), ClipboardContent::ForeignOther);
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
}

TEST_F(ClipFixture, LeavingAPageWithPasteWindowsAsksAndAnAgreedChangeMergesAndSaves) {
    Open({{300, 200, 96, kColours[0]}, {300, 200, 96, kColours[1]}, {300, 200, 96, kColours[2]}});
    auto owner = OwnClipboard("image/png", FlatPng(20, 10, 255, 255, 255, s.Doc("white.png")));
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE); }, 5000));
    PasteExpecting(1);
    CThumbnailView* pane = Pane();
    ASSERT_NE(pane, nullptr);
    const auto click = [&](int item) { ASSERT_TRUE(ClickItemPicture(*pane, item, sim, [&] { Settle(); })); };
    // The current page's own thumbnail does nothing.
    click(0);
    EXPECT_TRUE(script.Shown().empty());
    // Another asks; No keeps the page and its thumbnail selected.
    script.QueueAnswer(IDNO);
    click(2);
    ASSERT_TRUE(s.RunUntil([&] { return script.Shown().size() == 1; }, 3000));
    EXPECT_EQ(script.Shown()[0].textId, 198);
    EXPECT_EQ(script.Shown()[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    Settle();
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_EQ(pane->GetFirstSelectedItem(), 0);
    EXPECT_EQ(OpenCount(), 1u);
    // The next-page key asks the same; Yes merges, saves and goes on.
    script.QueueAnswer(IDYES);
    Ctrl(WXK_PAGEDOWN);
    ASSERT_TRUE(s.RunUntil([&] { return s.Store()->GetCurPage() == 1; }, 5000));
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(OpenCount(), 0u);
    const std::vector<KitBitmap> saved = ReadAllPages(s.Doc("doc.tif"));
    ASSERT_EQ(saved.size(), 3u);
    const uint8_t* merged = saved[0].Row(5) + 5 * 3;
    EXPECT_EQ(merged[0] + merged[1] + merged[2], 3 * 255);

    // Rotation with a window open asks 187: No drops the window, and the page turns.
    PasteExpecting(1);
    script.QueueAnswer(IDNO);
    Run(ID_ROTATE_RIGHT);
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[2].textId, 187);
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(s.Store()->GetPage()->GetWidth(), 200);
    for (const auto& step : view->GetHistory().GetUndoSteps()) EXPECT_NE(step->kind, STEP_PASTE_ADDED);
}

TEST_F(ClipFixture, PastePageShowsTheHiddenPaneAndAnotherEditorsFileIsKept) {
    Open({{300, 200, 96, kColours[0]}, {300, 200, 96, kColours[1]}});
    Run(ID_VIEW_THUMBNAILS);
    ASSERT_FALSE(s.Frame()->AreThumbnailsShown());
    CtrlShift('c');
    ASSERT_TRUE(s.RunUntil([&] { return Enabled(ID_EDIT_PASTE_PAGE); }, 3000));
    CtrlShift('v');
    ASSERT_TRUE(s.RunUntil([&] { return s.Store()->GetPageCount() == 3; }, 5000));
    EXPECT_TRUE(s.Frame()->AreThumbnailsShown());

    // Another editor sharing the temporary folder wrote the file anew: when
    // the clipboard changes hands, that file is not ours to delete.
    const std::string file = ClipboardFileOf(*s.Store());
    const std::string other = file + ".other";
    std::filesystem::copy_file(file, other);
    std::filesystem::rename(other, file);
    auto owner = OwnClipboard("UTF8_STRING", "2");
    ASSERT_TRUE(s.RunUntil([&] { return view->GetClipboard().GetContent() == ClipboardContent::ForeignOther; }, 5000));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_PAGE));
    EXPECT_TRUE(std::filesystem::exists(file));
}
