// Image view: zoom model and relayout, scrolling, painting from display tiles
// with the pending eraser strokes and the selection over them, page changes,
// the hand-over of each command and mouse event to its command or tool object,
// the announcements to the listeners, and the working file's removal when the
// view goes.
#include "image_view.h"

#include "adjustment_commands.h"
#include "command_ids.h"
#include "cups_printer.h"
#include "delete_page_command.h"
#include "desktop_clipboard.h"
#include "display_string.h"
#include "dlg_eraser_size_color.h"
#include "edit_history.h"
#include "erase_selection_command.h"
#include "history_commands.h"
#include "image_commands.h"
#include "kit_display.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_doc.h"
#include "page_navigation.h"
#include "page_clipboard_command.h"
#include "page_order.h"
#include "page_printout.h"
#include "page_store.h"
#include "paste_windows.h"
#include "region_clipboard.h"
#include "resource_bundle.h"
#include "pdf_export_command.h"
#include "save_as_command.h"
#include "save_command.h"
#include "screen_metrics.h"
#include "suite_notice.h"
#include "tool_controller.h"
#include "view_command_host.h"
#include "view_dialogs.h"
#include "view_history_host.h"
#include "view_listener.h"
#include "view_shell.h"
#include "view_tool_host.h"

#include <cairo.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

// Run-time creation through the class information needs a constructor without arguments, so a new
// view has no document, shell or canvas yet. They arrive in OnCreate, and the getters and layout
// methods below test for them.
wxIMPLEMENT_DYNAMIC_CLASS(CORVELImageEditorView, wxView);

