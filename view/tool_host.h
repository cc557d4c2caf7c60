// What the mouse tools and their controller need of the image view: where
// the page lies, the canvas they capture the mouse of and draw their rubber
// bands on, scrolling and zoom steps, the selection rectangle, the
// straightening along a line, the eraser's strokes with the page store and the
// history, the eraser settings dialog and the context menu. The view gives it.
#pragma once

#include "deskew_line_command.h"
#include "page_command_host.h"
#include "page_geometry.h"
#include "stroke_list.h"

class CEditHistory;
class CPageStore;
class wxWindow;

class IToolHost {
public:
    virtual ~IToolHost() = default;

    virtual CPageGeometry GetGeometry() = 0;
    // The canvas: mouse capture, cursor, rubber bands (through its overlay), repaints.
    virtual wxWindow* GetCanvas() = 0;
    virtual void ScrollToClamped(int x, int y) = 0;   // content pixels
    // One preset zoom step in or out that keeps the clicked point in sight.
    virtual void ZoomStepAt(bool zoomIn, const wxPoint& client) = 0;

    // The selection rectangle: dropped while a new one is drawn, then set
    // (physical units, normalised).
    virtual void DropSelection() = 0;
    virtual void SetSelection(const CSelectionRect& physical) = 0;
    // Hides the rectangle (it is kept while a new one is not drawn).
    virtual void HideSelection() = 0;

    // Asks and straightens the page along the line from anchor to last (client pixels).
    virtual DeskewLineOutcome StraightenAlongLine(const wxPoint& anchor, const wxPoint& last) = 0;

    virtual bool IsWorkCopyReady() = 0;
    virtual CPageStore* GetPageStore() = 0;
    virtual CEditHistory& GetHistory() = 0;
    virtual CStrokeList& GetStrokes() = 0;
    // A stroke was added: the current page's edit counter and the display
    // follow; pictureChanged: a page was burned into (and the current one
    // perhaps read afresh).
    virtual void OnStrokesChanged(bool pictureChanged) = 0;
    // The eraser settings dialog with the current values; false on Cancel.
    virtual bool EditEraserSettings(int& size, ColorRef& colour) = 0;

    // Makes tool (TOOL_*) the active and the chosen tool.
    virtual void SetTool(int tool) = 0;
    // The context menu at client, through the main window's command routing.
    virtual void ShowContextMenu(const wxPoint& client) = 0;
    // The view takes the keyboard focus.
    virtual void TakeFocus() = 0;
    // The arrow tool on a paste window: a press starts moving the visible
    // window under client (false when there is none), moves follow the
    // pointer, the release ends it.
    virtual bool PressPasteWindowAt(const wxPoint& client) = 0;
    virtual void DragPasteWindowTo(const wxPoint& client) = 0;
    virtual void EndPasteWindowDrag() = 0;
    // Two or more pages are selected.
    virtual bool IsMultiSelection() = 0;
};
