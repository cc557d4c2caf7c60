// Thumbnail pane: building and rebuilding the items, rendering their pictures
// (those in view at once, the rest at idle time), painting the items and the
// drag marker, arming a drag,
// following the page order, page switching by mouse and keys, the context
// menu and the routing of commands to the image view.
#include "thumbnail_view.h"

#include "message_box.h"
#include "message_ids.h"
#include "page_store.h"
#include "resource_bundle.h"
#include "thumbnail_host.h"
#include "thumbnail_picture.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Context menu: submenu 0 with nothing selected, 1 with a selection.
constexpr int IDR_THUMBNAIL_MENU = 132;
// A keyboard-opened menu stays this many pixels above the pane's bottom.
constexpr int MENU_BOTTOM_MARGIN = 85;
// Margin of the picture at the top of its cell, and of a caption's
// selection box around its text, in pixels.
constexpr int PICTURE_TOP_MARGIN = 4;
constexpr int CAPTION_BOX_MARGIN_X = 3;
constexpr int CAPTION_BOX_MARGIN_Y = 1;
// Room the caption line takes beyond its text's height, as the toolkit's
// list gives an item's label.
constexpr int CAPTION_LINE_MARGIN = 6;
// Idle rendering gives the loop back after this many milliseconds.
constexpr long IDLE_RENDER_BUDGET_MS = 20;
// Items rendered together at idle time (in parallel), between budget checks.
constexpr int IDLE_BATCH_ITEMS = 32;
// Item cell height in pixels, for sizing the first screenful before layout.
constexpr int ITEM_PITCH_PIXELS = 150;

bool IsPagingKey(int keyCode) {
    switch (keyCode) {
        case WXK_PAGEUP: case WXK_PAGEDOWN: case WXK_END: case WXK_HOME:
        case WXK_LEFT: case WXK_UP: case WXK_RIGHT: case WXK_DOWN:
            return true;
        default:
            return false;
    }
}

// A free-standing copy of a submenu, so that it can pop up on its own.
std::unique_ptr<wxMenu> CopyMenu(const wxMenu& source) {
    auto copy = std::make_unique<wxMenu>();
    for (const wxMenuItem* item : source.GetMenuItems()) {
        if (item->IsSeparator())
            copy->AppendSeparator();
        else
            copy->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetKind());
    }
    return copy;
}

// Element from of v goes to place to, those between one place towards from.
template <typename Vector>
void MoveElement(Vector& v, int from, int to) {
    const auto at = [&](int i) { return v.begin() + i; };
    if (from < to) std::rotate(at(from), at(from + 1), at(to + 1));
    else std::rotate(at(to), at(from), at(from + 1));
}

}  // namespace

CThumbnailView::CThumbnailView(wxWindow* parent, IThumbnailHost& host)
    : CThumbnailPaneBase(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_ALIGN_TOP,
                         wxDefaultValidator, "ListView"),
      m_host(host) {
    SetCellImage();
    // The generic list control takes mouse input in its inner window.
    wxWindow* items = GetTargetWindow();
    items->Bind(wxEVT_LEFT_DOWN, &CThumbnailView::OnLeftDown, this);
    items->Bind(wxEVT_RIGHT_DOWN, &CThumbnailView::OnRightDown, this);
    // The pane paints its items itself: the toolkit's list puts a caption at
    // the right end of its cell and leaves its focus frame behind beside it.
    items->SetBackgroundStyle(wxBG_STYLE_PAINT);
    items->Bind(wxEVT_PAINT, &CThumbnailView::OnPaintItems, this);
    Bind(wxEVT_KEY_DOWN, &CThumbnailView::OnKeyDown, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CThumbnailView::OnItemChanged, this);
    Bind(wxEVT_CONTEXT_MENU, &CThumbnailView::OnContextMenu, this);
    Bind(wxEVT_IDLE, &CThumbnailView::OnIdle, this);
}

CPageStore* CThumbnailView::GetPageStore() const { return m_host.GetPageStore(); }

int CThumbnailView::GetThumbPageCount() const {
    const CPageOrder* order = m_host.GetPageOrder();
    return order ? order->GetCount() : 0;
}

int CThumbnailView::PageOfItem(int item) const {
    const CPageOrder* order = m_host.GetPageOrder();
    return order ? order->PageAt(item) : -1;
}

// ---- Building -------------------------------------------------------------

