// Image view: paints the current page of the page store at the chosen zoom in
// a scrolling canvas, keeps the zoom model (explicit, fit width, fit page,
// actual size), scrolls by keys and wheel, and prints every page. The page is
// painted from a cache of display tiles at the current zoom, rebuilt only when
// the page, an edit or the zoom changes; the pending eraser strokes and the
// selection rectangle are painted over it. The page, image, history and save
// commands and the mouse tools are objects of their own that the message map
// and the canvas hand each command and mouse event to (the dialog-led ones
// open their dialogs through the view); zoom, page and
// selection changes are announced to the listeners.
#pragma once

#include "deskew_line_command.h"
#include "orvel_doc.h"
#include "page_command_host.h"
#include "page_geometry.h"
#include "stroke_list.h"
#include "zoom_modes.h"

#include <wx/docview.h>
#include <wx/scrolwin.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAdjustmentCommands;
class CDeletePageCommand;
class CDesktopClipboard;
class CEditHistory;
class CEraseSelectionCommand;
class CHistoryCommands;
class CImageCanvas;
class CImageCommands;
class CPageImage;
class CPageClipboardCommand;
class CPageNavigation;
class CPageOrder;
class CPasteWindows;
class CRegionClipboard;
class CPageStore;
class CSaveAsCommand;
class CPdfExportCommand;
class CSaveCommand;
class CSuiteNotice;
class CToolController;
class CViewCommandHost;
class CViewDialogs;
class CViewHistoryHost;
class CViewToolHost;
class IViewListener;
class IViewShell;
class wxBitmap;

// Display tiles are this many of the screen's own pixels square (at a
// content scale of 2, half as many window pixels).
inline constexpr int VIEW_TILE_PIXELS = 2048;

class CORVELImageEditorView : public wxView, public CORVELImageEditorDoc::CloseHooks {
public:
    CORVELImageEditorView();
    ~CORVELImageEditorView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    wxPrintout* OnCreatePrintout() override;

    // Close protocol: Yes to the save question runs the Save command.
    void RunSave() override;
    void NotifyClosing(const std::string& documentPath) override;

    // Shown once the document is open: actual size, scrolled to the origin.
    void OnInitialUpdate();

    // The listeners of zoom, page and selection changes (not owned; each
    // leaves before it goes).
    void AddListener(IViewListener& listener);
    void RemoveListener(IViewListener& listener);
    // The program around the view, found at creation; null before and once
    // the shell has gone.
    IViewShell* GetShell() const { return m_pShell; }
    void ForgetShell() { m_pShell = nullptr; }

    // The relayout routine: every command changing the page, the current
    // page or the zoom ends here. thumbnailSync re-renders the current thumbnail.
    void ApplyZoom(float zoom, int thumbnailSync);
    void RecentreForZoom(float newZoom);
    void SetZoomFromToolbar(float zoom);
    void ZoomStep(bool zoomIn);
    // One preset step that keeps the page point under client where it is, as
    // far as the scroll range allows (zoom tools, Ctrl + wheel).
    void ZoomStepAt(bool zoomIn, const wxPoint& client);
    void ScrollToClamped(int x, int y);   // content pixels
    // Makes page index current; pageChanged (optional) tells whether it was not already.
    void GoToPage(int index, int* pageChanged = nullptr);
    // k: the smaller of the two screen-dpi-to-image-dpi ratios.
    float GetActualSizeFactor() const;

    float GetZoom() const { return m_fZoom; }
    int GetZoomMode() const { return m_nZoomMode; }
    void SetZoomMode(int mode) { m_nZoomMode = mode; }
    bool IsSelectionShown() const { return m_bSelectionShown != 0; }
    // Hiding the selection drops its rectangle: it is not drawn again.
    void SetSelectionShown(bool shown);
    // The rectangle shown, in physical units; none while it is hidden or stale.
    CSelectionRect GetSelection() const;
    // A finished rectangle from the selection tool; it is shown and may be cut or copied.
    void SetSelection(const CSelectionRect& physical);
    // No rectangle at all (a new one is being drawn, or another tool was chosen).
    void DropSelection();
    // Where the current page lies in the canvas (no page: hasPage false).
    CPageGeometry GetGeometry() const;
    bool IsSmoothingOff() const { return m_bNoSmoothing != 0; }

