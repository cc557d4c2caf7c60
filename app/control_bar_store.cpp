// Control-bar records: byte layout and the load/save sequences over theRegistry.
#include "control_bar_store.h"

#include "little_endian.h"
#include "registry_key.h"

#include <algorithm>
#include <cstdio>

namespace {

// 17 fields of 4 bytes. The last of them is the ID count at offset 64, so the contained bar IDs
// begin at offset 68.
constexpr size_t kBarFieldsBytes = 68;  // the 17 fixed fields
// The fixed fields plus one ID slot. A record without IDs still carries a zero in that slot, which
// is why 72 and not 68 is the least a valid record can have.
constexpr size_t kBarMinBytes = 72;
constexpr size_t kSummaryBytes = 12;

std::string BarValueName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Bar%d", index);
    return name;
}

// value x new / old, rounded half away from zero, in 64 bits.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    // Widening one factor first makes the whole product 64-bit; two 32-bit values multiplied
    // always fit there. The denominator must not be 0, which ScreenScaling ensures through
    // m_active.
    const int64_t product = int64_t(value) * numerator;
    const int64_t half = (denominator < 0 ? -int64_t(denominator) : denominator) / 2;
    // Integer division drops the fraction toward zero, so half the divisor is first added away
    // from zero. 5 x 3 / 2: 15 + 1 = 16, giving 8; -5 x 3 / 2: -15 - 1 = -16, giving -8.
    const int64_t rounded = ((product < 0) != (denominator < 0)) ? product - half : product + half;
    return int32_t(rounded / denominator);
}

// Moves saved screen positions onto the current screen in proportion to the
// two screen sizes; idle when either size is unknown or the sizes agree.
class ScreenScaling {
public:
    // m_active is worked out once here. Because it demands nonzero saved sizes, the divisions in
    // ScalePoint cannot divide by zero.
    ScreenScaling(int32_t savedWidth, int32_t savedHeight, const DockScreenMetrics& current)
        : m_savedWidth(savedWidth), m_savedHeight(savedHeight), m_current(current),
          m_active(savedWidth != 0 && savedHeight != 0 && current.screenWidth != 0 && current.screenHeight != 0 &&
                   (savedWidth != current.screenWidth || savedHeight != current.screenHeight)) {}