// Several menu items share one handler, which tells them apart by the event's id. The two range
// entries of the B and C enhancements need ids that run without a gap from the first to the last,
// or a foreign command would land in OnDocEnhance. A command is entered twice, once to run and
// once for its enabled and checked state.
wxBEGIN_EVENT_TABLE(CORVELImageEditorView, wxView)
    EVT_MENU(ID_VIEW_FIT_PAGE, CORVELImageEditorView::OnFitPage)
    EVT_MENU(ID_VIEW_FIT_WIDTH, CORVELImageEditorView::OnFitWidth)
    EVT_MENU(ID_VIEW_ACTUAL_SIZE, CORVELImageEditorView::OnActualSize)
    EVT_MENU(ID_TOOL_ZOOM_IN, CORVELImageEditorView::OnZoomIn)
    EVT_MENU(ID_TOOL_ZOOM_OUT, CORVELImageEditorView::OnZoomOut)
    EVT_MENU(ID_VIEW_SMOOTH_DISPLAY, CORVELImageEditorView::OnSmoothDisplay)
    EVT_MENU(ID_FILE_PRINT, CORVELImageEditorView::OnFilePrint)
    EVT_MENU(ID_FILE_PRINT_DIRECT, CORVELImageEditorView::OnFilePrintDirect)
    EVT_MENU(ID_FILE_PRINT_PREVIEW, CORVELImageEditorView::OnFilePrintPreview)
    EVT_UPDATE_UI(ID_FILE_PRINT, CORVELImageEditorView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_FILE_PRINT_DIRECT, CORVELImageEditorView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_FILE_PRINT_PREVIEW, CORVELImageEditorView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_VIEW_FIT_PAGE, CORVELImageEditorView::OnUpdateFitPage)
    EVT_UPDATE_UI(ID_VIEW_FIT_WIDTH, CORVELImageEditorView::OnUpdateFitWidth)
    EVT_UPDATE_UI(ID_VIEW_ACTUAL_SIZE, CORVELImageEditorView::OnUpdateActualSize)
    EVT_UPDATE_UI(ID_TOOL_ZOOM_IN, CORVELImageEditorView::OnUpdateZoomIn)
    EVT_UPDATE_UI(ID_TOOL_ZOOM_OUT, CORVELImageEditorView::OnUpdateZoomOut)
    EVT_UPDATE_UI(ID_VIEW_SMOOTH_DISPLAY, CORVELImageEditorView::OnUpdateSmoothDisplay)
    EVT_MENU(ID_PAGE_FIRST, CORVELImageEditorView::OnPageFirst)
    EVT_MENU(ID_PAGE_PREVIOUS, CORVELImageEditorView::OnPagePrevious)
    EVT_MENU(ID_PAGE_NEXT, CORVELImageEditorView::OnPageNext)
    EVT_MENU(ID_PAGE_LAST, CORVELImageEditorView::OnPageLast)
    EVT_MENU(ID_PAGE_MOVE_UP, CORVELImageEditorView::OnPageMoveUp)
    EVT_MENU(ID_PAGE_MOVE_DOWN, CORVELImageEditorView::OnPageMoveDown)
    EVT_MENU(ID_EDIT_DELETE_ITEM, CORVELImageEditorView::OnEditDeleteItem)
    EVT_MENU(ID_ROTATE_RIGHT, CORVELImageEditorView::OnRotate)
    EVT_MENU(ID_ROTATE_LEFT, CORVELImageEditorView::OnRotate)
    EVT_MENU(ID_ROTATE_180, CORVELImageEditorView::OnRotate)
    EVT_MENU(ID_IMAGE_AUTO_DESKEW, CORVELImageEditorView::OnAutoDeskew)
    EVT_MENU(ID_DOC_ENHANCE_A1, CORVELImageEditorView::OnDocEnhance)
    EVT_MENU(ID_DOC_ENHANCE_A2, CORVELImageEditorView::OnDocEnhance)
    EVT_MENU(ID_DOC_ENHANCE_A3, CORVELImageEditorView::OnDocEnhance)
    EVT_MENU_RANGE(ID_DOC_ENHANCE_B1, ID_DOC_ENHANCE_B3, CORVELImageEditorView::OnDocEnhance)
    EVT_MENU_RANGE(ID_DOC_ENHANCE_C1, ID_DOC_ENHANCE_C3, CORVELImageEditorView::OnDocEnhance)
    EVT_MENU(ID_DOC_ENHANCE_COMBINED, CORVELImageEditorView::OnDocEnhance)
    EVT_MENU(ID_PHOTO_AUTO_ENHANCE, CORVELImageEditorView::OnPhotoAutoEnhance)
    EVT_MENU(ID_IMAGE_FILTER_A, CORVELImageEditorView::OnKitFilter)
    EVT_MENU(ID_IMAGE_FILTER_B, CORVELImageEditorView::OnKitFilter)
    EVT_MENU(ID_IMAGE_FILTER_C, CORVELImageEditorView::OnKitFilter)
    EVT_MENU(ID_IMAGE_FILTER_D, CORVELImageEditorView::OnKitFilter)
    EVT_MENU(ID_COLOR_BILEVEL, CORVELImageEditorView::OnColorDepth)
    EVT_MENU(ID_COLOR_GRAY, CORVELImageEditorView::OnColorDepth)
    EVT_MENU(ID_COLOR_PALETTE, CORVELImageEditorView::OnColorDepth)
    EVT_MENU(ID_COLOR_FULL, CORVELImageEditorView::OnColorDepth)
    EVT_MENU(ID_IMAGE_DESKEW_ANGLE, CORVELImageEditorView::OnDeskewAngle)
    EVT_MENU(ID_IMAGE_TONE, CORVELImageEditorView::OnTone)
    EVT_MENU(ID_PHOTO_SCENE_ENHANCE, CORVELImageEditorView::OnSceneEnhance)
    EVT_MENU(ID_IMAGE_RESOLUTION, CORVELImageEditorView::OnResolution)
    EVT_MENU(ID_IMAGE_SHARPNESS, CORVELImageEditorView::OnSharpness)
    EVT_MENU(ID_IMAGE_TRIM, CORVELImageEditorView::OnTrim)
    EVT_MENU(ID_EDIT_UNDO, CORVELImageEditorView::OnEditUndo)
    EVT_MENU(ID_EDIT_REDO, CORVELImageEditorView::OnEditRedo)
    EVT_UPDATE_UI(ID_PAGE_FIRST, CORVELImageEditorView::OnUpdatePageFirstPrevious)
    EVT_UPDATE_UI(ID_PAGE_PREVIOUS, CORVELImageEditorView::OnUpdatePageFirstPrevious)
    EVT_UPDATE_UI(ID_PAGE_NEXT, CORVELImageEditorView::OnUpdatePageNextLast)
    EVT_UPDATE_UI(ID_PAGE_LAST, CORVELImageEditorView::OnUpdatePageNextLast)
    EVT_UPDATE_UI(ID_PAGE_MOVE_UP, CORVELImageEditorView::OnUpdatePageMoveUp)
    EVT_UPDATE_UI(ID_PAGE_MOVE_DOWN, CORVELImageEditorView::OnUpdatePageMoveDown)
    EVT_UPDATE_UI(ID_EDIT_DELETE_ITEM, CORVELImageEditorView::OnUpdateEditDeleteItem)
    EVT_UPDATE_UI(ID_ROTATE_RIGHT, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_ROTATE_LEFT, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_ROTATE_180, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_AUTO_DESKEW, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_DOC_ENHANCE_A1, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_DOC_ENHANCE_A2, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_DOC_ENHANCE_A3, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI_RANGE(ID_DOC_ENHANCE_B1, ID_DOC_ENHANCE_B3, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI_RANGE(ID_DOC_ENHANCE_C1, ID_DOC_ENHANCE_C3, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_DOC_ENHANCE_COMBINED, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_PHOTO_AUTO_ENHANCE, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_FILTER_A, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_FILTER_B, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_FILTER_C, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_FILTER_D, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_COLOR_BILEVEL, CORVELImageEditorView::OnUpdateColorBilevel)
    EVT_UPDATE_UI(ID_COLOR_GRAY, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_COLOR_PALETTE, CORVELImageEditorView::OnUpdateColorPalette)
    EVT_UPDATE_UI(ID_COLOR_FULL, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_DESKEW_ANGLE, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_TONE, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_PHOTO_SCENE_ENHANCE, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_RESOLUTION, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_SHARPNESS, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_IMAGE_TRIM, CORVELImageEditorView::OnUpdateSingleSelection)
    EVT_UPDATE_UI(ID_EDIT_UNDO, CORVELImageEditorView::OnUpdateEditUndo)
    EVT_UPDATE_UI(ID_EDIT_REDO, CORVELImageEditorView::OnUpdateEditRedo)
    EVT_MENU(ID_FILE_SAVE, CORVELImageEditorView::OnFileSave)
    EVT_UPDATE_UI(ID_FILE_SAVE, CORVELImageEditorView::OnUpdateFileSave)
    EVT_MENU(ID_FILE_SAVE_AS, CORVELImageEditorView::OnFileSaveAs)
    EVT_UPDATE_UI(ID_FILE_SAVE_AS, CORVELImageEditorView::OnUpdateAlwaysEnabled)
    EVT_MENU(ID_FILE_EXPORT_PDF, CORVELImageEditorView::OnFileExportPdf)
    EVT_UPDATE_UI(ID_FILE_EXPORT_PDF, CORVELImageEditorView::OnUpdateAlwaysEnabled)
    EVT_MENU(ID_TOOL_NONE, CORVELImageEditorView::OnToolCommand)
    EVT_MENU(ID_TOOL_PAN, CORVELImageEditorView::OnToolCommand)
    EVT_MENU(ID_TOOL_SELECT, CORVELImageEditorView::OnToolCommand)
    EVT_MENU(ID_TOOL_DESKEW_LINE, CORVELImageEditorView::OnToolCommand)
    EVT_MENU(ID_TOOL_ERASER, CORVELImageEditorView::OnToolCommand)
    EVT_MENU(ID_TOOL_ERASER_SETTINGS, CORVELImageEditorView::OnToolCommand)
    EVT_UPDATE_UI(ID_TOOL_NONE, CORVELImageEditorView::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_PAN, CORVELImageEditorView::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_SELECT, CORVELImageEditorView::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_DESKEW_LINE, CORVELImageEditorView::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_ERASER, CORVELImageEditorView::OnUpdateToolCommand)
    EVT_UPDATE_UI(ID_TOOL_ERASER_SETTINGS, CORVELImageEditorView::OnUpdateToolCommand)
    EVT_MENU(ID_ERASE_SELECTION, CORVELImageEditorView::OnEraseSelection)
    EVT_MENU(ID_ERASE_SELECTION_SELECTED_PAGES, CORVELImageEditorView::OnEraseSelectionSelectedPages)
    EVT_MENU(ID_ERASE_SELECTION_ALL_PAGES, CORVELImageEditorView::OnEraseSelectionAllPages)
    EVT_UPDATE_UI(ID_ERASE_SELECTION, CORVELImageEditorView::OnUpdateEraseSelection)
    EVT_UPDATE_UI(ID_ERASE_SELECTION_SELECTED_PAGES, CORVELImageEditorView::OnUpdateEraseSelectionSelectedPages)
    EVT_UPDATE_UI(ID_ERASE_SELECTION_ALL_PAGES, CORVELImageEditorView::OnUpdateEraseSelectionAllPages)
    EVT_MENU(ID_EDIT_CUT, CORVELImageEditorView::OnEditCut)
    EVT_MENU(ID_EDIT_COPY, CORVELImageEditorView::OnEditCopy)
    EVT_MENU(ID_EDIT_PASTE, CORVELImageEditorView::OnEditPaste)
    EVT_MENU(ID_EDIT_CUT_PAGE, CORVELImageEditorView::OnEditCutPage)
    EVT_MENU(ID_EDIT_COPY_PAGE, CORVELImageEditorView::OnEditCopyPage)
    EVT_MENU(ID_EDIT_PASTE_PAGE, CORVELImageEditorView::OnEditPastePage)
    EVT_UPDATE_UI(ID_EDIT_CUT, CORVELImageEditorView::OnUpdateEditCut)
    EVT_UPDATE_UI(ID_EDIT_COPY, CORVELImageEditorView::OnUpdateEditCopy)
    EVT_UPDATE_UI(ID_EDIT_PASTE, CORVELImageEditorView::OnUpdateEditPaste)
    EVT_UPDATE_UI(ID_EDIT_CUT_PAGE, CORVELImageEditorView::OnUpdateEditCutPage)
    EVT_UPDATE_UI(ID_EDIT_COPY_PAGE, CORVELImageEditorView::OnUpdateEditCopyPage)
    EVT_UPDATE_UI(ID_EDIT_PASTE_PAGE, CORVELImageEditorView::OnUpdateEditPastePage)
wxEND_EVENT_TABLE()

namespace {

// The view's context menu in the resource bundle.
constexpr int IDR_VIEW_MENU = 131;

// Must stay in ascending order, because NextZoomStep searches it by halves. The first entry equals
// kMinExplicitZoom and the last equals kMaxZoom; the search for the next larger step relies on
// that last value to find an entry for any zoom below the maximum.
constexpr float kZoomPresets[] = {0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 5.0f};
// Binds explicit zooms alone. Fitting a large page into a small window may give less, such as
// 0.05, and ApplyZoom keeps that value.
constexpr float kMinExplicitZoom = 0.1f;
// Binds all modes, with different results: an explicit zoom above it is refused and the current
// zoom stays, while a fitted or actual-size zoom above it becomes 1.0.
constexpr float kMaxZoom = 5.0f;
// Tiles kept at most (up to 16 MiB each): a full view needs four at most.
constexpr size_t kMaxTiles = 16;

const wxColour kBackground(221, 221, 221);

// Physical-size extent of the page in screen pixels: w * sx / xres, h * sy / yres.
struct Extent {
    float pw = 0, ph = 0;
};

Extent PhysicalExtent(const CPageImage& image) {
    const CDisplaySize d = image.GetDisplaySize();
    // Kept as fractions, so the cut to whole pixels happens after the multiplication by zoom / k.
    // Rounding here first would multiply the error by the zoom.
    return Extent{d.cx, d.cy};
}

// The screen's resolution in the window's own pixels: the toolkit's dpi
// counts device pixels, and at a content scale factor of 2 one window pixel
// is two of them, so actual size divides by the factor.
CScreenDpi WindowScreenDpi(const wxWindow& window) {
    // The toolkit's 192 dpi at a content scale of 2 gives 96 here, and at a scale of 1 it stays
    // 192.
    const wxSize ppi = wxScreenDC().GetPPI();
    const double scale = window.GetContentScaleFactor();
    // A zero from the toolkit would end as a division by zero or a screen without size, so the
    // general screen resolution stands in for it.
    if (ppi.x <= 0 || ppi.y <= 0 || scale <= 0) return GetScreenDpi();
    return CScreenDpi{float(ppi.x / scale), float(ppi.y / scale)};
}

// The order model of a view without a document: no pages.
CPageOrder& EmptyPageOrder() {
    // One object serves all views that have no document, and callers get it by a reference they
    // can write through. A page added to it would show up in each of those views.
    static CPageOrder empty;
    return empty;
}

}  // namespace

// The document class was configured with the application's page-store host
// before the first document (and so the first view) is made.
CORVELImageEditorView::CORVELImageEditorView()
    : m_pHistoryHost(std::make_unique<CViewHistoryHost>(*this)),
      m_pHistory(std::make_unique<CEditHistory>(*CORVELImageEditorDoc::GetPageStoreHost(), *m_pHistoryHost)),
      m_pCommandHost(std::make_unique<CViewCommandHost>(*this)),
      m_pNavigation(std::make_unique<CPageNavigation>(*m_pCommandHost)),
      m_pDeleteCommand(std::make_unique<CDeletePageCommand>(*m_pCommandHost)),
      m_pImageCommands(std::make_unique<CImageCommands>(*m_pCommandHost)),
      m_pDialogs(std::make_unique<CViewDialogs>(*this)),
      m_pAdjustmentCommands(std::make_unique<CAdjustmentCommands>(*m_pCommandHost, *m_pImageCommands, *m_pDialogs)),
      m_pHistoryCommands(std::make_unique<CHistoryCommands>(*m_pHistory)),
      m_pSaveAsCommand(std::make_unique<CSaveAsCommand>(*m_pCommandHost)),
      m_pSaveCommand(std::make_unique<CSaveCommand>(*m_pCommandHost, *m_pSaveAsCommand)),
      m_pExportCommand(std::make_unique<CPdfExportCommand>(*m_pCommandHost, *m_pCommandHost, *m_pSaveAsCommand)),
      m_pSuiteNotice(std::make_unique<CSuiteNotice>(*m_pCommandHost)),
      m_pEraseCommand(std::make_unique<CEraseSelectionCommand>(*m_pCommandHost)),
      m_pDeskewLine(std::make_unique<CDeskewLineCommand>(*m_pCommandHost)),
      m_pToolHost(std::make_unique<CViewToolHost>(*this)),
      m_pTools(std::make_unique<CToolController>(*m_pToolHost)),
      m_pClipboard(std::make_unique<CDesktopClipboard>()),
      m_pPasteWindows(std::make_unique<CPasteWindows>(*m_pToolHost)),
      m_pRegionClipboard(std::make_unique<CRegionClipboard>(*m_pCommandHost, *m_pCommandHost, *m_pCommandHost)),
      m_pPageClipboard(std::make_unique<CPageClipboardCommand>(*m_pCommandHost, *m_pCommandHost, *m_pDeleteCommand)) {
    // Another program's new content means the page mark has gone.
    m_pClipboard->SetForeignOwnerListener([this] { m_pPageClipboard->OnMarkGone(); });
}

// Cuts the links that lead back to this view one after another: clipboard listener, shell,
// document hooks and canvas. The listener goes first because its lambda uses members of the view,
// and a change of owner must not reach it while they are being torn down. The work file goes last,
// after the history has been cleared.
CORVELImageEditorView::~CORVELImageEditorView() {
    m_pClipboard->SetForeignOwnerListener(nullptr);
    // The paste windows go before their canvas (if it is still there).
    m_pHistory->ClearHistory();
    // Null when OnCreate never ran or found no usable shell.
    if (m_pShell) m_pShell->DetachImageView(this);
    if (auto* document = GetImageDocument()) document->SetCloseHooks(nullptr);
    // The canvas belongs to its parent window and can outlive the view, so its handlers test their
    // view pointer before using it.
    if (m_pCanvas) m_pCanvas->DetachView();
    // The working copy goes with the view; the original file never does.
    if (CPageStore* store = GetPageStore()) {
        const std::string work = store->GetWorkPath();
        // When the store works directly on the original, both paths are equal and removing the
        // work file would delete the user's document. An empty path means there is no work file to
        // remove.
        if (!work.empty() && work != store->GetOriginalPath()) unlink(work.c_str());
    }
}

// Returning false tells the document framework that the view could not be made. The order matters:
// the shell supplies the canvas's parent, the canvas supplies the screen resolution, and the close
// hooks are set once everything they could reach exists.
bool CORVELImageEditorView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    wxWindow* frame = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    m_pShell = dynamic_cast<IViewShell*>(frame);
    // The application's top window must also implement IViewShell; without it there is no parent
    // for the canvas. A null top window gives a null cast and ends here too.
    if (!m_pShell) return false;
    // Owned by its parent window, not by the view. When the parent destroys it, OnCanvasDestroyed
    // sets m_pCanvas to null, which is why the methods below test the pointer each time.
    m_pCanvas = new CImageCanvas(this, m_pShell->GetViewParent());
    // Set before the first layout, since GetGeometry relates this resolution to the page's own.
    SetScreenDpi(WindowScreenDpi(*m_pCanvas));
    m_pShell->AttachImageView(this, m_pCanvas);
    SetFrame(frame);
    // Makes this the document manager's current view, the one that menu commands are routed to.
    Activate(true);
    if (auto* document = GetImageDocument()) document->SetCloseHooks(this);
    return true;
}

// Sends the save through the event table just as the menu does, so it ends in OnFileSave.
// ProcessEvent is synchronous: the save has run by the time this returns, and GoToPage depends on
// that before it leaves the page. The menu item's enabled state is not consulted.
void CORVELImageEditorView::RunSave() {
    wxCommandEvent save(wxEVT_MENU, ID_FILE_SAVE);
    ProcessEvent(save);
}

// The base class asks the document to close first, which may be refused, for instance over unsaved
// changes. The view stays active in that case and is deactivated after an agreed close.
bool CORVELImageEditorView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow)) return false;
    Activate(false);
    return true;
}