void CThumbnailView::SetCellImage() {
    // Items carry no text and share one blank image as tall as a picture and
    // its caption line: the list's layout then measures nothing, where it
    // would measure every caption again after each added or removed page.
    // The pane paints pictures and captions itself.
    const int captionLine = GetTextExtent(CaptionOf(0, 1)).y + CAPTION_LINE_MARGIN;
    auto* cells = new wxImageList(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS + captionLine, false, 1);
    wxImage blank(THUMB_BOX_PIXELS, THUMB_BOX_PIXELS + captionLine);
    blank.SetAlpha();
    std::fill_n(blank.GetAlpha(), size_t(blank.GetWidth()) * size_t(blank.GetHeight()), 0);
    cells->Add(wxBitmap(blank));
    AssignImageList(cells, wxIMAGE_LIST_NORMAL);
}

void CThumbnailView::ResetItems(int count) {
    m_nPageCount = std::max(count, 0);
    m_bFailureReported = false;
    Freeze();
    DeleteAllItems();
    const wxBitmap empty(MakeEmptyThumbnail());
    m_pictures.assign(size_t(m_nPageCount), empty);
    for (int i = 0; i < m_nPageCount; ++i) InsertItem(i, wxString(), 0);
    Thaw();
    m_pending.assign(size_t(m_nPageCount), true);
}

wxString CThumbnailView::CaptionOf(int item, int count) { return wxString::Format("%d/%d", item + 1, count); }

wxString CThumbnailView::GetCaption(int item) const {
    return item >= 0 && item < m_nPageCount ? CaptionOf(item, m_nPageCount) : wxString();
}

wxBitmap CThumbnailView::GetPicture(int item) const {
    return item >= 0 && size_t(item) < m_pictures.size() ? m_pictures[size_t(item)] : wxBitmap();
}

void CThumbnailView::OnInitialUpdate() {
    if (CPageOrder* order = m_host.GetPageOrder()) order->AddListener(*this);
    ResetItems(GetThumbPageCount());
    if (m_nPageCount > 0)
        SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The pictures follow at idle time, once the page is on the screen.
    Refresh();
}

void CThumbnailView::RebuildThumbnails() {
    ResetItems(GetThumbPageCount());
    // The page in view stays selected, so that the page commands go on
    // following it.
    const CPageOrder* order = m_host.GetPageOrder();
    const CPageStore* store = GetPageStore();
    const int item = order && store ? order->PositionOf(store->GetCurPage()) : -1;
    if (item >= 0 && item < m_nPageCount) {
        SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(item);
    }
    RenderVisibleItems();
    Refresh();
}

void CThumbnailView::OnPageOrderChanged(const CPageOrderChange& change) {
    switch (change.kind) {
        case CPageOrderChange::Reset: RebuildThumbnails(); break;
        case CPageOrderChange::Swapped: SwapItems(change.first, change.second); break;
        case CPageOrderChange::Removed: RemoveItem(change.first); break;
        case CPageOrderChange::Inserted: InsertItemAt(change.first); break;
        case CPageOrderChange::Moved: MoveItem(change.first, change.second); break;
        // Each position keeps its picture: the page it shows is the same.
        case CPageOrderChange::Plain: break;
    }
}

// ---- Rendering ------------------------------------------------------------

bool CThumbnailView::RenderItems(const std::vector<int>& items) {
    std::vector<int> valid, pages;
    for (const int item : items)
        if (item >= 0 && size_t(item) < m_pending.size()) {
            m_pending[size_t(item)] = false;
            valid.push_back(item);
            pages.push_back(PageOfItem(item));
        }
    CPageStore* store = GetPageStore();
    std::vector<wxImage> pictures;
    const std::vector<int> results = store ? RenderPageThumbnails(*store, pages, pictures)
                                           : std::vector<int>(pages.size(), THUMB_NOT_RENDERED);
    bool rendered = valid.size() == items.size();
    for (size_t i = 0; i < valid.size(); ++i) {
        if (results[i] == THUMB_RENDERED) m_pictures[size_t(valid[i])] = wxBitmap(pictures[i]);
        else rendered = false;
    }
    if (!rendered) ReportRenderFailure();
    return rendered;
}

void CThumbnailView::ReportRenderFailure() {
    if (m_bFailureReported) return;
    // Set first: idle rendering goes on inside the message box's loop.
    m_bFailureReported = true;
    ShowMessage(MSG_THUMBNAILS_FAILED, 0, MB_OK | MB_ICONERROR);
}

