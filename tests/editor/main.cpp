// Test entry for the editor tests. The toolkit is started by each test's
// EditorSession (one per process, as CTest runs them).
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // An assertion box would hang a headless run: report and go on.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        std::fprintf(stderr, "wx assertion %s:%d %s %s\n", file.utf8_str().data(), line, cond.utf8_str().data(),
                     msg.utf8_str().data());
    });
    // Overlay scroll bars would make the client area depend on the pointer.
    setenv("GTK_OVERLAY_SCROLLING", "0", 1);
    return RUN_ALL_TESTS();
}
