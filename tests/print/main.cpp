// Test entry of the printing tests: a toolkit without windows when a display
// is there (the printout draws toolkit bitmaps); the tests that need it skip
// themselves without one.
#include "print_test_env.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

namespace {

bool g_toolkit = false;

// The toolkit sets GTK up only for an application object.
class PrintTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(PrintTestApp);

bool ToolkitAvailable() { return g_toolkit; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A failed toolkit assertion would open a modal box and hang a headless run.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        ADD_FAILURE() << "wx assertion " << file << ":" << line << " " << cond << " " << msg;
    });
    g_toolkit = std::getenv("DISPLAY") && wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    const int rc = RUN_ALL_TESTS();
    if (g_toolkit) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    return rc;
}
