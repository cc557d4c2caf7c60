// Main frame settings: the placement record and the Preferences sequences.
#include "frame_settings.h"

#include "registry_key.h"

namespace {

constexpr size_t kPlacementBytes = 44;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t offset) {
    return uint32_t(in[offset]) | uint32_t(in[offset + 1]) << 8 | uint32_t(in[offset + 2]) << 16 |
           uint32_t(in[offset + 3]) << 24;
}

int32_t GetInt(const std::vector<uint8_t>& in, size_t offset) { return int32_t(Get32(in, offset)); }

}  // namespace

std::vector<uint8_t> EncodeWindowPlacement(const WindowPlacement& p) {
    std::vector<uint8_t> out;
    out.reserve(kPlacementBytes);
    for (uint32_t v : {p.length, p.flags, p.showCmd, uint32_t(p.ptMinPosition.x), uint32_t(p.ptMinPosition.y),
                       uint32_t(p.ptMaxPosition.x), uint32_t(p.ptMaxPosition.y), uint32_t(p.rcNormalPosition.left),
                       uint32_t(p.rcNormalPosition.top), uint32_t(p.rcNormalPosition.right),
                       uint32_t(p.rcNormalPosition.bottom)})
        Put32(out, v);
    return out;
}

bool DecodeWindowPlacement(const std::vector<uint8_t>& bytes, WindowPlacement& p) {
    if (bytes.size() != kPlacementBytes) return false;
    p.length = Get32(bytes, 0);
    p.flags = Get32(bytes, 4);
    p.showCmd = Get32(bytes, 8);
    p.ptMinPosition = {GetInt(bytes, 12), GetInt(bytes, 16)};
    p.ptMaxPosition = {GetInt(bytes, 20), GetInt(bytes, 24)};
    p.rcNormalPosition = {GetInt(bytes, 28), GetInt(bytes, 32), GetInt(bytes, 36), GetInt(bytes, 40)};
    return true;
}

bool LoadWindowPlacement(WindowPlacement& placement) {
    std::vector<uint8_t> bytes;
    const bool read = theRegistry.Open(REG_ROOT_CURRENT_USER, PREFERENCES_KEY) &&
                      theRegistry.ReadBinary(bytes, "Window Placement", true);
    theRegistry.Close();
    return read && DecodeWindowPlacement(bytes, placement);
}

ThumbnailPaneSettings LoadThumbnailPaneSettings() {
    ThumbnailPaneSettings settings;
    uint32_t show = 0;
    uint32_t width = 0;
    if (theRegistry.Open(REG_ROOT_CURRENT_USER, PREFERENCES_KEY)) {
        theRegistry.ReadDword(show, "Show Thumbnail", false);
        if (show == 1) theRegistry.ReadDword(width, "Thumbnail Width", false);
    }
    theRegistry.Close();
    settings.shown = show == 1;
    if (settings.shown) settings.widthPx = int32_t(width);
    return settings;
}

void SaveFrameSettings(const WindowPlacement& placement, bool thumbnailShown, uint32_t thumbnailWidthPx) {
    if (!theRegistry.Open(REG_ROOT_CURRENT_USER, PREFERENCES_KEY)) return;
    WindowPlacement stored = placement;
    stored.length = kPlacementBytes;
    if (stored.showCmd != SW_SHOWMAXIMIZED) stored.showCmd = SW_SHOWNORMAL;
    theRegistry.WriteDword(thumbnailShown ? 1 : 0, "Show Thumbnail", false);
    theRegistry.WriteDword(thumbnailWidthPx, "Thumbnail Width", false);
    const std::vector<uint8_t> bytes = EncodeWindowPlacement(stored);
    theRegistry.WriteBinary(bytes.data(), bytes.size(), "Window Placement", true);
    theRegistry.Close();
}
