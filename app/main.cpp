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
    // The arguments are file names and numbers, bytes that are ours to read:
    // the toolkit sees the program's name only.
    KeepProgramArguments(argc, argv);
    int toolkitArgc = 1;
    int exitCode = EXIT_CODE_START_FAILED;
    if (wxEntryStart(toolkitArgc, argv)) {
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
