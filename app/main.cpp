// Program entry: answers --help and --version without a screen, else runs the
// application object and returns its exit code (0 done, 1 start-up refused,
// 2 print failed, 18 working copy failed or main window missing).
#include "command_line.h"
#include "orvel_app.h"

#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv) {
    switch (InfoRequestOf(argc, argv)) {
        case CInfoRequest::Help: std::fputs(UsageText().c_str(), stdout); return EXIT_CODE_DONE;
        case CInfoRequest::Version: std::fputs(VersionText().c_str(), stdout); return EXIT_CODE_DONE;
        case CInfoRequest::None: break;
    }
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
