// Resource bundle layouts and pictures: the XRC file, the toolbar strips, the
// icon and the cursors of ORVELImageEditor_Sat/, looked up by resource id.
#include "resource_bundle.h"

#include "command_ids.h"
#include "string_table.h"

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

namespace {

// Loads the resource layouts once and answers lookups by numeric id from them. LoadResourceLayouts
// has to succeed first: it registers the image handlers and command ids, loads the XRC file and
// records the folder in one shared state. The other loaders test that state and return an empty
// result or a default until then. Most pictures and layouts come through wxXmlResource, cursors
// come from files of their own, and toolbars are read node by node into plain items.
struct BundleState {
    bool loaded = false;
    std::string folder;  // the bundle folder, once loaded
};

// A function-local static is built on first use, so a caller running during static initialisation
// still finds a valid state.
BundleState& Bundle() {
    static BundleState state;
    return state;
}

// Layouts are named by the plain decimal id in the file, so id 128 is looked up as "128"; dialogs
// and the double-size strips add a prefix or suffix to it.
wxString IdName(int id) { return wxString::Format("%d", id); }

// Each handler is added only if wx has none for that type, so repeated calls or an application
// that has already registered them cause no duplicates. wxImage takes ownership of the new
// objects.
void EnsureImageHandlers() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_CUR)) wxImage::AddHandler(new wxCURHandler);
}

// Looks at direct children only and takes the first element of that name; a missing child and an
// empty one both give an empty string.
std::string NodeText(const wxXmlNode* node, const char* childName) {
    for (const wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == childName)
            return c->GetNodeContent().utf8_string();
    return {};
}

}  // namespace

