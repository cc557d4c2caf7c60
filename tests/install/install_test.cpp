// The installed program: installed into a temporary prefix and moved to
// another folder, it holds no path of the build tree, finds its private
// libraries through its own relative run path, and starts under Xvfb with its
// toolbar art, its menus' accelerators, its help book and its PDF plug-in.
#include "test_support.h"
#include "toolkit_test.h"
#include "x_screen.h"

#include "kit_file.h"
#include "kit_formats.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

namespace {

const std::string kProgram = "ORVELImageEditor";

// Installs the build into <root>/staged as a package does (binaries stripped
// of their debugging sections, which name the folders they were built in),
// then moves it to <root>/moved: the moved prefix, or empty when the install failed.
std::string InstallAndMove(const TestDir& root) {
    std::string output;
    if (RunCommand("'" ORVEL_CMAKE "' --install '" ORVEL_BUILD_DIR "' --strip --prefix '" + root.File("staged") +
                       "' 2>&1",
                   &output) != 0) {
        ADD_FAILURE() << output;
        return {};
    }
    std::filesystem::rename(root.File("staged"), root.File("moved"));
    return root.File("moved");
}

std::string Field(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const size_t open = text.find('[', at), close = text.find(']', at);
    return open == std::string::npos || close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

}  // namespace

TEST(Install, TheMovedPrefixHoldsNoBuildPathAndRunsFromItsOwnFolders) {
    TestDir root;
    const std::string prefix = InstallAndMove(root);
    ASSERT_FALSE(prefix.empty());
    const std::string program = prefix + "/" ORVEL_BINDIR "/" + kProgram;
    const std::string libs = prefix + "/" ORVEL_PRIVATE_LIBDIR;
    // Nothing installed names the build folder, in a run path or anywhere else.
    std::string hits;
    RunCommand("grep -rlF '" ORVEL_BUILD_DIR "' '" + prefix + "'", &hits);
    EXPECT_EQ(hits, "");
    // The program's run path is relative and searched before LD_LIBRARY_PATH.
    std::string dynamic;
    ASSERT_EQ(RunCommand("readelf -d '" + program + "'", &dynamic), 0);
    EXPECT_EQ(Field(dynamic, "(RPATH)"), "$ORIGIN/../" ORVEL_PRIVATE_LIBDIR);
    EXPECT_EQ(Field(dynamic, "(RUNPATH)"), "");
    for (const char* library : {"liborvel-deskew", "liborvel-docenhance", "liborvel-photoenhance"}) {
        SCOPED_TRACE(library);
        EXPECT_NE(dynamic.find(std::string("[") + library + ".so.1]"), std::string::npos);
        std::string own;
        ASSERT_EQ(RunCommand("readelf -d '" + libs + "/" + library + ".so.1'", &own), 0);
        EXPECT_EQ(Field(own, "(SONAME)"), std::string(library) + ".so.1");
    }
    // A library of the same name on LD_LIBRARY_PATH does not replace the program's own.
    TestDir decoy;
    std::filesystem::copy_file(libs + "/liborvel-deskew.so.1", decoy.File("liborvel-deskew.so.1"));
    std::string resolved;
    RunCommand("LD_LIBRARY_PATH='" + decoy.path() + "' ldd '" + program + "'", &resolved);
    EXPECT_NE(resolved.find(prefix + "/" ORVEL_BINDIR "/../" ORVEL_PRIVATE_LIBDIR "/liborvel-deskew.so.1"),
              std::string::npos)
        << resolved;
    EXPECT_EQ(resolved.find(decoy.path()), std::string::npos) << resolved;

    // The program names the parts it finds, all under the moved prefix.
    std::string version;
    ASSERT_EQ(RunCommand("'" + program + "' --version", &version), 0);
    EXPECT_EQ(version.find("(missing)"), std::string::npos) << version;
    EXPECT_NE(version.find("resources: " + prefix + "/" ORVEL_DATADIR "/ORVELImageEditor_Sat\n"), std::string::npos)
        << version;
    EXPECT_NE(version.find("help book: " + prefix + "/" ORVEL_DATADIR "/ORVELImageEditor.htb\n"), std::string::npos)
        << version;
    EXPECT_NE(version.find("PDF plug-in: " + libs + "/libpdfplugin.so\n"), std::string::npos) << version;

    // The desktop's files: entry, icons, AppStream description, manual page.
    const std::string share = prefix + "/" ORVEL_SHARE;
    std::string report;
    EXPECT_EQ(RunCommand("desktop-file-validate '" + share + "/applications/" ORVEL_APP_ID ".desktop' 2>&1", &report), 0)
        << report;
    EXPECT_EQ(RunCommand("appstreamcli validate --no-net '" + share + "/metainfo/" ORVEL_APP_ID ".metainfo.xml' 2>&1",
                         &report), 0)
        << report;
    const std::string entry = ReadFileBytes(share + "/applications/" ORVEL_APP_ID ".desktop");
    EXPECT_NE(entry.find("\nExec=" + kProgram + " %f\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=image/tiff;"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(share + "/icons/hicolor/scalable/apps/" ORVEL_APP_ID ".svg"));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string png = share + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                "/apps/" ORVEL_APP_ID ".png";
        std::string identify;
        EXPECT_EQ(RunCommand("identify -format '%wx%h %[opaque]' '" + png + "'", &identify), 0) << png;
        EXPECT_EQ(identify, std::to_string(size) + "x" + std::to_string(size) + " false") << png;
    }
    EXPECT_EQ(RunCommand("man --warnings -l '" + share + "/man/man1/" + kProgram + ".1' 2>&1 >/dev/null", &report), 0);
    EXPECT_EQ(report, "");
}

TEST(Install, TheMovedProgramStartsWithToolbarArtMenusAndHelp) {
    if (!ToolkitAvailable()) GTEST_SKIP() << "no display";
    TestDir root, config, runtime, temp, docs;
    const std::string prefix = InstallAndMove(root);
    ASSERT_FALSE(prefix.empty());
    ASSERT_EQ(RunCommand("XDG_CONFIG_HOME='" + config.path() + "' '" ORVEL_SETTINGS_PROGRAM "' set "
                         "'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings' 'ORLIX Temp Path' string '" +
                         temp.path() + "'"), 0);
    // A plain grey page: nothing on it has the colours of the toolbar art.
    const std::string doc = docs.File("page.tif");
    ASSERT_EQ(KitSavePage(doc, *MakeFlatPage(800, 1000, 24, {200, 200, 200, 0}, 100), KIT_FMT_TIFF, 0, 2, 0),
              KIT_SUCCESS);
    const std::string log = root.File("editor.log");
    ProgramRun editor({prefix + "/" ORVEL_BINDIR "/" + kProgram, doc, "0", "42", "0"},
                      {"XDG_CONFIG_HOME=" + config.path(), "XDG_RUNTIME_DIR=" + runtime.path(),
                       "GTK_OVERLAY_SCROLLING=0"},
                      log);
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(log).find("opened " + doc) != std::string::npos; }, 20000))
        << ReadFileBytes(log);
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    XWindowInfo frame;
    ASSERT_TRUE(WaitUntil([&] { return screen.FindWindow(editor.Pid(), "page.tif - ", frame); }, 20000));
    // The toolbar strips' blue, RGB(38, 92, 170), in the band under the menu bar.
    EXPECT_TRUE(WaitUntil([&] { return screen.CountColour(frame, 120, 0x265CAA) > 20; }, 20000));

    // A click on the status bar gives the window the keyboard; F10 opens the
    // bundle's first menu; Left wraps round to the last, Help, whose first
    // item, Contents, opens the help book's window.
    wxUIActionSimulator sim;
    sim.MouseMove(frame.width / 2, frame.height - 4);
    sim.MouseClick();
    sim.Char(WXK_F10);
    ASSERT_TRUE(WaitUntil([&] { return AnyWindow(screen.WindowsOf(editor.Pid()), [](const XWindowInfo& w) { return w.overrideRedirect; }); }, 20000));
    for (const int key : {WXK_LEFT, WXK_DOWN, WXK_RETURN}) sim.Char(key);
    EXPECT_TRUE(WaitUntil([&] {
        return AnyWindow(screen.WindowsOf(editor.Pid()), [](const XWindowInfo& w) { return w.name.rfind("Help: ", 0) == 0; });
    }, 20000));
    const std::string text = ReadFileBytes(log);
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    EXPECT_TRUE(editor.Signal(SIGKILL));
}