    // Each axis has its own ratio: going from a screen 1920 wide to one 1280 wide, x = 960 becomes
    // 640, while y follows the heights alone.
    void ScalePoint(DockPoint& p) const {
        if (!m_active) return;
        p.x = MulDiv(p.x, m_current.screenWidth, m_savedWidth);
        p.y = MulDiv(p.y, m_current.screenHeight, m_savedHeight);
    }
    // The rectangle moves with its top-left corner and keeps its size.
    void ScaleRectPosition(DockRect& r) const {
        DockPoint corner{r.left, r.top};
        ScalePoint(corner);
        // Right and bottom are shifted while r.left and r.top still hold the old corner. With left
        // 100, right 300 and a new left of 50, right becomes 250 and the width stays 200.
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

// The order of the appends is the record format: DecodeBarRecord reads the same fields at fixed
// offsets, so a field moved or inserted here must be changed there too.
std::vector<uint8_t> EncodeBarRecord(const CControlBarInfo& info) {
    std::vector<uint8_t> out;
    out.reserve(kBarMinBytes + 4 * info.m_barIds.size());
    AppendLe32(out, info.m_nBarId);
    AppendLe32(out, uint32_t(info.m_bVisible));
    AppendLe32(out, uint32_t(info.m_bHorizontal));
    AppendLe32(out, uint32_t(info.m_bFloating));
    AppendLe32(out, uint32_t(info.m_ptPosition.x));
    AppendLe32(out, uint32_t(info.m_ptPosition.y));
    AppendLe32(out, uint32_t(info.m_nRecentWidth));
    AppendLe32(out, uint32_t(info.m_bDocking));
    AppendLe32(out, info.m_nRecentDockBarId);
    AppendLe32(out, uint32_t(info.m_rcRecentDock.left));
    AppendLe32(out, uint32_t(info.m_rcRecentDock.top));
    AppendLe32(out, uint32_t(info.m_rcRecentDock.right));
    AppendLe32(out, uint32_t(info.m_rcRecentDock.bottom));
    AppendLe32(out, info.m_nRecentFloatStyle);
    AppendLe32(out, uint32_t(info.m_ptRecentFloat.x));
    AppendLe32(out, uint32_t(info.m_ptRecentFloat.y));
    // A single contained bar is not worth a list: the count says 0.
    if (info.m_barIds.size() > 1) {
        AppendLe32(out, uint32_t(info.m_barIds.size()));
        for (uint32_t id : info.m_barIds) AppendLe32(out, id);
    } else {
        // Count 0 and an empty ID slot bring the record to 72 bytes. A list holding one ID is
        // therefore not stored, and decoding gives back an empty list.
        AppendLe32(out, 0);
        AppendLe32(out, 0);
    }
    return out;
}

bool DecodeBarRecord(const std::vector<uint8_t>& bytes, CControlBarInfo& info) {
    // From here on every fixed field and the count at offset 64 can be read without further length
    // checks.
    if (bytes.size() < kBarMinBytes) return false;
    const int32_t count = ReadLe32Signed(&bytes[64]);
    // A negative count is refused before it is converted to size_t. Dividing the space left,
    // instead of multiplying the count, cannot overflow: 80 bytes leave room for (80 - 68) / 4 = 3
    // IDs.
    if (count < 0 || size_t(count) > (bytes.size() - kBarFieldsBytes) / 4) return false;
    // Decoding fills a local record that replaces info in one step at the end.
    CControlBarInfo r;
    r.m_nBarId = ReadLe32(&bytes[0]);
    r.m_bVisible = ReadLe32Signed(&bytes[4]);
    r.m_bHorizontal = ReadLe32Signed(&bytes[8]);
    r.m_bFloating = ReadLe32Signed(&bytes[12]);
    r.m_ptPosition = {ReadLe32Signed(&bytes[16]), ReadLe32Signed(&bytes[20])};
    r.m_nRecentWidth = ReadLe32Signed(&bytes[24]);
    r.m_bDocking = ReadLe32Signed(&bytes[28]);
    r.m_nRecentDockBarId = ReadLe32(&bytes[32]);
    r.m_rcRecentDock = {ReadLe32Signed(&bytes[36]), ReadLe32Signed(&bytes[40]), ReadLe32Signed(&bytes[44]),
                        ReadLe32Signed(&bytes[48])};
    r.m_nRecentFloatStyle = ReadLe32(&bytes[52]);
    r.m_ptRecentFloat = {ReadLe32Signed(&bytes[56]), ReadLe32Signed(&bytes[60])};
    for (int32_t i = 0; i < count; ++i) r.m_barIds.push_back(ReadLe32(&bytes[kBarFieldsBytes + 4 * size_t(i)]));
    // The record has no field for this flag, so the caller's value is carried over before info is
    // overwritten.
    r.m_bDockBar = info.m_bDockBar;
    info = std::move(r);
    return true;
}

std::vector<uint8_t> EncodeSummary(const DockSummary& summary) {
    std::vector<uint8_t> out;
    AppendLe32(out, uint32_t(summary.barCount));
    AppendLe32(out, uint32_t(summary.screenWidth));
    AppendLe32(out, uint32_t(summary.screenHeight));
    return out;
}

bool DecodeSummary(const std::vector<uint8_t>& bytes, DockSummary& summary) {
    if (bytes.size() != kSummaryBytes) return false;
    const int32_t count = ReadLe32Signed(&bytes[0]);
    // The limit matters because the count drives the loop in CRegDockState::LoadState, which adds
    // one bar info per step.
    if (count < 0 || count > DOCK_MAX_BARS) return false;
    summary = {count, ReadLe32Signed(&bytes[4]), ReadLe32Signed(&bytes[8])};
    return true;
}

bool CRegControlBarInfo::LoadState(int index, bool closeAfter, CControlBarInfo& info) {
    // Resetting first means a missing or damaged record leaves bar ID 0, which
    // CRegDockState::IsLoaded reports as not loaded.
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
    // The tests run in order and stop at the first failure. Whatever fails, the summary falls back
    // to zeros: no bar is read and the zero screen size switches scaling off.
    if (!theRegistry.Open(REG_ROOT_CURRENT_USER, ProfileKey(profileName)) ||
        !theRegistry.ReadBinary(bytes, "Summary", false) || !DecodeSummary(bytes, summary))
        summary = DockSummary{};
    m_nScreenWidth = summary.screenWidth;
    m_nScreenHeight = summary.screenHeight;
    const ScreenScaling scaling(m_nScreenWidth, m_nScreenHeight, current);
    for (int i = 0; i < summary.barCount; ++i) {
        // The entry is added before its record is read, so a record that fails still occupies its
        // place with the defaults. The reference stays valid because nothing else is added during
        // this pass.
        CControlBarInfo& info = m_arrBarInfo.emplace_back();
        // closeAfter is true for the last record only, since the earlier ones need the key open
        // for the next read.
        CRegControlBarInfo::LoadState(i, i == summary.barCount - 1, info);
        scaling.ScalePoint(info.m_ptPosition);
        if (info.m_bFloating) {
            // Keep a floating bar's caption reachable on screen.
            info.m_ptPosition.x = std::max(info.m_ptPosition.x, current.frameWidth);
            // The limit is applied after scaling, which could have moved the bar off the edge.
            // With a border of 4 and a caption of 18, y is at least 22.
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
    // Counts records written, not bars visited, so the names run Bar0, Bar1, ... without gaps even
    // when plain bars are skipped; LoadState relies on that.
    int saved = 0;
    for (const CControlBarInfo& info : m_arrBarInfo) {
        // A visible dock bar in its plain place holding at most one bar is
        // rebuilt by the frame anyway and is not worth a record.
        const bool plain = info.m_bDockBar && info.m_bVisible && !info.m_bFloating &&
                           info.m_ptPosition == DockPoint{-1, -1} && info.m_barIds.size() <= 1;
        if (plain) continue;
        CRegControlBarInfo::SaveState(saved++, info);
    }
    // Written after the loop because the count is known only then. Higher-numbered records left by
    // an earlier, longer save are not read, as loading stops at this count.
    const std::vector<uint8_t> summary = EncodeSummary({saved, m_nScreenWidth, m_nScreenHeight});
    theRegistry.WriteBinary(summary.data(), summary.size(), "Summary", true);
    theRegistry.Close();
}