// The first update lays the page out at actual size; later ones repaint and leave zoom and scroll
// position as the user set them.
void CORVELImageEditorView::OnUpdate(wxView*, wxObject*) {
    if (!m_bInitialUpdateDone) {
        OnInitialUpdate();
        return;
    }
    if (m_pCanvas) m_pCanvas->Refresh();
}

void CORVELImageEditorView::OnInitialUpdate() {
    // Set before the layout, so an update raised during it takes the plain repaint path instead of
    // starting the layout again.
    m_bInitialUpdateDone = true;
    m_nZoomMode = ZOOM_ACTUAL_SIZE;
    ApplyZoom(m_fZoom, 0);
    if (m_pCanvas) m_pCanvas->Scroll(0, 0);
}

CORVELImageEditorDoc* CORVELImageEditorView::GetImageDocument() const {
    return wxDynamicCast(GetDocument(), CORVELImageEditorDoc);
}

// Null at any missing link: no document, a document of another class, or no store. GetCurrentImage
// passes the null on, so its callers have a single pointer to test.
CPageStore* CORVELImageEditorView::GetPageStore() const {
    CORVELImageEditorDoc* doc = GetImageDocument();
    return doc ? doc->GetPageStore() : nullptr;
}

CPageImage* CORVELImageEditorView::GetCurrentImage() const {
    CPageStore* store = GetPageStore();
    return store ? store->GetPage() : nullptr;
}

CPageOrder& CORVELImageEditorView::GetPageOrder() const {
    CORVELImageEditorDoc* doc = GetImageDocument();
    return doc ? doc->GetPageOrder() : EmptyPageOrder();
}

// Keeps a bare pointer, so a listener must be removed before it is destroyed. Adding the same one
// twice has no effect; otherwise it would hear each announcement twice. The announcements loop
// directly over this vector, so a listener must not add or remove listeners while it is being told
// something.
void CORVELImageEditorView::AddListener(IViewListener& listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
        m_listeners.push_back(&listener);
}

void CORVELImageEditorView::RemoveListener(IViewListener& listener) { std::erase(m_listeners, &listener); }

void CORVELImageEditorView::SetSelectionShown(bool shown) {
    const int value = shown ? 1 : 0;
    // The rectangle is cleared even when the selection was hidden already, so showing it again
    // without SetSelection brings back no old area.
    if (!shown) m_rcSelection = CSelectionRect();
    // Listeners hear about a change between shown and hidden, not about repeated calls with the
    // same state.
    if (m_bSelectionShown == value) return;
    m_bSelectionShown = value;
    if (m_pCanvas) m_pCanvas->Refresh();
    for (IViewListener* listener : m_listeners) listener->OnSelectionChanged(shown);
}

// The rectangle counts while three conditions hold together: one was set, it is shown, and it has
// not been marked stale. In any other case the caller gets a default rectangle, so testing the
// result with IsValid, as PaintClient does, replaces testing the flags.
CSelectionRect CORVELImageEditorView::GetSelection() const {
    return m_bHasSelection && m_bSelectionShown && !m_bSelectionStale ? m_rcSelection : CSelectionRect();
}

// Stores the rectangle and the flags before SetSelectionShown, because listeners called from there
// may ask GetSelection and must get the new area.
void CORVELImageEditorView::SetSelection(const CSelectionRect& physical) {
    m_rcSelection = physical;
    m_bHasSelection = 1;
    m_bCanCut = m_bCanCopy = 1;
    m_bSelectionStale = 0;
    SetSelectionShown(true);
    // Needed when one shown selection replaces another: SetSelectionShown then returns early
    // without repainting, and the old frame would stay on the canvas.
    if (m_pCanvas) m_pCanvas->Refresh();
}

// The flag is cleared before the listeners are told, so GetSelection is empty for them already.
void CORVELImageEditorView::DropSelection() {
    m_bHasSelection = 0;
    SetSelectionShown(false);
    if (m_pCanvas) m_pCanvas->Refresh();
}

// Takes a snapshot of zoom, scales and scroll position for converting between client, physical and
// image coordinates. It goes out of date with the next scroll or zoom, so callers fetch a new one
// for each event. Without a page or canvas it comes back with its default values.
CPageGeometry CORVELImageEditorView::GetGeometry() const {
    CPageGeometry g;
    const CPageImage* image = GetCurrentImage();
    const CPageStore* store = GetPageStore();
    if (!image || !image->HasBitmap() || !store || !m_pCanvas) return g;
    const CScreenDpi screen = GetScreenDpi();
    const int xres = image->GetXResolution(), yres = image->GetYResolution();
    // A 300 dpi page on a 96 dpi screen gives 0.32 screen pixels per image pixel. A page without a
    // resolution gets 1, one screen pixel per image pixel.
    const float ratioX = xres > 0 ? screen.x / float(xres) : 1.0f;
    const float ratioY = yres > 0 ? screen.y / float(yres) : 1.0f;
    g.hasPage = true;
    g.page = store->GetCurPage();
    g.zoom = m_fZoom;
    g.k = GetActualSizeFactor();
    const Extent e = PhysicalExtent(*image);
    g.pw = e.pw;
    g.ph = e.ph;
    // On the axis that sets k an image pixel is exactly zoom content pixels.
    g.scaleX = double(m_fZoom) * double(ratioX / g.k);
    // Pages with unequal resolutions need both scales. On a 96 dpi screen a page of 200 by 100 dpi
    // has the ratios 0.48 and 0.96; if k is 0.96, the vertical scale equals the zoom and the
    // horizontal one is half of it.
    g.scaleY = double(m_fZoom) * double(ratioY / g.k);
    // The view start is counted in scroll units; these are pixels because the scroll rate is kept
    // at 1.
    g.scroll = m_pCanvas->GetViewStart();
    g.content = ContentSize(m_fZoom);
    return g;
}

bool CORVELImageEditorView::IsMultiSelection() const { return m_pShell && m_pShell->GetSelectedCount() >= 2; }

// The result is a divisor in the zoom formulas, so the case without a page answers 1 and not 0.
float CORVELImageEditorView::GetActualSizeFactor() const {
    const CPageImage* image = GetCurrentImage();
    return image && image->HasBitmap() ? image->GetActualSizeFactor() : 1.0f;
}

// The page's extent at actual size, scaled by zoom / k and cut to whole pixels. A page 800 wide
// with k 0.25 is 1600 wide at zoom 0.5, and 800 wide at zoom 0.25, where zoom equals k. ApplyZoom
// uses the same formula for the scroll area; the two must stay alike, or tiles and scroll range
// would disagree.
wxSize CORVELImageEditorView::ContentSize(float zoom) const {
    const CPageImage* image = GetCurrentImage();
    if (!image || !image->HasBitmap()) return wxSize(0, 0);
    const Extent e = PhysicalExtent(*image);
    const float k = GetActualSizeFactor();
    return wxSize(int(e.pw * zoom / k), int(e.ph * zoom / k));
}

// Must be called after the page's pixels change in place. Tile notices another zoom, bitmap
// address, smoothing or scale by itself, but not new contents in the same bitmap.
void CORVELImageEditorView::InvalidateDisplayCache() {
    m_tiles.clear();
    m_fCacheZoom = 0.0f;
    m_pCacheBitmap = nullptr;
}