void CThumbnailView::RenderVisibleItems() {
    const wxSize client = GetTargetWindow()->GetClientSize();
    if (client.y < ITEM_PITCH_PIXELS) {
        // Not laid out yet: the items a screen can hold come first.
        const int fit = wxDisplay(this).GetClientArea().height / ITEM_PITCH_PIXELS + 1;
        RenderPendingIn(0, std::min(fit, m_nPageCount) - 1);
        Refresh();
        return;
    }
    const CItemSpan span = ItemsIn(wxRect(client));
    if (span.first > span.last) return;
    RenderPendingIn(span.first, span.last);
    Refresh();
}

CThumbnailView::CItemSpan CThumbnailView::ItemsIn(const wxRect& area) const {
    // One column of equal cells: the first two give the pitch. Each rectangle
    // query lays the whole list out again while it is changing, so no more
    // are asked, whatever the item count.
    CItemSpan span;
    wxRect second;
    const int count = GetItemCount();
    if (count == 0 || !GetItemRect(0, span.firstCell, wxLIST_RECT_BOUNDS)) return span;
    span.pitch = count > 1 && GetItemRect(1, second, wxLIST_RECT_BOUNDS) && second.y > span.firstCell.y
                     ? second.y - span.firstCell.y : span.firstCell.height;
    if (span.pitch <= 0) return span;
    span.first = std::clamp((area.y - span.firstCell.y) / span.pitch, 0, count - 1);
    span.last = std::clamp((area.GetBottom() - span.firstCell.y) / span.pitch, 0, count - 1);
    return span;
}

void CThumbnailView::RenderPendingIn(int first, int last) {
    std::vector<int> items;
    for (int i = std::max(first, 0); i <= last && i < m_nPageCount; ++i)
        if (m_pending[size_t(i)]) items.push_back(i);
    if (!items.empty()) RenderItems(items);
}

bool CThumbnailView::HasPendingThumbnails() const {
    return std::find(m_pending.begin(), m_pending.end(), true) != m_pending.end();
}

void CThumbnailView::RenderPendingThumbnails() {
    RenderPendingIn(0, m_nPageCount - 1);
    Refresh();
}

void CThumbnailView::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // Until the page is on the screen the pictures wait; the paint brings the next idle time.
    if (!HasPendingThumbnails() || !m_host.IsPageShown()) return;
    RenderVisibleItems();
    const wxStopWatch watch;
    for (int i = 0; i < m_nPageCount && watch.Time() < IDLE_RENDER_BUDGET_MS; i += IDLE_BATCH_ITEMS)
        RenderPendingIn(i, i + IDLE_BATCH_ITEMS - 1);
    // One invalidation per batch: an item's own refresh lays the list out again.
    Refresh();
    if (HasPendingThumbnails()) event.RequestMore();
}

// ---- Painting -------------------------------------------------------------

wxRect CThumbnailView::PictureRect(const wxRect& cell) const {
    return wxRect(cell.x + (cell.width - THUMB_BOX_PIXELS) / 2, cell.y + PICTURE_TOP_MARGIN, THUMB_BOX_PIXELS,
                  THUMB_BOX_PIXELS);
}

void CThumbnailView::OnPaintItems(wxPaintEvent&) {
    wxWindow* items = GetTargetWindow();
    wxAutoBufferedPaintDC dc(items);
    const wxColour background = GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    const wxRect damaged = items->GetUpdateRegion().GetBox();
    const bool focused = wxWindow::FindFocus() == items;
    // Only the items the damage touches: a paint costs what is on the screen.
    const CItemSpan span = ItemsIn(damaged);
    for (int i = span.first; i <= span.last; ++i) {
        wxRect cell = span.firstCell;
        cell.y += i * span.pitch;
        if (!cell.Intersects(damaged)) continue;
        const wxRect picture = PictureRect(cell);
        if (size_t(i) < m_pictures.size() && m_pictures[size_t(i)].IsOk())
            dc.DrawBitmap(m_pictures[size_t(i)], picture.x, picture.y, true);
        // The caption centred under the picture, in the cell's last line.
        const wxString caption = GetCaption(i);
        const wxSize text = dc.GetTextExtent(caption);
        const wxPoint at(picture.x + (picture.width - text.x) / 2,
                         cell.GetBottom() - CAPTION_BOX_MARGIN_Y - text.y);
        if (GetItemState(i, wxLIST_STATE_SELECTED)) {
            const wxRect box(at.x - CAPTION_BOX_MARGIN_X, at.y - CAPTION_BOX_MARGIN_Y, text.x + 2 * CAPTION_BOX_MARGIN_X,
                             text.y + 2 * CAPTION_BOX_MARGIN_Y);
            const int state = focused ? wxCONTROL_SELECTED | wxCONTROL_FOCUSED : int(wxCONTROL_SELECTED);
            wxRendererNative::Get().DrawItemSelectionRect(items, dc, box, state);
            dc.SetTextForeground(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                     : wxSYS_COLOUR_LISTBOXHIGHLIGHTTEXT));
        } else {
            dc.SetTextForeground(GetForegroundColour());
        }
        dc.DrawText(caption, at);
    }
    m_drag.PaintMarker(dc);
}