    CORVELImageEditorDoc* GetImageDocument() const;
    CPageStore* GetPageStore() const;
    CPageImage* GetCurrentImage() const;
    // The display order of the document's pages (a model without pages while
    // no document is open).
    CPageOrder& GetPageOrder() const;
    CImageCanvas* GetCanvas() const { return m_pCanvas; }

    // Content size of the current page at zoom: pw * zoom / k by ph * zoom / k.
    wxSize ContentSize(float zoom) const;
    // Drops the display tiles; the next paint renders them afresh.
    void InvalidateDisplayCache();
    // Prints every page on the application's printer selection without a
    // dialog (print mode, ID_FILE_PRINT_DIRECT); the result of the last one.
    // reason (when given) receives the print system's word on a failure.
    int PrintAllPagesDirect(std::string* reason = nullptr);
    int GetLastPrintResult() const { return m_nLastPrintResult; }
    // Paints of the canvas so far (the first one ends start-up for a person).
    int GetPaintCount() const { return m_nPaintCount; }

    // Paints the client rectangle clip (device pixels) at the scroll origin.
    void PaintClient(wxDC& dc, const wxRect& clip);

    // Undo and redo. Every command that changes pages ends the redo branch
    // just before it records its step.
    CEditHistory& GetHistory() { return *m_pHistory; }
    // The floating paste windows and the desktop clipboard they come from.
    CPasteWindows& GetPasteWindows() { return *m_pPasteWindows; }
    CDesktopClipboard& GetClipboard() { return *m_pClipboard; }
    // Drops every paste window with its bitmap, then the redo branch.
    void DropPasteWindows();
    // Paste windows are open and all of them visible.
    bool HasPendingPasteWindows() const;
    // Burns the open paste windows into their page (flag 1: the page is marked modified).
    void MergePasteWindows(int flag);
    // Draws the pending eraser strokes of image (the current page) into it;
    // firstOnly: only the oldest; remove: the burnt strokes leave the stroke list.
    void BurnStrokes(CPageImage* image, int firstOnly, int remove);
    // The same for every page with pending strokes, each other page made
    // current for it and written back, the current page current again.
    void BurnStrokesOfAllPages(bool remove);
    CStrokeList& GetStrokes() { return m_strokes; }
    // A stroke was added (pictureChanged: a page was burned into).
    void OnStrokesChanged(bool pictureChanged);

    // The mouse tools.
    CToolController& GetToolController() { return *m_pTools; }
    DeskewLineOutcome StraightenAlongLine(int dx, int dy);
    // The eraser settings dialog with size and colour; false on Cancel.
    bool EditEraserSettings(int& size, ColorRef& colour);
    // Menu 131 at client (on the page), owned by the main window.
    void ShowContextMenu(const wxPoint& client);
    // The status bar's text (progress of long commands); empty clears it.
    void ShowProgress(const std::string& text);

    // Two or more pages selected.
    bool IsMultiSelection() const;

    bool IsPageOperation() const { return m_bPageOperation != 0; }
    void SetPageOperation(bool active) { m_bPageOperation = active ? 1 : 0; }
    bool IsMergeAgreed() const { return m_bMergeAgreed != 0; }
    void SetMergeAgreed(bool agreed) { m_bMergeAgreed = agreed ? 1 : 0; }
    void SetSelectionStale() { m_bSelectionStale = 1; }
    bool IsSelectionStale() const { return m_bSelectionStale != 0; }
    void DisableCutCopy() { m_bCanCut = m_bCanCopy = 0; }
    bool IsCutCopyAllowed() const { return m_bCanCut && m_bCanCopy; }

