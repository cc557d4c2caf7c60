// Window state through the real settings store: placement (maximised stays
// maximised, minimised opens normally), the thumbnail values, and the
// control-bar records round-tripped through real toolbars and status bar.
#include "frame_test_env.h"

#include "command_ids.h"
#include "control_bar_store.h"
#include "frame_settings.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "pane_splitter.h"
#include "registry_key.h"

#include <wx/aui/auibar.h>

namespace {

// A missing record is reported but does not end the test: ASSERT macros need a void function, and
// this one returns a value. The caller then compares a default-built placement.
WindowPlacement StoredPlacement() {
    WindowPlacement placement;
    EXPECT_TRUE(LoadWindowPlacement(placement));
    return placement;
}

uint32_t StoredDword(const char* name) {
    // The starting value differs from the 0 and 1 the tests expect for the flag, so a read that
    // leaves it untouched can't pass for a stored 0.
    uint32_t value = 0xFFFFFFFF;
    // The shared registry object is opened and closed around each read, so no key stays open when
    // a frame next saves or loads its state.
    theRegistry.Open(REG_ROOT_CURRENT_USER, PREFERENCES_KEY);
    EXPECT_EQ(theRegistry.ReadDword(value, name, true), 1) << name;
    theRegistry.Close();
    return value;
}

}  // namespace

// Without a window manager (Xvfb) a window is never maximised or minimised,
// so these cases go through the stored record: what the frame writes for a
// normal window, and what it makes of a record written minimised.
TEST_F(FrameTest, PlacementRestoresTheNormalRectangle) {
    OwnFrame first;
    // wxRect takes position and size, while the stored rectangle holds edges: left 40, top 50,
    // right 40 + 640 = 680, bottom 50 + 480 = 530.
    first->SetSize(wxRect(40, 50, 640, 480));
    // Pending events are handled first so that the frame has taken its new size before it is
    // saved.
    PumpPending();
    first->SaveWindowState();
    const WindowPlacement stored = StoredPlacement();
    EXPECT_EQ(stored.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(stored.rcNormalPosition, (DockRect{40, 50, 680, 530}));
    // The first frame is gone before the second is built, so the size can reach the second one
    // only through the store.
    first.Reset();
    OwnFrame second;
    second->LoadWindowState();
    PumpPending();
    EXPECT_EQ(second->GetSize(), wxSize(640, 480));
    EXPECT_FALSE(second->IsIconized());
}

TEST_F(FrameTest, MinimisedIsStoredAsNormal) {
    WindowPlacement minimised;
    minimised.showCmd = SW_SHOWMINIMIZED;
    minimised.rcNormalPosition = {10, 20, 510, 420};
    SaveFrameSettings(minimised, true, 150);
    // The change from minimised to normal happens while saving, so the stored record itself
    // already says normal.
    EXPECT_EQ(StoredPlacement().showCmd, SW_SHOWNORMAL);
    WindowPlacement maximised = minimised;
    maximised.showCmd = SW_SHOWMAXIMIZED;
    SaveFrameSettings(maximised, true, 150);
    EXPECT_EQ(StoredPlacement().showCmd, SW_SHOWMAXIMIZED);
    OwnFrame frame;
    // The store now holds the maximised record written last, and this load starts from that one.
    frame->LoadWindowState();
    PumpPending();
    EXPECT_FALSE(frame->IsIconized());
}

TEST_F(FrameTest, ThumbnailValuesFollowTheColumn) {
    OwnFrame frame;
    frame->GetPaneSplitter()->SetSashPosition(210);
    PumpPending();
    frame->SaveWindowState();
    EXPECT_EQ(StoredDword("Show Thumbnail"), 1u);
    const uint32_t width = StoredDword("Thumbnail Width");
    // The stored width is compared with what the splitter reports rather than with 210, so the
    // test does not rely on the sash position and the column width being the same number.
    EXPECT_EQ(width, uint32_t(frame->GetPaneSplitter()->GetThumbnailWidth()));
    frame.Reset();
    // The next frame's column starts at the stored width.
    OwnFrame next;
    // LoadWindowState has not been called on this frame: the stored width is applied while the
    // frame is being built.
    EXPECT_EQ(next->GetPaneSplitter()->GetSashPosition(), int(width));
    // The command toggles the column. It was saved as shown, so sending it once hides it and the
    // next save must write 0.
    SendCommand(next.get(), ID_VIEW_THUMBNAILS);
    next->SaveWindowState();
    EXPECT_EQ(StoredDword("Show Thumbnail"), 0u);
}

TEST_F(FrameTest, OnePageDocumentSavesTheColumnHidden) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    // This uses the running document's frame because the result depends on the document. A
    // separate frame, as in the test above, saves its column as shown.
    frame->LoadWindowState();
    frame->SaveWindowState();
    EXPECT_EQ(StoredDword("Show Thumbnail"), 0u);
}

