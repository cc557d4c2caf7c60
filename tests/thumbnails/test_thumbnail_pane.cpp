// The thumbnail pane in the running editor: captions, item data and fitted
// pictures after a build, page switching by clicks and paging keys, removing,
// swapping and moving items, the display order, command routing to the view,
// and the pane's visibility for one-page and multi-page documents.
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_display.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "pane_items.h"
#include "thumbnail_picture.h"
#include "thumbnail_view.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct PageSpec {
    int width, height;   // pixels
    KitRgbQuad colour;   // blue-green-red
};

// Pages at 300 dpi, one flat colour each, written as one multi-page TIFF.
std::string WriteDocument(const std::string& path, const std::vector<PageSpec>& pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
        KitBitmap page;
        EXPECT_EQ(KitAllocBitmap(page, pages[i].width, pages[i].height, 24, false), KIT_SUCCESS);
        page.xResolution = page.yResolution = 300;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                uint8_t* p = page.Row(y) + 3 * x;
                p[0] = pages[i].colour.blue;
                p[1] = pages[i].colour.green;
                p[2] = pages[i].colour.red;
            }
        EXPECT_EQ(KitSavePage(path, page, KIT_FMT_TIFF, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
    }
    return path;
}

const KitRgbQuad kRed{0, 0, 200, 0}, kGreen{0, 180, 0, 0}, kBlue{190, 0, 0, 0}, kGrey{90, 90, 90, 0};

// Wide, tall and square pages.
const std::vector<PageSpec> kThreePages = {{600, 300, kRed}, {300, 600, kGreen}, {400, 400, kBlue}};
const std::vector<PageSpec> kFivePages = {
    {300, 400, kRed}, {300, 400, kGreen}, {300, 400, kBlue}, {300, 400, kGrey}, {300, 400, kRed}};

wxColour Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxColour ColourOf(KitRgbQuad c) { return wxColour(c.red, c.green, c.blue); }

struct PaneFixture : ::testing::Test {
    EditorSession s;
    CThumbnailView* pane = nullptr;

    // Deleted and moved pages would make closing ask to save.
    void TearDown() override {
        if (CPageStore* store = s.Store()) store->SetModified(false);
    }

    void Open(const std::vector<PageSpec>& pages) {
        ASSERT_TRUE(s.Open(WriteDocument(s.Doc("doc.tif"), pages)));
        ASSERT_TRUE(s.RunUntil([&] {
            pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
            return s.App().IsWorkCopyReady() && pane && pane->IsShownOnScreen() && !pane->HasPendingThumbnails();
        }));
    }

    wxImage Picture(int item) const {
        return pane->GetPicture(item).ConvertToImage();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> texts;
        for (int i = 0; i < pane->GetItemCount(); ++i) texts.push_back(pane->GetCaption(i).utf8_string());
        return texts;
    }
    CPageOrder& Model() { return s.View()->GetPageOrder(); }
    std::vector<int> Order() { return Model().GetOrder(); }
    std::vector<int> Selected() const { return SelectedItems(*pane); }
    int Focused() const { return int(pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)); }
    // Lets queued events (key handling, selection notices) run.
    void Settle() {
        ASSERT_TRUE(s.RunUntil([n = 0]() mutable { return ++n > 20; }));
    }
};

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

}  // namespace

