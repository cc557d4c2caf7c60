// Main frame: window creation, bar and pane commands, the shell of the image
// view and the host of the thumbnail pane, the item kept while the pane is
// hidden, window state in the settings store and the close protocol.
#include "main_frame.h"

#include "command_ids.h"
#include "edit_history.h"
#include "frame_settings.h"
#include "help.h"
#include "message_box.h"
#include "message_ids.h"
#include "image_view.h"
#include "orvel_app.h"
#include "page_order.h"
#include "page_store.h"
#include "printer_settings.h"
#include "registry_key.h"
#include "pane_splitter.h"
#include "resource_bundle.h"
#include "status_fields.h"
#include "string_table.h"
#include "thumbnail_pane.h"
#include "thumbnail_view.h"
#include "toolbar_loader.h"
#include "view_toolbar.h"

#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// Ids of the four dock bars in the control-bar records (the sides of the frame).
inline constexpr uint32_t DOCKBAR_TOP = 0xE81B;
inline constexpr uint32_t DOCKBAR_LEFT = 0xE81C;
inline constexpr uint32_t DOCKBAR_RIGHT = 0xE81D;
inline constexpr uint32_t DOCKBAR_BOTTOM = 0xE81E;

struct DockSide {
    uint32_t barId;
    int direction;  // wxAUI_DOCK_*
};
// CollectDockState walks this table, so its order is also the order of the dock bar records. Left
// and right count as vertical there, top and bottom as horizontal.
const DockSide kDockSides[] = {
    {DOCKBAR_TOP, wxAUI_DOCK_TOP},
    {DOCKBAR_LEFT, wxAUI_DOCK_LEFT},
    {DOCKBAR_RIGHT, wxAUI_DOCK_RIGHT},
    {DOCKBAR_BOTTOM, wxAUI_DOCK_BOTTOM},
};

// A direction without a dock bar of its own is reported as the top one, so a toolbar record always
// names one of the four sides.
uint32_t DockBarOf(int direction) {
    for (const DockSide& side : kDockSides)
        if (side.direction == direction) return side.barId;
    return DOCKBAR_TOP;
}

bool IsDockBarId(uint32_t barId) {
    for (const DockSide& side : kDockSides)
        if (side.barId == barId) return true;
    return false;
}

// The reverse of DockBarOf, with the same fallback: an ID that is no dock bar, such as the default
// 0 in a bar info, docks the bar at the top.
int DirectionOf(uint32_t dockBarId) {
    for (const DockSide& side : kDockSides)
        if (side.barId == dockBarId) return side.direction;
    return wxAUI_DOCK_TOP;
}

// The toolbars in creation order: layout and bar id, bitmap strips, caption.
const ToolbarResource kStandardBar{IDR_TOOLBAR_STANDARD, 142, 155, 154, 139};
const ToolbarResource kZoomBar{IDR_TOOLBAR_ZOOM, 143, 157, 156, 134};
const ToolbarResource kSecondaryBar{IDR_TOOLBAR_SECONDARY, 140, 153, 152, 141};

// The status pane command has no case of its own and reaches the default. A new toolbar command
// therefore needs a case here, or it would switch the status bar.
int BarOfCommand(int commandId) {
    switch (commandId) {
        case ID_VIEW_STANDARD_TOOLBAR: return IDR_TOOLBAR_STANDARD;
        case ID_VIEW_ZOOM_TOOLBAR: return IDR_TOOLBAR_ZOOM;
        case ID_VIEW_SECONDARY_TOOLBAR: return IDR_TOOLBAR_SECONDARY;
        default: return AFX_IDW_STATUS_BAR;
    }
}

// wxWidgets returns -1 for a metric the platform does not have; 0 keeps such a value from shifting
// the limits that LoadState applies to floating bars.
int32_t MetricOrZero(wxSystemMetric metric) { return std::max(0, wxSystemSettings::GetMetric(metric)); }

// Keypad keys that stand for the main keys in shortcuts.
int MainKeyOf(int keyCode) {
    switch (keyCode) {
        case WXK_NUMPAD_PAGEUP: return WXK_PAGEUP;
        case WXK_NUMPAD_PAGEDOWN: return WXK_PAGEDOWN;
        case WXK_NUMPAD_HOME: return WXK_HOME;
        case WXK_NUMPAD_END: return WXK_END;
        case WXK_NUMPAD_DELETE: return WXK_DELETE;
        case WXK_NUMPAD_ADD: return '+';
        case WXK_NUMPAD_SUBTRACT: return '-';
        default: return keyCode;
    }
}

// Both the stored shortcuts and the pressed keys are reduced to these bits, so that any other
// modifier flag cannot spoil the comparison in RunShortcut.
constexpr int kShortcutModifiers = wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT;

// The values are listed in the member order of DockScreenMetrics: screen width and height, border
// width and height, caption height.
DockScreenMetrics CurrentScreenMetrics() {
    const wxSize screen = wxGetDisplaySize();
    return {screen.x, screen.y, MetricOrZero(wxSYS_FRAMESIZE_X), MetricOrZero(wxSYS_FRAMESIZE_Y),
            MetricOrZero(wxSYS_CAPTION_Y)};
}

}  // namespace

const std::vector<int>& CommandsNotBuilt() {
    // The constructor binds OnUpdateNotBuilt once for each ID listed here; an empty list binds
    // nothing.
    static const std::vector<int> commands = {
    };
    return commands;
}

wxIMPLEMENT_CLASS(CMainFrame, wxDocParentFrame);

