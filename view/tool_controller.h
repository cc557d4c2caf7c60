// The tool state machine of the image view: the active tool (m_nTool) and
// the one last chosen (m_nChosenTool), the suspension of the tool while the
// pointer is off the page, the dispatch of the canvas's mouse events to the
// tool classes, the pointer's shape, the context menu, and the Tools
// commands with their check marks (which follow the chosen tool).
#pragma once

#include "mouse_tool.h"

#include <array>
#include <memory>

class CEraserTool;
class IToolHost;
struct CPageGeometry;

class CToolController {
public:
    explicit CToolController(IToolHost& host);
    ~CToolController();
    CToolController(const CToolController&) = delete;
    CToolController& operator=(const CToolController&) = delete;

    // The canvas's mouse events, client pixels.
    void OnLeftDown(const wxPoint& client);
    void OnMotion(const wxPoint& client, bool leftDown);
    void OnLeftUp(const wxPoint& client);
    void OnRightDown(const wxPoint& client);
    void OnCaptureLost();
    // After every paint of the canvas: the active tool draws its overlay again.
    void OnCanvasPainted();

    // The Tools commands (ID_TOOL_NONE, ID_TOOL_PAN, ID_TOOL_SELECT,
    // ID_TOOL_DESKEW_LINE, ID_TOOL_ERASER, ID_TOOL_ERASER_SETTINGS) and their state.
    void RunToolCommand(int commandId);
    bool IsToolCommandChecked(int commandId) const;
    bool IsToolCommandEnabled(int commandId);

    // Both the active and the chosen tool.
    void SetTool(int tool);
    int GetTool() const { return m_nTool; }
    int GetChosenTool() const { return m_nChosenTool; }
    // Every relayout: the eraser's cursor follows the zoom; cancelTool puts the tool away.
    void OnRelayout(const CPageGeometry& geometry, bool cancelTool);

    CEraserTool& GetEraser() { return *m_pEraser; }

private:
    void ActivateEraser();
    IMouseTool* Tool(int tool) const;
    // The canvas shows the active tool's pointer, or its own without a tool.
    void ShowCursor();

    IToolHost& m_host;
    std::array<std::unique_ptr<IMouseTool>, TOOL_COUNT> m_tools;  // none for TOOL_NONE
    CEraserTool* m_pEraser;   // one of m_tools
    int m_nTool = TOOL_NONE;
    int m_nChosenTool = TOOL_NONE;
    int m_bToolSuspended = 0;
    int m_bButtonDown = 0;    // a left press landed on the page
};
