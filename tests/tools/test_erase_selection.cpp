// Erasing the selection in the running editor, the rectangle drawn with the
// real mouse: all pages of a one-page document (one question), Delete with a
// selection shown (the real key), and the selected pages after the display
// order changed, with undo and redo of the page-set step.
#include "tool_fixture.h"

#include "edit_history.h"
#include "page_order.h"

namespace {

const KitRgbQuad kWhite{255, 255, 255, 0};

// Whether the image-pixel rectangle is white on page and the pixels just
// outside it are not.
bool ErasedExactly(const KitBitmap& page, const wxRect& rect) {
    const auto white = [&](int x, int y) { return SameRgb(PixelAt(page, x, y), kWhite); };
    return white(rect.x, rect.y) && white(rect.GetRight(), rect.GetBottom()) && white(rect.x + 7, rect.y + 5) &&
           !white(rect.x - 1, rect.y) && !white(rect.GetRight() + 1, rect.GetBottom()) &&
           !white(rect.x, rect.GetBottom() + 1);
}

bool Untouched(const KitBitmap& page, KitRgbQuad colour) {
    for (int y = 0; y < page.height; y += 7)
        for (int x = 0; x < page.width; x += 7)
            if (!SameRgb(PixelAt(page, x, y), colour)) return false;
    return true;
}

std::vector<int> ShownIds(const MessageScript& script) {
    std::vector<int> ids;
    for (const ShownMessage& m : script.Shown()) ids.push_back(m.textId);
    return ids;
}

// The selection (50, 40) .. (150, 100) on a 96 dpi page: image pixels 50..150 by 40..100.
const wxRect kErased(50, 40, 101, 61);

}  // namespace

TEST_F(ToolFixture, OnAOnePageDocumentEraseOnAllPagesAsksOnceAndDeleteErasesToo) {
    const KitRgbQuad grey{120, 120, 120, 0};
    Open({{300, 200, 96, grey}});
    Run(ID_TOOL_SELECT);
    Drag({50, 40}, {{100, 70}, {150, 100}});
    script.QueueAnswer(IDYES);
    Run(ID_ERASE_SELECTION_ALL_PAGES);
    EXPECT_EQ(ShownIds(script), std::vector<int>{155});
    EXPECT_TRUE(ErasedExactly(*s.Store()->GetPage()->GetBitmap(), kErased));
    EXPECT_FALSE(view->IsSelectionShown());
    ASSERT_EQ(view->GetHistory().GetUndoSteps().size(), 1u);
    EXPECT_EQ(view->GetHistory().GetUndoSteps()[0]->kind, STEP_IMAGE);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(Untouched(*s.Store()->GetPage()->GetBitmap(), grey));

    // Delete with a rectangle shown erases it after its own question. (The
    // relayout of undo put the tool away.)
    EXPECT_TRUE(Checked(ID_TOOL_NONE));
    Run(ID_TOOL_SELECT);
    Drag({50, 40}, {{150, 100}});
    ASSERT_TRUE(Enabled(ID_ERASE_SELECTION));
    canvas->SetFocus();
    script.QueueAnswer(IDYES);
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(s.RunUntil([&] { return script.Shown().size() == 2; }, 5000));
    Settle();
    EXPECT_EQ(ShownIds(script), (std::vector<int>{155, 170}));
    EXPECT_TRUE(ErasedExactly(*s.Store()->GetPage()->GetBitmap(), kErased));
    EXPECT_EQ(s.Store()->GetPageCount(), 1);
}

TEST_F(ToolFixture, EraseOnSelectedPagesAfterAReorderErasesThePagesTheThumbnailsShow) {
    const KitRgbQuad colours[] = {{200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}, {90, 90, 90, 0}};
    Open({{300, 200, 96, colours[0]}, {300, 200, 96, colours[1]}, {300, 200, 96, colours[2]}, {300, 200, 96, colours[3]}});
    CThumbnailView* pane = Pane();
    ASSERT_NE(pane, nullptr);
    // Page 1 after page 2: the pane shows pages 2, 1, 3, 4.
    Run(ID_PAGE_MOVE_DOWN);
    ASSERT_EQ(view->GetPageOrder().GetOrder(), (std::vector<int>{1, 0, 2, 3}));
    wxWindow* items = pane->GetTargetWindow();
    const auto click = [&](int item, bool control) {
        pane->EnsureVisible(item);
        Settle();
        wxRect icon;
        ASSERT_TRUE(pane->GetItemRect(item, icon, wxLIST_RECT_ICON));
        sim.MouseMove(items->ClientToScreen(wxPoint(icon.x + icon.width / 2, icon.y + icon.height / 2)));
        Settle();
        if (control) sim.KeyDown(WXK_CONTROL);
        sim.MouseClick();
        if (control) sim.KeyUp(WXK_CONTROL);
        Settle();
    };
    // The second and the fourth thumbnails: pages 1 and 4 (indexes 0 and 3).
    click(1, false);
    click(3, true);
    ASSERT_TRUE(s.RunUntil([&] { return pane->GetSelectedItemCount() == 2; }, 5000));
    const int current = s.Store()->GetCurPage();
    Run(ID_TOOL_SELECT);
    Drag({50, 40}, {{150, 100}});
    ASSERT_TRUE(Enabled(ID_ERASE_SELECTION_SELECTED_PAGES));
    script.QueueAnswer(IDYES);
    Run(ID_ERASE_SELECTION_SELECTED_PAGES);
    EXPECT_EQ(ShownIds(script), std::vector<int>{154});
    EXPECT_EQ(s.Store()->GetCurPage(), current);
    const auto page = [&](int index) { return CopyOf(*s.Store()->GetPageCopy(index)->GetBitmap()); };
    EXPECT_TRUE(ErasedExactly(page(0), kErased));
    EXPECT_TRUE(ErasedExactly(page(3), kErased));
    EXPECT_TRUE(Untouched(page(1), colours[1]));
    EXPECT_TRUE(Untouched(page(2), colours[2]));

    // One page-set step: undo gives every page back, redo erases again.
    ASSERT_EQ(view->GetHistory().GetUndoSteps().back()->kind, STEP_PAGES);
    Run(ID_EDIT_UNDO);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Untouched(page(i), colours[i])) << i;
    Run(ID_EDIT_REDO);
    EXPECT_TRUE(ErasedExactly(page(0), kErased));
    EXPECT_TRUE(ErasedExactly(page(3), kErased));
    EXPECT_TRUE(Untouched(page(2), colours[2]));
}