// The four bar commands share one pair of handlers, which find their bar through BarOfCommand.
// OnSize and OnMove track the normal rectangle that is saved on close.
wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame)
    EVT_MENU(ID_VIEW_STANDARD_TOOLBAR, CMainFrame::OnViewBar)
    EVT_MENU(ID_VIEW_ZOOM_TOOLBAR, CMainFrame::OnViewBar)
    EVT_MENU(ID_VIEW_SECONDARY_TOOLBAR, CMainFrame::OnViewBar)
    EVT_MENU(ID_VIEW_STATUS_PANE, CMainFrame::OnViewBar)
    EVT_UPDATE_UI(ID_VIEW_STANDARD_TOOLBAR, CMainFrame::OnUpdateViewBar)
    EVT_UPDATE_UI(ID_VIEW_ZOOM_TOOLBAR, CMainFrame::OnUpdateViewBar)
    EVT_UPDATE_UI(ID_VIEW_SECONDARY_TOOLBAR, CMainFrame::OnUpdateViewBar)
    EVT_UPDATE_UI(ID_VIEW_STATUS_PANE, CMainFrame::OnUpdateViewBar)
    EVT_MENU(ID_VIEW_THUMBNAILS, CMainFrame::OnViewThumbnails)
    EVT_UPDATE_UI(ID_VIEW_THUMBNAILS, CMainFrame::OnUpdateViewThumbnails)
    EVT_MENU(ID_HELP_CONTENTS, CMainFrame::OnHelpContents)
    EVT_UPDATE_UI(ID_HELP_CONTENTS, CMainFrame::OnUpdateHelpContents)
    EVT_MENU(ID_EDIT_SELECT_ALL_PAGES, CMainFrame::OnSelectAllPages)
    EVT_UPDATE_UI(ID_EDIT_SELECT_ALL_PAGES, CMainFrame::OnUpdateSelectAllPages)
    EVT_MENU(ID_APP_EXIT, CMainFrame::OnAppExit)
    EVT_UPDATE_UI(ID_APP_EXIT, CMainFrame::OnUpdateAlwaysEnabled)
    EVT_HELP(wxID_ANY, CMainFrame::OnHelpKey)
    EVT_SIZE(CMainFrame::OnSize)
    EVT_MOVE(CMainFrame::OnMove)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 768),
                       wxDEFAULT_FRAME_STYLE | wxMAXIMIZE) {
    // Without the bundle the frame has no menu bar and texts show as numbers.
    LoadResourceLayouts(wxGetApp().GetDataFolder());
    // Without a menu bar the shortcut list stays empty and RunShortcut finds no match.
    if (wxMenuBar* menuBar = LoadResourceMenuBar(IDR_MAINFRAME)) {
        SetMenuBar(menuBar);
        CollectShortcuts(*menuBar);
    }
    // After the view and the document manager have had their say (they come
    // first), a command not built yet is disabled.
    for (const int id : CommandsNotBuilt()) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateNotBuilt, this, id);
    const wxIcon icon = LoadResourceIcon(IDR_MAINFRAME);
    if (icon.IsOk()) SetIcon(icon);

    m_mgr.SetManagedWindow(this);
    // The splitter comes before the thumbnail view because GetViewParent returns it as the view's
    // parent window.
    m_wndSplitter = new CPaneSplitter(this);
    AttachThumbnailPane(new CThumbnailView(GetViewParent(), *this));
    m_mgr.AddPane(m_wndSplitter, wxAuiPaneInfo().Name("panes").CenterPane().PaneBorder(false));
    CreateToolBars();
    // AFX_IDW_STATUS_BAR names the bar in the records; the toolkit takes no window id above 32766.
    m_wndStatusBar = new CStatusBar(this);
    SetStatusBar(m_wndStatusBar);
    m_statusFields = std::make_unique<CStatusFields>(*m_wndStatusBar);
    // One update at the end lays out the centre pane and the toolbars together; AddPane alone does
    // not arrange anything.
    m_mgr.Update();
    // A starting value for the saved rectangle. The frame is created maximised, and
    // RememberNormalRect ignores sizes in that state, so without this there might be none to
    // store.
    m_rcNormal = GetRect();
    // Bound after the document frame's own close handler, so this one runs first.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

CMainFrame::~CMainFrame() {
    // Not through the document manager, which may be gone already: the view
    // tells the frame when it goes, and the frame tells the view.
    if (m_pView) {
        // Both links are cut: the view stops announcing changes to this frame and gives up its
        // pointer to it. Leaving either would let one side call an object that is gone.
        m_pView->RemoveListener(*this);
        m_pView->ForgetShell();
    }
    // The wxAUI manager hooks into the frame's event handling and must be detached before the
    // frame is destroyed.
    m_mgr.UnInit();
}

void CMainFrame::CreateToolBars() {
    // Builds a standard wxAuiToolBar whose window ID is the layout ID. CollectDockState stores
    // that ID as the bar ID, and GetToolBar uses it to find the bar again. The zoom bar has its
    // own class and loads itself.
    const auto makeBar = [this](const ToolbarResource& resource) {
        auto* bar = new wxAuiToolBar(this, resource.layoutId, wxDefaultPosition, wxDefaultSize, FRAME_TOOLBAR_STYLE);
        LoadToolbarButtons(*bar, resource, [](const ToolbarLayoutItem&) {});
        return bar;
    };
    m_wndToolBar = makeBar(kStandardBar);
    m_wndViewToolBar = new CViewToolBar(this, this);
    m_wndViewToolBar->LoadToolBar();
    m_wndSecondToolBar = makeBar(kSecondaryBar);
    int position = 0;
    // The explicit type on the first pair fixes the element type of the list, so the zoom bar's
    // pointer converts to its base class. Each bar takes the next position, 0 to 2, in the top
    // row.
    for (const auto& [bar, resource] : {std::pair<wxAuiToolBar*, ToolbarResource>{m_wndToolBar, kStandardBar},
                                        {m_wndViewToolBar, kZoomBar},
                                        {m_wndSecondToolBar, kSecondaryBar}}) {
        m_mgr.AddPane(bar, wxAuiPaneInfo()
                               .Name(wxString::Format("%d", resource.layoutId))
                               .Caption(wxString::FromUTF8(LoadStringText(resource.captionStringId)))
                               .ToolbarPane()
                               .Top()
                               .Row(0)
                               .Position(position++)
                               .Gripper()
                               .Resizable(false));
    }
    // The secondary bar starts hidden. ApplyDockState shows it later if its stored record says it
    // is visible.
    m_mgr.GetPane(m_wndSecondToolBar).Hide();
}

// ---- Zoom box -------------------------------------------------------------

