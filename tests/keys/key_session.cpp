// The driven editor: document, input simulation, command recording and the
// pane's selection.
#include "key_session.h"

#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "thumbnail_view.h"

#include <wx/uiaction.h>

#include <algorithm>

namespace {

// A key no window of the program acts on: Shift on its own.
constexpr int MARKER_KEY = WXK_SHIFT;

}  // namespace

InputLog::InputLog() { wxEvtHandler::AddFilter(this); }

InputLog::~InputLog() { wxEvtHandler::RemoveFilter(this); }

int InputLog::FilterEvent(wxEvent& event) {
    // An event passes several handlers on its way; it counts once.
    if (event.GetEventType() == wxEVT_MENU && std::find(m_seen.begin(), m_seen.end(), &event) == m_seen.end()) {
        m_seen.push_back(&event);
        m_ids.push_back(event.GetId());
    }
    // Counted each time it is seen: only that one has come matters.
    if (event.GetEventType() == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == MARKER_KEY)
        ++m_markers;
    return Event_Skip;
}

std::vector<int> InputLog::TakeCommands() {
    std::vector<int> ids;
    ids.swap(m_ids);
    m_seen.clear();
    return ids;
}

void KeySession::TearDown() {
    if (CPageStore* store = s.Store()) {
        store->SetModified(false);
        if (store->GetPage()) store->GetPage()->SetModified(false);
    }
}

void KeySession::Open(int count) {
    const std::string path = s.Doc("doc.tif");
    for (int i = 0; i < count; ++i) {
        const KitBitmapPtr page = MakePatternPage(160 + 20 * i, 120, 24, 300, uint32_t(i + 1));
        ASSERT_EQ(KitSavePage(path, *page, KIT_FMT_TIFF, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
        pages.push_back(CopyOf(*page));
    }
    ASSERT_TRUE(s.Open(path));
    ASSERT_TRUE(s.RunUntil([&] {
        CThumbnailView* pane = Pane();
        return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen() &&
               (count < 2 || (pane && pane->IsShownOnScreen() && !pane->HasPendingThumbnails()));
    }));
    Settle();
    Commands();
}

CThumbnailView* KeySession::Pane() { return dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView()); }

CPageOrder& KeySession::Order() { return s.View()->GetPageOrder(); }

int KeySession::CurrentPage() { return s.Store()->GetCurPage(); }

void KeySession::Settle() {
    // The X server hands input over in order: once the marker has come, so
    // has everything sent before it. Key and click handling then posts work
    // of its own (the pane's page change after a paging key).
    const int markers = input.MarkersSeen();
    wxUIActionSimulator sim;
    sim.KeyDown(MARKER_KEY);
    sim.KeyUp(MARKER_KEY);
    ASSERT_TRUE(s.RunUntil([&] { return input.MarkersSeen() > markers && !wxTheApp->HasPendingEvents(); }));
}

void KeySession::Press(int key, int modifiers) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    Settle();
}

void KeySession::ClickThumbnail(int item) {
    CThumbnailView* pane = Pane();
    ASSERT_NE(pane, nullptr);
    pane->EnsureVisible(item);
    wxRect cell;
    ASSERT_TRUE(pane->GetItemRect(item, cell, wxLIST_RECT_BOUNDS));
    // The middle of the picture, which sits at the top of the cell.
    const wxPoint at(cell.x + cell.width / 2, cell.y + 64);
    wxUIActionSimulator sim;
    // The server takes the move before the click.
    sim.MouseMove(pane->GetTargetWindow()->ClientToScreen(at));
    sim.MouseClick();
    Settle();
}

void KeySession::ClickPage() {
    wxWindow* canvas = s.View()->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const wxSize size = canvas->GetClientSize();
    wxUIActionSimulator sim;
    sim.MouseMove(canvas->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    sim.MouseClick();
    Settle();
}

bool KeySession::PaneHasFocus() {
    wxWindow* focus = wxWindow::FindFocus();
    CThumbnailView* pane = Pane();
    return pane && focus && (focus == pane || pane->IsDescendant(focus));
}

bool KeySession::PageHasFocus() { return wxWindow::FindFocus() == s.View()->GetCanvas(); }

std::vector<int> KeySession::Selected() {
    std::vector<int> items;
    CThumbnailView* pane = Pane();
    if (!pane) return items;
    for (long i = pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = pane->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        items.push_back(int(i));
    // The count the commands' enabling reads must agree with the items' states.
    EXPECT_EQ(pane->GetSelectedItemCount(), int(items.size()));
    return items;
}

int KeySession::Focused() {
    CThumbnailView* pane = Pane();
    return pane ? int(pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)) : -1;
}

bool KeySession::Enabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(s.Frame());
    s.Frame()->ProcessWindowEvent(event);
    EXPECT_TRUE(event.GetSetEnabled()) << "no update handler for " << id;
    return event.GetEnabled();
}

std::vector<int> KeySession::ShownMessages() {
    std::vector<int> ids;
    for (const ShownMessage& m : script.Shown()) ids.push_back(m.textId);
    return ids;
}