TEST_F(FrameTest, BarsRoundTripThroughTheRecords) {
    OwnFrame first;
    // Defaults: standard, zoom and status bar shown, secondary hidden.
    EXPECT_TRUE(QueryCommand(first.get(), ID_VIEW_STANDARD_TOOLBAR).checked);
    EXPECT_TRUE(QueryCommand(first.get(), ID_VIEW_ZOOM_TOOLBAR).checked);
    EXPECT_FALSE(QueryCommand(first.get(), ID_VIEW_SECONDARY_TOOLBAR).checked);
    EXPECT_TRUE(QueryCommand(first.get(), ID_VIEW_STATUS_PANE).checked);
    // Each of these commands toggles one bar, so the three together invert the defaults for
    // secondary, standard and status bar. The zoom bar is left alone as a control.
    SendCommand(first.get(), ID_VIEW_SECONDARY_TOOLBAR);
    SendCommand(first.get(), ID_VIEW_STANDARD_TOOLBAR);
    SendCommand(first.get(), ID_VIEW_STATUS_PANE);
    EXPECT_TRUE(first->IsBarShown(IDR_TOOLBAR_SECONDARY));
    EXPECT_FALSE(first->IsBarShown(IDR_TOOLBAR_STANDARD));
    EXPECT_FALSE(first->IsBarShown(AFX_IDW_STATUS_BAR));
    first->SaveWindowState();
    first.Reset();

    // The records as stored: the summary counts the bar records.
    CRegDockState stored;
    // The records are read here without a frame, which tells a fault in saving from one in
    // loading.
    stored.LoadState(CONTROL_BARS_PROFILE, DockScreenMetrics{});
    bool sawStandard = false;
    for (const CControlBarInfo& info : stored.m_arrBarInfo)
        if (info.m_nBarId == uint32_t(IDR_TOOLBAR_STANDARD)) {
            sawStandard = true;
            // A hidden bar still has a record, with visibility 0; hiding is not expressed by
            // leaving the record out.
            EXPECT_EQ(info.m_bVisible, 0);
            EXPECT_EQ(info.m_bFloating, 0);
        }
    // Without this check the loop would pass even if no record for the standard bar had been
    // stored.
    EXPECT_TRUE(sawStandard);

    OwnFrame second;
    // Building a frame does not apply the bar records. The secondary bar is still hidden here, so
    // the checks after LoadWindowState show what loading did.
    EXPECT_FALSE(second->IsBarShown(IDR_TOOLBAR_SECONDARY));
    second->LoadWindowState();
    EXPECT_TRUE(second->IsBarShown(IDR_TOOLBAR_SECONDARY));
    EXPECT_FALSE(second->IsBarShown(IDR_TOOLBAR_STANDARD));
    EXPECT_TRUE(second->IsBarShown(IDR_TOOLBAR_ZOOM));
    EXPECT_FALSE(second->IsBarShown(AFX_IDW_STATUS_BAR));
    // Hiding the secondary bar again survives the next round as well.
    SendCommand(second.get(), ID_VIEW_SECONDARY_TOOLBAR);
    second->SaveWindowState();
    second.Reset();
    OwnFrame third;
    third->LoadWindowState();
    EXPECT_FALSE(third->IsBarShown(IDR_TOOLBAR_SECONDARY));
    // The menu's check mark must agree with the restored bar, not just the bar itself.
    EXPECT_FALSE(QueryCommand(third.get(), ID_VIEW_SECONDARY_TOOLBAR).checked);
}

