// The image view's side of the mouse tools and of the paste windows.
#include "view_tool_host.h"

#include "image_view.h"
#include "tool_controller.h"
#include "view_shell.h"

#include <wx/window.h>

// Gives the mouse tools and the paste windows what they need from the view, fetched anew on each
// call. A paste window drag runs through press, move and end calls that reach the same
// CPasteWindows object, and this host keeps nothing of it in between. Mouse events that the paste
// windows pass back go on to the canvas, and shortcut keys go to the shell.
CPageGeometry CViewToolHost::GetGeometry() { return m_view.GetGeometry(); }

wxWindow* CViewToolHost::GetCanvas() { return m_view.GetCanvas(); }

void CViewToolHost::ScrollToClamped(int x, int y) { m_view.ScrollToClamped(x, y); }

void CViewToolHost::ZoomStepAt(bool zoomIn, const wxPoint& client) { m_view.ZoomStepAt(zoomIn, client); }

void CViewToolHost::DropSelection() { m_view.DropSelection(); }

void CViewToolHost::SetSelection(const CSelectionRect& physical) { m_view.SetSelection(physical); }

void CViewToolHost::HideSelection() { m_view.SetSelectionShown(false); }

DeskewLineOutcome CViewToolHost::StraightenAlongLine(const wxPoint& anchor, const wxPoint& last) {
    // Only the line's run and rise go on, not its place: from (10, 20) to (110, 25) the view gets
    // 100 and 5.
    return m_view.StraightenAlongLine(last.x - anchor.x, last.y - anchor.y);
}

bool CViewToolHost::IsWorkCopyReady() {
    IViewShell* shell = m_view.GetShell();
    return shell && shell->IsWorkCopyReady();
}

CPageStore* CViewToolHost::GetPageStore() { return m_view.GetPageStore(); }

CEditHistory& CViewToolHost::GetHistory() { return m_view.GetHistory(); }

CStrokeList& CViewToolHost::GetStrokes() { return m_view.GetStrokes(); }

void CViewToolHost::OnStrokesChanged(bool pictureChanged) { m_view.OnStrokesChanged(pictureChanged); }

bool CViewToolHost::EditEraserSettings(int& size, ColorRef& colour) { return m_view.EditEraserSettings(size, colour); }

void CViewToolHost::SetTool(int tool) { m_view.GetToolController().SetTool(tool); }

void CViewToolHost::ShowContextMenu(const wxPoint& client) { m_view.ShowContextMenu(client); }

void CViewToolHost::TakeFocus() {
    if (wxWindow* canvas = m_view.GetCanvas()) canvas->SetFocus();
}

bool CViewToolHost::IsMultiSelection() { return m_view.IsMultiSelection(); }

bool CViewToolHost::PressPasteWindowAt(const wxPoint& client) { return m_view.GetPasteWindows().PressAt(client); }

void CViewToolHost::DragPasteWindowTo(const wxPoint& client) { m_view.GetPasteWindows().DragTo(client); }

void CViewToolHost::EndPasteWindowDrag() { m_view.GetPasteWindows().EndDrag(); }

// The canvas's own handlers see the event, as if the window were not there.
void CViewToolHost::OnCanvasMouse(wxMouseEvent& event) {
    wxWindow* canvas = m_view.GetCanvas();
    if (!canvas) return;
    // Handlers that ask for the event's source must find the canvas. The position is passed as it
    // came, so it has to be in the canvas's client coordinates already.
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
}

// True also covers a shortcut whose command is disabled; false means that the key is no menu
// shortcut or that there is no shell.
bool CViewToolHost::RunShortcut(const wxKeyEvent& key) {
    IViewShell* shell = m_view.GetShell();
    return shell && shell->RunShortcut(key);
}
