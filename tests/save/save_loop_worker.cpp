// Test-only program: the real editor opens the document named on the command
// line and saves it over and over, page 1 alternating between the two known
// contents of crash_pages.h. After each completed save it writes one byte to
// its standard output, so that the crash test knows the loop is under way.
#include "crash_pages.h"
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "orvel_app.h"
#include "page_store.h"

#include <wx/debug.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_loop_worker DOCUMENT\n");
        return 2;
    }
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) {});
    const KitBitmapPtr contents[2] = {CrashFirstPage(0), CrashFirstPage(1)};
    EditorSession s;
    if (!s.Open(argv[1]) || !s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.View(); })) return 1;
    for (unsigned n = 1;; ++n) {
        CPageImage* page = s.View()->GetCurrentImage();
        if (!page) return 1;
        page->Attach(std::make_unique<KitBitmap>(CopyOf(*contents[n % 2])));
        page->SetModified(true);
        wxCommandEvent save(wxEVT_MENU, ID_FILE_SAVE);
        s.View()->ProcessEvent(save);
        if (s.Store()->IsModified() || write(1, "s", 1) != 1) return 1;
    }
}
