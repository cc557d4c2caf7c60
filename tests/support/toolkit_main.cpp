// Test entry of the test programs that need the toolkit without the editor:
// a windowless application when a display is there; the tests that need it
// skip themselves without one.
#include "toolkit_test.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>

namespace {

bool g_toolkit = false;

// The toolkit sets GTK up only for an application object.
class ToolkitTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ToolkitTestApp);

bool ToolkitAvailable() { return g_toolkit; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A failed toolkit assertion would open a modal box and hang a headless run: fail instead.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << file << ":" << line << " " << cond << " " << msg;
    });
    g_toolkit = std::getenv("DISPLAY") && wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    // The program's log lines go to standard error, as in the program; the
    // toolkit's own target would gather them into a box that hangs a headless run.
    if (g_toolkit) delete wxLog::SetActiveTarget(new wxLogStderr);
    const int rc = RUN_ALL_TESTS();
    if (g_toolkit) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    return rc;
}
