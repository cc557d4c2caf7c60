// Main frame settings: the placement record, the show command stored on close,
// and the thumbnail pane's settings as the pane host reads them.
#include "app_test_env.h"
#include "frame_settings.h"
#include "registry_store.h"

namespace {

// Checks how the main frame's placement and the thumbnail pane's settings pass through the
// preferences key. The record is tested first as plain bytes, then through the save and load
// functions, and last with values that Put writes straight into the store. Sample supplies the
// placement that results are compared with, and the show command is the one field that varies.
class FrameSettingsTest : public ShellTest {
protected:
    void Put(const std::string& name, const RegValue& v) {
        ASSERT_EQ(RegistryStore("HKEY_CURRENT_USER").WriteValue(PREFERENCES_KEY, name, v), RegStoreResult::Ok);
    }
};

WindowPlacement Sample(uint32_t showCmd) {
    WindowPlacement p;
    p.flags = 2;
    p.showCmd = showCmd;
    p.ptMinPosition = {-32000, -32000};
    p.ptMaxPosition = {-8, -8};
    p.rcNormalPosition = {100, 50, 1300, 950};
    return p;
}

TEST(WindowPlacementRecord, ElevenFieldsInFortyFourBytes) {
    const std::vector<uint8_t> b = EncodeWindowPlacement(Sample(SW_SHOWMAXIMIZED));
    ASSERT_EQ(b.size(), 44u);
    // The first field is the record's own length: eleven fields of four bytes make 44. The third
    // is SW_SHOWMAXIMIZED, 3.
    const int32_t expected[] = {44, 2, 3, -32000, -32000, -8, -8, 100, 50, 1300, 950};
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(FieldAt(b, 4 * i), expected[i]) << "field " << i;
    WindowPlacement back;
    ASSERT_TRUE(DecodeWindowPlacement(b, back));
    EXPECT_EQ(back, Sample(SW_SHOWMAXIMIZED));
    // The length must match exactly; whole numbers of fields such as 40 and 48 bytes are refused
    // as well.
    for (size_t size : {0u, 40u, 43u, 45u, 48u})
        EXPECT_FALSE(DecodeWindowPlacement(std::vector<uint8_t>(size, 1), back)) << size;
}

TEST_F(FrameSettingsTest, ClosingStoresOnlyMaximisedOrNormal) {
    const struct {
        uint32_t shown;
        uint32_t stored;
    } cases[] = {{SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED}, {SW_SHOWMINIMIZED, SW_SHOWNORMAL},
                 {SW_SHOWNORMAL, SW_SHOWNORMAL}, {0, SW_SHOWNORMAL}, {7, SW_SHOWNORMAL}};
    // A show command other than maximised is stored as normal, so 2, 0 and 7 all come back as
    // SW_SHOWNORMAL while the other fields stay the same.
    for (const auto& c : cases) {
        SaveFrameSettings(Sample(c.shown), true, 212);
        WindowPlacement loaded;
        ASSERT_TRUE(LoadWindowPlacement(loaded)) << c.shown;
        WindowPlacement expected = Sample(c.stored);
        EXPECT_EQ(loaded, expected) << c.shown;
        const ThumbnailPaneSettings pane = LoadThumbnailPaneSettings();
        EXPECT_TRUE(pane.shown);
        EXPECT_EQ(pane.widthPx, 212);
    }
}

TEST_F(FrameSettingsTest, NoStoredPlacementLeavesTheFramesOwn) {
    WindowPlacement p = Sample(SW_SHOWNORMAL);
    EXPECT_FALSE(LoadWindowPlacement(p));
    // Forty bytes are one field short of a record, so the load fails and must leave p as it was.
    Put("Window Placement", RegValue::Binary(std::string(40, '\0')));
    EXPECT_FALSE(LoadWindowPlacement(p));
    EXPECT_EQ(p, Sample(SW_SHOWNORMAL));
}

TEST_F(FrameSettingsTest, ThumbnailPaneSettingsFollowShowThumbnail) {
    // The pane counts as shown when the value is a DWORD of exactly 1. Otherwise a stored 230 is
    // ignored and the width is 150; shown without a stored width gives 0 instead.
    const struct {
        const char* what;
        std::optional<RegValue> show;
        std::optional<RegValue> width;
        bool shown;
        int32_t widthPx;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, false, 150},
        {"shown with a width", RegValue::Dword(1), RegValue::Dword(230), true, 230},
        {"shown without a width", RegValue::Dword(1), std::nullopt, true, 0},
        {"hidden with a width", RegValue::Dword(0), RegValue::Dword(230), false, 150},
        {"shown stored as a string", RegValue::String("1"), RegValue::Dword(230), false, 150},
        {"other number", RegValue::Dword(2), RegValue::Dword(230), false, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryStore store("HKEY_CURRENT_USER");
        // Without this a width left by the case before would stand in for an absent one.
        store.DeleteKey(PREFERENCES_KEY);
        if (c.show) Put("Show Thumbnail", *c.show);
        if (c.width) Put("Thumbnail Width", *c.width);
        const ThumbnailPaneSettings pane = LoadThumbnailPaneSettings();
        EXPECT_EQ(pane.shown, c.shown);
        EXPECT_EQ(pane.widthPx, c.widthPx);
    }
}

}  // namespace
