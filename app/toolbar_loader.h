// Builds a dockable toolbar from its layout resource and its three bitmap
// strips (normal, hot, disabled) in the resource bundle: one 24-pixel-wide
// image per button, in layout order, with RGB(221, 221, 221) as the mask;
// with the strips drawn at twice the size ("<id>@2x"), each button carries
// both, and a screen of scale 2 shows the larger art.
// Buttons without an image of the bundle get the toolkit's default image.
#pragma once

#include "resource_bundle.h"

#include <wx/aui/auibar.h>

#include <functional>

struct ToolbarResource {
    int layoutId;        // toolbar layout, also the bar's id
    int normalBitmapId;
    int hotBitmapId;
    int disabledBitmapId;
    int captionStringId; // shown when the bar floats
};

inline constexpr int TOOLBAR_IMAGE_WIDTH = 24;  // pixels

// Result of LoadToolbarButtons.
enum class ToolbarLoadResult {
    Loaded,
    NoLayout,    // the layout is missing: the bar stays without buttons
    NoBitmaps,   // the normal strip is missing: buttons show default images
};

// Adds the layout's buttons and separators to bar; a Control item is handed
// to placeControl, which adds the control itself.
ToolbarLoadResult LoadToolbarButtons(wxAuiToolBar& bar, const ToolbarResource& resource,
                                     const std::function<void(const ToolbarLayoutItem&)>& placeControl);

// The toolbar style every bar of the frame uses.
inline constexpr long FRAME_TOOLBAR_STYLE = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_HORZ_LAYOUT;
