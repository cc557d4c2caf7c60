// The dialog tests' editor, commands, mouse and keys.
#include "dialog_test_support.h"

#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "test_support.h"
#include "thumbnail_view.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstring>

// Puts a real editor session under test control: a helper sends a command, mouse move or key, and
// the waiting ones then run the event loop until the effect can be seen. Open comes first, since
// the other helpers act on the frame, view and page it brings up. Type builds on Click and Key,
// and Choose on Hover. A failed ASSERT leaves only the helper it stands in, so the calling test
// goes on.
void DialogFixture::TearDown() {
    if (CPageStore* store = s.Store()) {
        store->SetModified(false);
        if (store->GetPage()) store->GetPage()->SetModified(false);
    }
}

void DialogFixture::Open(const KitBitmap& page) {
    original = CopyOf(page);
    const std::string path = s.Doc("doc.tif");
    ASSERT_EQ(KitSavePage(path, page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
    ASSERT_TRUE(s.Open(path));
    ASSERT_TRUE(s.RunUntil([&] {
        // The pane is looked up afresh at each check; with thumbnails hidden it is null and only
        // the other two conditions count.
        auto* pane = s.Frame()->AreThumbnailsShown() ? dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailPane())
                                                     : nullptr;
        return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen() && (!pane || !pane->HasPendingThumbnails());
    }));
}

void DialogFixture::Run(int commandId) {
    wxCommandEvent event(wxEVT_MENU, commandId);
    // The event is handled inside this call, so the queued steps of a modal dialog run before it
    // returns.
    event.SetEventObject(s.Frame());
    s.Frame()->ProcessWindowEvent(event);
    s.RunUntil([] { return true; });
}

bool DialogFixture::Until(const std::function<bool()>& cond, int timeoutMs) { return s.RunUntil(cond, timeoutMs); }

CEditHistory& DialogFixture::History() { return s.View()->GetHistory(); }

std::vector<int> DialogFixture::ShownIds() const {
    std::vector<int> ids;
    for (const ShownMessage& m : messages.Shown()) ids.push_back(m.textId);
    return ids;
}

void DialogFixture::Settle() {
    // Counts only events already queued in the program, not a simulated key still on its way, so
    // callers wait for the key's effect first.
    ASSERT_TRUE(Until([] { return !wxTheApp->HasPendingEvents(); }));
}

void DialogFixture::Shown(wxDialog& dialog) {
    ASSERT_TRUE(Until([&] { return dialog.IsShownOnScreen(); }));
    Settle();
}

void DialogFixture::Click(wxWindow* window, wxPoint at) {
    ASSERT_NE(window, nullptr);
    if (at == wxDefaultPosition) at = wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2);
    const wxPoint target = window->ClientToScreen(at);
    sim.MouseMove(target);
    // The click lands wherever the pointer is, so it must have arrived first.
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == target; }));
    sim.MouseClick();
}

void DialogFixture::Hover(wxWindow* window) {
    ASSERT_NE(window, nullptr);
    const wxPoint target = window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
    sim.MouseMove(target);
    ASSERT_TRUE(Until([&] { return wxGetMousePosition() == target; }));
}

void DialogFixture::Choose(wxChoice* list, int index) {
    ASSERT_NE(list, nullptr);
    // The list's keys reach it once it has the focus (the pointer over the dialog).
    Hover(list);
    list->SetFocus();
    Settle();
    // From entry 0 to 2 this sends Down twice, and none if already there. An index past the end
    // stops changing the selection and fails by timeout.
    while (list->GetSelection() != index) {
        const int before = list->GetSelection();
        sim.Char(before < index ? WXK_DOWN : WXK_UP);
        ASSERT_TRUE(Until([&] { return list->GetSelection() != before; }));
    }
    Settle();
}

void DialogFixture::Type(wxTextCtrl* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    Click(field);
    ASSERT_TRUE(Until([&] { return wxWindow::FindFocus() == field; }));
    sim.Char('a', wxMOD_CONTROL);
    ASSERT_TRUE(Until([&] {
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        return from == 0 && to == field->GetLastPosition();
    }));
    // The first key replaces the selected text; an empty text sends no key and leaves the old one
    // in place.
    for (const char c : text) Key(field, c);
}

void DialogFixture::OnFieldEvent(wxCommandEvent& event) {
    ++m_nFieldEvents;
    // Without Skip the dialog's own handlers would miss the change.
    event.Skip();
}

void DialogFixture::Key(wxTextCtrl* field, int key) {
    ASSERT_NE(field, nullptr);
    // Taken when the field reports a change (even to the same text) or its full length.
    const int before = m_nFieldEvents;
    field->Bind(wxEVT_TEXT, &DialogFixture::OnFieldEvent, this);
    field->Bind(wxEVT_TEXT_MAXLEN, &DialogFixture::OnFieldEvent, this);
    sim.Char(key);
    const bool taken = Until([&] { return m_nFieldEvents != before; });
    // Unbound before the assertion, which would otherwise return with the handlers still bound.
    field->Unbind(wxEVT_TEXT, &DialogFixture::OnFieldEvent, this);
    field->Unbind(wxEVT_TEXT_MAXLEN, &DialogFixture::OnFieldEvent, this);
    ASSERT_TRUE(taken) << "key " << key << " not taken by " << field->GetValue();
    // What a keystroke leaves for later (the caret, the checks) is done too.
    Settle();
}

KitBitmap BottomUpCopy(const KitBitmap& bitmap) {
    KitBitmap copy = CopyOf(bitmap);
    // With height 3, row 0 goes to row 2 of the copy; reading from the source keeps rows from
    // being overwritten before they are read.
    for (int32_t y = 0; y < bitmap.height; ++y)
        std::memcpy(copy.pixels.data() + size_t(bitmap.height - 1 - y) * copy.bytesPerRow, bitmap.Row(y), copy.bytesPerRow);
    copy.order = KitRowOrder::BottomUp;
    return copy;
}
