// The image view's side of the mouse tools and their controller, carried out
// on the view, its canvas, its document and its shell; and the paste
// windows' side, which the arrow tool moves.
#pragma once

#include "paste_windows.h"
#include "tool_host.h"

class CORVELImageEditorView;

class CViewToolHost : public IToolHost, public IPasteListHost {
public:
    explicit CViewToolHost(CORVELImageEditorView& view) : m_view(view) {}

    CPageGeometry GetGeometry() override;
    wxWindow* GetCanvas() override;
    void ScrollToClamped(int x, int y) override;
    void ZoomStepAt(bool zoomIn, const wxPoint& client) override;
    void DropSelection() override;
    void SetSelection(const CSelectionRect& physical) override;
    void HideSelection() override;
    DeskewLineOutcome StraightenAlongLine(const wxPoint& anchor, const wxPoint& last) override;
    bool IsWorkCopyReady() override;
    CPageStore* GetPageStore() override;
    CEditHistory& GetHistory() override;
    CStrokeList& GetStrokes() override;
    void OnStrokesChanged(bool pictureChanged) override;
    bool EditEraserSettings(int& size, ColorRef& colour) override;
    void SetTool(int tool) override;
    void ShowContextMenu(const wxPoint& client) override;
    void TakeFocus() override;
    bool IsMultiSelection() override;
    bool PressPasteWindowAt(const wxPoint& client) override;
    void DragPasteWindowTo(const wxPoint& client) override;
    void EndPasteWindowDrag() override;

    // The paste windows.
    void OnCanvasMouse(wxMouseEvent& event) override;
    bool RunShortcut(const wxKeyEvent& key) override;

private:
    CORVELImageEditorView& m_view;  // owns this host
};
