// Control-bar records: byte layout, round trips, damaged records, and the
// load and save sequences over the registry with their screen adaptation.
#include "app_test_env.h"
#include "control_bar_store.h"
#include "registry_key.h"

namespace {

const std::string kProfile = "Control Bars State";

// Most fields get values of their own, so two swapped fields show up in the offset test. The
// negative y checks that the sign survives, and 0xE81B needs more than one byte.
CControlBarInfo SampleBar() {
    CControlBarInfo info;
    info.m_nBarId = 135;
    info.m_bVisible = 0;
    info.m_bHorizontal = 0;
    info.m_bFloating = 1;
    info.m_ptPosition = {412, -3};
    info.m_nRecentWidth = 280;
    info.m_bDocking = 1;
    info.m_nRecentDockBarId = 0xE81B;
    info.m_rcRecentDock = {10, 20, 300, 48};
    info.m_nRecentFloatStyle = 0x2000;
    info.m_ptRecentFloat = {640, 480};
    return info;
}

class ControlBarTest : public ShellTest {
protected:
    // Writes raw bytes past CRegDockState, so a test can store records that saving would not
    // produce. A failed ASSERT here leaves just this helper, and the calling test goes on.
    void PutBinary(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(RegistryStore("HKEY_CURRENT_USER")
                      .WriteValue(CRegDockState::ProfileKey(kProfile), name,
                                  RegValue::Binary(std::string(bytes.begin(), bytes.end()))),
                  RegStoreResult::Ok);
    }
    // A value that cannot be read comes back as an empty vector, which is how a test checks that a
    // record was not written.
    std::vector<uint8_t> GetBinary(const std::string& name) {
        RegValue v;
        if (RegistryStore("HKEY_CURRENT_USER").ReadValue(CRegDockState::ProfileKey(kProfile), name, v) !=
            RegStoreResult::Ok)
            return {};
        return {v.bytes.begin(), v.bytes.end()};
    }
};

// Sixteen 4-byte fields fill bytes 0 to 63, the count of contained bars sits at 64, and one id
// slot at 68 is present even when the count is 0: 68 + 4 = 72 bytes.
TEST(ControlBarRecord, FieldsSitAtTheirOffsets) {
    const std::vector<uint8_t> b = EncodeBarRecord(SampleBar());
    ASSERT_EQ(b.size(), 72u);
    const struct {
        size_t offset;
        int32_t value;
    } fields[] = {{0, 135},  {4, 0},       {8, 0},   {12, 1},  {16, 412}, {20, -3},     {24, 280}, {28, 1},
                  {32, 0xE81B}, {36, 10}, {40, 20}, {44, 300}, {48, 48},  {52, 0x2000}, {56, 640}, {60, 480},
                  {64, 0},   {68, 0}};
    for (const auto& f : fields) EXPECT_EQ(FieldAt(b, f.offset), f.value) << "offset " << f.offset;
}

// The size is 68 + 4 x max(1, n) for n ids: 72 for none or one, 76 for two, 84 for four. An id of
// 0 inside a list counts like the others.
TEST(ControlBarRecord, ContainedBarIdsAreListedOnlyFromTwoOn) {
    const struct {
        std::vector<uint32_t> ids;
        size_t size;
        int32_t count;
    } cases[] = {{{}, 72, 0}, {{0xE800}, 72, 0}, {{1, 2}, 76, 2}, {{7, 0, 9, 11}, 84, 4}};
    for (const auto& c : cases) {
        CControlBarInfo info = SampleBar();
        info.m_barIds = c.ids;
        const std::vector<uint8_t> b = EncodeBarRecord(info);
        EXPECT_EQ(b.size(), c.size);
        EXPECT_EQ(FieldAt(b, 64), c.count);
        for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(uint32_t(FieldAt(b, 68 + 4 * size_t(i))), c.ids[size_t(i)]);
        CControlBarInfo back;
        ASSERT_TRUE(DecodeBarRecord(b, back));
        CControlBarInfo expected = info;
        // A single id is saved with count 0, so decoding cannot bring it back and the expected
        // list is empty.
        if (c.count == 0) expected.m_barIds.clear();
        EXPECT_EQ(back, expected);
    }
}

TEST(ControlBarRecord, DamagedRecordsAreRefusedAndLeaveTheInfoAlone) {
    std::vector<uint8_t> good = EncodeBarRecord(SampleBar());
    // Cuts or zero-pads the good record to size, then overwrites the count at byte 64 in
    // little-endian order, so count and length can contradict each other.
    const auto withCount = [&](int32_t n, size_t size) {
        std::vector<uint8_t> b = good;
        b.resize(size, 0);
        for (int i = 0; i < 4; ++i) b[64 + size_t(i)] = uint8_t(uint32_t(n) >> (8 * i));
        return b;
    };
    // A count of 3 needs 68 + 12 = 80 bytes but gets 76. The count 0x7FFFFFFF guards the size
    // check against overflow: multiplied by 4 in 32 bits it wraps to -4, and 68 - 4 = 64 would
    // seem to fit into 72 bytes.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"fields only", std::vector<uint8_t>(good.begin(), good.begin() + 68)},
        {"71 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 71)},
        {"count beyond the record", withCount(3, 76)},
        {"negative count", withCount(-1, 72)},
        {"absurd count", withCount(0x7FFFFFFF, 72)},
    };
    for (const auto& c : cases) {
        CControlBarInfo info;
        // 42 is a marker: if it is still there after the refusal, the decoder did not touch the id
        // before it had checked the record.
        info.m_nBarId = 42;
        EXPECT_FALSE(DecodeBarRecord(c.bytes, info)) << c.what;
        EXPECT_EQ(info.m_nBarId, 42u) << c.what;
    }
}

TEST(ControlBarRecord, SummaryHoldsCountAndScreenSize) {
    const std::vector<uint8_t> b = EncodeSummary({3, 1920, 1080});
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(FieldAt(b, 0), 3);
    EXPECT_EQ(FieldAt(b, 4), 1920);
    EXPECT_EQ(FieldAt(b, 8), 1080);
    DockSummary s;
    ASSERT_TRUE(DecodeSummary(b, s));
    EXPECT_EQ(s.barCount, 3);
    EXPECT_EQ(s.screenHeight, 1080);
    // The length must be exactly 12, so one byte less or more is refused. The last two have the
    // right length and fail on the count, which the encoder writes unchecked.
    for (const auto& bad : {std::vector<uint8_t>(11, 0), std::vector<uint8_t>(13, 0),
                            EncodeSummary({-1, 1, 1}), EncodeSummary({DOCK_MAX_BARS + 1, 1, 1})})
        EXPECT_FALSE(DecodeSummary(bad, s));
}

// A missing Bar1 keeps its place as a default entry instead of shortening the array, so an index
// still matches the number in the record's name. IsLoaded tells the two kinds apart.
TEST_F(ControlBarTest, CountOfTwoWithOnlyBarZeroGivesADefaultSecondBar) {
    PutBinary("Summary", EncodeSummary({2, 1600, 1200}));
    PutBinary("Bar0", EncodeBarRecord(SampleBar()));
    CRegDockState state;
    state.LoadState(kProfile, {1600, 1200, 4, 4, 17});
    ASSERT_EQ(state.m_arrBarInfo.size(), 2u);
    EXPECT_EQ(state.m_arrBarInfo[0].m_nBarId, 135u);
    EXPECT_TRUE(CRegDockState::IsLoaded(state.m_arrBarInfo[0]));
    EXPECT_EQ(state.m_arrBarInfo[1], CControlBarInfo{});
    EXPECT_FALSE(CRegDockState::IsLoaded(state.m_arrBarInfo[1]));
    EXPECT_EQ(state.m_nScreenWidth, 1600);
    EXPECT_FALSE(theRegistry.IsOpen());
}

TEST_F(ControlBarTest, MissingOrDamagedSummaryLoadsNoBars) {
    CRegDockState state;
    // Three leftover entries show that a failed load clears the earlier state and does not merely
    // add nothing.
    state.m_arrBarInfo.resize(3);
    state.LoadState(kProfile, {1600, 1200, 4, 4, 17});
    EXPECT_TRUE(state.m_arrBarInfo.empty());
    EXPECT_EQ(state.m_nScreenWidth, 0);
    PutBinary("Summary", EncodeSummary({1000000, 1600, 1200}));
    state.LoadState(kProfile, {1600, 1200, 4, 4, 17});
    EXPECT_TRUE(state.m_arrBarInfo.empty());
}

TEST_F(ControlBarTest, LoadingAdaptsPositionsToTheCurrentScreen) {
    CControlBarInfo floating = SampleBar();        // floating, with a dock context
    floating.m_ptPosition = {1000, 2};
    CControlBarInfo docked;
    docked.m_nBarId = 137;
    docked.m_ptPosition = {800, 600};
    // The bars were saved on a 1000 x 1000 screen, so the scale factors below are simply the new
    // width and height divided by 1000.
    PutBinary("Summary", EncodeSummary({2, 1000, 1000}));
    PutBinary("Bar0", EncodeBarRecord(floating));
    PutBinary("Bar1", EncodeBarRecord(docked));
    // The floating bar's y is scaled and then raised to at least border plus caption: 2 becomes 21
    // (4 + 17) in the first two cases and 23 (3 + 20) in the third. In the dock rectangle only
    // left and top scale, and the size of 290 x 28 is added back: 13 + 290 = 303.
    const struct {
        const char* what;
        DockScreenMetrics screen;
        DockPoint floatingPos;
        DockRect recentDock;
        DockPoint recentFloat;
        DockPoint dockedPos;
    } cases[] = {
        // Same screen: nothing moves but the floating bar's caption, kept below the frame's edge.
        {"same screen", {1000, 1000, 4, 4, 17}, {1000, 21}, {10, 20, 300, 48}, {640, 480}, {800, 600}},
        // Twice the width, half the height: points scale, the dock rectangle keeps its size.
        {"other screen", {2000, 500, 4, 4, 17}, {2000, 21}, {20, 10, 310, 38}, {1280, 240}, {1600, 300}},
        // Scaling rounds to the nearest pixel: 10 x 1.25 gives 13.
        {"rounding", {1250, 1000, 3, 3, 20}, {1250, 23}, {13, 20, 303, 48}, {800, 480}, {1000, 600}},
    };
    // Every case loads the same stored records into a new state, so the expected numbers also show
    // that loading does not write adapted positions back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRegDockState state;
        state.LoadState(kProfile, c.screen);
        ASSERT_EQ(state.m_arrBarInfo.size(), 2u);
        EXPECT_EQ(state.m_arrBarInfo[0].m_ptPosition, c.floatingPos);
        EXPECT_EQ(state.m_arrBarInfo[0].m_rcRecentDock, c.recentDock);
        EXPECT_EQ(state.m_arrBarInfo[0].m_ptRecentFloat, c.recentFloat);
        EXPECT_EQ(state.m_arrBarInfo[1].m_ptPosition, c.dockedPos);
    }
}

