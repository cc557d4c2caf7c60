// Layouts and pictures of the satellite resource bundle: the XRC file with the
// menus, toolbar and dialog layouts, the toolbar bitmap strips, the icon and
// the mouse cursors, all named by their numeric resource ids. Without the bundle every
// lookup answers "none" and the program goes on without it.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>

#include <string>
#include <vector>

class wxDialog;
class wxMenuBar;
class wxMenu;
class wxWindow;

inline constexpr const char* RESOURCE_LAYOUT_FILE = "resources.xrc";

// Loads <dataFolder>/ORVELImageEditor_Sat/resources.xrc once (later calls
// answer whether it is loaded). Command names in the file resolve to the
// program's command ids. False when the file is missing or unreadable.
bool LoadResourceLayouts(const std::string& dataFolder);
bool AreResourceLayoutsLoaded();

// Menu bar or menu resource id; null without the bundle. The caller owns it.
wxMenuBar* LoadResourceMenuBar(int id);
wxMenu* LoadResourceMenu(int id);
// Builds dialog (made with its default constructor) from the layout of dialog
// template id, named "dialog<id>" in the file; false without the bundle or
// that layout. Its controls carry the ids their names resolve to.
bool LoadResourceDialog(wxDialog& dialog, wxWindow* parent, int id);
// Bitmap resource id (a toolbar strip of 24-pixel-wide images); invalid when absent.
wxBitmap LoadResourceBitmap(int id);
// The same strip drawn for screens of scale 2 ("<id>@2x", 48-pixel-wide
// images); invalid when the bundle has none.
wxBitmap LoadResourceBitmap2x(int id);
wxIcon LoadResourceIcon(int id);
// Cursor resource id with its hot spot; the standard arrow when absent.
wxCursor LoadResourceCursor(int id);

// One entry of a toolbar layout: a command button, a separator, or the place
// of a control (the zoom box).
struct ToolbarLayoutItem {
    enum Kind { Button, CheckButton, Separator, Control };
    Kind kind = Button;
    int id = 0;           // command id; 0 for a separator
    std::string tooltip;  // UTF-8
};
// The toolbar layout resource id in order; empty without the bundle.
std::vector<ToolbarLayoutItem> LoadToolbarLayout(int id);

// The command name table the layouts use ("ID_FILE_SAVE" and its value).
struct CommandName {
    const char* name;
    int id;
};
const std::vector<CommandName>& CommandNames();
