// What the image view announces: zoom, page and selection changes, and the
// progress of long commands. The main frame (zoom box, status bar) and the
// thumbnail pane listen; the view never asks them.
#pragma once

#include <string>

class IViewListener {
public:
    virtual ~IViewListener() = default;
    // The zoom changed: percent of the page's pixels per screen pixel (100 at
    // 1:1), in mode (ZOOM_*).
    virtual void OnZoomChanged(float percent, int mode) = 0;
    // Page (a page-store index) became current, or its picture changed.
    virtual void OnPageChanged(int page, bool pictureChanged) = 0;
    // The selection rectangle was shown or hidden.
    virtual void OnSelectionChanged(bool shown) = 0;
    // A long command's progress line ("page 3 of 12"); empty when it ended.
    // The listener shows it at once: the command holds the event loop.
    virtual void OnProgress(const std::string& text) = 0;
};