TEST_F(PaneFixture, BuildNumbersItemsAndFitsEachPageIntoAFramedGreySquare) {
    Open(kThreePages);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(pane->GetThumbPageCount(), 3);

    // Fitted rectangles in the 120-pixel box; the page lies 1 pixel inside.
    struct Case { int item; wxRect fitted; KitRgbQuad colour; };
    const Case cases[] = {{0, {0, 30, 120, 60}, kRed}, {1, {30, 0, 60, 120}, kGreen}, {2, {0, 0, 120, 120}, kBlue}};
    const wxColour grey(THUMB_BACKGROUND_GREY, THUMB_BACKGROUND_GREY, THUMB_BACKGROUND_GREY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const wxImage picture = Picture(c.item);
        ASSERT_EQ(picture.GetSize(), wxSize(120, 120));
        for (const wxPoint frame : {wxPoint(0, 0), wxPoint(119, 60), wxPoint(60, 119), wxPoint(0, 119)})
            EXPECT_EQ(Pixel(picture, frame.x, frame.y), *wxBLACK);
        const wxRect page(c.fitted.x + 1, c.fitted.y + 1, c.fitted.width - 2, c.fitted.height - 2);
        for (const wxPoint inside : {page.GetTopLeft(), page.GetBottomRight(), wxPoint(60, 60)})
            EXPECT_EQ(Pixel(picture, inside.x, inside.y), ColourOf(c.colour));
        // Grey between the frame and the page, on both sides of a narrow page.
        if (c.fitted.y > 1) {
            EXPECT_EQ(Pixel(picture, 60, c.fitted.y), grey);
        }
        if (c.fitted.x > 1) {
            EXPECT_EQ(Pixel(picture, c.fitted.x, 60), grey);
            EXPECT_EQ(Pixel(picture, c.fitted.GetRight(), 60), grey);
        }
    }
}

// A bilevel page is reduced by counting bits on a sample of rows; on a page
// whose ink density changes across it (vertical stripes, 0 = black), the
// picture matches the average over every page pixel.
TEST(BilevelPicture, SampledRowsGiveTheFullAverage) {
    EditorSession s;
    KitBitmap page;
    ASSERT_EQ(KitAllocBitmap(page, 2480, 3508, 1, true), KIT_SUCCESS);
    page.xResolution = page.yResolution = 300;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if ((x % 8) >= x * 8 / page.width) page.Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    const std::string doc = s.Doc("bilevel.tif");
    ASSERT_EQ(KitSavePage(doc, page, KIT_FMT_TIFF_CCITT_G4, 0, 2, 0), KIT_SUCCESS);
    ASSERT_EQ(KitSavePage(doc, page, KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    ASSERT_TRUE(s.Open(doc));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));

    wxImage picture;
    ASSERT_EQ(RenderPageThumbnail(*s.Store(), 1, picture), 0);
    std::unique_ptr<CPageImage> copy = s.Store()->GetPageCopy(1);
    ASSERT_TRUE(copy);
    const CFitRect fit = copy->FitInBox(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS);
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    wxImage average;
    ASSERT_EQ(KitRenderScaled(*copy->GetBitmap(), fit.width - 2, fit.height - 2, average), KIT_SUCCESS);
    int darkest = 255, lightest = 0;
    for (int y = 0; y < average.GetHeight(); ++y)
        for (int x = 0; x < average.GetWidth(); ++x) {
            const int expected = average.GetRed(x, y), got = picture.GetRed(fit.x + 1 + x, fit.y + 1 + y);
            ASSERT_NEAR(got, expected, 1) << x << "," << y;
            darkest = std::min(darkest, got);
            lightest = std::max(lightest, got);
        }
    // The page runs from mostly white at the left to black at the right.
    EXPECT_LT(darkest, 40);
    EXPECT_GT(lightest, 200);
}

