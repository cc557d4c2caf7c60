// The tool state machine and the Tools commands. Leaving the page suspends
// the tool (the arrow is in force there) unless a button is down; coming
// back over the page restores it.
#include "tool_controller.h"

#include "command_ids.h"
#include "deskew_line_tool.h"
#include "eraser_tool.h"
#include "pan_tool.h"
#include "report_result.h"
#include "select_tool.h"
#include "tool_host.h"
#include "zoom_click_tool.h"

#include <wx/window.h>

// Passes the canvas's mouse events to one tool object per kind, picked by the active tool number.
// A second number remembers the chosen tool: when the pointer leaves the page, OnMotion sets only
// the active one to TOOL_NONE, and the next motion or press on the page copies the chosen one
// back. A held button blocks this suspension, so a drag keeps its tool beyond the page's edge.
// Tool commands end in SetTool, which makes both numbers equal and clears the flags.
CToolController::CToolController(IToolHost& host) : m_host(host) {
    auto eraser = std::make_unique<CEraserTool>(host);
    // Taken before the move below, because m_tools knows its entries only as IMouseTool. The array
    // owns the eraser, so the pointer lives as long as the controller.
    m_pEraser = eraser.get();
    m_tools[TOOL_PAN] = std::make_unique<CPanTool>(host);
    m_tools[TOOL_SELECT] = std::make_unique<CSelectTool>(host);
    m_tools[TOOL_ERASER] = std::move(eraser);
    m_tools[TOOL_ZOOM_IN] = std::make_unique<CZoomClickTool>(host, true);
    m_tools[TOOL_ZOOM_OUT] = std::make_unique<CZoomClickTool>(host, false);
    m_tools[TOOL_DESKEW_LINE] = std::make_unique<CDeskewLineTool>(host);
}

CToolController::~CToolController() = default;

// Null stands for the arrow: TOOL_NONE and numbers out of range both give it, so callers test the
// result before use.
IMouseTool* CToolController::Tool(int tool) const {
    return tool > TOOL_NONE && tool < TOOL_COUNT ? m_tools[size_t(tool)].get() : nullptr;
}

void CToolController::ShowCursor() {
    const IMouseTool* tool = Tool(m_nTool);
    m_host.GetCanvas()->SetCursor(tool ? tool->GetCursor() : wxNullCursor);
}

void CToolController::SetTool(int tool) {
    // With the pointer off the page the new tool is in force at first; the next motion there
    // suspends it.
    m_nTool = m_nChosenTool = tool;
    m_bToolSuspended = 0;
    m_bButtonDown = 0;
    ShowCursor();
}

void CToolController::OnLeftDown(const wxPoint& client) {
    if (!m_host.GetGeometry().IsOnPage(client)) return;
    m_bButtonDown = 1;
    // A press can arrive before any motion over the page has restored a suspended tool, so it is
    // restored here, ahead of OnPress.
    if (m_nTool != m_nChosenTool) {
        m_nTool = m_nChosenTool;
        ShowCursor();
    }
    // Paste windows react to a press only when no tool is active.
    if (IMouseTool* tool = Tool(m_nTool))
        tool->OnPress(client);
    else if (!m_host.PressPasteWindowAt(client))
        m_host.TakeFocus();
}

void CToolController::OnMotion(const wxPoint& client, bool leftDown) {
    // A release the canvas did not see (outside it, without capture) ended the press.
    if (!leftDown) m_bButtonDown = 0;
    const bool onPage = m_host.GetGeometry().IsOnPage(client);
    if (!onPage && m_nTool != TOOL_NONE && !m_bToolSuspended && !m_bButtonDown) {
        m_bToolSuspended = 1;
        // With Pan active this leaves m_nTool at TOOL_NONE and m_nChosenTool at TOOL_PAN, so the
        // menu's check mark stays on Pan.
        m_nChosenTool = m_nTool;
        m_nTool = TOOL_NONE;
        ShowCursor();
    } else if (onPage) {
        m_bToolSuspended = 0;
        if (m_nTool != m_nChosenTool) {
            m_nTool = m_nChosenTool;
            ShowCursor();
        }
    }
    // Runs after the switch above: a tool just restored gets this same motion, a tool just
    // suspended does not.
    if (IMouseTool* tool = Tool(m_nTool)) tool->OnMove(client, leftDown);
    // Only a window pressed with the arrow tool is being dragged.
    m_host.DragPasteWindowTo(client);
}

