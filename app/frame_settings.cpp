// Main frame settings: the placement record and the Preferences sequences.
#include "frame_settings.h"

#include "little_endian.h"
#include "registry_key.h"

namespace {

// 11 fields of 4 bytes; the decoder accepts exactly this size.
constexpr size_t kPlacementBytes = 44;

}  // namespace

std::vector<uint8_t> EncodeWindowPlacement(const WindowPlacement& p) {
    std::vector<uint8_t> out;
    out.reserve(kPlacementBytes);
    // The order of this list is the record layout that DecodeWindowPlacement reads by offset:
    // rcNormalPosition.left is the eighth value and so lies at offset 28.
    for (uint32_t v : {p.length, p.flags, p.showCmd, uint32_t(p.ptMinPosition.x), uint32_t(p.ptMinPosition.y),
                       uint32_t(p.ptMaxPosition.x), uint32_t(p.ptMaxPosition.y), uint32_t(p.rcNormalPosition.left),
                       uint32_t(p.rcNormalPosition.top), uint32_t(p.rcNormalPosition.right),
                       uint32_t(p.rcNormalPosition.bottom)})
        AppendLe32(out, v);
    return out;
}

bool DecodeWindowPlacement(const std::vector<uint8_t>& bytes, WindowPlacement& p) {
    // The exact size is checked before p is touched, so every offset below is in range and a
    // refused record changes nothing.
    if (bytes.size() != kPlacementBytes) return false;
    p.length = ReadLe32(&bytes[0]);
    p.flags = ReadLe32(&bytes[4]);
    p.showCmd = ReadLe32(&bytes[8]);
    p.ptMinPosition = {ReadLe32Signed(&bytes[12]), ReadLe32Signed(&bytes[16])};
    p.ptMaxPosition = {ReadLe32Signed(&bytes[20]), ReadLe32Signed(&bytes[24])};
    p.rcNormalPosition = {ReadLe32Signed(&bytes[28]), ReadLe32Signed(&bytes[32]), ReadLe32Signed(&bytes[36]),
                          ReadLe32Signed(&bytes[40])};
    return true;
}

bool LoadWindowPlacement(WindowPlacement& placement) {
    std::vector<uint8_t> bytes;
    // The value is read only if the key opened. Close runs in either case, and decoding waits
    // until both steps succeeded.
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
        // The width is looked up only for a visible pane. If the value is missing, width keeps its
        // 0 and becomes the pane's width below.
        if (show == 1) theRegistry.ReadDword(width, "Thumbnail Width", false);
    }
    theRegistry.Close();
    settings.shown = show == 1;
    // A hidden pane keeps THUMBNAIL_DEFAULT_WIDTH from the struct's defaults.
    if (settings.shown) settings.widthPx = int32_t(width);
    return settings;
}

void SaveFrameSettings(const WindowPlacement& placement, bool thumbnailShown, uint32_t thumbnailWidthPx) {
    if (!theRegistry.Open(REG_ROOT_CURRENT_USER, PREFERENCES_KEY)) return;
    // Works on a copy so that the length and show command can be set for storage without changing
    // the caller's placement.
    WindowPlacement stored = placement;
    stored.length = kPlacementBytes;
    // Every state but maximised collapses to normal: 3 stays 3, while 2 (minimised) is stored as
    // 1.
    if (stored.showCmd != SW_SHOWMAXIMIZED) stored.showCmd = SW_SHOWNORMAL;
    theRegistry.WriteDword(thumbnailShown ? 1 : 0, "Show Thumbnail", false);
    theRegistry.WriteDword(thumbnailWidthPx, "Thumbnail Width", false);
    // Encoded after the changes to stored. This write is the last of the three and the one that
    // passes true as its final argument.
    const std::vector<uint8_t> bytes = EncodeWindowPlacement(stored);
    theRegistry.WriteBinary(bytes.data(), bytes.size(), "Window Placement", true);
    theRegistry.Close();
}
