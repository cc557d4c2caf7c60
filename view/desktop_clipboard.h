// The desktop's clipboard as the view uses it: a region as an image (moved as
// PNG, so that image programs read it), the page clipboard's one-character
// mark as text, and what the clipboard holds now. A change of owner is seen
// through the toolkit's clipboard events (the X server tells every client),
// never by polling: when another program takes the clipboard, the listener is
// told, and whether it offers an image is asked without waiting.
#pragma once

#include "kit_bitmap.h"

#include <wx/event.h>

#include <functional>

class wxClipboardEvent;

// What the clipboard holds, as far as this program knows.
enum class ClipboardContent {
    Nothing,        // empty, or nothing of use
    OwnImage,       // a region this view put there
    OwnPageMark,    // the page clipboard's mark "1" or "2"
    ForeignImage,   // another program's image
    ForeignOther,   // another program's text or other data
};

class CDesktopClipboard : public wxEvtHandler {
public:
    CDesktopClipboard();
    ~CDesktopClipboard() override;
    CDesktopClipboard(const CDesktopClipboard&) = delete;
    CDesktopClipboard& operator=(const CDesktopClipboard&) = delete;

    // Another program became the owner (once per change); the content is
    // ForeignOther until it is known to offer an image.
    void SetForeignOwnerListener(std::function<void()> listener) { m_onForeignOwner = std::move(listener); }

    ClipboardContent GetContent() const { return m_content; }
    bool HasImage() const {
        return m_content == ClipboardContent::OwnImage || m_content == ClipboardContent::ForeignImage;
    }
    // The page mark put there by this program ('1' cut, '2' copied), 0 for none.
    char GetPageMark() const { return m_content == ClipboardContent::OwnPageMark ? m_cPageMark : 0; }

    // Replace the clipboard's content; false when the clipboard could not be opened.
    bool PutImage(const KitBitmap& bitmap);
    bool PutPageMark(char mark);
    // Empties the clipboard (a cut page was pasted once).
    void Empty();
    // The image on the clipboard as a new 24-bit bitmap; false when there is none.
    bool GetImage(KitBitmap& out);

private:
    static void OnOwnerChange(void* clipboard, void* event, void* self);
    void OnOwnerChanged();
    void OnTargetsKnown(wxClipboardEvent& event);

    std::function<void()> m_onForeignOwner;
    ClipboardContent m_content = ClipboardContent::Nothing;
    char m_cPageMark = 0;
    void* m_pGtkClipboard = nullptr;   // the toolkit's clipboard object; not owned
    unsigned long m_nHandler = 0;      // our owner-change handler on it
};
