// The resource bundle as the frame uses it: every command of the program in
// the menu bar with the usual shortcuts, the three toolbars with their
// images, captions from the string table, the icon and the cursors.
#include "frame_test_env.h"

#include "command_ids.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "resource_bundle.h"
#include "string_table.h"
#include "view_toolbar.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <fstream>
#include <regex>
#include <set>

namespace {

// The command ids as command_ids.h declares them.
std::vector<std::pair<std::string, int>> DeclaredCommands() {
    // The header is read as text from the source tree at run time, so a newly declared command is
    // picked up without touching the tests. If the file can't be opened, text is empty and so is
    // the returned list.
    std::ifstream in(std::string(ORVEL_SOURCE_DIR) + "/resources/command_ids.h");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, int>> ids;
    // Only this exact spelling matches: single spaces, a name starting with ID_ and a decimal
    // number. A line "inline constexpr int ID_SAMPLE = 120;" yields {"ID_SAMPLE", 120}, while
    // names starting with IDR_ or AFX_ are passed over.
    const std::regex declaration(R"(inline constexpr int (ID_[A-Z0-9_]+) = ([0-9]+);)");
    // The iterator keeps references into text and declaration, so both have to be named variables
    // that outlive the loop.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it)
        ids.push_back({(*it)[1].str(), std::stoi((*it)[2].str())});
    return ids;
}

}  // namespace

TEST(Bundle, CommandNamesCoverEveryDeclaredCommand) {
    const auto declared = DeclaredCommands();
    // An empty or badly parsed header would let the loop below succeed without checking anything,
    // so the list must first hold more than 70 entries.
    ASSERT_GT(declared.size(), 70u);
    // Names and numbers are stored as pairs, so a command listed under the right name but with
    // another number counts as absent. The comparison runs one way: names in the table that the
    // header does not declare are not reported.
    std::set<std::pair<std::string, int>> named;
    for (const CommandName& c : CommandNames()) named.insert({c.name, c.id});
    for (const auto& command : declared) EXPECT_TRUE(named.count(command)) << command.first;
}

TEST(Bundle, MenuBarHoldsEveryCommand) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Framework commands that no menu offers: the editor opens no other file,
    // the zoom box is a control, and Help is the dialogs' button.
    const std::set<int> notInMenus = {ID_FILE_NEW, ID_FILE_OPEN, ID_ZOOM_COMBO, ID_HELP};
    // FindItem also searches submenus, so a command may sit at any depth. A missing one is
    // reported by name and the loop goes on, which lists all the gaps in one run.
    for (const auto& [name, id] : DeclaredCommands()) {
        if (notInMenus.count(id)) continue;
        EXPECT_NE(bar->FindItem(id), nullptr) << name;
    }
    const std::vector<std::string> titles = {"File", "Edit", "View", "Page", "Image", "Tools", "Help"};
    // The count is asserted before the loop because the titles are then read by index.
    // GetMenuLabelText drops the mnemonic marker, so a label "&File" compares equal to "File".
    ASSERT_EQ(bar->GetMenuCount(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(bar->GetMenuLabelText(i).utf8_string(), titles[i]);
}

TEST(Bundle, MenusCarryTheUsualShortcuts) {
    CMainFrame* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    const struct {
        int id;
        // Modifier flags are compared exactly: wxACCEL_NORMAL means no modifier at all, and
        // Ctrl+Shift+S would not pass for Ctrl+S.
        int flags;
        // Letters are given as upper-case character codes, other keys as WXK_ codes.
        int key;
    } cases[] = {
        {ID_FILE_SAVE, wxACCEL_CTRL, 'S'},       {ID_FILE_PRINT, wxACCEL_CTRL, 'P'},
        {ID_EDIT_UNDO, wxACCEL_CTRL, 'Z'},       {ID_EDIT_REDO, wxACCEL_CTRL, 'Y'},
        {ID_EDIT_CUT, wxACCEL_CTRL, 'X'},        {ID_EDIT_COPY, wxACCEL_CTRL, 'C'},
        {ID_EDIT_PASTE, wxACCEL_CTRL, 'V'},      {ID_EDIT_DELETE_ITEM, wxACCEL_NORMAL, WXK_DELETE},
        {ID_PAGE_NEXT, wxACCEL_CTRL, WXK_PAGEDOWN}, {ID_PAGE_PREVIOUS, wxACCEL_CTRL, WXK_PAGEUP},
        {ID_TOOL_ZOOM_IN, wxACCEL_CTRL, '+'},    {ID_TOOL_ZOOM_OUT, wxACCEL_CTRL, '-'},
    };
    for (const auto& c : cases) {
        wxMenuItem* item = frame->GetMenuBar()->FindItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        // GetAccel returns a newly allocated entry that the caller must delete, or null when the
        // item has no shortcut.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        ASSERT_NE(accel, nullptr) << c.id;
        EXPECT_EQ(accel->GetFlags(), c.flags) << c.id;
        EXPECT_EQ(accel->GetKeyCode(), c.key) << c.id;
    }
    // Page Up and Page Down alone scroll the view; no menu takes them.
    for (size_t m = 0; m < frame->GetMenuBar()->GetMenuCount(); ++m)
        for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(m)->GetMenuItems()) {
            std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            // Separators and items without a shortcut give null. Entries with a modifier are
            // skipped too, since Ctrl+Page Up and Ctrl+Page Down are required by the table above.
            if (!accel || accel->GetFlags() != wxACCEL_NORMAL) continue;
            EXPECT_NE(accel->GetKeyCode(), WXK_PAGEUP) << item->GetItemLabelText();
            EXPECT_NE(accel->GetKeyCode(), WXK_PAGEDOWN) << item->GetItemLabelText();
            EXPECT_NE(accel->GetKeyCode(), WXK_UP);
            EXPECT_NE(accel->GetKeyCode(), WXK_DOWN);
        }
}

