// Thumbnail drag reordering with the real mouse under Xvfb: drops beside a
// picture ask message 160 and move the page by the marker's side, as one undo
// step; drops that change nothing; Escape and a lost release; the red marker
// on the screen and gone afterwards; auto-scroll in a long document; undo,
// redo and Save of a dragged order. The pane is a column; the row layout's
// rules run on a list of four icons side by side driven by the same drag.
#include "edit_history.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "pane_items.h"
#include "thumbnail_drag.h"
#include "thumbnail_picture.h"
#include "thumbnail_view.h"
#include "x_screen.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Page i's flat colour (red, green, blue), so that each picture tells its page.
wxColour PageColour(int i) { return wxColour(30 + (i * 53) % 200, 30 + (i * 97) % 200, 30 + (i * 29) % 200); }

// count flat pages of width x height pixels at 300 dpi in one TIFF.
std::string WriteFlatPages(const std::string& path, int count, int width, int height) {
    for (int i = 0; i < count; ++i) {
        KitBitmap page;
        EXPECT_EQ(KitAllocBitmap(page, width, height, 24, false), KIT_SUCCESS);
        page.xResolution = page.yResolution = 300;
        const wxColour c = PageColour(i);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = page.Row(y) + 3 * x;
                p[0] = c.Blue();
                p[1] = c.Green();
                p[2] = c.Red();
            }
        EXPECT_EQ(KitSavePage(path, page, KIT_FMT_TIFF, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
    }
    return path;
}

wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }
// Points in the upper and lower, left and right halves of a picture.
wxPoint UpperHalf(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 4); }
wxPoint LowerHalf(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height * 3 / 4); }
wxPoint LeftHalf(const wxRect& r) { return wxPoint(r.x + r.width / 4, r.y + r.height / 2); }
wxPoint RightHalf(const wxRect& r) { return wxPoint(r.x + r.width * 3 / 4, r.y + r.height / 2); }

// The real mouse over a window, moved in steps that each arrive before the next.
struct Mouse {
    explicit Mouse(EditorSession& session) : s(session) {}
    EditorSession& s;
    wxUIActionSimulator sim;

    void Settle(int rounds = 10) { s.RunUntil([n = 0, rounds]() mutable { return ++n > rounds; }); }
    void MoveTo(wxWindow* window, const wxPoint& client, int steps = 6) {
        const wxPoint start = wxGetMousePosition(), target = window->ClientToScreen(client);
        for (int k = 1; k <= steps; ++k) {
            const wxPoint p(start.x + (target.x - start.x) * k / steps, start.y + (target.y - start.y) * k / steps);
            sim.MouseMove(p);
            EXPECT_TRUE(s.RunUntil([p] { return wxGetMousePosition() == p; }, 5000));
            Settle(4);
        }
    }
    void Press(wxWindow* window, const wxPoint& client) {
        MoveTo(window, client, 1);
        sim.MouseDown();
        Settle();
    }
    void Release() {
        sim.MouseUp();
        Settle();
    }
};

struct DragFixture : ::testing::Test {
    EditorSession s;
    Mouse mouse{s};
    CThumbnailView* pane = nullptr;

    // Moved pages would make closing ask to save.
    void TearDown() override {
        if (CPageStore* store = s.Store()) store->SetModified(false);
    }
    void Open(int pages, int width = 150, int height = 200) {
        ASSERT_TRUE(s.Open(WriteFlatPages(s.Doc("doc.tif"), pages, width, height)));
        ASSERT_TRUE(s.RunUntil([&] {
            pane = dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView());
            return s.App().IsWorkCopyReady() && pane && pane->IsShownOnScreen() && !pane->HasPendingThumbnails();
        }));
    }
    wxWindow* Items() const { return pane->GetTargetWindow(); }
    wxRect Icon(int item) const {
        wxRect cell;
        EXPECT_TRUE(pane->GetItemRect(item, cell, wxLIST_RECT_BOUNDS));
        return pane->PictureRect(cell);
    }
    wxImage Picture(int item) const {
        return pane->GetPicture(item).ConvertToImage();
    }
    std::vector<int> Order() { return s.View()->GetPageOrder().GetOrder(); }
    CEditHistory& History() { return s.View()->GetHistory(); }
    std::vector<int> Selected() const { return SelectedItems(*pane); }
    void PlainOrder(int count) {
        std::vector<int> plain(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) plain[size_t(i)] = i;
        s.View()->GetPageOrder().SetOrder(plain);
        ASSERT_TRUE(s.RunUntil([&] { return !pane->HasPendingThumbnails(); }));
        mouse.Settle();
    }
    // Presses on item's picture and moves, button held, to client point to.
    void DragFrom(int item, const wxPoint& to) {
        mouse.Press(Items(), Centre(Icon(item)));
        mouse.MoveTo(Items(), to);
    }
    // Red marker pixels the screen shows in the items window now.
    int RedOnScreen() {
        mouse.Settle();
        const wxPoint origin = Items()->ClientToScreen(wxPoint(0, 0));
        const wxSize size = Items()->GetClientSize();
        return XScreen().CountScreenColour(origin.x, origin.y, size.x, size.y, 0xFF0000);
    }
};

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

}  // namespace

