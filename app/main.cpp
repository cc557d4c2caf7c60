// Program entry: runs the application object and returns its exit code (0
// done, 1 start-up refused, 18 working copy failed or main window missing).
#include "orvel_app.h"

#include <wx/init.h>

int main(int argc, char** argv) {
    int exitCode = EXIT_CODE_START_FAILED;
    if (wxEntryStart(argc, argv)) {
        if (wxTheApp->CallOnInit()) {
            exitCode = wxTheApp->OnRun();
            wxTheApp->OnExit();
        } else if (wxGetApp().GetExitCode() >= 0) {
            exitCode = wxGetApp().GetExitCode();
        }
        wxEntryCleanup();
    }
    return exitCode;
}
