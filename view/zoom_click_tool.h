// Zoom In and Zoom Out tools: a click on the page zooms one preset step,
// keeping the clicked point of the page in sight.
#pragma once

#include "mouse_tool.h"

class IToolHost;

class CZoomClickTool : public IMouseTool {
public:
    CZoomClickTool(IToolHost& host, bool zoomIn);

    void OnPress(const wxPoint&) override {}
    void OnMove(const wxPoint&, bool) override {}
    void OnRelease(const wxPoint& client) override;
    void OnCaptureLost() override {}
    void OnCanvasPainted() override {}
    wxCursor GetCursor() const override { return m_cursor; }

private:
    IToolHost& m_host;
    bool m_bZoomIn;
    wxCursor m_cursor;
};
