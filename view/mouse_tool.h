// The mouse tools of the image view: their numbers (m_nTool values) and the
// interface each tool class gives the tool controller, which dispatches the
// canvas's left-button presses, moves and releases to the active tool.
// Points are client pixels of the canvas.
#pragma once

#include <wx/cursor.h>
#include <wx/gdicmn.h>

inline constexpr int TOOL_NONE = 0;
inline constexpr int TOOL_PAN = 1;
inline constexpr int TOOL_SELECT = 2;
inline constexpr int TOOL_ERASER = 3;
inline constexpr int TOOL_ZOOM_IN = 4;
inline constexpr int TOOL_ZOOM_OUT = 5;
inline constexpr int TOOL_DESKEW_LINE = 6;
inline constexpr int TOOL_COUNT = 7;

// Cursor resources of the bundle.
inline constexpr int CURSOR_ZOOM_IN = 159;
inline constexpr int CURSOR_ZOOM_OUT = 160;
inline constexpr int CURSOR_HAND_OPEN = 161;
inline constexpr int CURSOR_HAND_CLOSED = 162;
inline constexpr int CURSOR_SELECT = 165;
inline constexpr int CURSOR_DESKEW_LINE = 167;

class IMouseTool {
public:
    virtual ~IMouseTool() = default;
    // A left press on the page (the controller has checked that it is).
    virtual void OnPress(const wxPoint& client) = 0;
    // A move, with or without the left button held.
    virtual void OnMove(const wxPoint& client, bool leftDown) = 0;
    virtual void OnRelease(const wxPoint& client) = 0;
    // The mouse capture was taken away mid-drag: the drag ends without effect.
    virtual void OnCaptureLost() = 0;
    // The canvas was painted over whatever the tool drew on its overlay.
    virtual void OnCanvasPainted() = 0;
    // The pointer's shape over the page while the tool is active.
    virtual wxCursor GetCursor() const = 0;
};
