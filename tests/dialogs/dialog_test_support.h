// The running editor with one page, its commands run as the menu runs them,
// and the real mouse and keyboard on the dialogs they open: each dialog is
// driven by steps queued on the modal seam, which wait (bounded) for what
// their clicks and keys cause.
#pragma once

#include "edit_history.h"
#include "editor_session.h"
#include "kit_bitmap.h"
#include "message_box.h"
#include "page_store.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

class wxChoice;
class wxCommandEvent;
class wxTextCtrl;
class wxWindow;

struct DialogFixture : ::testing::Test {
    EditorSession s;
    MessageScript messages;
    DialogScript script;
    wxUIActionSimulator sim;
    KitBitmap original;   // the page as written

    // Closing must not ask to save the edits of a test.
    void TearDown() override;

    // Writes page as the document (uncompressed TIFF) and opens it, ready for editing.
    void Open(const KitBitmap& page);
    // As the menu does: through the main frame, which hands it to the view;
    // returns once the command (and any dialog it opened) is done.
    void Run(int commandId);

    // A step on the dialog the next command opens, as its own type.
    template <class Dialog>
    void Step(std::function<void(Dialog&)> step) {
        script.QueueStep([step](wxDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            ASSERT_NE(typed, nullptr) << "another dialog opened";
            step(*typed);
        });
    }

    // Drives the event loop until cond holds (at most timeoutMs).
    bool Until(const std::function<bool()>& cond, int timeoutMs = 5000);
    // Drives the event loop until no event waits for later handling.
    void Settle();
    // Waits until dialog is on the screen with its controls placed.
    void Shown(wxDialog& dialog);
    // Moves the mouse onto window (at a point in its client area, else its
    // centre) and clicks the left button there.
    void Click(wxWindow* window, wxPoint at = wxDefaultPosition);
    // Clicks into field, selects its text and types text key by key, each
    // key waited for until the field has taken it.
    void Type(wxTextCtrl* field, const std::string& text);
    // Moves the mouse over window without clicking (keys then reach its dialog).
    void Hover(wxWindow* window);
    // Picks entry index of a drop-down list by its arrow keys, given the focus.
    void Choose(wxChoice* list, int index);
    // Types one more key into the focused field and waits for its text to change.
    void Key(wxTextCtrl* field, int key);

    CPageStore& Store() { return *s.Store(); }
    const KitBitmap& Current() { return *s.Store()->GetPage()->GetBitmap(); }
    CEditHistory& History();
    size_t Steps() { return History().GetUndoSteps().size(); }
    std::vector<int> ShownIds() const;

private:
    void OnFieldEvent(wxCommandEvent& event);
    int m_nFieldEvents = 0;
};

// A copy of bitmap with its rows stored bottom-up (the same page).
KitBitmap BottomUpCopy(const KitBitmap& bitmap);