// The one place where the page is laid out again. In explicit mode the zoom argument counts; in
// the other modes it is ignored and worked out from the window and page, so callers set
// m_nZoomMode first. Nothing happens without a page or canvas. The new value reaches m_fZoom
// inside RecentreForZoom.
void CORVELImageEditorView::ApplyZoom(float zoom, int thumbnailSync) {
    CPageImage* image = GetCurrentImage();
    if (!image || !image->HasBitmap() || !m_pCanvas) return;
    const Extent e = PhysicalExtent(*image);
    const float k = GetActualSizeFactor();
    if (m_nZoomMode != ZOOM_EXPLICIT) {
        wxSize client = m_pCanvas->GetClientSize();
        const int sb = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_pCanvas);
        // The area the page may use once scroll bars go away.
        if (m_pCanvas->IsScrollbarShown(wxVERTICAL)) client.x += sb - 1;
        if (m_pCanvas->IsScrollbarShown(wxHORIZONTAL)) client.y += sb - 1;
        float cw = float(client.x), ch = float(client.y);
        switch (m_nZoomMode) {
            case ZOOM_ACTUAL_SIZE:
                // With zoom equal to k the content size is the physical extent itself.
                zoom = k;
                break;
            case ZOOM_FIT_PAGE:
                // The smaller ratio makes the whole page fit. A page of 800 by 1000 in a window of
                // 601 by 501 gives min(600 / 800, 500 / 1000) = 0.5, so the content is 400 by 500.
                // The one pixel held back keeps the content smaller than the window, so no scroll
                // bar is called for.
                zoom = k * std::min((cw - 1) / e.pw, (ch - 1) / e.ph);
                break;
            case ZOOM_FIT_WIDTH:
                // If the page at full width is taller than the window, a vertical scroll bar will
                // appear and take its share of the width. For 800 by 1000 in a window of 800 by
                // 600, 0.6 is less than 1, so a bar of 16 pixels leaves 784 and the page is shown
                // at 0.98 of actual size.
                if (ch / e.ph < cw / e.pw) cw -= float(sb);
                zoom = k * cw / e.pw;
                break;
            default:
                zoom = 1.0f;
                break;
        }
    }
    // Fitting into a window of a pixel or less gives zero or a negative value, which would make
    // the content vanish and later divide by zero in RecentreForZoom.
    if (zoom <= 0) zoom = 1.0f;
    // An explicit zoom out of range is refused, not moved to the nearest limit: asking for 7.0 at
    // zoom 1.5 leaves 1.5.
    if (m_nZoomMode == ZOOM_EXPLICIT && (zoom < kMinExplicitZoom || zoom > kMaxZoom)) zoom = m_fZoom;
    // Catches the other modes. With k 1, a page of 100 by 100 fitted into 1001 by 1001 would need
    // zoom 10 and gets 1.0.
    if (zoom > kMaxZoom || zoom < 0) zoom = 1.0f;

    const int w = int(e.pw * zoom / k), h = int(e.ph * zoom / k);
    m_pCanvas->SetScrollRate(1, 1);
    // The scroll area must have its new size before RecentreForZoom scrolls, since the window
    // limits scrolling to this size.
    m_pCanvas->SetVirtualSize(w, h);
    // From here on m_fZoom holds the new zoom, and the listeners have been told.
    RecentreForZoom(zoom);
    InvalidateDisplayCache();
    m_pCanvas->Refresh(true);

    // Read after the listeners have heard the new zoom. OnUpdateFitWidth and OnUpdateFitPage later
    // compare the shell's text with these copies to decide on their check marks.
    if (m_pShell && m_nZoomMode == ZOOM_FIT_WIDTH) m_strFitWidthZoomText = m_pShell->GetZoomText();
    if (m_pShell && m_nZoomMode == ZOOM_FIT_PAGE) m_strFitPageZoomText = m_pShell->GetZoomText();
    // The flag works for one layout. A caller that wants the current tool to live through the zoom
    // clears it beforehand, as ZoomStep does, and it is set again right after use.
    m_pTools->OnRelayout(GetGeometry(), m_bCancelToolOnLayout != 0);
    m_bCancelToolOnLayout = 1;
    SyncEditCount();
    // The store needs no test here, because the image checked at the top came from it.
    if (thumbnailSync)
        for (IViewListener* listener : m_listeners) listener->OnPageChanged(GetPageStore()->GetCurPage(), true);
}

// Keeps the page point in the middle of the window there across the change of zoom. With the view
// starting at 100, a window 400 wide and zoom going from 1 to 2, the middle is at 300, moves to
// 600, and the new start is 400. It also stores the zoom and tells the listeners.
void CORVELImageEditorView::RecentreForZoom(float newZoom) {
    CPageImage* image = GetCurrentImage();
    if (!image || !m_pCanvas) return;
    const wxSize client = m_pCanvas->GetClientSize();
    const int cw = client.x, ch = client.y;
    // The limit is the new content size (the page at newZoom / k).
    const wxSize content = ContentSize(newZoom);
    const wxPoint start = m_pCanvas->GetViewStart();
    const int cx = (2 * start.x + cw) / 2, cy = (2 * start.y + ch) / 2;
    const int nx = int(float(cx) / m_fZoom * newZoom), ny = int(float(cy) / m_fZoom * newZoom);
    int x = nx - cw / 2, y = ny - ch / 2;
    // The far limit is applied before the zero limit. A page 300 wide in a window of 400 first
    // gives -100 and then 0; in the reverse order it would stay negative.
    if (x + cw > content.x) x = content.x - cw;
    if (x < 0) x = 0;
    if (y + ch > content.y) y = content.y - ch;
    if (y < 0) y = 0;
    // The old zoom was needed for the middle point above, and the listeners below must already
    // read the new one.
    m_fZoom = newZoom;
    for (IViewListener* listener : m_listeners) listener->OnZoomChanged(newZoom * 100.0f, m_nZoomMode);
    m_pCanvas->Scroll(x, y);
    // Last, so that a geometry taken while the paste windows are moved has both the new zoom and
    // the new scroll position.
    m_pPasteWindows->Reposition(newZoom);
}

// The argument is the factor itself, 1.0 for 100 %. One outside 0.1 to 5.0 leaves the zoom
// unchanged, yet the mode still becomes explicit and the view goes to the top left corner, which
// overrides the recentring.
void CORVELImageEditorView::SetZoomFromToolbar(float zoom) {
    SetSelectionShown(false);
    m_nZoomMode = ZOOM_EXPLICIT;
    m_bCancelToolOnLayout = 0;
    ApplyZoom(zoom, 0);
    if (m_pCanvas) m_pCanvas->Scroll(0, 0);
}

// Finds the neighbouring preset even when the current zoom lies between two, as after a fit. From
// 0.8, zooming in gives 1.0 and out gives 0.75; from exactly 1.0 the results are 1.5 and 0.75, so
// a step does not return the preset it starts from except at the ends.
float CORVELImageEditorView::NextZoomStep(bool zoomIn) const {
    if (zoomIn) {
        // A fitted page can lie below the smallest preset; zooming in then goes straight to 0.25,
        // as it does from 0.1.
        if (m_fZoom < kZoomPresets[0]) return kZoomPresets[1];
        // At the maximum there is no larger entry, and the search below would return the end of
        // the table, which must not be read.
        if (m_fZoom >= kMaxZoom) return kMaxZoom;
        return *std::upper_bound(std::begin(kZoomPresets), std::end(kZoomPresets), m_fZoom);
    }
    auto it = std::lower_bound(std::begin(kZoomPresets), std::end(kZoomPresets), m_fZoom);
    // The first entry has none before it, so zooming out rests at 0.1.
    return it == std::begin(kZoomPresets) ? kZoomPresets[0] : *(it - 1);
}

// At either end the step equals the current zoom and the layout is skipped, but the view still
// goes back to the top left corner. The mode turns explicit in both cases, so a later change of
// window size no longer refits the page.
void CORVELImageEditorView::ZoomStep(bool zoomIn) {
    const float z = NextZoomStep(zoomIn);
    m_nZoomMode = ZOOM_EXPLICIT;
    m_bCancelToolOnLayout = 0;
    if (z != m_fZoom) ApplyZoom(z, 0);
    if (m_pCanvas) m_pCanvas->Scroll(0, 0);
}

// Zooms by one step and keeps the page point under the pointer in place. With the view starting at
// 100, the pointer at 200 and zoom going from 1.0 to 1.5, the point is at 300, moves to 450, and
// the view must start at 250. At the page's edges the clamping wins and the point shifts.
void CORVELImageEditorView::ZoomStepAt(bool zoomIn, const wxPoint& client) {
    if (!m_pCanvas) return;
    const float z = NextZoomStep(zoomIn);
    // Saved now because ApplyZoom overwrites m_fZoom, and the scaling below needs both values.
    const float before = m_fZoom;
    const wxPoint start = m_pCanvas->GetViewStart();
    // The page point under client, in content pixels at the old zoom.
    const double x = double(client.x + start.x), y = double(client.y + start.y);
    m_nZoomMode = ZOOM_EXPLICIT;
    m_bCancelToolOnLayout = 0;
    if (z != m_fZoom) ApplyZoom(z, 0);
    // Replaces the position RecentreForZoom chose. It uses m_fZoom and not the wanted step, so it
    // stays right if ApplyZoom settled on another zoom.
    ScrollToClamped(int(x / before * m_fZoom) - client.x, int(y / before * m_fZoom) - client.y);
}

// Accepts any position, so callers add and subtract freely. Content 1000 wide in a window of 400
// allows 0 to 599; content smaller than the window allows 0 alone.
void CORVELImageEditorView::ScrollToClamped(int x, int y) {
    if (!m_pCanvas) return;
    const wxSize virt = m_pCanvas->GetVirtualSize();
    const wxSize client = m_pCanvas->GetClientSize();
    // Scroll ranges run 0 .. W - 1 and 0 .. H - 1.
    const int limX = std::max(0, virt.x - 1 - client.x), limY = std::max(0, virt.y - 1 - client.y);
    x = std::max(std::min(x, limX), 0);
    y = std::max(std::min(y, limY), 0);
    m_pCanvas->Scroll(x, y);
}