TEST_F(DragFixture, ADropBesideAPictureAsksAndMovesThePageToTheMarkersSideAsOneStep) {
    Open(4);
    struct Case {
        const char* name;
        bool lowerHalf;            // of the third picture, where the button is released
        int answer;                // to message 160
        std::vector<int> order;    // afterwards
        std::vector<int> step;     // the undo step's [from, to]; empty: none
    };
    const Case cases[] = {
        {"below the third", true, IDYES, {1, 2, 0, 3}, {0, 2}},
        {"above the third", false, IDYES, {1, 0, 2, 3}, {0, 1}},
        {"No keeps the order", true, IDNO, {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainOrder(4);
        s.Store()->SetModified(false);
        const size_t steps = History().GetUndoSteps().size();
        const long rendered = RenderedThumbnailCount();
        const wxImage dragged = Picture(0);
        const int redBefore = RedOnScreen();
        MessageScript script;
        script.QueueAnswer(c.answer);

        const wxRect third = Icon(2);
        DragFrom(0, c.lowerHalf ? LowerHalf(third) : UpperHalf(third));
        // While the button is held, the marker lies across the third picture's
        // bottom or top edge, and it is on the screen.
        wxRect bar;
        ASSERT_TRUE(pane->GetDrag().GetMarkerBar(bar));
        EXPECT_EQ(bar.y, c.lowerHalf ? third.GetBottom() : third.y - 1);
        EXPECT_EQ(bar.height, 2);
        EXPECT_EQ(bar.x, third.x + 2);
        EXPECT_EQ(bar.x + bar.width, third.GetRight() + 1 - 2);
        EXPECT_GT(RedOnScreen(), redBefore + bar.width * 3);
        mouse.Release();

        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, MSG_CONFIRM_MOVE_PAGE);
        EXPECT_EQ(script.Shown()[0].flags & 0xF, MB_YESNO);
        EXPECT_EQ(Order(), c.order);
        // The marker is gone from the drag and from the screen.
        EXPECT_FALSE(pane->GetDrag().IsDragging());
        EXPECT_FALSE(pane->GetDrag().GetMarkerBar(bar));
        EXPECT_EQ(RedOnScreen(), redBefore);
        // Pictures travel with their pages; none is rendered again.
        EXPECT_EQ(RenderedThumbnailCount(), rendered);
        if (c.step.empty()) {
            EXPECT_EQ(History().GetUndoSteps().size(), steps);
            EXPECT_FALSE(s.Store()->IsModified());
            EXPECT_TRUE(SamePixels(Picture(0), dragged));
            continue;
        }
        ASSERT_EQ(History().GetUndoSteps().size(), steps + 1);
        const CHistoryStep& step = *History().GetUndoSteps().back();
        EXPECT_EQ(step.kind, STEP_PAGE_MOVE);
        EXPECT_EQ(step.numbers, c.step);
        EXPECT_EQ(step.page, 0);
        EXPECT_TRUE(SamePixels(Picture(c.step[1]), dragged));
        EXPECT_EQ(Selected(), std::vector<int>{c.step[1]});
        EXPECT_EQ(s.Store()->GetCurPage(), 0);
        EXPECT_TRUE(s.Store()->IsModified());
        EXPECT_TRUE(Items()->HasFocus());
    }
}

TEST_F(DragFixture, DropsThatChangeNothingLeaveNoMarkerAndAskNothing) {
    Open(4);
    struct Case {
        const char* name;
        std::function<void(DragFixture&)> act;  // from the button held over the third picture
    };
    const Case cases[] = {
        {"released below the last item, no neighbour near",
         [](DragFixture& f) {
             wxRect cell;
             f.pane->GetItemRect(3, cell, wxLIST_RECT_BOUNDS);
             f.mouse.MoveTo(f.Items(), wxPoint(cell.x + cell.width / 2, cell.GetBottom() + 1 + cell.height));
             f.mouse.Release();
         }},
        {"released on its own picture",
         [](DragFixture& f) {
             f.mouse.MoveTo(f.Items(), LowerHalf(f.Icon(0)));
             f.mouse.Release();
         }},
        {"Escape while the button is held",
         [](DragFixture& f) {
             f.mouse.sim.Char(WXK_ESCAPE);
             f.mouse.Settle();
             EXPECT_FALSE(f.pane->GetDrag().IsDragging());
             f.mouse.Release();
         }},
        {"the release went to another window; then a move without the button",
         [](DragFixture& f) {
             // The frame takes the pointer for a moment, as another program's
             // grab would: the pane never sees the button go up.
             f.s.Frame()->CaptureMouse();
             f.mouse.Release();
             f.s.Frame()->ReleaseMouse();
             EXPECT_TRUE(f.pane->GetDrag().IsDragging());
             f.mouse.MoveTo(f.Items(), Centre(f.Icon(1)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int redBefore = RedOnScreen();
        MessageScript script;
        DragFrom(0, LowerHalf(Icon(2)));
        ASSERT_TRUE(pane->GetDrag().IsDragging());
        c.act(*this);
        wxRect bar;
        EXPECT_FALSE(pane->GetDrag().IsDragging());
        EXPECT_FALSE(pane->GetDrag().GetMarkerBar(bar));
        EXPECT_EQ(RedOnScreen(), redBefore);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(History().GetUndoSteps().empty());
    }
}

TEST_F(DragFixture, HoldingADragNearAnEdgeScrollsTheListByTheTimer) {
    Open(60, 60, 80);
    wxWindow* items = Items();
    ASSERT_GT(items->GetVirtualSize().y, items->GetClientSize().y);
    int unitX = 0, unitY = 0;
    pane->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitY, 0);
    const auto scrolled = [&] {
        int x = 0, y = 0;
        pane->GetViewStart(&x, &y);
        return y * unitY;
    };
    // Waits for the next scroll step and returns it in pixels.
    const auto nextStep = [&] {
        const int before = scrolled();
        EXPECT_TRUE(s.RunUntil([&] { return scrolled() != before; }, 5000));
        return scrolled() - before;
    };
    const int height = items->GetClientSize().y, zone = height / 5;
    const int x = Centre(Icon(0)).x;
    MessageScript script;
    script.QueueAnswer(IDNO);

    // Moving down into the bottom fifth: 150 pixels per tick (in the list's
    // whole scroll steps).
    DragFrom(0, wxPoint(x, height - zone / 2));
    mouse.MoveTo(items, wxPoint(x, height - zone / 4), 3);
    EXPECT_EQ(pane->GetDrag().GetScrollDirection(), SCROLL_DIR_DOWN);
    EXPECT_TRUE(pane->GetDrag().IsAutoScrolling());
    for (int tick = 0; tick < 2; ++tick) EXPECT_NEAR(nextStep(), AUTO_SCROLL_DOWN_PIXELS, unitY / 2);
    // Moving sideways only keeps the direction.
    mouse.MoveTo(items, wxPoint(x + 20, height - zone / 4), 3);
    EXPECT_EQ(pane->GetDrag().GetScrollDirection(), SCROLL_DIR_DOWN);
    EXPECT_NEAR(nextStep(), AUTO_SCROLL_DOWN_PIXELS, unitY / 2);
    // Moving up into the top fifth: 90 pixels back per tick.
    mouse.MoveTo(items, wxPoint(x, zone / 2), 8);
    mouse.MoveTo(items, wxPoint(x, zone / 4), 3);
    EXPECT_EQ(pane->GetDrag().GetScrollDirection(), SCROLL_DIR_UP);
    EXPECT_NEAR(nextStep(), -AUTO_SCROLL_UP_PIXELS, unitY / 2);
    // Back in the middle while moving down: the scrolling stops.
    mouse.MoveTo(items, wxPoint(x, height / 2), 4);
    EXPECT_FALSE(pane->GetDrag().IsAutoScrolling());
    mouse.Release();
    EXPECT_FALSE(pane->GetDrag().IsAutoScrolling());
    EXPECT_EQ(pane->GetDrag().GetScrollDirection(), SCROLL_DIR_NONE);
    EXPECT_EQ(Order(), s.View()->GetPageOrder().GetOrder());
    EXPECT_TRUE(History().GetUndoSteps().empty());
}

TEST_F(DragFixture, ADraggedMoveUndoesRedoesAndSavesInItsOrder) {
    Open(4);
    MessageScript script;
    script.QueueAnswer(IDYES);
    DragFrom(0, LowerHalf(Icon(2)));
    mouse.Release();
    ASSERT_EQ(Order(), (std::vector<int>{1, 2, 0, 3}));
    mouse.Settle();
    ASSERT_TRUE(Items()->HasFocus());

    // The keys of Undo and Redo, pressed in the pane.
    struct Case { int key; std::vector<int> order; int current; };
    const Case cases[] = {{'Z', {0, 1, 2, 3}, 0}, {'Y', {1, 2, 0, 3}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.key));
        mouse.sim.Char(c.key, wxMOD_CONTROL);
        mouse.Settle();
        ASSERT_TRUE(s.RunUntil([&] { return Order() == c.order; }));
        EXPECT_EQ(s.Store()->GetCurPage(), c.current);
        EXPECT_EQ(PageColour(Order()[0]), wxColour(Picture(0).GetRed(60, 60), Picture(0).GetGreen(60, 60),
                                                    Picture(0).GetBlue(60, 60)));
    }

    // Save writes the pages in the dragged order.
    mouse.sim.Char('S', wxMOD_CONTROL);
    ASSERT_TRUE(s.RunUntil([&] { return !s.Store()->IsModified(); }));
    const std::vector<int> saved = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        KitLoadOptions options;
        KitGetDefaultLoadOptions(options);
        options.pageNumber = i + 1;
        KitBitmap page;
        ASSERT_EQ(KitLoadPage(s.Doc("doc.tif"), page, options), KIT_SUCCESS);
        const uint8_t* p = page.Row(page.height / 2) + 3 * (page.width / 2);
        EXPECT_EQ(wxColour(p[2], p[1], p[0]), PageColour(saved[size_t(i)]));
    }
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
}

namespace {

// Four 120-pixel icons side by side in a list of their own: the row layout,
// with the drag's moves carried out on a page-order model.
class RowOfIcons : public IThumbnailDragHost {
public:
    explicit RowOfIcons(int width) : m_frame(new wxFrame(nullptr, wxID_ANY, "row", wxPoint(40, 40), wxSize(width, 420))) {
        m_list = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_ALIGN_LEFT);
        auto* images = new wxImageList(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS, false, 0);
        for (int i = 0; i < 4; ++i) images->Add(wxBitmap(MakeEmptyThumbnail()));
        m_list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
        for (int i = 0; i < 4; ++i) m_list->InsertItem(i, wxString::Format("%d/4", i + 1), i);
        m_order.Reset(4);
        m_drag = std::make_unique<CThumbnailDrag>(*this);
        GetItemsWindow()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            event.Skip();
            const int item = HitItem(event.GetPosition());
            if (item >= 0) m_drag->Arm(item);
            else m_drag->Disarm();
        });
        m_frame->Show();
    }
    ~RowOfIcons() override {
        m_drag.reset();
        m_frame->Destroy();
    }

    wxWindow* GetItemsWindow() override { return m_list->GetTargetWindow(); }
    int GetItemCount() override { return m_list->GetItemCount(); }
    bool GetItemBounds(int item, wxRect& bounds) override {
        return item >= 0 && item < GetItemCount() && m_list->GetItemRect(item, bounds, wxLIST_RECT_BOUNDS);
    }
    bool GetIconRect(int item, wxRect& icon) override {
        return item >= 0 && item < GetItemCount() && m_list->GetItemRect(item, icon, wxLIST_RECT_ICON);
    }
    int HitItem(const wxPoint& point) override {
        wxRect cell;
        for (int i = 0; i < GetItemCount(); ++i)
            if (GetItemBounds(i, cell) && cell.Contains(point)) return i;
        return -1;
    }
    bool CanScrollVertically() override { return false; }
    void ScrollItems(int) override {}
    void MoveItem(int from, int to) override {
        moves.emplace_back(from, to);
        const int step = from < to ? 1 : -1;
        for (int i = from; i != to; i += step) m_order.Swap(i, i + step);
    }

    wxFrame* m_frame;
    wxListCtrl* m_list;
    CPageOrder m_order;
    std::unique_ptr<CThumbnailDrag> m_drag;
    std::vector<std::pair<int, int>> moves;
};

}  // namespace

