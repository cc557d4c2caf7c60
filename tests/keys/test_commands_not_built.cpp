// Commands whose handlers are not built yet: each is on a menu or a toolbar,
// shows disabled there, runs nothing when clicked, and no handler takes it
// (when one is built, this test asks for it to leave the list). Every other
// command of the menus and toolbars says whether it is enabled.
#include "command_ids.h"
#include "image_view.h"
#include "key_session.h"
#include "main_frame.h"
#include "resource_bundle.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// The view's context menu and the thumbnail pane's.
constexpr int IDR_VIEW_MENU = 131;
constexpr int IDR_THUMBNAIL_MENU = 132;

void AddCommands(const wxMenu& menu, std::set<int>& ids) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (const wxMenu* sub = item->GetSubMenu())
            AddCommands(*sub, ids);
        else if (!item->IsSeparator())
            ids.insert(item->GetId());
    }
}

std::set<int> ToolCommands(const wxAuiToolBar& bar) {
    std::set<int> ids;
    for (size_t i = 0; i < bar.GetToolCount(); ++i) {
        const wxAuiToolBarItem* tool = bar.FindToolByIndex(int(i));
        if (tool && (tool->GetKind() == wxITEM_NORMAL || tool->GetKind() == wxITEM_CHECK)) ids.insert(tool->GetId());
    }
    return ids;
}

bool NotBuilt(int id) {
    const std::vector<int>& list = CommandsNotBuilt();
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

TEST_F(KeySession, CommandsNotBuiltAreDisabledEverywhereAndNoHandlerTakesThem) {
    Open(3);
    CMainFrame* frame = s.Frame();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::set<int> commands;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) AddCommands(*bar->GetMenu(i), commands);
    for (const int id : {IDR_VIEW_MENU, IDR_THUMBNAIL_MENU}) {
        const std::unique_ptr<wxMenu> menu(LoadResourceMenu(id));
        ASSERT_NE(menu, nullptr);
        AddCommands(*menu, commands);
    }
    frame->ShowControlBar(IDR_TOOLBAR_SECONDARY, true);
    for (const int barId : {IDR_TOOLBAR_STANDARD, IDR_TOOLBAR_ZOOM, IDR_TOOLBAR_SECONDARY}) {
        const std::set<int> tools = ToolCommands(*frame->GetToolBar(barId));
        commands.insert(tools.begin(), tools.end());
    }

    for (const int id : CommandsNotBuilt()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(commands.count(id)) << "on no menu and no toolbar";
        EXPECT_FALSE(Enabled(id));
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        EXPECT_FALSE(frame->ProcessWindowEvent(command)) << "it has a handler now: take it off the list";
    }
    // Every command answers its update: a built one says whether it is
    // enabled or checked, one not built is off.
    for (const int id : commands) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        EXPECT_TRUE(update.GetSetEnabled() || update.GetSetChecked()) << "no update handler for " << id;
    }

    // As the menus and the toolbars show them.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(frame);
    Settle();
    for (const int id : CommandsNotBuilt()) {
        SCOPED_TRACE(id);
        if (const wxMenuItem* item = bar->FindItem(id)) {
            EXPECT_FALSE(item->IsEnabled());
        }
        for (const int barId : {IDR_TOOLBAR_STANDARD, IDR_TOOLBAR_ZOOM, IDR_TOOLBAR_SECONDARY}) {
            const wxAuiToolBar* toolbar = frame->GetToolBar(barId);
            if (toolbar->FindTool(id)) {
                EXPECT_FALSE(toolbar->GetToolEnabled(id));
            }
        }
    }
    EXPECT_TRUE(bar->FindItem(ID_ROTATE_RIGHT)->IsEnabled());

    // A click on a disabled button runs nothing.
    Commands();
    for (const auto& [barId, id] : {std::pair{IDR_TOOLBAR_STANDARD, ID_EDIT_CUT}, std::pair{IDR_TOOLBAR_SECONDARY, ID_TOOL_SELECT},
                                    std::pair{IDR_TOOLBAR_STANDARD, ID_ROTATE_RIGHT}}) {
        SCOPED_TRACE(id);
        wxAuiToolBar* toolbar = frame->GetToolBar(barId);
        const wxRect rect = toolbar->GetToolRect(id);
        ASSERT_FALSE(rect.IsEmpty());
        wxUIActionSimulator sim;
        sim.MouseMove(toolbar->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
        // Cut without a selection is disabled as a command not built is.
        const bool enabled = toolbar->GetToolEnabled(id);
        EXPECT_EQ(enabled, id == ID_ROTATE_RIGHT || id == ID_TOOL_SELECT);
        sim.MouseClick();
        Settle();
        // The enabled rotation shows that such a click does reach its command.
        EXPECT_EQ(Commands(), NotBuilt(id) || !enabled ? std::vector<int>{} : std::vector<int>{id});
    }
}