// The # operator takes the argument as written, before macro expansion, so the text is the
// identifier itself and cannot drift from the constant beside it.
#define NAMED(x) {#x, x}
// A command that a layout names must be listed here to get the program's id; for a name not in the
// table, wx makes up an id that no handler of the program knows.
const std::vector<CommandName>& CommandNames() {
    static const std::vector<CommandName> names = {
        NAMED(ID_FILE_EXPORT_PDF), NAMED(ID_FILE_NEW), NAMED(ID_FILE_OPEN), NAMED(ID_FILE_SAVE),
        NAMED(ID_FILE_SAVE_AS), NAMED(ID_FILE_PRINT_SETUP), NAMED(ID_FILE_PRINT),
        NAMED(ID_FILE_PRINT_DIRECT), NAMED(ID_FILE_PRINT_PREVIEW), NAMED(ID_APP_EXIT),
        NAMED(ID_EDIT_COPY), NAMED(ID_EDIT_CUT), NAMED(ID_EDIT_PASTE), NAMED(ID_EDIT_UNDO),
        NAMED(ID_EDIT_REDO), NAMED(ID_EDIT_DELETE_ITEM), NAMED(ID_EDIT_CUT_PAGE),
        NAMED(ID_EDIT_COPY_PAGE), NAMED(ID_EDIT_PASTE_PAGE), NAMED(ID_EDIT_SELECT_ALL_PAGES),
        NAMED(ID_ERASE_SELECTION), NAMED(ID_ERASE_SELECTION_SELECTED_PAGES),
        NAMED(ID_ERASE_SELECTION_ALL_PAGES), NAMED(ID_VIEW_STANDARD_TOOLBAR),
        NAMED(ID_VIEW_ZOOM_TOOLBAR), NAMED(ID_VIEW_SECONDARY_TOOLBAR), NAMED(ID_VIEW_STATUS_PANE),
        NAMED(ID_VIEW_THUMBNAILS), NAMED(ID_VIEW_FIT_PAGE), NAMED(ID_VIEW_FIT_WIDTH),
        NAMED(ID_VIEW_ACTUAL_SIZE), NAMED(ID_VIEW_SMOOTH_DISPLAY), NAMED(ID_ZOOM_COMBO),
        NAMED(ID_PAGE_MOVE_UP), NAMED(ID_PAGE_MOVE_DOWN), NAMED(ID_PAGE_LAST), NAMED(ID_PAGE_NEXT),
        NAMED(ID_PAGE_PREVIOUS), NAMED(ID_PAGE_FIRST), NAMED(ID_TOOL_ZOOM_IN),
        NAMED(ID_TOOL_ZOOM_OUT), NAMED(ID_TOOL_PAN), NAMED(ID_TOOL_NONE), NAMED(ID_TOOL_SELECT),
        NAMED(ID_TOOL_DESKEW_LINE), NAMED(ID_TOOL_ERASER), NAMED(ID_TOOL_ERASER_SETTINGS),
        NAMED(ID_IMAGE_AUTO_DESKEW), NAMED(ID_IMAGE_DESKEW_ANGLE), NAMED(ID_IMAGE_FILTER_A),
        NAMED(ID_IMAGE_TONE), NAMED(ID_IMAGE_SHARPNESS), NAMED(ID_IMAGE_RESOLUTION),
        NAMED(ID_IMAGE_FILTER_B), NAMED(ID_IMAGE_FILTER_C), NAMED(ID_IMAGE_FILTER_D),
        NAMED(ID_IMAGE_TRIM), NAMED(ID_PHOTO_AUTO_ENHANCE), NAMED(ID_PHOTO_SCENE_ENHANCE),
        NAMED(ID_ROTATE_RIGHT), NAMED(ID_ROTATE_LEFT), NAMED(ID_ROTATE_180),
        NAMED(ID_COLOR_BILEVEL), NAMED(ID_COLOR_GRAY), NAMED(ID_COLOR_PALETTE),
        NAMED(ID_COLOR_FULL), NAMED(ID_DOC_ENHANCE_B1), NAMED(ID_DOC_ENHANCE_B2),
        NAMED(ID_DOC_ENHANCE_B3), NAMED(ID_DOC_ENHANCE_C1), NAMED(ID_DOC_ENHANCE_C2),
        NAMED(ID_DOC_ENHANCE_C3), NAMED(ID_DOC_ENHANCE_COMBINED), NAMED(ID_DOC_ENHANCE_A3),
        NAMED(ID_DOC_ENHANCE_A1), NAMED(ID_DOC_ENHANCE_A2), NAMED(ID_HELP_CONTENTS), NAMED(ID_HELP),
        NAMED(IDC_DESKEW_APPLY), NAMED(IDC_DESKEW_DIR_NEGATIVE), NAMED(IDC_DESKEW_DIR_POSITIVE),
        NAMED(IDC_DESKEW_ANGLE), NAMED(IDC_DESKEW_SPIN), NAMED(IDC_ENH_BEFORE), NAMED(IDC_ENH_AFTER),
        NAMED(IDC_ENH_LEVEL_A), NAMED(IDC_ENH_LEVEL_B), NAMED(IDC_ENH_LEVEL_C), NAMED(IDC_ENH_LEVEL_D),
        NAMED(IDC_ENH_FACTOR_1), NAMED(IDC_ENH_FACTOR_2), NAMED(IDC_ENH_FACTOR_3), NAMED(IDC_ENH_PREVIEW),
        NAMED(IDC_SCENE_1), NAMED(IDC_SCENE_2), NAMED(IDC_SCENE_3), NAMED(IDC_SCENE_4), NAMED(IDC_SCENE_5),
        NAMED(IDC_RES_WIDTH), NAMED(IDC_RES_HEIGHT), NAMED(IDC_RES_DPI), NAMED(IDC_RES_WIDTH_UNIT),
        NAMED(IDC_RES_HEIGHT_UNIT), NAMED(IDC_RES_WIDTH_PX), NAMED(IDC_RES_HEIGHT_PX),
        NAMED(IDC_SHARP_BEFORE), NAMED(IDC_SHARP_AFTER), NAMED(IDC_SHARP_PREVIEW), NAMED(IDC_SHARP_SLIDER),
        NAMED(IDC_SHARP_VIEWMODE), NAMED(IDC_SHARP_HSCROLL), NAMED(IDC_SHARP_VSCROLL),
        NAMED(IDC_TRIM_PAPER), NAMED(IDC_TRIM_PREVIEW),
        NAMED(IDC_PDF_FOLDER), NAMED(IDC_PDF_COMPACT), NAMED(IDC_PDF_NEW_FOLDER), NAMED(IDC_PDF_NAME),
        NAMED(IDC_PDF_TYPE),
    };
    return names;
}
#undef NAMED

bool LoadResourceLayouts(const std::string& dataFolder) {
    BundleState& bundle = Bundle();
    // Once loaded, the folder argument is ignored: a later call with another folder still answers
    // true and keeps the first bundle.
    if (bundle.loaded) return true;
    if (dataFolder.empty()) return false;
    const std::string folder = dataFolder + "/" + RESOURCE_BUNDLE_FOLDER;
    const wxString file = wxString::FromUTF8(folder + "/" + RESOURCE_LAYOUT_FILE);
    // Tested before any wx state is touched, so a missing bundle leaves no handlers behind and a
    // later call can try again.
    if (!wxFileName::FileExists(file)) return false;
    EnsureImageHandlers();
    wxXmlResource* xrc = wxXmlResource::Get();
    xrc->InitAllHandlers();
    // The file names commands symbolically; they must resolve to the program's ids.
    for (const CommandName& c : CommandNames()) wxXmlResource::GetXRCID(c.name, c.id);
    if (!xrc->Load(file)) return false;
    // Set only after Load succeeds; after a failure the state stays unloaded and the lookups keep
    // giving their empty results.
    bundle.loaded = true;
    bundle.folder = folder;
    return true;
}