void CMainFrame::ShowZoom(float percent, int mode) { m_wndViewToolBar->SetZoomText(percent, mode); }

std::string CMainFrame::GetZoomText() { return m_wndViewToolBar->GetZoomText(); }

float CMainFrame::GetZoomPercent() const { return m_wndViewToolBar->GetZoomPercent(); }

void CMainFrame::SetZoomOnView(float zoom) {
    if (CORVELImageEditorView* view = GetImageView()) view->SetZoomFromToolbar(zoom);
}

void CMainFrame::FocusImageView() {
    // The canvas gets the focus only when a live view exists too; otherwise the frame takes it, so
    // keys still arrive in this window.
    wxWindow* canvas = m_wndSplitter->GetViewWindow();
    if (GetImageView() && canvas)
        canvas->SetFocus();
    else
        SetFocus();
}

// ---- Panes ----------------------------------------------------------------

wxWindow* CMainFrame::GetViewParent() { return m_wndSplitter; }

void CMainFrame::AttachImageView(wxView* view, wxWindow* canvas) {
    // A view of another class gives null here: its canvas is still placed in the splitter, but the
    // frame does not listen to it and GetImageView finds nothing.
    m_pView = dynamic_cast<CORVELImageEditorView*>(view);
    if (m_pView) m_pView->AddListener(*this);
    m_wndSplitter->SetViewWindow(canvas);
}

void CMainFrame::DetachImageView(wxView* view) {
    // The comparison guards against a late call from an older view, which must not clear the
    // pointer to the one attached since. The pointer is compared and not followed.
    if (view == m_pView) m_pView = nullptr;
}

CORVELImageEditorView* CMainFrame::GetImageView() const {
    // Without a document manager there is nothing to check against, so the stored pointer is
    // returned as it is.
    if (!m_pView || !m_docManager) return m_pView;
    // The view goes with its document; only a view the documents still hold counts.
    for (wxDocument* doc : m_docManager->GetDocumentsVector())
        for (wxView* view : doc->GetViewsVector())
            if (view == m_pView) return m_pView;
    return nullptr;
}

// Null while the column is hidden, unlike GetThumbnailPane, which returns the pane whether it is
// visible or not.
wxWindow* CMainFrame::GetThumbnailView() const { return GetShownPaneBase(); }

CThumbnailPaneBase* CMainFrame::GetThumbnailPane() const { return m_wndSplitter->GetThumbnailPane(); }

void CMainFrame::AttachThumbnailPane(CThumbnailPaneBase* pane) { m_wndSplitter->SetThumbnailPane(pane); }

bool CMainFrame::AreThumbnailsShown() { return m_bThumbnailsShown != 0; }

// The pane object outlives hiding, so callers choose between the two: this one for what the user
// sees, GetThumbnailPane for a selection kept in a hidden pane.
CThumbnailPaneBase* CMainFrame::GetShownPaneBase() const {
    return m_wndSplitter->IsThumbnailColumnShown() ? GetThumbnailPane() : nullptr;
}

CThumbnailView* CMainFrame::GetShownPane() const { return dynamic_cast<CThumbnailView*>(GetShownPaneBase()); }

void CMainFrame::ShowThumbnails() {
    // This flag is what AreThumbnailsShown reports; the column's real state is asked from the
    // splitter. Both are changed together here and in OnViewThumbnails.
    m_bThumbnailsShown = 1;
    ShowThumbnailColumn(true);
}

// The remembered item goes to the splitter with each change, so a caller that hides the pane has
// to run RememberPaneState first or an old item is passed on.
void CMainFrame::ShowThumbnailColumn(bool show) { m_wndSplitter->ShowThumbnailColumn(show, m_nRememberedItem); }

// The page store is the first source. The pane's item count stands in while there is no view or
// the view has no store, and 0 is returned when there is no pane either.
int CMainFrame::GetPageCount() const {
    if (CORVELImageEditorView* view = GetImageView())
        if (CPageStore* store = view->GetPageStore()) return store->GetPageCount();
    const CThumbnailPaneBase* pane = GetThumbnailPane();
    return pane ? pane->GetItemCount() : 0;
}

// Saves the pane's selection as one item and a flag for two or more, the form in which
// GetFirstSelected and GetSelectedCount answer while the column is hidden.
void CMainFrame::RememberPaneState() {
    if (CThumbnailPaneBase* pane = GetThumbnailPane()) {
        m_nRememberedItem = pane->GetFirstSelectedItem();
        wxGetApp().SetMultiSelect(pane->GetSelectedItemCount() >= 2);
        return;
    }
    // Without the pane the current page is the one selected.
    const CPageOrder* order = GetPageOrder();
    const CPageStore* store = GetPageStore();
    const int count = GetPageCount();
    // With a store and an order this is the position of the current page. Failing either, it is
    // the first item if there are pages, else -1 for none.
    m_nRememberedItem = store && order ? order->PositionOf(store->GetCurPage()) : (count > 0 ? 0 : -1);
    wxGetApp().SetMultiSelect(false);
}

int CMainFrame::GetRememberedPage() const {
    // The cast is needed because GetPageOrder belongs to the non-const pane interface; the order
    // is only read here. The remembered value is a position, and PageAt turns it into the page
    // number.
    const CPageOrder* order = const_cast<CMainFrame*>(this)->GetPageOrder();
    return order ? order->PageAt(m_nRememberedItem) : -1;
}

int CMainFrame::GetRememberedItem() const { return m_nRememberedItem; }

void CMainFrame::SetRememberedItem(int item) { m_nRememberedItem = item; }

// ---- Shell of the image view ----------------------------------------------

bool CMainFrame::IsWorkCopyReady() { return wxGetApp().IsWorkCopyReady(); }

bool CMainFrame::IsPrintMode() { return wxGetApp().IsPrintMode(); }

bool CMainFrame::IsCopyFailed() { return wxGetApp().IsCopyFailed(); }

int CMainFrame::GetExitCode() { return wxGetApp().GetExitCode(); }

int CMainFrame::GetDocNumber() { return wxGetApp().GetDocNumber(); }