// pageChanged is optional and receives 1 after a real change, 0 for the same page or a failure;
// without a store it is left untouched. The store switches first, then the listeners hear of it,
// then the layout runs, so both of them find the new page in place.
void CORVELImageEditorView::GoToPage(int index, int* pageChanged) {
    CPageStore* store = GetPageStore();
    if (!store) return;
    if (index == store->GetCurPage()) {
        if (pageChanged) *pageChanged = 0;
        return;
    }
    // The user agreed to leave the paste windows: they are merged and saved first.
    if (HasPendingPasteWindows() && !m_bPageOperation && m_bMergeAgreed && m_pShell &&
        m_pShell->GetDocNumber() < DOC_NUMBER_NO_SAVE)
        RunSave();
    wxBusyCursor wait;
    const int rc = store->SelectPage(index, false);
    if (rc != PAGE_STORE_OK) {
        // The current page stays: its unsaved changes are never dropped.
        if (pageChanged) *pageChanged = 0;
        ShowMessage(rc == PAGE_STORE_PAGE_NOT_WRITTEN ? MSG_PAGE_NOT_WRITTEN : MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
        return;
    }
    if (pageChanged) *pageChanged = 1;
    for (IViewListener* listener : m_listeners) listener->OnPageChanged(index, false);
    // The new page may have another size or resolution, so the fitted and actual-size modes need a
    // fresh zoom, while an explicit zoom is kept. This also drops the old page's tiles.
    ApplyZoom(m_fZoom, 0);
    if (m_pCanvas) {
        m_pCanvas->Scroll(0, 0);
        m_pCanvas->Refresh();
    }
}

struct CORVELImageEditorView::CDisplayTile {
    // Gives up the tile's reference to the surface. Cairo counts references, so a surface still
    // set as a source somewhere lives until that use ends.
    struct SurfaceCloser {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    // Holds the screen's own pixels, with a device scale set so that cairo measures it in window
    // pixels, the unit of size.
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface;
    wxSize size;  // window pixels
};

// Rounded to a whole number of at least 1, since tile rectangles are multiplied by it as integers:
// a factor of 1.25 counts as 1 and 1.5 as 2.
int CORVELImageEditorView::DisplayScale() const {
    return m_pCanvas ? std::max(1, int(std::lround(m_pCanvas->GetContentScaleFactor()))) : 1;
}

// The constant counts the screen's own pixels. At scale 2 a tile covers half as many window pixels
// per side, which keeps its memory the same.
int CORVELImageEditorView::TileSide() const { return VIEW_TILE_PIXELS / DisplayScale(); }

// Returns one square of the page at the current zoom, rendered on first use and kept for later
// paints. The pointer belongs to the cache and is good until the next call, which may empty it.
// Null means no page, a position outside the content, or a failed rendering; PaintClient leaves
// such a tile out.
CORVELImageEditorView::CDisplayTile* CORVELImageEditorView::Tile(int column, int row) {
    CPageImage* image = GetCurrentImage();
    if (!image || !image->HasBitmap()) return nullptr;
    const int smoothing = m_bNoSmoothing ? 0 : 1;
    const int scale = DisplayScale();
    // All tiles share these four conditions, so a change in one of them empties the whole cache.
    // This is what lets OnSmoothDisplay just repaint.
    if (m_fCacheZoom != m_fZoom || m_pCacheBitmap != image->GetBitmap() || m_nCacheSmoothing != smoothing ||
        m_nCacheScale != scale) {
        m_tiles.clear();
        m_fCacheZoom = m_fZoom;
        m_pCacheBitmap = image->GetBitmap();
        m_nCacheSmoothing = smoothing;
        m_nCacheScale = scale;
    }
    const auto key = std::make_pair(column, row);
    auto it = m_tiles.find(key);
    if (it != m_tiles.end()) return it->second.get();
    // The part in window pixels, then in the screen's own pixels, which the
    // page is rendered at: a screen of scale 2 shows the page's own detail.
    const wxSize content = ContentSize(m_fZoom);
    const int side = TileSide();
    // Tiles at the right and bottom edges are cut to the content. With a side of 1000 and content
    // 2300 wide, column 2 starts at 2000 and is 300 wide; column 3 would have a negative width and
    // nothing to render.
    const KitRect part{column * side, row * side, std::min(side, content.x - column * side),
                       std::min(side, content.y - row * side)};
    if (part.IsEmpty()) return nullptr;
    const KitRect device{part.left * scale, part.top * scale, part.width * scale, part.height * scale};
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, smoothing ? KIT_DISPLAY_SMOOTH_BITONAL : 0);
    // Rendered straight into a screen-format surface: every paint of the
    // tile, the first included, is then a plain copy with no conversion.
    auto tile = std::make_unique<CDisplayTile>();
    tile->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, device.width, device.height));
    // Cairo reports failure through the surface's status and does not return a null pointer, so
    // the status is what must be tested.
    if (cairo_surface_status(tile->surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Cairo requires a flush before its pixels are written directly and a dirty mark afterwards;
    // without the pair it may go on using what it had before.
    cairo_surface_flush(tile->surface.get());
    // Cairo's RGB24 stores each pixel in 32 bits with the top eight unused, which the kit's format
    // here has to match. The row length comes from cairo, because rows may be longer than the
    // pixels need.
    const KitPixelTarget target{cairo_image_surface_get_data(tile->surface.get()),
                                size_t(cairo_image_surface_get_stride(tile->surface.get())), KIT_PIXELS_XRGB32};
    // The page's full size and the part are both given in the screen's own pixels, so neighbouring
    // tiles come from one scaling and meet at their edges. A failed rendering is not kept, and the
    // next paint tries again.
    if (KitRenderScaledPartInto(*image->GetBitmap(), content.x * scale, content.y * scale, device, target) != KIT_SUCCESS)
        return nullptr;
    cairo_surface_mark_dirty(tile->surface.get());
    // Set after the rendering, which wrote raw pixels. From now on a surface 2000 pixels wide at
    // scale 2 counts as 1000, and PaintClient can place it in window pixels.
    cairo_surface_set_device_scale(tile->surface.get(), scale, scale);
    tile->size = wxSize(part.width, part.height);
    // A full cache is emptied whole, before the new tile goes in. The tiles still in view are
    // rendered again as the paint asks for them.
    if (m_tiles.size() >= kMaxTiles) m_tiles.clear();
    // Taken before the move, which leaves tile empty; the object itself stays at the same address
    // inside the map.
    CDisplayTile* result = tile.get();
    m_tiles.emplace(key, std::move(tile));
    return result;
}

// Repaints one damaged rectangle from bottom to top: grey surroundings, page tiles, pending
// strokes, selection frame. The layers must keep this order, since each covers the one before. The
// canvas is not erased beforehand, so what is left out here would show old contents.
void CORVELImageEditorView::PaintClient(wxDC& dc, const wxRect& clip) {
    if (!m_pCanvas) return;
    const wxPoint start = m_pCanvas->GetViewStart();
    const wxSize content = ContentSize(m_fZoom);
    // The page in client coordinates, and the grey around it.
    const wxRect page(-start.x, -start.y, content.x, content.y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kBackground));
    const wxRect client(wxPoint(0, 0), m_pCanvas->GetClientSize());
    const wxRect area = clip.Intersect(client);
    // The view start is not negative, so the page begins at or beyond the window's left and top
    // edges and grey can appear only to its right and below. A page 300 wide scrolled by 50 ends
    // at client pixel 249, and the grey starts at 250. Without a page the content is empty and the
    // grey fills the whole area.
    if (page.GetRight() + 1 < area.GetRight() + 1)
        dc.DrawRectangle(std::max(page.GetRight() + 1, area.x), area.y, area.GetRight() + 1 - std::max(page.GetRight() + 1, area.x), area.height);
    if (page.GetBottom() + 1 < area.GetBottom() + 1)
        dc.DrawRectangle(area.x, std::max(page.GetBottom() + 1, area.y), area.width, area.GetBottom() + 1 - std::max(page.GetBottom() + 1, area.y));
    const wxRect visible = area.Intersect(page);
    if (visible.IsEmpty()) return;
    // Content pixels of the visible part, and the tiles that cover them.
    const int x0 = visible.x + start.x, y0 = visible.y + start.y;
    // These are the last pixels inside the part, not the ones after it. With a side of 1000, pixel
    // 999 still belongs to column 0, and an end of 1000 would ask for column 1 needlessly.
    const int x1 = x0 + visible.width - 1, y1 = y0 + visible.height - 1;
    const int side = TileSide();
    // Every DC of this toolkit draws through cairo; the tiles are copied with it.
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    // Without a cairo context the loop below does not run, and the strokes and selection are still
    // drawn.
    cairo_t* cr = graphics ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    for (int row = y0 / side; cr && row <= y1 / side; ++row)
        for (int column = x0 / side; column <= x1 / side; ++column) {
            CDisplayTile* tile = Tile(column, row);
            if (!tile) continue;
            // Only the part of the tile in the damaged area is copied.
            const wxRect tileRect(wxPoint(column * side, row * side), tile->size);
            const wxRect part = tileRect.Intersect(wxRect(x0, y0, visible.width, visible.height));
            if (part.IsEmpty()) continue;
            // Saved and restored around each tile, so that its source does not carry over into the
            // drawing that follows on the same context.
            cairo_save(cr);
            // Places the surface's origin at the tile's client position, content position minus
            // scroll. The rectangle then limits the copy to the damaged part without moving the
            // picture.
            cairo_set_source_surface(cr, tile->surface.get(), tileRect.x - start.x, tileRect.y - start.y);
            cairo_rectangle(cr, part.x - start.x, part.y - start.y, part.width, part.height);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    const CPageGeometry geometry = GetGeometry();
    // Pending strokes are drawn over the tiles and are not part of the page's bitmap yet, so
    // adding one leaves the tiles valid. Once burned they are in the bitmap, and the tiles have to
    // be dropped.
    m_strokes.Paint(dc, visible, geometry);
    const CSelectionRect selection = GetSelection();
    if (selection.IsValid()) {
        // Converted from physical coordinates at each paint, so the frame follows zoom and
        // scrolling without being updated. Both corners belong to the selection, hence the added
        // pixel in width and height.
        const wxPoint a = geometry.PhysicalToClient(wxPoint(selection.left, selection.top));
        const wxPoint b = geometry.PhysicalToClient(wxPoint(selection.right, selection.bottom));
        // OnPaint calls this once per damaged rectangle; the clip keeps each pass of the whole
        // frame inside its own.
        dc.SetClippingRegion(area);
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(a.x, a.y, b.x - a.x + 1, b.y - a.y + 1);
        dc.DestroyClippingRegion();
    }
}

// The framework's own way to draw a view, here for the full window. The canvas does not pass
// through it: OnPaint calls PaintClient with the damaged rectangles.
void CORVELImageEditorView::OnDraw(wxDC* dc) {
    if (!dc || !m_pCanvas) return;
    PaintClient(*dc, wxRect(wxPoint(0, 0), m_pCanvas->GetClientSize()));
}

// Page extents and the actual-size factor depend on the screen's resolution, so a move to another
// monitor needs a new layout and not just a repaint.
void CORVELImageEditorView::OnCanvasDpiChanged() {
    if (!m_pCanvas) return;
    SetScreenDpi(WindowScreenDpi(*m_pCanvas));
    ApplyZoom(m_fZoom, 0);
}

// The window's size enters the zoom in the two fitting modes alone. In the other two a layout here
// would throw the tiles away for nothing.
void CORVELImageEditorView::OnCanvasSize() {
    if (m_nZoomMode == ZOOM_EXPLICIT || m_nZoomMode == ZOOM_ACTUAL_SIZE) return;
    ApplyZoom(m_fZoom, 0);
    if (m_pCanvas) {
        m_pCanvas->Scroll(0, 0);
        m_pCanvas->Refresh();
    }
}

// True means the key was used; for false the canvas passes the event on to the toolkit. Arrow keys
// move by 10 pixels and the page keys by one window height, limited to the page by
// ScrollToClamped.
bool CORVELImageEditorView::OnCanvasKey(const wxKeyEvent& key) {
    if (!m_pCanvas) return false;
    // The menu's shortcuts first: Ctrl+PgDn is the next page, not a scroll.
    if (m_pShell && m_pShell->RunShortcut(key)) return true;
    // Combinations with Ctrl or Alt that are no menu shortcut must not scroll as if the key had
    // been pressed alone.
    if (key.ControlDown() || key.AltDown()) return false;
    const wxPoint at = m_pCanvas->GetViewStart();
    const int pageHeight = m_pCanvas->GetClientSize().y;
    switch (key.GetKeyCode()) {
        case WXK_RIGHT: ScrollToClamped(at.x + 10, at.y); return true;
        case WXK_LEFT: ScrollToClamped(at.x - 10, at.y); return true;
        case WXK_UP: ScrollToClamped(at.x, at.y - 10); return true;
        case WXK_DOWN: ScrollToClamped(at.x, at.y + 10); return true;
        case WXK_PAGEDOWN: ScrollToClamped(at.x, at.y + pageHeight); return true;
        case WXK_PAGEUP: ScrollToClamped(at.x, at.y - pageHeight); return true;
        default: return false;
    }
}

// One event is one zoom step, however far the wheel turned; its sign gives the direction.
void CORVELImageEditorView::OnCanvasZoomWheel(int rotation, const wxPoint& client) {
    if (rotation != 0) ZoomStepAt(rotation > 0, client);
}

// A positive rotation scrolls up. For a page 2000 high and one notch of 120, the first part moves
// 3 * 20 = 60 pixels and the second 120, so 180 in all. A delta of zero would divide by zero and
// is ignored.
void CORVELImageEditorView::OnCanvasWheel(int rotation, int delta) {
    if (!m_pCanvas || delta == 0) return;
    // The scroll view's own step (a hundredth of the page, three lines a
    // notch) and then the wheel's own delta in pixels: the two add up.
    const wxSize virt = m_pCanvas->GetVirtualSize();
    // Whole notches only: a fine wheel that sends 60 with a delta of 120 gives 0 here, and just
    // the pixel part below moves the page.
    const int notches = rotation / delta;
    const wxPoint at = m_pCanvas->GetViewStart();
    ScrollToClamped(at.x, at.y - notches * 3 * std::max(1, virt.y / 100));
    // Read again, because the first move may have been stopped at the page's edge.
    const wxPoint then = m_pCanvas->GetViewStart();
    ScrollToClamped(then.x, then.y - rotation);
}

// The mode is set before ApplyZoom, which then works the zoom out itself and ignores the value
// passed. The same holds for the two handlers that follow.
void CORVELImageEditorView::OnFitPage(wxCommandEvent&) {
    SetSelectionShown(false);
    m_nZoomMode = ZOOM_FIT_PAGE;
    ApplyZoom(GetActualSizeFactor() * m_fZoom, 0);
}

void CORVELImageEditorView::OnFitWidth(wxCommandEvent&) {
    SetSelectionShown(false);
    m_nZoomMode = ZOOM_FIT_WIDTH;
    ApplyZoom(m_fZoom, 0);
    // Goes to the top of the page but keeps the horizontal position that the layout chose.
    if (m_pCanvas) m_pCanvas->Scroll(m_pCanvas->GetViewStart().x, 0);
}

void CORVELImageEditorView::OnActualSize(wxCommandEvent&) {
    SetSelectionShown(false);
    m_nZoomMode = ZOOM_ACTUAL_SIZE;
    ApplyZoom(m_fZoom, 0);
    if (m_pCanvas) m_pCanvas->Scroll(0, 0);
}

void CORVELImageEditorView::OnZoomIn(wxCommandEvent&) {
    SetSelectionShown(false);
    m_pTools->SetTool(TOOL_ZOOM_IN);
    // Runs after the tool is chosen and clears the cancel flag for its layout, so the zoom does
    // not ask for the new tool to be cancelled.
    ZoomStep(true);
}

void CORVELImageEditorView::OnZoomOut(wxCommandEvent&) {
    SetSelectionShown(false);
    m_pTools->SetTool(TOOL_ZOOM_OUT);
    ZoomStep(false);
}

// No tiles are dropped here: Tile compares the smoothing each was made with and renders anew by
// itself.
void CORVELImageEditorView::OnSmoothDisplay(wxCommandEvent&) {
    m_bNoSmoothing = m_bNoSmoothing ? 0 : 1;
    if (m_pCanvas) m_pCanvas->Refresh();
}

void CORVELImageEditorView::OnUpdateFitPage(wxUpdateUIEvent& event) {
    event.Enable(true);
    // Goes by the zoom text and not the mode while there is a shell, so the mark disappears as
    // soon as the shown zoom differs from the last fitted one.
    event.Check(m_pShell ? m_pShell->GetZoomText() == m_strFitPageZoomText : m_nZoomMode == ZOOM_FIT_PAGE);
}

void CORVELImageEditorView::OnUpdateFitWidth(wxUpdateUIEvent& event) {
    event.Enable(true);
    event.Check(m_pShell ? m_pShell->GetZoomText() == m_strFitWidthZoomText : m_nZoomMode == ZOOM_FIT_WIDTH);
}

void CORVELImageEditorView::OnUpdateActualSize(wxUpdateUIEvent& event) {
    event.Enable(true);
    event.Check(m_nZoomMode == ZOOM_ACTUAL_SIZE);
}

void CORVELImageEditorView::OnUpdateZoomIn(wxUpdateUIEvent& event) {
    event.Check(m_pTools->IsToolCommandChecked(ID_TOOL_ZOOM_IN));
}

void CORVELImageEditorView::OnUpdateZoomOut(wxUpdateUIEvent& event) {
    event.Check(m_pTools->IsToolCommandChecked(ID_TOOL_ZOOM_OUT));
}

void CORVELImageEditorView::OnUpdateSmoothDisplay(wxUpdateUIEvent& event) {
    const CPageImage* image = GetCurrentImage();
    const bool bilevel = image && image->GetBitsPerPixel() == 1;
    // This handler changes state as well as the menu. Smoothing applies to pages of one bit per
    // pixel; meeting any other page, or none, turns it off, and it stays off on later bilevel
    // pages until the user switches it on again. Printing reads the same flag.
    if (!bilevel) m_bNoSmoothing = 1;
    event.Enable(bilevel);
    event.Check(m_bNoSmoothing == 0);
}

wxBEGIN_EVENT_TABLE(CImageCanvas, wxScrolledCanvas)
    EVT_PAINT(CImageCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(CImageCanvas::OnEraseBackground)
    EVT_SIZE(CImageCanvas::OnSize)
    EVT_DPI_CHANGED(CImageCanvas::OnDpiChanged)
    EVT_KEY_DOWN(CImageCanvas::OnKeyDown)
    EVT_MOUSEWHEEL(CImageCanvas::OnMouseWheel)
    EVT_LEFT_DOWN(CImageCanvas::OnLeftDown)
    EVT_LEFT_DCLICK(CImageCanvas::OnLeftDown)
    EVT_LEFT_UP(CImageCanvas::OnLeftUp)
    EVT_MOTION(CImageCanvas::OnMotion)
    EVT_RIGHT_DOWN(CImageCanvas::OnRightDown)
    EVT_MOUSE_CAPTURE_LOST(CImageCanvas::OnCaptureLost)
wxEND_EVENT_TABLE()

CImageCanvas::CImageCanvas(CORVELImageEditorView* view, wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_pView(view) {
    // Tells the toolkit that the paint handler covers the whole window, so nothing is erased first
    // and nothing flickers. PaintClient therefore has to draw the grey around the page too.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One scroll unit is one pixel; the view code uses the view start as pixels without converting
    // it.
    SetScrollRate(1, 1);
    // Scrolling is ours (keys, wheel); the window only moves its contents.
    // The toolkit's own key scrolling would take Ctrl+Home and Ctrl+End.
    EnableScrolling(true, true);
    DisableKeyboardScrolling();
}

// The frame may go first: the view then stops using its canvas.
CImageCanvas::~CImageCanvas() {
    // Null once the view has detached itself, when there is no one left to tell.
    if (m_pView) m_pView->OnCanvasDestroyed();
}

void CImageCanvas::OnPaint(wxPaintEvent&) {
    {
        // Created before the test for a view: a paint handler has to make a paint DC even when it
        // draws nothing, or the window may stay marked as damaged. The inner block ends its life
        // before the overlay is drawn.
        wxPaintDC dc(this);
        if (!m_pView) return;
        ++m_pView->m_nPaintCount;
        // Goes through the damaged rectangles one by one, so two small far-apart changes do not
        // repaint all that lies between them.
        for (wxRegionIterator it(GetUpdateRegion()); it; ++it) m_pView->PaintClient(dc, it.GetRect());
    }
    // A rubber band lies on the overlay, above what was just painted.
    CallAfter([this] {
        // Runs later from the event loop, by which time the view may have detached, hence a new
        // test of the pointer.
        if (m_pView) m_pView->GetToolController().OnCanvasPainted();
    });
}

// Handling the event and doing nothing keeps the toolkit from clearing the window before a paint.
void CImageCanvas::OnEraseBackground(wxEraseEvent&) {}

void CImageCanvas::OnSize(wxSizeEvent& event) {
    // Lets the scrolled window's own size handling run too; it adjusts the scroll bars.
    event.Skip();
    if (m_pView) m_pView->OnCanvasSize();
}

void CImageCanvas::OnDpiChanged(wxDPIChangedEvent& event) {
    event.Skip();
    if (m_pView) m_pView->OnCanvasDpiChanged();
}

void CImageCanvas::OnKeyDown(wxKeyEvent& event) {
    if (!m_pView || !m_pView->OnCanvasKey(event)) event.Skip();
}

void CImageCanvas::OnMouseWheel(wxMouseEvent& event) {
    // A horizontal wheel is neither handled nor passed on, so it has no effect on the view.
    if (!m_pView || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    if (event.ControlDown())
        m_pView->OnCanvasZoomWheel(event.GetWheelRotation(), event.GetPosition());
    else
        m_pView->OnCanvasWheel(event.GetWheelRotation(), event.GetWheelDelta());
}

// The default handling runs first (the press, for one, gives the focus). A
// quick second press, which the toolkit reports as a double click, is a press
// like any other.
void CImageCanvas::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    if (m_pView) m_pView->GetToolController().OnLeftDown(event.GetPosition());
}

void CImageCanvas::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (m_pView) m_pView->GetToolController().OnLeftUp(event.GetPosition());
}

void CImageCanvas::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (m_pView) m_pView->GetToolController().OnMotion(event.GetPosition(), event.LeftIsDown());
}

void CImageCanvas::OnRightDown(wxMouseEvent& event) {
    if (m_pView) m_pView->GetToolController().OnRightDown(event.GetPosition());
}

void CImageCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The toolkit expects a window that captures the mouse to handle its loss. The tool ends its
    // drag here, because no release will follow.
    if (m_pView) m_pView->GetToolController().OnCaptureLost();
}

