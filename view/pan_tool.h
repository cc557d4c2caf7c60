// Pan tool: dragging the page scrolls it under the pointer, with the open
// hand over the page and the closed hand while dragging.
#pragma once

#include "mouse_tool.h"

class IToolHost;

class CPanTool : public IMouseTool {
public:
    explicit CPanTool(IToolHost& host);

    void OnPress(const wxPoint& client) override;
    void OnMove(const wxPoint& client, bool leftDown) override;
    void OnRelease(const wxPoint& client) override;
    void OnCaptureLost() override;
    void OnCanvasPainted() override {}
    wxCursor GetCursor() const override;

private:
    IToolHost& m_host;
    wxCursor m_open, m_closed;
    int m_bPanning = 0;
    wxPoint m_ptPanScroll;  // scroll position at the press, content pixels
    wxPoint m_ptPanMouse;   // the press, client pixels
};