std::string CMainFrame::GetFilePath() { return wxGetApp().GetFilePath(); }

std::string CMainFrame::GetTitleText() { return wxGetApp().GetTitleText(); }

CPrintJobSettings CMainFrame::GetPrintJobSettings() { return wxGetApp().GetPrinterSelection().GetJobSettings(); }

wxPrintData CMainFrame::GetPrintData() { return wxGetApp().GetPrintData(); }

SaveSettingCheck CMainFrame::CheckImportPdfSetting() {
    CRegistryKey key;
    bool created = false;
    // Failure to open is reported apart from failure to read, so the caller can tell the two cases
    // from each other.
    if (!key.Open(REG_ROOT_CURRENT_USER, GENERAL_TAB_KEY, &created)) return SaveSettingCheck::KeyFailed;
    std::string value;
    // A key that was created just now cannot hold the value yet, so the read is skipped and the
    // result is Ok. In a key that existed before, an unreadable value is an error.
    if (!created && !key.ReadString(value, IMPORT_PDF_VALUE, false, IMPORT_PDF_VALUE_CHARS))
        return SaveSettingCheck::ValueFailed;
    return SaveSettingCheck::Ok;
}

void CMainFrame::RebuildThumbnails() {
    // Does nothing while the column is hidden, because GetShownPane is null then; the same holds
    // for RefreshAllThumbnails.
    if (CThumbnailView* pane = GetShownPane()) pane->RebuildThumbnails();
}

void CMainFrame::RefreshAllThumbnails() {
    if (CThumbnailView* pane = GetShownPane()) pane->RefreshAllThumbnails();
}

void CMainFrame::ShowDocumentTitle(const std::string& path) {
    // The document gets the short title and the frame adds the application's: "/in/scan$0042.tif"
    // is shown as "scan.tif - " followed by that title.
    const std::string title = TitleFromPath(path);
    if (CORVELImageEditorView* view = GetImageView())
        if (wxDocument* document = view->GetDocument()) document->SetTitle(wxString::FromUTF8(title));
    SetTitle(wxString::FromUTF8(title + " - " + ApplicationTitle()));
}

int CMainFrame::GetSelectedCount() {
    if (CThumbnailPaneBase* pane = GetShownPaneBase()) return pane->GetSelectedItemCount();
    // For a hidden pane only "one" or "several" is known, so 2 stands for any multiple selection.
    // Callers that need the real pages use GetSelectedPositions.
    return wxGetApp().IsMultiSelect() ? 2 : 1;
}

int CMainFrame::GetFirstSelected() {
    if (CThumbnailPaneBase* pane = GetShownPaneBase()) return pane->GetFirstSelectedItem();
    return m_nRememberedItem;
}

std::vector<int> CMainFrame::GetSelectedPositions() {
    // A hidden pane keeps the multiple selection it had.
    CThumbnailPaneBase* pane = GetShownPaneBase();
    // The single remembered item cannot describe several pages, so the hidden pane's own selection
    // is read instead. With a single selection the remembered item is enough.
    if (!pane && wxGetApp().IsMultiSelect()) pane = GetThumbnailPane();
    std::vector<int> positions;
    if (!pane) {
        if (m_nRememberedItem >= 0) positions.push_back(m_nRememberedItem);
        return positions;
    }
    // Starting at -1 searches from the top, and each call continues after the last hit until it
    // returns -1, so the positions come out in ascending order.
    for (long i = pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = pane->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        positions.push_back(int(i));
    return positions;
}

int CMainFrame::GetFocused() {
    CThumbnailPaneBase* pane = GetShownPaneBase();
    // Also -1 when the pane is visible but no item has the focus.
    return pane ? int(pane->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)) : -1;
}

void CMainFrame::MoveSelection(int from, int to) {
    CThumbnailPaneBase* pane = GetShownPaneBase();
    if (!pane) {
        // There is no visible list to update, so the move is only remembered; ShowThumbnailColumn
        // hands it to the splitter when the pane comes back.
        m_nRememberedItem = to;
        return;
    }
    // The target is checked before the old item is cleared, so an invalid position leaves the
    // selection as it was instead of leaving nothing selected.
    if (to < 0 || to >= pane->GetItemCount()) return;
    const int states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // A mask with a zero state clears both flags. The old position may be out of range, for
    // instance -1 for none, and is then skipped.
    if (from >= 0 && from < pane->GetItemCount()) pane->SetItemState(from, 0, states);
    pane->SetItemState(to, states, states);
    pane->EnsureVisible(to);
}

void CMainFrame::SelectThumbnail(int position, bool exclusive) {
    CThumbnailPaneBase* pane = GetShownPaneBase();
    if (!pane || position < 0 || position >= pane->GetItemCount()) return;
    const int states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Without exclusive the item joins the pages already selected.
    if (exclusive) pane->ClearSelectionAndFocus();
    // Recorded before the item state changes, so code that reacts to the new selection already
    // reads the new position.
    wxGetApp().SetThumbTargetPage(position);
    // Focused as well: a list with a selection but no focused item ignores
    // the next click on another item and keeps both selected.
    pane->SetItemState(position, states, states);
    pane->EnsureVisible(position);
}

// ---- Host of the thumbnail pane -------------------------------------------

CPageStore* CMainFrame::GetPageStore() {
    CORVELImageEditorView* view = GetImageView();
    return view ? view->GetPageStore() : nullptr;
}

CPageOrder* CMainFrame::GetPageOrder() {
    CORVELImageEditorView* view = GetImageView();
    // Each step of the chain may be missing: no view, or a view without an image document. The
    // result is null in both cases and callers have to test it.
    CORVELImageEditorDoc* document = view ? view->GetImageDocument() : nullptr;
    return document ? &document->GetPageOrder() : nullptr;
}

void CMainFrame::GoToPage(int page) {
    if (CORVELImageEditorView* view = GetImageView()) view->GoToPage(page);
}

bool CMainFrame::IsPageShown() {
    CORVELImageEditorView* view = GetImageView();
    // A view that exists but has not painted yet does not count as showing a page.
    return view && view->GetPaintCount() > 0;
}

