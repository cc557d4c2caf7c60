// Select tool: dragging draws a rubber band (through the toolkit's overlay,
// never into the page's paint) from the press to the last point on the page,
// so that the band stops at the page's edge; the release makes it the
// selection rectangle, normalised, in physical units.
#pragma once

#include "mouse_tool.h"

#include <wx/overlay.h>

class IToolHost;

class CSelectTool : public IMouseTool {
public:
    explicit CSelectTool(IToolHost& host);

    void OnPress(const wxPoint& client) override;
    void OnMove(const wxPoint& client, bool leftDown) override;
    void OnRelease(const wxPoint& client) override;
    void OnCaptureLost() override;
    void OnCanvasPainted() override;
    wxCursor GetCursor() const override { return m_cursor; }

private:
    void DrawBand();
    void EndBand();

    IToolHost& m_host;
    wxCursor m_cursor;
    wxOverlay m_overlay;
    int m_bBandActive = 0;
    wxPoint m_ptAnchor;  // the press, client pixels
    wxPoint m_ptLast;    // the band's last corner on the page, client pixels
};