// ---- Page-set operations --------------------------------------------------

void CThumbnailView::RefreshPageThumbnail(int page) {
    const CPageOrder* order = m_host.GetPageOrder();
    const int item = order ? order->PositionOf(page) : -1;
    if (item >= 0 && item < GetItemCount() && RenderItems({item})) RefreshItem(item);
}

void CThumbnailView::RefreshAllThumbnails() {
    // At idle time, those in view first: a save must not wait for pages to
    // be decoded again.
    m_pending.assign(size_t(std::max(m_nPageCount, 0)), true);
    Refresh();
}

void CThumbnailView::RemoveItem(int item) {
    if (item < 0 || item >= GetItemCount()) return;
    // The toolkit's list keeps a count of its selected items that deleting a
    // selected item does not lower: the item is deselected first.
    SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    DeleteItem(item);
    // Later items move up one place with their pictures; every caption changes.
    m_pictures.erase(m_pictures.begin() + item);
    m_pending.erase(m_pending.begin() + item);
    m_nPageCount = GetItemCount();
    Refresh();
}

void CThumbnailView::InsertItemAt(int item) {
    const int count = GetItemCount();
    if (item < 0 || item > count) return;
    // Later pictures move down one place; the new item's is empty until rendered.
    m_pictures.insert(m_pictures.begin() + item, wxBitmap(MakeEmptyThumbnail()));
    InsertItem(item, wxString(), 0);
    m_pending.insert(m_pending.begin() + item, true);
    m_nPageCount = GetItemCount();
    // Its picture follows at idle time, after the page it brings back is painted.
    Refresh();
}