bool AreResourceLayoutsLoaded() { return Bundle().loaded; }

wxMenuBar* LoadResourceMenuBar(int id) {
    return AreResourceLayoutsLoaded() ? wxXmlResource::Get()->LoadMenuBar(IdName(id)) : nullptr;
}

wxMenu* LoadResourceMenu(int id) {
    return AreResourceLayoutsLoaded() ? wxXmlResource::Get()->LoadMenu(IdName(id)) : nullptr;
}

bool LoadResourceDialog(wxDialog& dialog, wxWindow* parent, int id) {
    const wxString name = "dialog" + IdName(id);
    // GetResourceNode returns null quietly for an unknown name, whereas loading a missing resource
    // makes wx log an error, so absence is tested first.
    if (!AreResourceLayoutsLoaded() || !wxXmlResource::Get()->GetResourceNode(name)) return false;
    // Passing the existing object lets wx create the window inside the caller's own dialog class
    // instead of allocating a plain wxDialog.
    return wxXmlResource::Get()->LoadDialog(&dialog, parent, name);
}

namespace {

// Shared by both strip sizes; an invalid bitmap tells the caller that the name is absent, which
// for "@2x" means falling back to the normal strip is up to the caller.
wxBitmap LoadNamedBitmap(const wxString& name) {
    if (!AreResourceLayoutsLoaded() || !wxXmlResource::Get()->GetResourceNode(name)) return wxBitmap();
    return wxXmlResource::Get()->LoadBitmap(name);
}

}  // namespace

wxBitmap LoadResourceBitmap(int id) { return LoadNamedBitmap(IdName(id)); }

wxBitmap LoadResourceBitmap2x(int id) { return LoadNamedBitmap(IdName(id) + "@2x"); }

wxIcon LoadResourceIcon(int id) {
    if (!AreResourceLayoutsLoaded() || !wxXmlResource::Get()->GetResourceNode(IdName(id))) return wxIcon();
    return wxXmlResource::Get()->LoadIcon(IdName(id));
}

// Cursors are read from the folder recorded at load time, not through the XRC file, so they depend
// on the loaded state for the path as well. A missing or unreadable file gives the arrow, so the
// result can be used directly.
wxCursor LoadResourceCursor(int id) {
    const BundleState& bundle = Bundle();
    if (!bundle.loaded) return wxCursor(wxCURSOR_ARROW);
    // A .cur file carries its hot spot, which the image hands to the cursor.
    const wxString file = wxString::FromUTF8(bundle.folder + "/cursors/" + std::to_string(id) + ".cur");
    wxImage image;
    if (!wxFileName::FileExists(file) || !image.LoadFile(file, wxBITMAP_TYPE_CUR)) return wxCursor(wxCURSOR_ARROW);
    return wxCursor(image);
}

// Reads the layout's nodes itself instead of letting wx build a toolbar, so the caller gets the
// order, ids and kinds and creates the buttons on its own.
std::vector<ToolbarLayoutItem> LoadToolbarLayout(int id) {
    std::vector<ToolbarLayoutItem> items;
    if (!AreResourceLayoutsLoaded()) return items;
    const wxXmlNode* root = wxXmlResource::Get()->GetResourceNode(IdName(id));
    if (!root) return items;
    for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext()) {
        // Skips whitespace text, XML comments and the toolbar's own property elements; only nested
        // objects are entries.
        if (n->GetType() != wxXML_ELEMENT_NODE || n->GetName() != "object") continue;
        const wxString cls = n->GetAttribute("class");
        ToolbarLayoutItem item;
        if (cls == "separator") {
            item.kind = ToolbarLayoutItem::Separator;
        } else {
            // Resolves to the command id registered from the table at load time, so the item can
            // be used directly as a menu or button id.
            item.id = wxXmlResource::GetXRCID(n->GetAttribute("name"));
            item.tooltip = NodeText(n, "tooltip");
            // A "tool" whose toggle child is exactly "1" becomes a CheckButton and any other tool
            // a Button. Every class besides tool and separator counts as a Control, a place the
            // caller fills.
            if (cls == "tool")
                item.kind = NodeText(n, "toggle") == "1" ? ToolbarLayoutItem::CheckButton : ToolbarLayoutItem::Button;
            else
                item.kind = ToolbarLayoutItem::Control;
        }
        // Items keep the file's order, separators included; a separator arrives with id 0 and no
        // tooltip because only its kind was set.
        items.push_back(std::move(item));
    }
    return items;
}
