// Where the current page lies in the image view, and the conversions the
// mouse tools and the stroke painting need between client pixels (the
// canvas), content pixels (client plus scroll position), physical units
// (content / (zoom / k): screen pixels at the page's true size) and image
// pixels (the page bitmap's own). Every float-to-integer conversion truncates
// toward zero.
#pragma once

#include <wx/gdicmn.h>

struct CPageGeometry {
    bool hasPage = false;
    int page = -1;            // page-store index of the page shown
    float zoom = 1.0f;        // m_fZoom
    float k = 1.0f;           // actual-size factor: the smaller screen-dpi-to-image-dpi ratio
    float pw = 0, ph = 0;     // physical-size extent: screen pixels at the page's true size
    double scaleX = 1.0;      // content pixels per image pixel, horizontally
    double scaleY = 1.0;      // and vertically (equal for square pixels on an even screen)
    wxPoint scroll;           // scroll position, content pixels
    wxSize content;           // the page's displayed size, content pixels

    // The page hit test: the point, in client pixels, lies on the page.
    bool IsOnPage(const wxPoint& client) const {
        if (!hasPage || zoom <= 0) return false;
        const float s = zoom / k;
        const float x = float(client.x + scroll.x) / s, y = float(client.y + scroll.y) / s;
        return x >= 0 && x < pw && y >= 0 && y < ph;
    }
    // Client pixels to physical units (selection rectangle).
    wxPoint ClientToPhysical(const wxPoint& client) const {
        const float s = zoom / k;
        return wxPoint(int(float(client.x + scroll.x) / s), int(float(client.y + scroll.y) / s));
    }
    // Physical units to client pixels.
    wxPoint PhysicalToClient(const wxPoint& physical) const {
        const float s = zoom / k;
        return wxPoint(int(float(physical.x) * s) - scroll.x, int(float(physical.y) * s) - scroll.y);
    }
    // Client pixels to image pixels (eraser points).
    wxPoint ClientToImage(const wxPoint& client) const {
        return wxPoint(int(double(client.x + scroll.x) / scaleX), int(double(client.y + scroll.y) / scaleY));
    }
    // Image pixels to client pixels.
    wxPoint ImageToClient(const wxPoint& image) const {
        return wxPoint(int(double(image.x) * scaleX) - scroll.x, int(double(image.y) * scaleY) - scroll.y);
    }
    // The page's displayed rectangle in client pixels.
    wxRect PageRect() const { return wxRect(-scroll.x, -scroll.y, content.x, content.y); }
    // Screen pixels that an eraser of size (screen pixels at actual size) covers: truncate(zoom / k * size).
    int ScreenEraserWidth(int size) const { return int(zoom / k * float(size)); }
};