    // The closing notification names the given paths to the suite (dwData 1),
    // or tells the user that no suite listens.
    void NotifySuiteFiles(const std::vector<std::string>& paths);
    // The document's format changed (a one-page document became a multi-page
    // one) and was saved since: closing notifies the suite.
    bool IsFormatChangeSaved() const { return m_bFormatChanged && m_bSavedAfterFormatChange; }
    void SetFormatChanged() { m_bFormatChanged = 1; }
    // A save went through: after a format change, closing tells the suite.
    void NoteSaved() { if (m_bFormatChanged) m_bSavedAfterFormatChange = 1; }

private:
    // Command handlers: each hands the command to its command object.
    void OnPageFirst(wxCommandEvent& event);
    void OnPagePrevious(wxCommandEvent& event);
    void OnPageNext(wxCommandEvent& event);
    void OnPageLast(wxCommandEvent& event);
    void OnPageMoveUp(wxCommandEvent& event);
    void OnPageMoveDown(wxCommandEvent& event);
    void OnEditDeleteItem(wxCommandEvent& event);
    void OnRotate(wxCommandEvent& event);
    void OnAutoDeskew(wxCommandEvent& event);
    void OnDocEnhance(wxCommandEvent& event);
    void OnPhotoAutoEnhance(wxCommandEvent& event);
    void OnKitFilter(wxCommandEvent& event);
    void OnColorDepth(wxCommandEvent& event);
    void OnDeskewAngle(wxCommandEvent& event);
    void OnTone(wxCommandEvent& event);
    void OnSceneEnhance(wxCommandEvent& event);
    void OnResolution(wxCommandEvent& event);
    void OnSharpness(wxCommandEvent& event);
    void OnTrim(wxCommandEvent& event);
    void OnEditUndo(wxCommandEvent& event);
    void OnEditRedo(wxCommandEvent& event);
    void OnUpdatePageFirstPrevious(wxUpdateUIEvent& event);
    void OnUpdatePageNextLast(wxUpdateUIEvent& event);
    void OnUpdatePageMoveUp(wxUpdateUIEvent& event);
    void OnUpdatePageMoveDown(wxUpdateUIEvent& event);
    void OnUpdateEditDeleteItem(wxUpdateUIEvent& event);
    void OnUpdateSingleSelection(wxUpdateUIEvent& event);
    void OnUpdateColorBilevel(wxUpdateUIEvent& event);
    void OnUpdateColorPalette(wxUpdateUIEvent& event);
    void OnUpdateEditUndo(wxUpdateUIEvent& event);
    void OnUpdateEditRedo(wxUpdateUIEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnUpdateFileSave(wxUpdateUIEvent& event);
    void OnFileSaveAs(wxCommandEvent& event);
    void OnFileExportPdf(wxCommandEvent& event);
    // Save As, PDF export and the print commands are always available.
    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);
    void OnToolCommand(wxCommandEvent& event);
    void OnUpdateToolCommand(wxUpdateUIEvent& event);
    void OnEraseSelection(wxCommandEvent& event);
    void OnEraseSelectionSelectedPages(wxCommandEvent& event);
    void OnEraseSelectionAllPages(wxCommandEvent& event);
    void OnUpdateEraseSelection(wxUpdateUIEvent& event);
    void OnUpdateEraseSelectionSelectedPages(wxUpdateUIEvent& event);
    void OnUpdateEraseSelectionAllPages(wxUpdateUIEvent& event);
    void OnEditCut(wxCommandEvent& event);
    void OnEditCopy(wxCommandEvent& event);
    void OnEditPaste(wxCommandEvent& event);
    void OnEditCutPage(wxCommandEvent& event);
    void OnEditCopyPage(wxCommandEvent& event);
    void OnEditPastePage(wxCommandEvent& event);
    void OnUpdateEditCut(wxUpdateUIEvent& event);
    void OnUpdateEditCopy(wxUpdateUIEvent& event);
    void OnUpdateEditPaste(wxUpdateUIEvent& event);
    void OnUpdateEditCutPage(wxUpdateUIEvent& event);
    void OnUpdateEditCopyPage(wxUpdateUIEvent& event);
    void OnUpdateEditPastePage(wxUpdateUIEvent& event);

    // The current image's edit counter is the number of its page's pending strokes.
    void SyncEditCount();
    // The next preset zoom in or out from m_fZoom.
    float NextZoomStep(bool zoomIn) const;