namespace {

// Every page of the document, each a private copy released once printed.
CPrintPageSource PagesOf(CPageStore* store) {
    CPrintPageSource source;
    if (!store) return source;
    source.count = store->GetPageCount();
    // Holds the bare store pointer, so the source may be used only while the document's page store
    // lives. The count above was taken once and does not follow later changes.
    source.getPage = [store](int index) { return store->GetPageCopy(index); };
    return source;
}

}  // namespace

// The caller owns the result. OnFilePrint holds it in a smart pointer, and the preview hands its
// two over to the toolkit.
wxPrintout* CORVELImageEditorView::OnCreatePrintout() {
    const std::string title = m_pShell ? m_pShell->GetTitleText() : std::string();
    return new CPagePrintout(PagesOf(GetPageStore()), DisplayString(title), m_bNoSmoothing == 0);
}

// Prints without a dialog and returns the result, which is also kept in m_nLastPrintResult. The
// printer settings and the job title come from the shell, so without one the answer is that there
// is no printer.
int CORVELImageEditorView::PrintAllPagesDirect(std::string* reason) {
    wxBusyCursor wait;
    if (!m_pShell) return m_nLastPrintResult = PRINT_NO_PRINTER;
    m_nLastPrintResult = PrintPagesToCups(PrintBitmapsOf(PagesOf(GetPageStore())), m_pShell->GetPrintJobSettings(),
                                          m_pShell->GetTitleText(), CUPS_DEFAULT_JOB_WAIT_MS, reason);
    return m_nLastPrintResult;
}

