// Test runner of the shell tests: a real wxWidgets application when a display
// is there (the modal-dialog tests need one), plain GoogleTest otherwise.
#include "gui_available.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

namespace {

bool g_gui = false;

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

bool GuiAvailable() { return g_gui; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // An assert would open a modal box and hang a headless run: fail instead.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        ADD_FAILURE() << "wx assert at " << file << ":" << line << ": " << cond << " " << msg;
    });
    if (std::getenv("DISPLAY") && wxEntryStart(argc, argv)) {
        g_gui = wxTheApp->CallOnInit();
    }
    const int result = RUN_ALL_TESTS();
    if (g_gui) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    return result;
}