TEST_F(ControlBarTest, SavingSkipsPlainDockBarsAndNumbersTheRestInOrder) {
    CRegDockState state;
    state.m_nScreenWidth = 1600;
    state.m_nScreenHeight = 1200;
    CControlBarInfo plainDock;          // skipped
    plainDock.m_nBarId = 0xE81B;
    plainDock.m_bDockBar = true;
    plainDock.m_barIds = {135};
    CControlBarInfo toolbar = SampleBar();
    // Left floating, its y of -3 would be raised to 21 on loading and the comparison below would
    // fail.
    toolbar.m_bFloating = 0;            // so that loading gives it back unchanged
    CControlBarInfo movedDock = plainDock;  // a dock bar off its plain place, holding one bar
    movedDock.m_ptPosition = {5, 5};
    CControlBarInfo fullDock = plainDock;   // a dock bar holding two bars
    fullDock.m_barIds = {135, 0, 137};
    state.m_arrBarInfo = {plainDock, toolbar, movedDock, fullDock};
    state.SaveState(kProfile);
    EXPECT_FALSE(theRegistry.IsOpen());

    // The summary counts the records written, 3, and not the 4 entries of the array. Otherwise a
    // later load would expect a Bar3 and add a default entry for it.
    EXPECT_EQ(GetBinary("Summary"), EncodeSummary({3, 1600, 1200}));
    EXPECT_EQ(GetBinary("Bar0"), EncodeBarRecord(toolbar));
    const std::vector<uint8_t> moved = GetBinary("Bar1");
    ASSERT_EQ(moved.size(), 72u);
    EXPECT_EQ(FieldAt(moved, 64), 0);  // one contained bar is saved with a count of 0
    EXPECT_EQ(GetBinary("Bar2").size(), 68u + 4 * 3);
    EXPECT_TRUE(GetBinary("Bar3").empty());

    CRegDockState loaded;
    // Loading with the saved screen size makes both scale factors 1, so differences can come only
    // from the record format. Entry 1 would not compare equal as a whole, since its single
    // contained id was not kept.
    loaded.LoadState(kProfile, {1600, 1200, 4, 4, 17});
    ASSERT_EQ(loaded.m_arrBarInfo.size(), 3u);
    EXPECT_EQ(loaded.m_arrBarInfo[0], toolbar);
    EXPECT_EQ(loaded.m_arrBarInfo[2].m_barIds, fullDock.m_barIds);
}

}  // namespace
