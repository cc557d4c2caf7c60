// Control-bar records: byte layout and the load/save sequences over theRegistry.
#include "control_bar_store.h"

#include "registry_key.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kBarFieldsBytes = 68;  // the 17 fixed fields
constexpr size_t kBarMinBytes = 72;
constexpr size_t kSummaryBytes = 12;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t offset) {
    return uint32_t(in[offset]) | uint32_t(in[offset + 1]) << 8 | uint32_t(in[offset + 2]) << 16 |
           uint32_t(in[offset + 3]) << 24;
}

int32_t GetInt(const std::vector<uint8_t>& in, size_t offset) { return int32_t(Get32(in, offset)); }

std::string BarValueName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Bar%d", index);
    return name;
}

// value x new / old, rounded half away from zero, in 64 bits.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    const int64_t product = int64_t(value) * numerator;
    const int64_t half = (denominator < 0 ? -int64_t(denominator) : denominator) / 2;
    const int64_t rounded = ((product < 0) != (denominator < 0)) ? product - half : product + half;
    return int32_t(rounded / denominator);
}

// Moves saved screen positions onto the current screen in proportion to the
// two screen sizes; idle when either size is unknown or the sizes agree.
class ScreenScaling {
public:
    ScreenScaling(int32_t savedWidth, int32_t savedHeight, const DockScreenMetrics& current)
        : m_savedWidth(savedWidth), m_savedHeight(savedHeight), m_current(current),
          m_active(savedWidth != 0 && savedHeight != 0 && current.screenWidth != 0 && current.screenHeight != 0 &&
                   (savedWidth != current.screenWidth || savedHeight != current.screenHeight)) {}

    void ScalePoint(DockPoint& p) const {
        if (!m_active) return;
        p.x = MulDiv(p.x, m_current.screenWidth, m_savedWidth);
        p.y = MulDiv(p.y, m_current.screenHeight, m_savedHeight);
    }
    // The rectangle moves with its top-left corner and keeps its size.
    void ScaleRectPosition(DockRect& r) const {
        DockPoint corner{r.left, r.top};
        ScalePoint(corner);
        r.right += corner.x - r.left;
        r.bottom += corner.y - r.top;
        r.left = corner.x;
        r.top = corner.y;
    }

private:
    int32_t m_savedWidth;
    int32_t m_savedHeight;
    DockScreenMetrics m_current;
    bool m_active;
};

}  // namespace

std::vector<uint8_t> EncodeBarRecord(const CControlBarInfo& info) {
    std::vector<uint8_t> out;
    out.reserve(kBarMinBytes + 4 * info.m_barIds.size());
    Put32(out, info.m_nBarId);
    Put32(out, uint32_t(info.m_bVisible));
    Put32(out, uint32_t(info.m_bHorizontal));
    Put32(out, uint32_t(info.m_bFloating));
    Put32(out, uint32_t(info.m_ptPosition.x));
    Put32(out, uint32_t(info.m_ptPosition.y));
    Put32(out, uint32_t(info.m_nRecentWidth));
    Put32(out, uint32_t(info.m_bDocking));
    Put32(out, info.m_nRecentDockBarId);
    Put32(out, uint32_t(info.m_rcRecentDock.left));
    Put32(out, uint32_t(info.m_rcRecentDock.top));
    Put32(out, uint32_t(info.m_rcRecentDock.right));
    Put32(out, uint32_t(info.m_rcRecentDock.bottom));
    Put32(out, info.m_nRecentFloatStyle);
    Put32(out, uint32_t(info.m_ptRecentFloat.x));
    Put32(out, uint32_t(info.m_ptRecentFloat.y));
    // A single contained bar is not worth a list: the count says 0.
    if (info.m_barIds.size() > 1) {
        Put32(out, uint32_t(info.m_barIds.size()));
        for (uint32_t id : info.m_barIds) Put32(out, id);
    } else {
        Put32(out, 0);
        Put32(out, 0);
    }
    return out;
}

