// The desktop clipboard: images through the toolkit's bitmap data (PNG on
// the wire), the page mark as plain text, and the owner-change signal of the
// toolkit's clipboard object, which the X server raises for every new owner.
#include "desktop_clipboard.h"

#include "kit_display.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <string>

// The few calls of the toolkit underneath wxWidgets that tell a change of the
// clipboard's owner; the program links the toolkit through wxWidgets already.
extern "C" {
struct _GdkAtom;
using GdkAtomPtr = _GdkAtom*;
GdkAtomPtr gdk_atom_intern_static_string(const char* name);
void* gtk_clipboard_get(GdkAtomPtr selection);
void* gdk_selection_owner_get(GdkAtomPtr selection);
int gdk_window_get_window_type(void* window);
unsigned long g_signal_connect_data(void* instance, const char* signal, void (*handler)(), void* data,
                                    void (*destroy)(void*, void*), int flags);
void g_signal_handler_disconnect(void* instance, unsigned long handler);
}

namespace {

GdkAtomPtr ClipboardAtom() { return gdk_atom_intern_static_string("CLIPBOARD"); }

// The toolkit's kind of a window that belongs to another program.
constexpr int GDK_WINDOW_FOREIGN_KIND = 4;

// The clipboard's owner is a window of this program; another program's
// window is known here only as a foreign one.
bool IsOwnedHere() {
    void* owner = gdk_selection_owner_get(ClipboardAtom());
    return owner && gdk_window_get_window_type(owner) != GDK_WINDOW_FOREIGN_KIND;
}

// Puts data on the clipboard (which takes it over); false when it cannot be opened.
bool SetClipboardData(wxDataObject* data) {
    wxClipboard* clipboard = wxTheClipboard;
    if (!clipboard || !clipboard->Open()) {
        delete data;
        return false;
    }
    const bool done = clipboard->SetData(data);
    clipboard->Close();
    return done;
}

}  // namespace

CDesktopClipboard::CDesktopClipboard() {
    m_pGtkClipboard = gtk_clipboard_get(ClipboardAtom());
    if (m_pGtkClipboard)
        m_nHandler = g_signal_connect_data(m_pGtkClipboard, "owner-change",
                                           reinterpret_cast<void (*)()>(&CDesktopClipboard::OnOwnerChange), this,
                                           nullptr, 0);
    Bind(wxEVT_CLIPBOARD_CHANGED, &CDesktopClipboard::OnTargetsKnown, this);
    // What another program copied before the editor started can be pasted too.
    if (m_pGtkClipboard && !IsOwnedHere()) OnOwnerChanged();
}

CDesktopClipboard::~CDesktopClipboard() {
    if (m_pGtkClipboard && m_nHandler) g_signal_handler_disconnect(m_pGtkClipboard, m_nHandler);
}

void CDesktopClipboard::OnOwnerChange(void*, void*, void* self) { static_cast<CDesktopClipboard*>(self)->OnOwnerChanged(); }

// Our own changes are known already; only a window of another program (or
// none) as the owner changes what the clipboard holds.
void CDesktopClipboard::OnOwnerChanged() {
    if (IsOwnedHere()) return;
    m_content = ClipboardContent::ForeignOther;
    m_cPageMark = 0;
    if (wxTheClipboard) wxTheClipboard->IsSupportedAsync(this);
    if (m_onForeignOwner) m_onForeignOwner();
}

void CDesktopClipboard::OnTargetsKnown(wxClipboardEvent& event) {
    if (m_content != ClipboardContent::ForeignOther) return;
    // The toolkit moves bitmaps as PNG.
    if (event.SupportsFormat(wxDataFormat(wxDF_BITMAP)))
        m_content = ClipboardContent::ForeignImage;
}

bool CDesktopClipboard::PutImage(const KitBitmap& bitmap) {
    wxImage image;
    if (KitToWxImage(bitmap, image) != KIT_SUCCESS || !image.IsOk()) return false;
    if (!SetClipboardData(new wxBitmapDataObject(wxBitmap(image)))) return false;
    m_content = ClipboardContent::OwnImage;
    m_cPageMark = 0;
    return true;
}

bool CDesktopClipboard::PutPageMark(char mark) {
    if (!SetClipboardData(new wxTextDataObject(wxString(mark)))) return false;
    m_content = ClipboardContent::OwnPageMark;
    m_cPageMark = mark;
    return true;
}

void CDesktopClipboard::Empty() {
    if (wxTheClipboard && wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    m_content = ClipboardContent::Nothing;
    m_cPageMark = 0;
}

bool CDesktopClipboard::GetImage(KitBitmap& out) {
    wxClipboard* clipboard = wxTheClipboard;
    if (!clipboard || !clipboard->Open()) return false;
    wxBitmapDataObject data;
    const bool got = clipboard->IsSupported(wxDataFormat(wxDF_BITMAP)) && clipboard->GetData(data);
    clipboard->Close();
    if (!got || !data.GetBitmap().IsOk()) return false;
    return KitFromWxImage(data.GetBitmap().ConvertToImage(), out) == KIT_SUCCESS;
}