void CMainFrame::HideSelection() {
    if (CORVELImageEditorView* view = GetImageView()) view->SetSelectionShown(false);
}

bool CMainFrame::RecordPageMove(int from, int to) {
    CORVELImageEditorView* view = GetImageView();
    CPageStore* store = GetPageStore();
    if (!view || !store) return false;
    CEditHistory& history = view->GetHistory();
    // A new step invalidates the undone ones, which refer to the page order from before this move,
    // so they are dropped before the step is recorded.
    history.DiscardRedo();
    return history.RecordStep(nullptr, store->GetCurPage(), STEP_PAGE_MOVE, nullptr, {from, to});
}

// Paste windows do not count as pending while the view is in the middle of a page operation.
bool CMainFrame::ArePastesPending() {
    CORVELImageEditorView* view = GetImageView();
    return view && view->HasPendingPasteWindows() && !view->IsPageOperation();
}

bool CMainFrame::AgreeToLeavePastes() {
    CORVELImageEditorView* view = GetImageView();
    if (!view) return false;
    // The second button, No, is the default, so pressing Enter without reading does not agree.
    const bool agreed = ShowMessage(MSG_LEAVE_PASTE_WINDOWS, 0, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    // The answer is passed on in both cases, so a No also cancels an agreement given earlier.
    view->SetMergeAgreed(agreed);
    return agreed;
}

int CMainFrame::GetThumbTargetPage() { return wxGetApp().GetThumbTargetPage(); }

void CMainFrame::SetThumbTargetPage(int position) { wxGetApp().SetThumbTargetPage(position); }

// Null while no view is live; callers need to test it before sending a command.
wxEvtHandler* CMainFrame::GetCommandTarget() { return GetImageView(); }

wxWindow* CMainFrame::GetMenuOwner() { return this; }

// ---- Shortcuts --------------------------------------------------------------

void CMainFrame::CollectShortcuts(const wxMenuBar& menuBar) {
    m_shortcuts.clear();
    std::vector<const wxMenu*> menus;
    for (size_t i = 0; i < menuBar.GetMenuCount(); ++i) menus.push_back(menuBar.GetMenu(i));
    // Walks the menus with an explicit stack instead of recursion. The last menu is taken first,
    // which matters if two items share a key: RunShortcut uses the first match in the list.
    while (!menus.empty()) {
        const wxMenu* menu = menus.back();
        menus.pop_back();
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            // An entry that opens a submenu is not a command itself; its items are collected when
            // the submenu is popped.
            if (const wxMenu* sub = item->GetSubMenu()) {
                menus.push_back(sub);
                continue;
            }
            // GetAccel returns a new object that the caller owns, or null for an item without a
            // shortcut; the unique_ptr frees it on each pass.
            const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (accel && accel->IsOk())
                m_shortcuts.emplace_back(accel->GetFlags() & kShortcutModifiers, accel->GetKeyCode(), item->GetId());
        }
    }
}

bool CMainFrame::RunShortcut(const wxKeyEvent& key) {
    // The modifier bits of a wxWidgets key event have the same values as the wxACCEL_ flags for
    // Alt, Ctrl and Shift, so they can be compared directly.
    const int flags = key.GetModifiers() & kShortcutModifiers;
    const int code = MainKeyOf(key.GetKeyCode());
    // The key pressed names the unshifted character; a shortcut on a shifted
    // one (Ctrl++ is Ctrl+Shift+= on many layouts) is found by the character
    // the key produced, the toolkit's key symbol, with Shift taken as used up.
    const int produced = int(key.GetRawKeyCode());
    // Limited to printable ASCII above the space. With Ctrl+Shift+'=' producing '+', the flags
    // without Shift are Ctrl, and the entry for Ctrl++ matches in the second half of the test
    // below.
    const bool shiftedCharacter = (flags & wxACCEL_SHIFT) && produced != code && produced > ' ' && produced < 0x7F;
    const auto found = std::find_if(m_shortcuts.begin(), m_shortcuts.end(), [&](const wxAcceleratorEntry& entry) {
        return (entry.GetFlags() == flags && entry.GetKeyCode() == code) ||
               (shiftedCharacter && entry.GetFlags() == (flags & ~wxACCEL_SHIFT) && entry.GetKeyCode() == produced);
    });
    // False means that no shortcut matched and the key is still free for other use.
    if (found == m_shortcuts.end()) return false;
    const int id = found->GetCommand();
    // The menu asks for the command's state first; a disabled command does nothing.
    wxUpdateUIEvent update(id);
    update.SetEventObject(this);
    ProcessWindowEvent(update);
    // The key counts as handled although nothing ran, so it does not go on to act as ordinary
    // input. If no handler set a state, the command is taken as enabled.
    if (update.GetSetEnabled() && !update.GetEnabled()) return true;
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    // A click on a checkable menu item delivers the new state, so the opposite of the current
    // check mark is sent.
    if (update.GetSetChecked()) command.SetInt(update.GetChecked() ? 0 : 1);
    ProcessWindowEvent(command);
    return true;
}

// ---- The view's announcements ---------------------------------------------

void CMainFrame::OnZoomChanged(float percent, int mode) {
    // The box is updated first because ShowPageStatus reads the zoom text back from it; in the
    // other order the status bar would show the previous zoom.
    ShowZoom(percent, mode);
    ShowPageStatus();
}

void CMainFrame::OnPageChanged(int page, bool pictureChanged) {
    ShowPageStatus();
    // A change of page alone needs no new thumbnail; only a changed picture is redrawn, and only
    // in a visible pane.
    if (!pictureChanged) return;
    if (CThumbnailView* pane = GetShownPane()) pane->RefreshPageThumbnail(page);
}

void CMainFrame::OnProgress(const std::string& text) { m_statusFields->ShowProgress(text); }

