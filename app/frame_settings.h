// Main frame settings of the Preferences key: the window placement record
// ("Window Placement", 44 bytes) and the thumbnail pane's visibility and width
// ("Show Thumbnail", "Thumbnail Width"), with the sequences that read them at
// start and write them on close. The frame applies them to its wx windows.
#pragma once

#include "control_bar_store.h"

#include <cstdint>
#include <vector>

inline constexpr const char* PREFERENCES_KEY = "SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\ORLIX\\Profile\\Preferences";

// Show commands of a placement.
inline constexpr uint32_t SW_SHOWNORMAL = 1;
inline constexpr uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr uint32_t SW_SHOWMAXIMIZED = 3;

// Width in pixels of the thumbnail pane when no stored width applies.
inline constexpr int32_t THUMBNAIL_DEFAULT_WIDTH = 150;

// A window's placement; positions and the normal rectangle in screen pixels.
struct WindowPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = SW_SHOWNORMAL;
    DockPoint ptMinPosition{-1, -1};
    DockPoint ptMaxPosition{-1, -1};
    DockRect rcNormalPosition;
    bool operator==(const WindowPlacement&) const = default;
};

// 11 little-endian 32-bit fields in the order above: 44 bytes.
std::vector<uint8_t> EncodeWindowPlacement(const WindowPlacement& placement);
// False (placement untouched) unless the record is exactly 44 bytes.
bool DecodeWindowPlacement(const std::vector<uint8_t>& bytes, WindowPlacement& placement);

// At start: the stored placement; false when there is none (the frame keeps its own).
bool LoadWindowPlacement(WindowPlacement& placement);

struct ThumbnailPaneSettings {
    bool shown = false;       // "Show Thumbnail" is 1
    int32_t widthPx = THUMBNAIL_DEFAULT_WIDTH;
};
// The pane host at creation: shown when "Show Thumbnail" is 1, and then with
// "Thumbnail Width" as its width (0 when that value is missing); else 150.
ThumbnailPaneSettings LoadThumbnailPaneSettings();

// On close, after the control bars: a placement other than maximised is stored
// as shown normally (a window closed minimised opens normally). Nothing is
// written when the Preferences key cannot be opened.
void SaveFrameSettings(const WindowPlacement& placement, bool thumbnailShown, uint32_t thumbnailWidthPx);
