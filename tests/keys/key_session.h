// The running editor driven as a user drives it: real key presses and real
// clicks on the thumbnails and on the page (the toolkit's input simulator over
// XTEST), with the menu commands they reach recorded, and the selection of
// the thumbnail pane read back.
#pragma once

#include "editor_session.h"
#include "kit_bitmap.h"
#include "message_box.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>

#include <string>
#include <vector>

class CThumbnailView;
class CPageOrder;

// Every menu command the program processes while it lives, once each (an
// event object is counted once between two takes), and the releases of the
// marker key that tell when earlier input has arrived.
class InputLog : public wxEventFilter {
public:
    InputLog();
    ~InputLog() override;
    int FilterEvent(wxEvent& event) override;
    std::vector<int> TakeCommands();
    int MarkersSeen() const { return m_markers; }

private:
    std::vector<const wxEvent*> m_seen;
    std::vector<int> m_ids;
    int m_markers = 0;
};

struct KeySession : ::testing::Test {
    EditorSession s;
    MessageScript script;
    InputLog input;
    std::vector<KitBitmap> pages;

    // Edits of a test must not make closing ask to save them.
    void TearDown() override;

    // A document of count pattern pages of distinct sizes (page i is
    // 160 + 20 i by 120 pixels, 24 bits, 300 dpi), opened, its working copy
    // ready and its thumbnails rendered.
    void Open(int count);
    CThumbnailView* Pane();
    CPageOrder& Order();
    int CurrentPage();

    // Runs the event loop until the input sent so far has arrived (a marker
    // key sent after it has) and the work it posted is done.
    void Settle();
    // The menu commands processed since the last call.
    std::vector<int> Commands() { return input.TakeCommands(); }
    // The real key, with modifiers (wxMOD_*), to the focused window.
    void Press(int key, int modifiers = wxMOD_NONE);
    // A real click on the picture of thumbnail item, or on the page's middle.
    void ClickThumbnail(int item);
    void ClickPage();
    bool PaneHasFocus();
    bool PageHasFocus();

    // Items selected in the pane, and the focused one (-1 for none).
    std::vector<int> Selected();
    int Focused();
    // The command's state as the menu shows it.
    bool Enabled(int id);
    std::vector<int> ShownMessages();
};
