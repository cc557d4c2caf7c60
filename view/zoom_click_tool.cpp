// Zoom In and Zoom Out tools: the step happens on the release, on the page.
#include "zoom_click_tool.h"

#include "resource_bundle.h"
#include "tool_host.h"

CZoomClickTool::CZoomClickTool(IToolHost& host, bool zoomIn)
    : m_host(host), m_bZoomIn(zoomIn), m_cursor(LoadResourceCursor(zoomIn ? CURSOR_ZOOM_IN : CURSOR_ZOOM_OUT)) {}

void CZoomClickTool::OnRelease(const wxPoint& client) {
    if (m_host.GetGeometry().IsOnPage(client)) m_host.ZoomStepAt(m_bZoomIn, client);
}
