// Runner of the frame tests: starts the real application object, as the
// suite would, on a generated one-page TIFF with a private settings store,
// temporary and runtime folder; then runs the tests inside it.
#include "frame_test_env.h"

#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "registry_store.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "test_frame needs a display (run it under xvfb-run)\n");
        return 1;
    }
    // An assert would open a modal box and hang a headless run: fail instead.
    // The program's command ids (32775 and up) lie above the toolkit's
    // portable id range; its menu check reports each one and nothing else
    // follows from it on this platform.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        if (file.EndsWith("menucmn.cpp") && msg == "invalid itemid value") return;
        ADD_FAILURE() << "wx assert at " << file << ":" << line << ": " << cond << " " << msg;
    });

    const TestDir root;
    for (const char* sub : {"config", "temp", "runtime", "docs"}) std::filesystem::create_directory(root.File(sub));
    std::filesystem::permissions(root.File("runtime"), std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", root.File("config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.File("runtime").c_str(), 1);
    setenv("TMPDIR", root.File("temp").c_str(), 1);
    // The suite's setting that start-up needs: the temporary folder.
    RegistryStore("HKEY_CURRENT_USER").WriteValue(USER_SETTINGS_KEY, TEMP_PATH_VALUE, RegValue::String(root.File("temp")));
    const std::string document = root.File("docs/scan.tif");
    const KitBitmapPtr page = MakePatternPage(400, 300, 24, 100);
    if (KitSavePage(document, *page, KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND) != KIT_SUCCESS) return 1;

    std::string arg0 = argv[0];
    std::string args[] = {document, "0", "1234", "0"};
    char* appArgv[] = {arg0.data(), args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    int appArgc = 5;
    if (!wxEntryStart(appArgc, appArgv)) return 1;
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        PumpUntil([] { return wxGetApp().IsWorkCopyReady(); }, 20000);
        result = RUN_ALL_TESTS();
        // Closing as the user does: the document and its view go before the frame.
        if (CMainFrame* frame = MainFrame()) frame->Close(true);
        PumpPending();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