    std::unique_ptr<CViewHistoryHost> m_pHistoryHost;
    std::unique_ptr<CEditHistory> m_pHistory;
    std::unique_ptr<CViewCommandHost> m_pCommandHost;
    std::unique_ptr<CPageNavigation> m_pNavigation;
    std::unique_ptr<CDeletePageCommand> m_pDeleteCommand;
    std::unique_ptr<CImageCommands> m_pImageCommands;
    std::unique_ptr<CViewDialogs> m_pDialogs;
    std::unique_ptr<CAdjustmentCommands> m_pAdjustmentCommands;
    std::unique_ptr<CHistoryCommands> m_pHistoryCommands;
    std::unique_ptr<CSaveAsCommand> m_pSaveAsCommand;
    std::unique_ptr<CSaveCommand> m_pSaveCommand;
    std::unique_ptr<CPdfExportCommand> m_pExportCommand;
    std::unique_ptr<CSuiteNotice> m_pSuiteNotice;
    std::unique_ptr<CEraseSelectionCommand> m_pEraseCommand;
    std::unique_ptr<CDeskewLineCommand> m_pDeskewLine;
    CStrokeList m_strokes;
    std::unique_ptr<CViewToolHost> m_pToolHost;
    std::unique_ptr<CToolController> m_pTools;
    std::unique_ptr<CDesktopClipboard> m_pClipboard;
    std::unique_ptr<CPasteWindows> m_pPasteWindows;
    std::unique_ptr<CRegionClipboard> m_pRegionClipboard;
    std::unique_ptr<CPageClipboardCommand> m_pPageClipboard;
    IViewShell* m_pShell = nullptr;              // the main frame; not owned
    std::vector<IViewListener*> m_listeners;     // not owned
    int m_bPageOperation = 0;            // a page is being deleted or cut
    int m_bMergeAgreed = 0;              // the user agreed to merge paste windows and save at a page change
    int m_bSelectionStale = 0;
    int m_bCanCut = 0;
    int m_bCanCopy = 0;
    int m_bFormatChanged = 0;
    int m_bSavedAfterFormatChange = 0;

    // Command handlers.
    void OnFitPage(wxCommandEvent& event);
    void OnFitWidth(wxCommandEvent& event);
    void OnActualSize(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnSmoothDisplay(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintDirect(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnUpdateFitPage(wxUpdateUIEvent& event);
    void OnUpdateFitWidth(wxUpdateUIEvent& event);
    void OnUpdateActualSize(wxUpdateUIEvent& event);
    void OnUpdateZoomIn(wxUpdateUIEvent& event);
    void OnUpdateZoomOut(wxUpdateUIEvent& event);
    void OnUpdateSmoothDisplay(wxUpdateUIEvent& event);

    friend class CImageCanvas;
    void OnCanvasSize();
    // The window moved to a screen of another scale: actual size is kept physical.
    void OnCanvasDpiChanged();
    void OnCanvasDestroyed();
    // A key pressed on the canvas: a menu shortcut, or a scroll; false when it is neither.
    bool OnCanvasKey(const wxKeyEvent& key);
    void OnCanvasWheel(int rotation, int delta);
    void OnCanvasZoomWheel(int rotation, const wxPoint& client);

    // One tile of the page at the cached zoom, rendered on first use, kept
    // selected in a memory context so that a repaint is a plain copy.
    struct CDisplayTile;
    CDisplayTile* Tile(int column, int row);
    // The screen's pixels per window pixel (1, or 2 on a screen of scale 2),
    // and a tile's side in window pixels.
    int DisplayScale() const;
    int TileSide() const;

    CImageCanvas* m_pCanvas = nullptr;   // owned by the toolkit (child of the frame's splitter)
    int m_bSelectionShown = 0;
    int m_bHasSelection = 0;
    CSelectionRect m_rcSelection;        // physical units
    int m_bCancelToolOnLayout = 1;
    int m_nZoomMode = 0;
    float m_fZoom = 1.0f;
    int m_bNoSmoothing = 0;
    bool m_bInitialUpdateDone = false;
    int m_nLastPrintResult = 0;
    int m_nPaintCount = 0;
    std::string m_strFitWidthZoomText;
    std::string m_strFitPageZoomText;

    // Display cache: tiles of the current page at m_fCacheZoom.
    std::map<std::pair<int, int>, std::unique_ptr<CDisplayTile>> m_tiles;
    float m_fCacheZoom = 0.0f;
    const void* m_pCacheBitmap = nullptr;  // the page bitmap the tiles show
    int m_nCacheSmoothing = -1;
    int m_nCacheScale = 0;                 // DisplayScale() of the tiles

    wxDECLARE_DYNAMIC_CLASS(CORVELImageEditorView);
    wxDECLARE_EVENT_TABLE();
};

// The scrolling window of the view; it forwards paint, size, key, wheel and
// mouse events to the view and its tools.
class CImageCanvas : public wxScrolledCanvas {
public:
    CImageCanvas(CORVELImageEditorView* view, wxWindow* parent);
    ~CImageCanvas() override;
    void DetachView() { m_pView = nullptr; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDpiChanged(wxDPIChangedEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    CORVELImageEditorView* m_pView;
    wxDECLARE_EVENT_TABLE();
};