TEST_F(FrameTest, FloatingAndRowsRoundTrip) {
    OwnFrame first;
    first->Show();
    wxAuiManager& mgr = first->GetBarManager();
    // These calls only edit the pane descriptions; nothing moves on screen until Update is called
    // on the manager.
    mgr.GetPane(first->GetToolBar(IDR_TOOLBAR_ZOOM)).Float().FloatingPosition(wxPoint(300, 200));
    // Both bars go to the bottom edge in separate rows, with the secondary bar in row 0 and the
    // standard bar in row 1, so that their order can be recognised after loading.
    mgr.GetPane(first->GetToolBar(IDR_TOOLBAR_SECONDARY)).Show().Bottom().Row(0).Position(0);
    mgr.GetPane(first->GetToolBar(IDR_TOOLBAR_STANDARD)).Bottom().Row(1).Position(0);
    mgr.Update();
    PumpPending();
    first->SaveWindowState();
    first.Reset();

    OwnFrame second;
    second->Show();
    second->LoadWindowState();
    PumpPending();
    wxAuiManager& loaded = second->GetBarManager();
    const wxAuiPaneInfo& zoom = loaded.GetPane(second->GetToolBar(IDR_TOOLBAR_ZOOM));
    EXPECT_TRUE(zoom.IsFloating());
    EXPECT_TRUE(zoom.IsShown());
    const wxAuiPaneInfo& secondary = loaded.GetPane(second->GetToolBar(IDR_TOOLBAR_SECONDARY));
    const wxAuiPaneInfo& standard = loaded.GetPane(second->GetToolBar(IDR_TOOLBAR_STANDARD));
    EXPECT_EQ(secondary.dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(standard.dock_direction, wxAUI_DOCK_BOTTOM);
    // Only the order of the rows is compared, so the row numbers themselves may change on the way
    // through the store.
    EXPECT_LT(secondary.dock_row, standard.dock_row);
}

TEST_F(FrameTest, ClosingSavesTheWindowState) {
    ASSERT_TRUE(wxGetApp().IsWorkCopyReady());
    OwnFrame frame;
    // The secondary bar is hidden by default. Showing it makes the state saved on closing differ
    // from what a new frame would have.
    SendCommand(frame.get(), ID_VIEW_SECONDARY_TOOLBAR);
    frame->Show();
    wxWindow* window = frame.get();
    bool destroyed = false;
    window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        // Destroy events are command events and travel up from child windows, so the handler also
        // hears of the frame's children. Only the event for the frame itself counts.
        if (event.GetEventObject() == window) destroyed = true;
        event.Skip();
    });
    SendCommand(frame.get(), ID_APP_EXIT);
    // wxWidgets puts off deleting a closed top-level window until events have been processed, so
    // the test has to keep pumping until the destroy event arrives.
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
    // The window has already been deleted, so the wrapper must let go of it instead of destroying
    // it a second time.
    frame.Release();
    WindowPlacement placement;
    // The test never calls SaveWindowState; a placement found here is expected to come from the
    // closing path.
    EXPECT_TRUE(LoadWindowPlacement(placement));
    CRegDockState stored;
    stored.LoadState(CONTROL_BARS_PROFILE, DockScreenMetrics{});
    bool secondaryShown = false;
    // The flag stays false when there is no record for the bar, so a missing record fails the
    // final check as well.
    for (const CControlBarInfo& info : stored.m_arrBarInfo)
        if (info.m_nBarId == uint32_t(IDR_TOOLBAR_SECONDARY)) secondaryShown = info.m_bVisible != 0;
    EXPECT_TRUE(secondaryShown);
}