void CThumbnailView::SwapItems(int a, int b) {
    const int count = GetItemCount();
    if (a < 0 || a >= count || b < 0 || b >= count) return;
    std::swap(m_pictures[size_t(a)], m_pictures[size_t(b)]);
    const bool pendingA = m_pending[size_t(a)];
    m_pending[size_t(a)] = m_pending[size_t(b)];
    m_pending[size_t(b)] = pendingA;
    ClearSelectionAndFocus();
    m_host.SetThumbTargetPage(b);
    SetItemState(b, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    RefreshItem(a);
    RefreshItem(b);
}

void CThumbnailView::MoveItem(int from, int to) {
    const int count = GetItemCount();
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    MoveElement(m_pictures, from, to);
    MoveElement(m_pending, from, to);
    ClearSelectionAndFocus();
    m_host.SetThumbTargetPage(to);
    SetItemState(to, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Refresh();
}

// ---- Selection and page switching -----------------------------------------

void CThumbnailView::GoToItemPage(int item) {
    const int page = PageOfItem(item);
    if (page >= 0 && item < GetItemCount()) m_host.GoToPage(page);
}

bool CThumbnailView::MayLeavePage() {
    if (!m_host.ArePastesPending() || m_host.AgreeToLeavePastes()) return true;
    const CPageOrder* order = m_host.GetPageOrder();
    const CPageStore* store = GetPageStore();
    const int current = order && store ? order->PositionOf(store->GetCurPage()) : -1;
    if (current >= 0) {
        for (int i = 0, n = GetItemCount(); i < n; ++i) SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        SetItemState(current, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    return false;
}

void CThumbnailView::OnLeftDown(wxMouseEvent& event) {
    m_host.HideSelection();
    // A one-page document has nothing to reorder.
    m_drag.Disarm();
    if (GetItemCount() < 2) {
        event.Skip();
        return;
    }
    int flags = 0;
    const long hit = HitTest(event.GetPosition(), flags);
    if (m_host.ArePastesPending()) {
        // The current page's own item does nothing while pastes float on it.
        const CPageStore* store = GetPageStore();
        if (store && hit >= 0 && PageOfItem(int(hit)) == store->GetCurPage()) return;
        if (!MayLeavePage()) return;
    }
    event.Skip();  // the list moves the selection afterwards
    if (hit < 0 || !(flags & wxLIST_HITTEST_ONITEM)) return;
    m_drag.Arm(int(hit));
    GoToItemPage(int(hit));
}

void CThumbnailView::OnRightDown(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const long hit = HitTest(event.GetPosition(), flags);
    if (hit < 0 || !(flags & wxLIST_HITTEST_ONITEM)) return;
    GoToItemPage(int(hit));
    m_host.HideSelection();
}

void CThumbnailView::OnKeyDown(wxKeyEvent& event) {
    const bool commandKey = event.ControlDown() || event.AltDown();
    if (IsPagingKey(event.GetKeyCode()) && !commandKey) {
        if (!MayLeavePage()) return;
        event.Skip();
        // The list moves focus and selection after this handler; the page follows then.
        CallAfter([this] { GoToItemPage(int(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED))); });
        return;
    }
    // The menu's shortcuts act here as anywhere: the list would take some of
    // them for itself (Ctrl+PgDn moves only its focus) before the menu saw them.
    if (m_host.RunShortcut(event)) return;
    // Paging keys with Ctrl or Alt would move the list's focus away from the
    // page shown, and characters would jump to a caption: both are swallowed.
    // Other keys (Tab, the context-menu key) go on.
    const int code = event.GetKeyCode();
    if (IsPagingKey(code) || (!commandKey && code >= WXK_SPACE && code < WXK_DELETE)) return;
    event.Skip();
}

void CThumbnailView::OnItemChanged(wxListEvent& event) {
    // A pending target (after pages were moved or put back) becomes the
    // current page once its own item is selected; the other items' changes
    // on the way leave it pending.
    const int target = m_host.GetThumbTargetPage();
    if (target < 0 || event.GetEventType() != wxEVT_LIST_ITEM_SELECTED || event.GetIndex() != target) return;
    m_host.SetThumbTargetPage(-1);
    GoToItemPage(target);
}

// ---- Context menu and command routing -------------------------------------

std::unique_ptr<wxMenu> CThumbnailView::MakeContextMenu(wxPoint& screen) const {
    const std::unique_ptr<wxMenu> menu(LoadResourceMenu(IDR_THUMBNAIL_MENU));
    if (!menu) return nullptr;
    const int selected = GetFirstSelectedItem();
    const size_t index = selected >= 0 ? 1 : 0;
    if (menu->GetMenuItemCount() <= index) return nullptr;
    const wxMenu* submenu = menu->FindItemByPosition(index)->GetSubMenu();
    if (!submenu) return nullptr;
    if (screen == wxDefaultPosition) {
        // From the keyboard: at the selected item's icon, kept within the pane.
        wxWindow* items = GetTargetWindow();
        const wxRect window(items->GetClientSize());
        wxPoint at = window.GetTopLeft();
        wxRect icon;
        if (selected >= 0 && GetItemRect(selected, icon, wxLIST_RECT_ICON)) {
            at = wxPoint(icon.x + icon.width / 2, icon.y + icon.height / 2);
            at.y = std::clamp(at.y, window.y, std::max(window.y, window.GetBottom() + 1 - MENU_BOTTOM_MARGIN));
        }
        screen = items->ClientToScreen(at);
    }
    return CopyMenu(*submenu);
}

void CThumbnailView::OnContextMenu(wxContextMenuEvent& event) {
    wxWindow* owner = m_host.GetMenuOwner();
    if (!owner) return;
    wxPoint screen = event.GetPosition();
    const std::unique_ptr<wxMenu> popup = MakeContextMenu(screen);
    // Owned by the main window, so that its commands reach the image view.
    if (popup) owner->PopupMenu(popup.get(), owner->ScreenToClient(screen));
}

bool CThumbnailView::TryBefore(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU || type == wxEVT_UPDATE_UI) {
        wxEvtHandler* view = m_host.GetCommandTarget();
        if (view && view->ProcessEventLocally(event)) return true;
    }
    return CThumbnailPaneBase::TryBefore(event);
}