TEST_F(PaneFixture, ClicksAndPagingKeysMakeTheFocusedItemsPageCurrent) {
    Open(kFivePages);
    wxUIActionSimulator sim;
    const auto click = [&](int item) { ASSERT_TRUE(ClickItemPicture(*pane, item, sim, [&] { Settle(); })); };
    click(2);
    EXPECT_EQ(s.Store()->GetCurPage(), 2);
    EXPECT_EQ(Selected(), std::vector<int>{2});

    // Each key moves the focus; the page shown follows the focused item.
    struct Case { int key; int focused; };
    const Case cases[] = {{WXK_DOWN, 3}, {WXK_UP, 2}, {WXK_END, 4}, {WXK_HOME, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sim.Char(c.key);
        Settle();
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_EQ(s.Store()->GetCurPage(), c.focused);
    }
    sim.Char(WXK_PAGEDOWN);
    Settle();
    EXPECT_GT(Focused(), 0);
    EXPECT_EQ(s.Store()->GetCurPage(), Focused());

    // Other keys are swallowed: a letter changes nothing.
    const int before = s.Store()->GetCurPage();
    sim.Char('a');
    Settle();
    EXPECT_EQ(s.Store()->GetCurPage(), before);
    EXPECT_EQ(Focused(), before);
}

TEST_F(PaneFixture, APageLeavingTheOrderDropsItsItemAndRenumbers) {
    Open(kThreePages);
    const wxImage first = Picture(0), third = Picture(2);
    EXPECT_EQ(Model().RemovePage(7), -1);  // no position shows it
    EXPECT_EQ(pane->GetItemCount(), 3);

    ASSERT_EQ(s.Store()->DeletePage(1), 0);
    Model().RemovePage(1);
    Settle();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"1/2", "2/2"}));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
    // The item moved up keeps its own picture, not re-rendered.
    EXPECT_TRUE(SamePixels(Picture(0), first));
    EXPECT_TRUE(SamePixels(Picture(1), third));

    ASSERT_EQ(s.Store()->DeletePage(1), 0);
    Model().RemovePage(1);
    Settle();
    EXPECT_EQ(Captions(), std::vector<std::string>{"1/1"});
    EXPECT_TRUE(SamePixels(Picture(0), first));
}

TEST_F(PaneFixture, SwappingMovingAndResettingTheDisplayOrder) {
    Open(kThreePages);
    const wxImage first = Picture(0), second = Picture(1);
    ASSERT_TRUE(Model().Swap(0, 1));
    Settle();
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(SamePixels(Picture(0), second));
    EXPECT_TRUE(SamePixels(Picture(1), first));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(s.Store()->GetCurPage(), 0);  // the page item 1 now shows

    for (const auto& [a, b] : {std::pair{-1, 1}, std::pair{0, 3}, std::pair{3, 0}}) {
        EXPECT_FALSE(Model().Swap(a, b));
        EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2}));
        EXPECT_EQ(Selected(), std::vector<int>{1});
    }

    // Item 1 is focused: Move Page Down takes it to the end; the end cannot go further.
    s.Store()->SetModified(false);
    const auto moveDown = [&] {
        wxCommandEvent event(wxEVT_MENU, ID_PAGE_MOVE_DOWN);
        s.View()->ProcessEvent(event);
    };
    moveDown();
    Settle();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Focused(), 2);
    EXPECT_TRUE(s.Store()->IsModified());
    moveDown();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));

    // The file was rewritten in display order: every item keeps its picture.
    const wxImage last = Picture(2);
    Model().MakePlain();
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(SamePixels(Picture(2), last));

    // Undo and redo set a whole order: item j renders page order[j] afresh.
    ASSERT_TRUE(Model().SetOrder({2, 0, 1}));
    pane->RenderPendingThumbnails();
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
    // The item of the page in view is selected and focused, and it alone.
    const int shown = Model().PositionOf(s.Store()->GetCurPage());
    EXPECT_EQ(Selected(), std::vector<int>{shown});
    EXPECT_EQ(Focused(), shown);
    wxImage expected;
    ASSERT_EQ(RenderPageThumbnail(*s.Store(), 2, expected), 0);
    EXPECT_TRUE(SamePixels(Picture(0), expected));
    EXPECT_TRUE(SamePixels(Picture(1), first));
}

TEST_F(PaneFixture, CommandsReceivedByThePaneGoToTheImageView) {
    Open(kThreePages);
    wxCommandEvent command(wxEVT_MENU, ID_VIEW_FIT_PAGE);
    command.SetEventObject(pane);
    EXPECT_TRUE(pane->ProcessWindowEvent(command));
    EXPECT_EQ(s.View()->GetZoomMode(), ZOOM_FIT_PAGE);
}