void CMainFrame::ShowPageStatus() {
    // With no view or no store, the default StatusPage is passed on, so the fields of a page that
    // is gone do not stay on display.
    StatusPage page;
    CORVELImageEditorView* view = GetImageView();
    CPageStore* store = view ? view->GetPageStore() : nullptr;
    if (store) {
        page.image = store->GetPage();
        page.count = store->GetPageCount();
        const int position = view->GetPageOrder().PositionOf(store->GetCurPage());
        // Shown counting from 1, by place in the page order and not by stored page number:
        // position 2 appears as 3. A page that is missing from the order falls back to its own
        // number.
        page.position = (position >= 0 ? position : store->GetCurPage()) + 1;
        page.zoomText = GetZoomText();
    }
    m_statusFields->ShowPage(page);
}

// The cut and copy buttons follow the selection at once, not at the next idle time.
void CMainFrame::OnSelectionChanged(bool) { UpdateWindowUI(); }

// ---- Bars -----------------------------------------------------------------

wxAuiToolBar* CMainFrame::GetToolBar(int barId) const {
    switch (barId) {
        case IDR_TOOLBAR_STANDARD: return m_wndToolBar;
        case IDR_TOOLBAR_ZOOM: return m_wndViewToolBar;
        case IDR_TOOLBAR_SECONDARY: return m_wndSecondToolBar;
        default: return nullptr;
    }
}

bool CMainFrame::IsBarShown(int barId) const {
    if (barId == AFX_IDW_STATUS_BAR) return m_wndStatusBar->IsShown();
    wxAuiToolBar* bar = GetToolBar(barId);
    // The manager's pane list is not const-qualified; reading it changes nothing.
    return bar && const_cast<wxAuiManager&>(m_mgr).GetPane(bar).IsShown();
}

void CMainFrame::ShowControlBar(int barId, bool show) {
    if (barId == AFX_IDW_STATUS_BAR) {
        m_wndStatusBar->Show(show);
        // The status bar is not managed by wxAUI, so a size event is sent to make the frame divide
        // its client area again.
        SendSizeEvent();
        return;
    }
    if (wxAuiToolBar* bar = GetToolBar(barId)) {
        // This only changes the pane's record; the Update that follows makes it visible.
        m_mgr.GetPane(bar).Show(show);
        m_mgr.Update();
    }
}

// Builds the state in three parts: a record for each toolbar, then the dock bars that list the
// docked ones, and last the status bar. ApplyDockState reverses it.
CRegDockState CMainFrame::CollectDockState() const {
    auto& mgr = const_cast<wxAuiManager&>(m_mgr);
    CRegDockState state;
    const wxSize screen = wxGetDisplaySize();
    state.m_nScreenWidth = screen.x;
    state.m_nScreenHeight = screen.y;

    struct Docked {
        int row;
        int position;
        uint32_t barId;
    };
    std::vector<std::pair<int, Docked>> docked;  // dock direction and place
    std::vector<CControlBarInfo> bars;
    // The cast gives the three list elements one common type, which the loop needs.
    for (wxAuiToolBar* bar : {m_wndToolBar, static_cast<wxAuiToolBar*>(m_wndViewToolBar), m_wndSecondToolBar}) {
        const wxAuiPaneInfo& pane = mgr.GetPane(bar);
        CControlBarInfo info;
        info.m_nBarId = uint32_t(bar->GetId());
        info.m_bVisible = pane.IsShown() ? 1 : 0;
        info.m_bFloating = pane.IsFloating() ? 1 : 0;
        const int direction = pane.dock_direction;
        info.m_bHorizontal =
            info.m_bFloating || direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM ? 1 : 0;
        // Marks the docking fields as filled in; loading scales the recent rectangle and the
        // floating point to a new screen only when this is set.
        info.m_bDocking = 1;
        // Stored for floating bars too, as the side that the pane last belonged to.
        info.m_nRecentDockBarId = DockBarOf(direction);
        info.m_ptRecentFloat = {pane.floating_pos.x, pane.floating_pos.y};
        if (info.m_bFloating) {
            // The pane's own frame knows where the user dragged it; the stored floating position
            // serves when no such frame exists.
            const wxPoint at = pane.frame ? pane.frame->GetPosition() : pane.floating_pos;
            info.m_ptPosition = {at.x, at.y};
        } else {
            // Docked: the bar's place in the frame's client area (pixels).
            const wxRect rect = bar->GetRect();
            info.m_ptPosition = {rect.x, rect.y};
            // GetRight is the last pixel inside, while the record's right edge lies one past it: x
            // = 10 with a width of 100 gives 109 + 1 = 110.
            info.m_rcRecentDock = {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1};
            docked.push_back({direction, {pane.dock_row, pane.dock_pos, info.m_nBarId}});
        }
        bars.push_back(info);
    }
    // The dock bars list their bars row by row, rows separated by 0.
    std::sort(docked.begin(), docked.end(), [](const auto& a, const auto& b) {
        // Ordering by direction, then row, then position puts the bars of one row next to each
        // other, which the row separator below depends on.
        return std::tie(a.first, a.second.row, a.second.position) < std::tie(b.first, b.second.row, b.second.position);
    });
    for (const DockSide& side : kDockSides) {
        CControlBarInfo dock;
        dock.m_nBarId = side.barId;
        dock.m_bDockBar = true;
        dock.m_bHorizontal = side.direction == wxAUI_DOCK_TOP || side.direction == wxAUI_DOCK_BOTTOM ? 1 : 0;
        // -1 means that no bar has been seen on this side, so no separator comes first. Bars A and
        // B in row 0 and C in row 1 give A, B, 0, C; a gap in the row numbers still gives one
        // separator.
        int row = -1;
        for (const auto& [direction, place] : docked) {
            if (direction != side.direction) continue;
            if (row >= 0 && place.row != row) dock.m_barIds.push_back(0);
            row = place.row;
            dock.m_barIds.push_back(place.barId);
        }
        // A dock bar keeps the default position of -1, -1 and is visible, so SaveState leaves it
        // out when it holds at most one toolbar.
        state.m_arrBarInfo.push_back(dock);
    }
    state.m_arrBarInfo.insert(state.m_arrBarInfo.end(), bars.begin(), bars.end());
    CControlBarInfo status;
    // Only the visibility of the status bar is taken; its other fields keep the defaults.
    status.m_nBarId = AFX_IDW_STATUS_BAR;
    status.m_bVisible = m_wndStatusBar->IsShown() ? 1 : 0;
    state.m_arrBarInfo.push_back(status);
    return state;
}