TEST(Bundle, ToolbarsHaveTheirButtonsImagesAndCaptions) {
    // The toolbars are examined on a frame of the test's own, so the state of the shared main
    // frame plays no part.
    OwnFrame frame;
    const struct {
        int barId;
        // The ids are in display order, and the comparison at the end of the loop body is
        // sensitive to that order.
        std::vector<int> buttons;
        // This is a string table id; the text behind it must equal the caption of the bar's
        // docking pane.
        int captionId;
    } cases[] = {
        {IDR_TOOLBAR_STANDARD,
         {ID_FILE_SAVE, ID_FILE_PRINT, ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
          ID_ROTATE_LEFT, ID_ROTATE_RIGHT},
         139},
        {IDR_TOOLBAR_ZOOM,
         {ID_TOOL_ZOOM_IN, ID_TOOL_ZOOM_OUT, ID_VIEW_FIT_PAGE, ID_VIEW_FIT_WIDTH, ID_VIEW_ACTUAL_SIZE}, 134},
        {IDR_TOOLBAR_SECONDARY,
         {ID_TOOL_NONE, ID_TOOL_SELECT, ID_TOOL_PAN, ID_TOOL_DESKEW_LINE, ID_TOOL_ERASER, ID_PAGE_FIRST,
          ID_PAGE_PREVIOUS, ID_PAGE_NEXT, ID_PAGE_LAST},
         141},
    };
    for (const auto& c : cases) {
        wxAuiToolBar* bar = frame->GetToolBar(c.barId);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetId(), c.barId);
        std::vector<int> buttons;
        for (size_t i = 0; i < bar->GetToolCount(); ++i) {
            wxAuiToolBarItem* item = bar->FindToolByIndex(int(i));
            // Separators, spacers and embedded controls are also items of the bar. Skipping them
            // keeps the zoom box out of the button list, so the zoom bar is expected to yield five
            // ids.
            if (item->GetKind() != wxITEM_NORMAL && item->GetKind() != wxITEM_CHECK) continue;
            buttons.push_back(item->GetId());
            EXPECT_EQ(item->GetBitmapBundle().GetDefaultSize(), wxSize(24, 24));
            EXPECT_TRUE(item->GetDisabledBitmapBundle().IsOk());
            EXPECT_TRUE(item->GetHoverBitmapBundle().IsOk());
            EXPECT_FALSE(item->GetShortHelp().empty());
        }
        EXPECT_EQ(buttons, c.buttons) << c.barId;
        // The manager finds the pane by its window. A bar that was never added would give the
        // empty null pane, whose caption fails this comparison.
        EXPECT_EQ(frame->GetBarManager().GetPane(bar).caption.utf8_string(), LoadStringText(c.captionId));
    }
    // The loop has already asserted that this bar exists, so the pointer needs no second check.
    wxAuiToolBar* zoomBar = frame->GetToolBar(IDR_TOOLBAR_ZOOM);
    CZoomComboBox* box = frame->GetViewToolBar()->GetZoomBox();
    ASSERT_NE(box, nullptr);
    // The box must be a child of the bar itself, as wxAUI requires of a control placed in a
    // toolbar.
    EXPECT_EQ(box->GetParent(), zoomBar);
    EXPECT_EQ(box->GetSize().x, CViewToolBar::ZOOM_BOX_WIDTH);
}

TEST(Bundle, IconAndCursorsLoadWithTheirHotSpots) {
    EXPECT_TRUE(LoadResourceIcon(IDR_MAINFRAME).IsOk());
    const wxCursor arrow(wxCURSOR_ARROW);
    const struct {
        int id;
        wxPoint hotSpot;
    } cases[] = {{159, {11, 11}}, {160, {11, 11}}, {161, {12, 14}}, {162, {12, 14}}, {165, {15, 15}}, {167, {0, 0}}};
    for (const auto& c : cases) {
        const wxCursor cursor = LoadResourceCursor(c.id);
        ASSERT_TRUE(cursor.IsOk()) << c.id;
        EXPECT_FALSE(cursor.IsSameAs(arrow)) << c.id;
        // The toolkit does not report a cursor's hot spot here; the file it came from does.
        wxImage image(wxGetApp().GetDataFolder() + "/ORVELImageEditor_Sat/cursors/" + std::to_string(c.id) + ".cur",
                      wxBITMAP_TYPE_CUR);
        // The load is asserted before the options are read because GetOptionInt returns 0 for an
        // option that is not set. A file that failed to load would otherwise look like a hot spot
        // of {0, 0}, which is what cursor 167 expects.
        ASSERT_TRUE(image.IsOk()) << c.id;
        EXPECT_EQ(wxPoint(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y)),
                  c.hotSpot) << c.id;
    }
    // Ids without a cursor fall back to the arrow.
    EXPECT_TRUE(LoadResourceCursor(163).IsOk());
}

TEST(Bundle, TheContextMenuOffersClipboardAndZoom) {
    // The loaded menu is attached to no window or menu bar that would delete it, so the test owns
    // it.
    std::unique_ptr<wxMenu> menu(LoadResourceMenu(131));
    ASSERT_NE(menu, nullptr);
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_VIEW_FIT_PAGE}) EXPECT_NE(menu->FindItem(id), nullptr);
}