TEST_F(PaneFixture, ContextMenuFollowsTheSelectionAndStaysWithinThePaneFromTheKeyboard) {
    Open(std::vector<PageSpec>(12, PageSpec{300, 400, kGrey}));
    wxWindow* items = pane->GetTargetWindow();
    const int bottom = items->GetClientSize().y;
    ASSERT_LT(bottom, 12 * 150) << "every item fits: nothing can be out of view";
    auto ids = [](const wxMenu& menu) {
        std::vector<int> found;
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator()) found.push_back(item->GetId());
        return found;
    };
    auto has = [](const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); };

    // A mouse position is kept; with nothing selected the pane's own menu opens.
    for (int i = 0; i < pane->GetItemCount(); ++i) pane->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    wxPoint at(40, 50);
    std::unique_ptr<wxMenu> menu = pane->MakeContextMenu(at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(at, wxPoint(40, 50));
    EXPECT_TRUE(has(ids(*menu), ID_EDIT_PASTE_PAGE));
    EXPECT_FALSE(has(ids(*menu), ID_EDIT_DELETE_ITEM));

    // From the keyboard with the selected item below the view: 85 pixels above the bottom.
    pane->SetItemState(11, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    at = wxDefaultPosition;
    menu = pane->MakeContextMenu(at);
    ASSERT_NE(menu, nullptr);
    for (int id : {ID_EDIT_DELETE_ITEM, ID_PAGE_MOVE_UP, ID_PAGE_MOVE_DOWN, ID_ROTATE_RIGHT, ID_EDIT_COPY_PAGE})
        EXPECT_TRUE(has(ids(*menu), id)) << id;
    EXPECT_EQ(items->ScreenToClient(at).y, bottom - 85);

    // Above the view: at the top.
    pane->SetItemState(11, 0, wxLIST_STATE_SELECTED);
    pane->EnsureVisible(11);
    Settle();
    pane->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    at = wxDefaultPosition;
    ASSERT_NE(pane->MakeContextMenu(at), nullptr);
    EXPECT_EQ(items->ScreenToClient(at).y, 0);
}

TEST(PaneVisibility, OnePageDocumentOpensWithThePaneHidden) {
    EditorSession s;
    ASSERT_TRUE(s.Open(WriteDocument(s.Doc("one.tif"), {{300, 400, kRed}})));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen(); }));
    EXPECT_EQ(s.Frame()->GetThumbnailView(), nullptr);
    EXPECT_FALSE(s.Frame()->AreThumbnailsShown());
    EXPECT_TRUE(s.App().AreThumbnailsHidden());
}

TEST(PaneVisibility, ThreePageDocumentOpensWithThePaneShown) {
    EditorSession s;
    ASSERT_TRUE(s.Open(WriteDocument(s.Doc("three.tif"), kThreePages)));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen(); }));
    auto* pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsShownOnScreen());
    EXPECT_EQ(pane->GetItemCount(), 3);
    EXPECT_FALSE(s.App().AreThumbnailsHidden());
}

TEST_F(PaneFixture, ARelayoutWithThumbnailSyncRedrawsTheCurrentPagesPicture) {
    Open(kThreePages);
    const wxImage before = Picture(0), second = Picture(1);
    // An edit of the current page in memory: white all over.
    KitBitmap* page = s.Store()->GetPage()->GetBitmap();
    std::memset(page->pixels.data(), 0xFF, page->pixels.size());
    s.Store()->GetPage()->SetModified(true);
    CORVELImageEditorView* view = s.View();
    view->ApplyZoom(view->GetZoom(), 0);
    EXPECT_TRUE(SamePixels(Picture(0), before));  // a plain relayout leaves the pictures alone
    view->ApplyZoom(view->GetZoom(), 1);
    const wxImage after = Picture(0);
    EXPECT_FALSE(SamePixels(after, before));
    EXPECT_TRUE(SamePixels(Picture(1), second));
    // The page's area of the picture is white now.
    EXPECT_EQ(after.GetRed(60, 60), 255);
    EXPECT_EQ(after.GetGreen(60, 60), 255);
    EXPECT_EQ(after.GetBlue(60, 60), 255);
    s.Store()->GetPage()->SetModified(false);  // closing would ask to save the edit
}
