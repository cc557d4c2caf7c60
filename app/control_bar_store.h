// Control-bar state in the registry: the "Summary" record and one "Bar%d"
// record per toolbar or status bar, as binary values of a profile key, with
// their encoding, decoding and the load/save sequences. The frame turns the
// bar infos into wxWidgets toolbars and back; nothing here touches a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DockPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const DockPoint&) const = default;
};

struct DockRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const DockRect&) const = default;
};

// One bar's layout; the defaults are those of a bar without a record.
// Positions and rectangles are in screen pixels.
struct CControlBarInfo {
    uint32_t m_nBarId = 0;                // 0: no bar (the record did not load)
    int32_t m_bVisible = 1;
    int32_t m_bHorizontal = 1;
    int32_t m_bFloating = 0;
    DockPoint m_ptPosition{-1, -1};
    int32_t m_nRecentWidth = 32767;       // most recent width of a dynamic bar
    int32_t m_bDocking = 0;               // has a dock context
    uint32_t m_nRecentDockBarId = 0;
    DockRect m_rcRecentDock;
    uint32_t m_nRecentFloatStyle = 0;
    DockPoint m_ptRecentFloat;
    std::vector<uint32_t> m_barIds;       // bars this (dock) bar holds, in order
    bool m_bDockBar = false;              // not stored: the frame says which bars are dock bars
    bool operator==(const CControlBarInfo&) const = default;
};

// "Summary": the number of bar records and the screen size (pixels) at saving.
struct DockSummary {
    int32_t barCount = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

// Bar record: 17 little-endian 32-bit fields, the contained bar IDs only when
// there are two or more; 72 bytes without IDs, else 68 + 4 x count.
std::vector<uint8_t> EncodeBarRecord(const CControlBarInfo& info);
// False (info untouched) for a record too short for its fields or its ID count.
bool DecodeBarRecord(const std::vector<uint8_t>& bytes, CControlBarInfo& info);
std::vector<uint8_t> EncodeSummary(const DockSummary& summary);
// False for a record of the wrong size or with a count outside 0..DOCK_MAX_BARS.
bool DecodeSummary(const std::vector<uint8_t>& bytes, DockSummary& summary);

// A frame has a handful of bars; a larger count is a damaged record.
inline constexpr int32_t DOCK_MAX_BARS = 256;

// The current screen and window-frame metrics (pixels) that loading adapts to.
struct DockScreenMetrics {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t frameWidth = 0;          // sizing border width of a floating frame
    int32_t frameHeight = 0;         // sizing border height of a floating frame
    int32_t smallCaptionHeight = 0;  // caption height of a floating toolbar frame
};

// Loads or saves one bar record of the open profile key of theRegistry.
class CRegControlBarInfo {
public:
    // Sets the defaults, then takes the record "Bar<index>" when it reads.
    // True when the record was read.
    static bool LoadState(int index, bool closeAfter, CControlBarInfo& info);
    static bool SaveState(int index, const CControlBarInfo& info);
};

// The control-bar state under "SOFTWARE\TALVERIN\Harrowdene\HRD\ORLIX\Profile\<profile>".
class CRegDockState {
public:
    std::vector<CControlBarInfo> m_arrBarInfo;
    int32_t m_nScreenWidth = 0;   // screen size (pixels) the positions refer to
    int32_t m_nScreenHeight = 0;

    // Replaces the bar infos with the stored ones, adapted to the current screen.
    void LoadState(const std::string& profileName, const DockScreenMetrics& current);
    // Writes every bar that differs from a plain docked bar, then the summary.
    void SaveState(const std::string& profileName) const;

    // A bar info counts as loaded when its bar ID is not 0.
    static bool IsLoaded(const CControlBarInfo& info) { return info.m_nBarId != 0; }
    static std::string ProfileKey(const std::string& profileName);
};