void CMainFrame::ApplyDockState(const CRegDockState& state) {
    // Rows and places along each side come from the dock bars' lists.
    struct Place {
        int row = 0;
        int position = 0;
    };
    // Filled completely before any toolbar is placed, so the result does not depend on whether
    // dock bars or toolbars come first in the state.
    std::vector<std::pair<uint32_t, Place>> places;
    for (const CControlBarInfo& info : state.m_arrBarInfo) {
        if (!IsDockBarId(info.m_nBarId)) continue;
        Place place;
        for (const uint32_t id : info.m_barIds) {
            // A zero ends the row: A, B, 0, C puts A and B at row 0, positions 0 and 1, and C at
            // row 1, position 0.
            if (id == 0) {
                ++place.row;
                place.position = 0;
                continue;
            }
            places.push_back({id, place});
            ++place.position;
        }
    }
    for (const CControlBarInfo& info : state.m_arrBarInfo) {
        // A bar whose record did not load has ID 0 and is passed over, so its pane keeps the
        // layout set at creation.
        if (!CRegDockState::IsLoaded(info)) continue;
        if (info.m_nBarId == AFX_IDW_STATUS_BAR) {
            m_wndStatusBar->Show(info.m_bVisible != 0);
            continue;
        }
        wxAuiToolBar* bar = GetToolBar(int(info.m_nBarId));
        if (!bar) continue;  // a bar this frame no longer has
        wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
        if (info.m_bFloating) {
            pane.Float().FloatingPosition(wxPoint(info.m_ptPosition.x, info.m_ptPosition.y));
        } else {
            // The default of row 0, position 0 applies when no list names the bar, as happens for
            // the only toolbar on a side, whose dock bar is not saved.
            Place place;
            for (const auto& [id, at] : places)
                if (id == info.m_nBarId) place = at;
            pane.Dock().Direction(DirectionOf(info.m_nRecentDockBarId)).Layer(0).Row(place.row).Position(place.position);
        }
        pane.Show(info.m_bVisible != 0);
    }
    SendSizeEvent();
    // The loop changes only pane records; this one update applies them all, after the size event
    // has made room for the status bar.
    m_mgr.Update();
}

// ---- Window state ---------------------------------------------------------

void CMainFrame::Raise() {
    // The call is dropped only for a frame that is hidden in print mode, where it must stay in the
    // background.
    if (IsShown() || !wxGetApp().IsPrintMode()) wxDocParentFrame::Raise();
}

wxSize CMainFrame::DecorationsKnown() const {
#ifdef __WXGTK__
    // The toolkit learns the window manager's frame only once the window is
    // mapped; until then its sizes are those of the window alone.
    return {m_decorSize.left + m_decorSize.right, m_decorSize.top + m_decorSize.bottom};
#else
    // On other platforms no correction is made, which leaves AppliedMeasureSize equal to GetSize
    // as long as the applied decorations are also zero.
    return {0, 0};
#endif
}

wxSize CMainFrame::AppliedMeasureSize() const {
    // Takes off the decorations known now and adds those known when the size was set. Applied as
    // 1000 x 700 with none known and now reported as 1010 x 740 with 10 x 40 of them, the result
    // is 1000 x 700 again.
    return GetSize() - DecorationsKnown() + m_szAppliedDecorations;
}

void CMainFrame::RememberNormalRect() {
    // A size is saved in the measure it was applied in: saving the frame with
    // decorations the toolkit learnt only later grew the window each session.
    if (!IsMaximized() && !IsIconized()) m_rcNormal = wxRect(GetPosition(), AppliedMeasureSize());
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    RememberNormalRect();
    // Skipping lets the frame's own size handling and the pane manager see the event; without it
    // the contents would not follow the window.
    event.Skip();
}

void CMainFrame::OnMove(wxMoveEvent& event) {
    RememberNormalRect();
    event.Skip();
}

void CMainFrame::ApplyPlacement(const WindowPlacement& placement) {
    const DockRect& r = placement.rcNormalPosition;
    // The record stores edges, with right and bottom one past the last pixel, so a plain
    // difference gives the size.
    wxRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // A record from another screen may lie outside this one: keep the window reachable.
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(this) == wxNOT_FOUND ? 0u
                                                                                 : unsigned(wxDisplay::GetFromWindow(this)))
                              .GetClientArea();
    // An empty rectangle is not applied: the window keeps its current normal size, and only the
    // maximised state below is taken from the record.
    if (rect.width > 0 && rect.height > 0) {
        // The size is limited before the position because std::clamp needs its upper bound to be
        // no lower than the lower one. On a screen 1920 wide, a window of 800 stored at x = 1500
        // moves to 1120.
        rect.width = std::min(rect.width, screen.width);
        rect.height = std::min(rect.height, screen.height);
        rect.x = std::clamp(rect.x, screen.x, screen.GetRight() + 1 - rect.width);
        rect.y = std::clamp(rect.y, screen.y, screen.GetBottom() + 1 - rect.height);
        // The frame is created maximised, so it is restored first; the size is meant for the
        // normal window and not for the maximised one.
        Maximize(false);
        SetSize(rect);
        // Keeps the decorations that this size was measured with, the reference AppliedMeasureSize
        // needs to give the same size back at closing.
        m_szAppliedDecorations = DecorationsKnown();
        // Set directly, because the size event may arrive only after the window is maximised
        // again, when RememberNormalRect no longer takes it.
        m_rcNormal = rect;
    }
    // A window closed minimised opens normally.
    Maximize(placement.showCmd == SW_SHOWMAXIMIZED);
}