void CToolController::OnLeftUp(const wxPoint& client) {
    m_bButtonDown = 0;
    m_host.EndPasteWindowDrag();
    // A press on the page prevents suspension, so the release reaches the tool that got the press,
    // wherever the pointer is, unless SetTool came between.
    if (IMouseTool* tool = Tool(m_nTool)) tool->OnRelease(client);
}

void CToolController::OnRightDown(const wxPoint& client) {
    if (m_host.GetGeometry().IsOnPage(client)) m_host.ShowContextMenu(client);
}

// No release follows a lost capture, so the press is ended here. The tool is told separately from
// OnRelease so that it can abandon its drag: the select tool drops its band without setting a
// selection.
void CToolController::OnCaptureLost() {
    m_bButtonDown = 0;
    m_host.EndPasteWindowDrag();
    if (IMouseTool* tool = Tool(m_nTool)) tool->OnCaptureLost();
}

void CToolController::OnCanvasPainted() {
    if (IMouseTool* tool = Tool(m_nTool)) tool->OnCanvasPainted();
}

void CToolController::OnRelayout(const CPageGeometry& geometry, bool cancelTool) {
    // A suspended eraser is rebuilt too, so its cursor fits the zoom when the pointer returns;
    // until then ShowCursor keeps the arrow.
    if (m_nTool == TOOL_ERASER || m_nChosenTool == TOOL_ERASER) {
        m_pEraser->RebuildCursor(geometry);
        ShowCursor();
    }
    // Skipped when the arrow is already in force, as SetTool would also clear m_bButtonDown.
    if (cancelTool && (m_nTool != TOOL_NONE || m_nChosenTool != TOOL_NONE)) SetTool(TOOL_NONE);
}

void CToolController::ActivateEraser() {
    if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
    m_host.HideSelection();
    // Must come before SetTool, which shows the tool's cursor at once.
    m_pEraser->RebuildCursor(m_host.GetGeometry());
    SetTool(TOOL_ERASER);
}

void CToolController::RunToolCommand(int commandId) {
    switch (commandId) {
        case ID_TOOL_NONE:
            SetTool(TOOL_NONE);
            m_host.DropSelection();
            break;
        case ID_TOOL_PAN:
            m_host.DropSelection();
            SetTool(TOOL_PAN);
            break;
        case ID_TOOL_SELECT:
            // The old rectangle stays for now; the select tool drops it at the next press.
            SetTool(TOOL_SELECT);
            break;
        case ID_TOOL_DESKEW_LINE:
            // Leaving here keeps the previous tool and the selection.
            if (!CheckWorkCopyReady(m_host.IsWorkCopyReady())) return;
            m_host.DropSelection();
            SetTool(TOOL_DESKEW_LINE);
            break;
        case ID_TOOL_ERASER:
            ActivateEraser();
            break;
        case ID_TOOL_ERASER_SETTINGS: {
            int size = m_pEraser->GetSize();
            ColorRef colour = m_pEraser->GetColour();
            if (!m_host.EditEraserSettings(size, colour)) return;
            // Stored before ActivateEraser, which builds the cursor from them; they are kept even
            // if the work copy is not ready and the tool does not change.
            m_pEraser->SetSettings(size, colour);
            ActivateEraser();
            break;
        }
        default:
            break;
    }
}

bool CToolController::IsToolCommandChecked(int commandId) const {
    switch (commandId) {
        case ID_TOOL_NONE: return m_nChosenTool == TOOL_NONE;
        case ID_TOOL_PAN: return m_nChosenTool == TOOL_PAN;
        case ID_TOOL_SELECT: return m_nChosenTool == TOOL_SELECT;
        case ID_TOOL_DESKEW_LINE: return m_nChosenTool == TOOL_DESKEW_LINE;
        case ID_TOOL_ERASER: return m_nChosenTool == TOOL_ERASER;
        case ID_TOOL_ZOOM_IN: return m_nChosenTool == TOOL_ZOOM_IN;
        case ID_TOOL_ZOOM_OUT: return m_nChosenTool == TOOL_ZOOM_OUT;
        // ID_TOOL_ERASER_SETTINGS ends here: it opens a dialog and has no check mark of its own.
        default: return false;
    }
}

bool CToolController::IsToolCommandEnabled(int commandId) {
    // The host is asked only about the deskew line; other ids, unknown ones included, count as
    // enabled.
    return commandId != ID_TOOL_DESKEW_LINE || !m_host.IsMultiSelection();
}