void CORVELImageEditorView::OnFilePrintDirect(wxCommandEvent&) {
    std::string reason;
    const int result = PrintAllPagesDirect(&reason);
    if (result == PRINT_OK) return;
    // Print mode has no one to ask: its exit code says it, and standard error why.
    if (m_pShell && m_pShell->IsPrintMode()) {
        wxLogError("printing %s failed: %s", DisplayString(m_pShell->GetFilePath()),
                   reason.empty() ? wxString(PrintResultText(result)) : DisplayString(reason));
        return;
    }
    if (reason.empty())
        ShowMessage(MSG_PRINT_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND);
    else
        ShowMessageWith(MSG_PRINT_FAILED_REASON, CAPTION_APP, MB_OK | MB_ICONHAND, {reason});
}

void CORVELImageEditorView::OnFilePrint(wxCommandEvent&) {
    wxPrintDialogData data(m_pShell ? m_pShell->GetPrintData() : wxPrintData());
    data.SetMinPage(1);
    data.SetMaxPage(GetPageStore() ? GetPageStore()->GetPageCount() : 1);
    data.SetFromPage(1);
    data.SetToPage(data.GetMaxPage());
    wxPrinter printer(&data);
    std::unique_ptr<wxPrintout> printout(OnCreatePrintout());
    // Print also returns false when the user cancels the dialog. The toolkit's last error tells
    // the two apart, so cancelling shows no message.
    if (!printer.Print(GetFrame(), printout.get(), true) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
        ShowMessage(MSG_PRINT_FAILED, CAPTION_APP, MB_OK | MB_ICONHAND);
}

void CORVELImageEditorView::OnFilePrintPreview(wxCommandEvent&) {
    wxPrintDialogData data(m_pShell ? m_pShell->GetPrintData() : wxPrintData());
    // The toolkit wants two printouts, one to show and one to print from the preview window, and
    // takes ownership of both.
    auto* preview = new wxPrintPreview(OnCreatePrintout(), OnCreatePrintout(), &data);
    if (!preview->IsOk()) {
        // Frees the two printouts along with the preview.
        delete preview;
        return;
    }
    const std::string title = m_pShell ? m_pShell->GetTitleText() : std::string();
    // The frame takes over the preview and destroys itself when closed, so neither is deleted
    // here. Initialize must come before Show, since it builds the frame's contents.
    auto* frame = new wxPreviewFrame(preview, GetFrame(), DisplayString(title));
    frame->Initialize();
    frame->Show();
}

// ---- Paste windows and eraser strokes --------------------------------------

void CORVELImageEditorView::DropPasteWindows() {
    SetSelectionShown(false);
    {
        wxBusyCursor wait;
        m_pPasteWindows->DropOpen();
    }
    m_pHistory->DiscardRedo();
}

bool CORVELImageEditorView::HasPendingPasteWindows() const { return m_pPasteWindows->HasPending(); }

// Draws the open paste windows into the current page. With flag 0 the page keeps the modified
// state it had before; otherwise the state left by the merge stands.
void CORVELImageEditorView::MergePasteWindows(int flag) {
    CPageImage* image = GetCurrentImage();
    if (!image || m_pPasteWindows->GetOpen().empty()) return;
    const bool modified = image->IsModified();
    m_pPasteWindows->MergeInto(*image, GetGeometry());
    if (!flag) image->SetModified(modified);
    // The merge may write into the same bitmap, which Tile would not notice.
    InvalidateDisplayCache();
    if (m_pCanvas) m_pCanvas->Refresh();
}

void CORVELImageEditorView::OnCanvasDestroyed() {
    // Cleared first, so nothing reached from here uses the dying window. The paste windows are
    // then forgotten and not destroyed, because their parent destroys them and doing it twice
    // would be an error.
    m_pCanvas = nullptr;
    // Its child windows go with it.
    m_pPasteWindows->ForgetAll();
}

// Draws pending strokes of the current page into its bitmap. firstOnly and remove go straight to
// the stroke list. The edit count is brought up to date even if nothing was drawn, while tiles are
// dropped only when the picture changed.
void CORVELImageEditorView::BurnStrokes(CPageImage* image, int firstOnly, int remove) {
    CPageStore* store = GetPageStore();
    // The strokes are looked up by the store's current page number, so another image would receive
    // the wrong page's strokes.
    if (!image || !store || image != store->GetPage() || m_strokes.GetCount() == 0) return;
    const bool drew = m_strokes.Burn(*image, store->GetCurPage(), firstOnly != 0, remove != 0);
    SyncEditCount();
    if (drew) {
        InvalidateDisplayCache();
        if (m_pCanvas) m_pCanvas->Refresh();
    }
}

// Burns the current page first, without any switching, then visits the other pages with strokes
// one at a time and comes back. Selecting a page replaces the one in the store, so each is
// committed before the next is selected.
void CORVELImageEditorView::BurnStrokesOfAllPages(bool remove) {
    CPageStore* store = GetPageStore();
    if (!store || !store->GetPage()) return;
    const int current = store->GetCurPage();
    BurnStrokes(store->GetPage(), 0, remove ? 1 : 0);
    // A list of its own, so that removing strokes during the loop does not disturb it. If strokes
    // are kept, it can still name the current page, which the loop skips.
    const std::vector<int> pages = m_strokes.PagesWithPending();
    if (pages.empty()) return;
    for (int page : pages) {
        // The tests run from left to right, and the switch comes last, so no page is loaded
        // needlessly. A page that cannot be selected is passed over and its strokes stay pending.
        if (page == current || page >= store->GetPageCount() || store->SelectPage(page, false) != 0) continue;
        m_strokes.Burn(*store->GetPage(), page, false, remove);
        store->CommitCurrentPage(false, false, {});
    }
    // No switch and no message if the loop never left the user's page.
    if (store->GetCurPage() != current && store->SelectPage(current, false) != 0)
        ShowMessage(MSG_PAGE_NOT_READ, CAPTION_APP, MB_ICONHAND);
    // After the round trip the page may have a new bitmap that happens to lie at the old address,
    // which Tile would take for the same one.
    InvalidateDisplayCache();
    SyncEditCount();
    if (m_pCanvas) m_pCanvas->Refresh();
}

// Copies the number of pending strokes on the current page into its image. It has to be called
// after strokes are added, burned or removed, and after a page change, which ApplyZoom covers.
void CORVELImageEditorView::SyncEditCount() {
    CPageStore* store = GetPageStore();
    if (CPageImage* image = store ? store->GetPage() : nullptr)
        image->SetEditCount(m_strokes.CountPending(store->GetCurPage()));
}

// A stroke that was merely added lies over the page, and the eraser has already asked for its area
// to be repainted. Tiles are dropped just when a stroke was burned.
void CORVELImageEditorView::OnStrokesChanged(bool pictureChanged) {
    SyncEditCount();
    if (!pictureChanged) return;
    InvalidateDisplayCache();
    if (m_pCanvas) m_pCanvas->Refresh();
}

// ---- Mouse tools -------------------------------------------------------------

DeskewLineOutcome CORVELImageEditorView::StraightenAlongLine(int dx, int dy) { return m_pDeskewLine->Run(dx, dy); }

// size and colour carry the present settings in and the chosen ones out. They are written after OK
// alone, so a false result leaves the caller's values as they were.
bool CORVELImageEditorView::EditEraserSettings(int& size, ColorRef& colour) {
    DlgEraserSizeColor dialog(GetFrame());
    if (!dialog.IsLaidOut()) return false;
    dialog.SetInitial(size, wxColour(uint8_t(RedOf(colour)), uint8_t(GreenOf(colour)), uint8_t(BlueOf(colour))));
    if (RunModalDialog(dialog) != IDOK) return false;
    size = dialog.GetSize();
    const wxColour picked = dialog.GetColor();
    colour = MakeColorRef(picked.Red(), picked.Green(), picked.Blue());
    return true;
}

void CORVELImageEditorView::ShowContextMenu(const wxPoint& client) {
    wxWindow* frame = GetFrame();
    if (!frame || !m_pCanvas) return;
    const std::unique_ptr<wxMenu> menu(LoadResourceMenu(IDR_VIEW_MENU));
    // The menu opens on the frame, so the chosen command takes the frame's usual route to the
    // active view. That needs the position in the frame's coordinates, reached by way of the
    // screen's. The call returns after the menu has closed, and then the menu can be freed.
    if (menu) frame->PopupMenu(menu.get(), frame->ScreenToClient(m_pCanvas->ClientToScreen(client)));
}

void CORVELImageEditorView::ShowProgress(const std::string& text) {
    for (IViewListener* listener : m_listeners) listener->OnProgress(text);
}

void CORVELImageEditorView::OnToolCommand(wxCommandEvent& event) { m_pTools->RunToolCommand(event.GetId()); }

void CORVELImageEditorView::OnUpdateToolCommand(wxUpdateUIEvent& event) {
    event.Enable(m_pTools->IsToolCommandEnabled(event.GetId()));
    // The settings item opens a dialog and is not a state, so it gets no check mark.
    if (event.GetId() != ID_TOOL_ERASER_SETTINGS) event.Check(m_pTools->IsToolCommandChecked(event.GetId()));
}

void CORVELImageEditorView::OnEraseSelection(wxCommandEvent&) { m_pEraseCommand->EraseOnCurrentPage(); }
void CORVELImageEditorView::OnEraseSelectionSelectedPages(wxCommandEvent&) { m_pEraseCommand->EraseOnSelectedPages(); }
void CORVELImageEditorView::OnEraseSelectionAllPages(wxCommandEvent&) { m_pEraseCommand->EraseOnAllPages(); }
void CORVELImageEditorView::OnUpdateEraseSelection(wxUpdateUIEvent& event) {
    event.Enable(m_pEraseCommand->CanEraseOnCurrentPage());
}
void CORVELImageEditorView::OnUpdateEraseSelectionSelectedPages(wxUpdateUIEvent& event) {
    event.Enable(m_pEraseCommand->CanEraseOnSelectedPages());
}
void CORVELImageEditorView::OnUpdateEraseSelectionAllPages(wxUpdateUIEvent& event) {
    event.Enable(m_pEraseCommand->CanEraseOnAllPages());
}

// ---- Commands: each handler hands its command on ------------------------------

void CORVELImageEditorView::OnPageFirst(wxCommandEvent&) { m_pNavigation->Navigate(ID_PAGE_FIRST); }
void CORVELImageEditorView::OnPagePrevious(wxCommandEvent&) { m_pNavigation->Navigate(ID_PAGE_PREVIOUS); }
void CORVELImageEditorView::OnPageNext(wxCommandEvent&) { m_pNavigation->Navigate(ID_PAGE_NEXT); }
void CORVELImageEditorView::OnPageLast(wxCommandEvent&) { m_pNavigation->Navigate(ID_PAGE_LAST); }
// The argument is the direction, 0 for up and 1 for down, and must match the one given to CanMove
// in the update handlers.
void CORVELImageEditorView::OnPageMoveUp(wxCommandEvent&) { m_pNavigation->MoveFocusedPage(0); }
void CORVELImageEditorView::OnPageMoveDown(wxCommandEvent&) { m_pNavigation->MoveFocusedPage(1); }
// The removal of a paste window comes last in the condition because it already does the work when
// it answers true. With a selection shown, a work copy not ready or no focused paste window, the
// command goes on to the page deletion.
void CORVELImageEditorView::OnEditDeleteItem(wxCommandEvent&) {
    // Delete on a focused paste window removes that window.
    if (!m_bSelectionShown && m_pShell && m_pShell->IsWorkCopyReady() && m_pCommandHost->RemoveFocusedPasteWindow())
        return;
    m_pDeleteCommand->Run();
}
void CORVELImageEditorView::OnEditCut(wxCommandEvent&) { m_pRegionClipboard->Cut(); }
void CORVELImageEditorView::OnEditCopy(wxCommandEvent&) { m_pRegionClipboard->Copy(); }
void CORVELImageEditorView::OnEditPaste(wxCommandEvent&) { m_pRegionClipboard->Paste(); }
void CORVELImageEditorView::OnEditCutPage(wxCommandEvent&) { m_pPageClipboard->CutPage(); }
void CORVELImageEditorView::OnEditCopyPage(wxCommandEvent&) { m_pPageClipboard->CopyPage(); }
void CORVELImageEditorView::OnEditPastePage(wxCommandEvent&) { m_pPageClipboard->PastePage(); }
void CORVELImageEditorView::OnUpdateEditCut(wxUpdateUIEvent& event) { event.Enable(m_pRegionClipboard->CanCut()); }
void CORVELImageEditorView::OnUpdateEditCopy(wxUpdateUIEvent& event) { event.Enable(m_pRegionClipboard->CanCopy()); }
void CORVELImageEditorView::OnUpdateEditPaste(wxUpdateUIEvent& event) { event.Enable(m_pRegionClipboard->CanPaste()); }
void CORVELImageEditorView::OnUpdateEditCutPage(wxUpdateUIEvent& event) { event.Enable(m_pPageClipboard->CanCutPage()); }
void CORVELImageEditorView::OnUpdateEditCopyPage(wxUpdateUIEvent& event) { event.Enable(m_pPageClipboard->CanCopyPage()); }
void CORVELImageEditorView::OnUpdateEditPastePage(wxUpdateUIEvent& event) {
    event.Enable(m_pPageClipboard->CanPastePage());
}
// Here and in the enhancement, filter and colour handlers the menu id goes along, since it alone
// says which variant was chosen.
void CORVELImageEditorView::OnRotate(wxCommandEvent& event) { m_pImageCommands->Rotate(event.GetId()); }
void CORVELImageEditorView::OnAutoDeskew(wxCommandEvent&) { m_pImageCommands->AutoDeskew(); }
void CORVELImageEditorView::OnDocEnhance(wxCommandEvent& event) { m_pImageCommands->EnhanceDocument(event.GetId()); }
void CORVELImageEditorView::OnPhotoAutoEnhance(wxCommandEvent&) { m_pImageCommands->EnhancePhoto(); }
void CORVELImageEditorView::OnKitFilter(wxCommandEvent& event) { m_pImageCommands->ApplyKitFilter(event.GetId()); }
void CORVELImageEditorView::OnColorDepth(wxCommandEvent& event) { m_pImageCommands->SetColorDepth(event.GetId()); }
void CORVELImageEditorView::OnDeskewAngle(wxCommandEvent&) { m_pAdjustmentCommands->DeskewByAngle(); }
void CORVELImageEditorView::OnTone(wxCommandEvent&) { m_pAdjustmentCommands->AdjustTone(); }
void CORVELImageEditorView::OnSceneEnhance(wxCommandEvent&) { m_pAdjustmentCommands->EnhanceScene(); }
void CORVELImageEditorView::OnResolution(wxCommandEvent&) { m_pAdjustmentCommands->ChangeResolution(); }
void CORVELImageEditorView::OnSharpness(wxCommandEvent&) { m_pAdjustmentCommands->Sharpen(); }
void CORVELImageEditorView::OnTrim(wxCommandEvent&) { m_pAdjustmentCommands->Trim(); }
void CORVELImageEditorView::OnEditUndo(wxCommandEvent&) { m_pHistoryCommands->Undo(); }
void CORVELImageEditorView::OnEditRedo(wxCommandEvent&) { m_pHistoryCommands->Redo(); }
void CORVELImageEditorView::OnFileSave(wxCommandEvent&) { m_pSaveCommand->Run(); }
void CORVELImageEditorView::OnFileSaveAs(wxCommandEvent&) { m_pSaveAsCommand->Run(); }
void CORVELImageEditorView::OnFileExportPdf(wxCommandEvent&) { m_pExportCommand->Run(); }

// The toolkit asks for these states again and again, in idle time and when menus open, so the
// tests behind them have to be quick.
void CORVELImageEditorView::OnUpdatePageFirstPrevious(wxUpdateUIEvent& event) { event.Enable(m_pNavigation->CanGoBack()); }
void CORVELImageEditorView::OnUpdatePageNextLast(wxUpdateUIEvent& event) { event.Enable(m_pNavigation->CanGoForward()); }
void CORVELImageEditorView::OnUpdatePageMoveUp(wxUpdateUIEvent& event) { event.Enable(m_pNavigation->CanMove(0)); }
void CORVELImageEditorView::OnUpdatePageMoveDown(wxUpdateUIEvent& event) { event.Enable(m_pNavigation->CanMove(1)); }
void CORVELImageEditorView::OnUpdateEditDeleteItem(wxUpdateUIEvent& event) { event.Enable(m_pDeleteCommand->CanRun()); }
// The shared condition of the commands that change the current page. Bilevel and palette
// conversion have tests of their own, given below.
void CORVELImageEditorView::OnUpdateSingleSelection(wxUpdateUIEvent& event) { event.Enable(m_pImageCommands->CanRunOnPage()); }
void CORVELImageEditorView::OnUpdateColorBilevel(wxUpdateUIEvent& event) { event.Enable(m_pImageCommands->CanSetBilevel()); }
void CORVELImageEditorView::OnUpdateColorPalette(wxUpdateUIEvent& event) { event.Enable(m_pImageCommands->CanSetPalette()); }
void CORVELImageEditorView::OnUpdateEditUndo(wxUpdateUIEvent& event) { event.Enable(m_pHistoryCommands->CanUndo()); }
void CORVELImageEditorView::OnUpdateEditRedo(wxUpdateUIEvent& event) { event.Enable(m_pHistoryCommands->CanRedo()); }
void CORVELImageEditorView::OnUpdateFileSave(wxUpdateUIEvent& event) { event.Enable(m_pSaveCommand->CanRun()); }
// Nothing is tested here, so the commands behind it have to cope with a missing document
// themselves, as PagesOf does with a null store.
void CORVELImageEditorView::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event) { event.Enable(true); }

void CORVELImageEditorView::NotifySuiteFiles(const std::vector<std::string>& paths) { m_pSuiteNotice->NotifySuiteFiles(paths); }

// The suite is told at closing only if a change of format was saved; otherwise closing passes
// silently.
void CORVELImageEditorView::NotifyClosing(const std::string& documentPath) {
    if (IsFormatChangeSaved()) NotifySuiteFiles({documentPath});
}