void CMainFrame::LoadWindowState() {
    WindowPlacement placement;
    if (LoadWindowPlacement(placement)) ApplyPlacement(placement);
    // A single page needs no overview. The selection is remembered before the column goes, since
    // ShowThumbnailColumn passes the remembered item on.
    if (GetPageCount() == 1) {
        RememberPaneState();
        m_bThumbnailsShown = 0;
        ShowThumbnailColumn(false);
    }
    CRegDockState state;
    // The metrics are those of the current screen, so stored bar positions are already adapted
    // when ApplyDockState uses them.
    state.LoadState(CONTROL_BARS_PROFILE, CurrentScreenMetrics());
    ApplyDockState(state);
}

void CMainFrame::SaveWindowState() {
    CollectDockState().SaveState(CONTROL_BARS_PROFILE);
    WindowPlacement placement;
    placement.showCmd = IsMaximized() ? SW_SHOWMAXIMIZED : IsIconized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    // Uses the tracked normal rectangle instead of the present size, which could be that of a
    // maximised window. The + 1 matches ApplyPlacement: x = 100 with a width of 800 is stored as
    // right = 900.
    placement.rcNormalPosition = {m_rcNormal.x, m_rcNormal.y, m_rcNormal.GetRight() + 1, m_rcNormal.GetBottom() + 1};
    const bool shown = m_wndSplitter->IsThumbnailColumnShown();
    // A negative width is raised to 0 first, as the conversion to unsigned would make it enormous.
    SaveFrameSettings(placement, shown, uint32_t(std::max(0, m_wndSplitter->GetThumbnailWidth())));
}

// ---- Commands -------------------------------------------------------------

void CMainFrame::OnViewBar(wxCommandEvent& event) {
    const int barId = BarOfCommand(event.GetId());
    // The new state is the opposite of what is visible now and not of the menu's check mark, so a
    // shortcut and a click behave alike.
    ShowControlBar(barId, !IsBarShown(barId));
}

void CMainFrame::OnUpdateViewBar(wxUpdateUIEvent& event) { event.Check(IsBarShown(BarOfCommand(event.GetId()))); }

void CMainFrame::OnViewThumbnails(wxCommandEvent&) {
    CORVELImageEditorView* view = GetImageView();
    if (view) view->SetSelectionShown(false);
    const bool shown = m_wndSplitter->IsThumbnailColumnShown();
    m_bThumbnailsShown = shown ? 0 : 1;
    // Keys typed into the pane that goes away go to the page instead.
    wxWindow* focus = wxWindow::FindFocus();
    const CThumbnailPaneBase* pane = GetThumbnailPane();
    // Worked out before the column is hidden, because hiding a window can move the focus
    // elsewhere. A focused child inside the pane counts too.
    const bool paneHadFocus = shown && pane && focus && (focus == pane || pane->IsDescendant(focus));
    // Needed only when hiding, while the pane still shows the user's selection; when the pane is
    // shown again, the item remembered then is passed back to it.
    if (shown) RememberPaneState();
    ShowThumbnailColumn(!shown);
    if (paneHadFocus) FocusImageView();
    // Fit modes refit to the new width.
    if (view) view->ApplyZoom(GetZoomPercent() / 100.0f, 0);
}

void CMainFrame::OnUpdateViewThumbnails(wxUpdateUIEvent& event) { event.Check(m_wndSplitter->IsThumbnailColumnShown()); }

void CMainFrame::OnHelpContents(wxCommandEvent&) { ShowHelpTopic(HELP_TOPIC_CONTENTS); }

void CMainFrame::OnUpdateHelpContents(wxUpdateUIEvent& event) { event.Enable(true); }

void CMainFrame::OnSelectAllPages(wxCommandEvent&) {
    CThumbnailPaneBase* pane = GetThumbnailPane();
    if (pane && m_wndSplitter->IsThumbnailColumnShown()) {
        // Taken before everything is selected, since afterwards the first selected item would be
        // the top one and the user's page would be lost.
        m_nRememberedItem = pane->GetFirstSelectedItem();
        pane->SelectAllItems();
    }
    wxGetApp().SetMultiSelect(true);
}

void CMainFrame::OnUpdateSelectAllPages(wxUpdateUIEvent& event) {
    CThumbnailPaneBase* pane = GetThumbnailPane();
    // Without the pane there is nothing to select.
    if (!pane || !m_wndSplitter->IsThumbnailColumnShown()) {
        event.Enable(false);
        return;
    }
    // While the pane is visible the kept item follows it.
    m_nRememberedItem = pane->GetFirstSelectedItem();
    // Disabled for a single page, and also once all items are selected, as the command would
    // change nothing.
    event.Enable(GetPageCount() >= 2 && pane->GetSelectedItemCount() < pane->GetItemCount());
}

// Goes through the close event, so leaving by the menu waits, saves and asks exactly as closing
// the window does.
void CMainFrame::OnAppExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event) { event.Enable(true); }

void CMainFrame::OnUpdateNotBuilt(wxUpdateUIEvent& event) { event.Enable(false); }

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (m_bClosing) {
        // A second request while the first one waits: the first one closes.
        if (event.CanVeto()) event.Veto();
        return;
    }
    // Set before the waiting loop, which dispatches events and can therefore deliver another close
    // request to this same handler.
    m_bClosing = true;
    {
        // Lives only in this block, so the normal cursor is back before the save question appears.
        wxBusyCursor wait;
        // The working copy is being made in the background; closing waits for
        // it while the window goes on answering.
        while (!wxGetApp().IsWorkCopyReady()) {
            // There may be no active loop to dispatch from; sleeping for the same interval then
            // keeps the wait from using the processor constantly.
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (loop)
                loop->DispatchTimeout(CLOSE_WAIT_INTERVAL_MS);
            else
                wxMilliSleep(CLOSE_WAIT_INTERVAL_MS);
        }
        // Saved while the bars and panes still exist. If the save question is then cancelled, the
        // window stays open and the next close writes the state again.
        SaveWindowState();
    }
    // Cleared before the event goes on, so that a close cancelled by the user can be requested
    // again later.
    m_bClosing = false;
    // Then the document frame's own handling: the save question, destruction.
    event.Skip();
}

// The event is not skipped, so it ends here and is not passed on to a further handler.
void CMainFrame::OnHelpKey(wxHelpEvent&) {
    // F1 outside the dialogs does nothing.
}
