// Straighten Along a Line tool: a drag draws a line (through the toolkit's
// overlay) from the press while its end stays on the page; the release asks
// and straightens the page along it. The line starts 8 pixels right of and
// below the pointer's hot spot, where cursor 167 draws its pen.
#pragma once

#include "mouse_tool.h"

#include <wx/overlay.h>

class IToolHost;

// Client pixels from the pointer's hot spot to the line's end.
inline constexpr int DESKEW_LINE_OFFSET = 8;

class CDeskewLineTool : public IMouseTool {
public:
    explicit CDeskewLineTool(IToolHost& host);

    void OnPress(const wxPoint& client) override;
    void OnMove(const wxPoint& client, bool leftDown) override;
    void OnRelease(const wxPoint& client) override;
    void OnCaptureLost() override;
    void OnCanvasPainted() override;
    wxCursor GetCursor() const override { return m_cursor; }

private:
    void DrawLine();
    void EndLine();

    IToolHost& m_host;
    wxCursor m_cursor;
    wxOverlay m_overlay;
    int m_bLineStarted = 0;
    wxPoint m_ptAnchor;  // the line's start, client pixels
    wxPoint m_ptLast;    // its end
};