bool DecodeBarRecord(const std::vector<uint8_t>& bytes, CControlBarInfo& info) {
    if (bytes.size() < kBarMinBytes) return false;
    const int32_t count = GetInt(bytes, 64);
    if (count < 0 || size_t(count) > (bytes.size() - kBarFieldsBytes) / 4) return false;
    CControlBarInfo r;
    r.m_nBarId = Get32(bytes, 0);
    r.m_bVisible = GetInt(bytes, 4);
    r.m_bHorizontal = GetInt(bytes, 8);
    r.m_bFloating = GetInt(bytes, 12);
    r.m_ptPosition = {GetInt(bytes, 16), GetInt(bytes, 20)};
    r.m_nRecentWidth = GetInt(bytes, 24);
    r.m_bDocking = GetInt(bytes, 28);
    r.m_nRecentDockBarId = Get32(bytes, 32);
    r.m_rcRecentDock = {GetInt(bytes, 36), GetInt(bytes, 40), GetInt(bytes, 44), GetInt(bytes, 48)};
    r.m_nRecentFloatStyle = Get32(bytes, 52);
    r.m_ptRecentFloat = {GetInt(bytes, 56), GetInt(bytes, 60)};
    for (int32_t i = 0; i < count; ++i) r.m_barIds.push_back(Get32(bytes, kBarFieldsBytes + 4 * size_t(i)));
    r.m_bDockBar = info.m_bDockBar;
    info = std::move(r);
    return true;
}

std::vector<uint8_t> EncodeSummary(const DockSummary& summary) {
    std::vector<uint8_t> out;
    Put32(out, uint32_t(summary.barCount));
    Put32(out, uint32_t(summary.screenWidth));
    Put32(out, uint32_t(summary.screenHeight));
    return out;
}

bool DecodeSummary(const std::vector<uint8_t>& bytes, DockSummary& summary) {
    if (bytes.size() != kSummaryBytes) return false;
    const int32_t count = GetInt(bytes, 0);
    if (count < 0 || count > DOCK_MAX_BARS) return false;
    summary = {count, GetInt(bytes, 4), GetInt(bytes, 8)};
    return true;
}

bool CRegControlBarInfo::LoadState(int index, bool closeAfter, CControlBarInfo& info) {
    info = CControlBarInfo{};
    std::vector<uint8_t> bytes;
    return theRegistry.ReadBinary(bytes, BarValueName(index), closeAfter) && DecodeBarRecord(bytes, info);
}

bool CRegControlBarInfo::SaveState(int index, const CControlBarInfo& info) {
    const std::vector<uint8_t> bytes = EncodeBarRecord(info);
    return theRegistry.WriteBinary(bytes.data(), bytes.size(), BarValueName(index), false);
}

std::string CRegDockState::ProfileKey(const std::string& profileName) {
    return "SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\ORLIX\\Profile\\" + profileName;
}

void CRegDockState::LoadState(const std::string& profileName, const DockScreenMetrics& current) {
    m_arrBarInfo.clear();
    DockSummary summary;
    std::vector<uint8_t> bytes;
    if (!theRegistry.Open(REG_ROOT_CURRENT_USER, ProfileKey(profileName)) ||
        !theRegistry.ReadBinary(bytes, "Summary", false) || !DecodeSummary(bytes, summary))
        summary = DockSummary{};
    m_nScreenWidth = summary.screenWidth;
    m_nScreenHeight = summary.screenHeight;
    const ScreenScaling scaling(m_nScreenWidth, m_nScreenHeight, current);
    for (int i = 0; i < summary.barCount; ++i) {
        CControlBarInfo& info = m_arrBarInfo.emplace_back();
        CRegControlBarInfo::LoadState(i, i == summary.barCount - 1, info);
        scaling.ScalePoint(info.m_ptPosition);
        if (info.m_bFloating) {
            // Keep a floating bar's caption reachable on screen.
            info.m_ptPosition.x = std::max(info.m_ptPosition.x, current.frameWidth);
            info.m_ptPosition.y = std::max(info.m_ptPosition.y, current.frameHeight + current.smallCaptionHeight);
        }
        if (info.m_bDocking) {
            scaling.ScaleRectPosition(info.m_rcRecentDock);
            scaling.ScalePoint(info.m_ptRecentFloat);
        }
    }
    theRegistry.Close();
}

void CRegDockState::SaveState(const std::string& profileName) const {
    if (!theRegistry.Open(REG_ROOT_CURRENT_USER, ProfileKey(profileName))) return;
    int saved = 0;
    for (const CControlBarInfo& info : m_arrBarInfo) {
        // A visible dock bar in its plain place holding at most one bar is
        // rebuilt by the frame anyway and is not worth a record.
        const bool plain = info.m_bDockBar && info.m_bVisible && !info.m_bFloating &&
                           info.m_ptPosition == DockPoint{-1, -1} && info.m_barIds.size() <= 1;
        if (plain) continue;
        CRegControlBarInfo::SaveState(saved++, info);
    }
    const std::vector<uint8_t> summary = EncodeSummary({saved, m_nScreenWidth, m_nScreenHeight});
    theRegistry.WriteBinary(summary.data(), summary.size(), "Summary", true);
    theRegistry.Close();
}
