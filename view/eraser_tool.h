// Eraser tool: a press, the moves and the release paint one stroke of
// squares and wide lines in the eraser colour. The stroke is kept as points in
// image pixels, painted over its page by the view and burned into the page
// later; the eleventh stroke burns the oldest one into its page. The tool keeps
// the eraser's size and colour and its run-time cursor.
#pragma once

#include "mouse_tool.h"
#include "stroke_list.h"

class IToolHost;
struct CPageGeometry;

class CEraserTool : public IMouseTool {
public:
    explicit CEraserTool(IToolHost& host);

    void OnPress(const wxPoint& client) override;
    void OnMove(const wxPoint& client, bool leftDown) override;
    void OnRelease(const wxPoint& client) override;
    void OnCaptureLost() override;
    void OnCanvasPainted() override {}
    wxCursor GetCursor() const override { return m_cursor; }

    int GetSize() const { return m_nEraserSize; }
    ColorRef GetColour() const { return m_crEraserColor; }
    void SetSettings(int size, ColorRef colour);
    // The cursor for the size on screen at geometry's zoom.
    void RebuildCursor(const CPageGeometry& geometry);

private:
    // A square of the eraser's screen width centred on p; recorded when its
    // far corner lies on the page.
    void Dab(const wxPoint& client);
    // The stroke joins the list as one undo step; beyond the limit the
    // oldest stroke is burned into its page.
    void FinishStroke();
    void BurnOldestStroke(int currentPage);

    IToolHost& m_host;
    int m_nEraserSize = ERASER_DEFAULT_SIZE;     // screen pixels at actual size
    ColorRef m_crEraserColor = ERASER_DEFAULT_COLOR;
    wxCursor m_cursor;
    int m_bStrokeActive = 0;
    wxPoint m_ptAnchor;  // the stroke's last point, client pixels
    wxPoint m_ptLast;
};
