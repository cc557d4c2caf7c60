// What the adjustment commands need of their dialogs: each runs one dialog
// modally on the current page (which it does not keep) and, when the user
// confirms it, hands back the choice. The view gives it, as it knows the
// dialogs; the commands never do. Tests give their own.
#pragma once

#include "kit_bitmap.h"
#include "tone_settings.h"

#include <functional>

class CPageImage;

// Straighten by angle: the angle as typed and the direction chosen.
struct CDeskewAngleChoice {
    bool bChanged = false;    // something changed since the dialog opened or its last Apply
    int nDirection = 0;       // 0: turned anticlockwise (the angle negated); 1: clockwise
    float fAngle = 0.0f;      // degrees, 1 to 10
};

// Size and resolution: the page's new size in pixels and its resolution.
struct CResolutionChoice {
    int nWidth = 0;   // pixels
    int nHeight = 0;  // pixels
    int nDpi = 0;     // dots per inch, both axes
};

// Trim: the part of the page to keep and whether to cut at all.
struct CTrimChoice {
    KitRect rect;             // page pixels
    bool bFits = false;       // the paper is smaller than the page
    bool bUseFrame = false;   // the frame was placed or moved, and not only pressed
};

class IAdjustmentDialogs {
public:
    virtual ~IAdjustmentDialogs() = default;

    // Each gives true when the dialog ended with OK, having filled choice.
    // apply turns the page at once by the signed angle in degrees (positive
    // clockwise), each time the dialog's Apply is pressed.
    virtual bool RunDeskewAngle(CPageImage& page, const std::function<void(float degrees)>& apply,
                                CDeskewAngleChoice& choice) = 0;
    virtual bool RunTone(CPageImage& page, CToneSettings& choice) = 0;
    // scene: 0 automatic enhancement, 1 to 4 the preset scenes.
    virtual bool RunScene(CPageImage& page, int& scene) = 0;
    virtual bool RunResolution(CPageImage& page, CResolutionChoice& choice) = 0;
    // amount: -1000 to 1000 in steps of 200.
    virtual bool RunSharpness(CPageImage& page, int& amount) = 0;
    virtual bool RunTrim(CPageImage& page, CTrimChoice& choice) = 0;
};