TEST_F(DragFixture, InARowTheMarkerSidesAndTheEmptySpaceAfterTheLastItemDecideTheDrop) {
    // The editor runs, so that the row gets the program's message seam and bundle.
    Open(2);
    RowOfIcons row(900);
    wxWindow* items = row.GetItemsWindow();
    ASSERT_TRUE(s.RunUntil([&] { return items->IsShownOnScreen() && items->GetClientSize().x > 600; }));
    mouse.Settle();
    wxRect first, second, last, lastCell;
    ASSERT_TRUE(row.GetIconRect(0, first) && row.GetIconRect(1, second) && row.GetIconRect(3, last));
    ASSERT_EQ(first.y, second.y);  // a row
    ASSERT_TRUE(row.GetItemBounds(3, lastCell));
    ASSERT_LT(lastCell.GetRight() + 20, items->GetClientSize().x);

    struct Case {
        const char* name;
        wxPoint release;
        std::vector<std::pair<int, int>> moves;
        std::vector<int> order;
    };
    wxRect third;
    row.GetIconRect(2, third);
    const Case cases[] = {
        {"right half of the third", RightHalf(third), {{0, 2}}, {1, 2, 0, 3}},
        {"left half of the third", LeftHalf(third), {{0, 1}}, {1, 0, 2, 3}},
        // Half an item to the right finds nothing; half to the left and below, the last.
        {"after the last of the row", wxPoint(lastCell.GetRight() + 10, lastCell.y + 10), {{0, 3}}, {1, 2, 3, 0}},
        {"below the row, no neighbour near", wxPoint(Centre(second).x, lastCell.GetBottom() + 1 + lastCell.height / 2 + 20),
         {}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row.m_order.Reset(4);
        row.moves.clear();
        MessageScript script;
        script.QueueAnswer(IDYES);
        mouse.Press(items, Centre(first));
        mouse.MoveTo(items, RightHalf(second));
        mouse.MoveTo(items, c.release);
        mouse.Release();
        EXPECT_EQ(row.moves, c.moves);
        EXPECT_EQ(row.m_order.GetOrder(), c.order);
        EXPECT_EQ(script.Shown().size(), c.moves.size());
        wxRect bar;
        EXPECT_FALSE(row.m_drag->GetMarkerBar(bar));
    }

    // A marker before the third picture stands in the middle of the gap;
    // after the last one it keeps 2 to 4 pixels from the window's right edge.
    mouse.Press(items, Centre(first));
    mouse.MoveTo(items, LeftHalf(third));
    wxRect bar;
    ASSERT_TRUE(row.m_drag->GetMarkerBar(bar));
    EXPECT_EQ(bar.x, third.x - (2 * first.x + 2) / 2);
    EXPECT_EQ(bar.width, 2);
    EXPECT_EQ(bar.y, third.y + 2);
    EXPECT_EQ(bar.y + bar.height, third.GetBottom() + 1 - 2);
    mouse.sim.Char(WXK_ESCAPE);
    mouse.Release();

    const int width = last.GetRight() + 1 + first.x;  // the bar after the last would reach past it
    row.m_frame->SetClientSize(width, row.m_frame->GetClientSize().y);
    ASSERT_TRUE(s.RunUntil([&] { return items->GetClientSize().x == width; }));
    mouse.Settle();
    ASSERT_TRUE(row.GetIconRect(3, last));
    mouse.Press(items, Centre(first));
    mouse.MoveTo(items, RightHalf(last));
    ASSERT_TRUE(row.m_drag->GetMarkerBar(bar));
    EXPECT_EQ(bar.x, width - 4);
    EXPECT_EQ(bar.x + bar.width, width - 2);
    mouse.sim.Char(WXK_ESCAPE);
    mouse.Release();
    EXPECT_TRUE(row.moves.empty());
}
