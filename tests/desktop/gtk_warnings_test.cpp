// The real program prints no GTK warning: not at start, at screen scale 1 or
// 2 on a dark theme, and not when Ctrl+F1 (Help > Contents) opens the help
// viewer, whose index list once made GTK report its scroll bar as having
// less than no room. Keys and the pointer are XTest's, as a person's are.
#include "editor_session.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "test_support.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <csignal>

// After the test headers: Xlib's macros (None, Bool) would clash with them.
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern "C" int XTestFakeKeyEvent(Display* display, unsigned int keycode, Bool isPress, unsigned long delay);
extern "C" int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delay);
extern "C" int XTestFakeButtonEvent(Display* display, unsigned int button, Bool isPress, unsigned long delay);

namespace {

// A click into the middle of the window (the pointer's window has the keys
// on a screen without a window manager), then Ctrl+F1.
void ClickThenCtrlF1(const XWindowInfo& window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window.id, DefaultRootWindow(display), window.width / 2, window.height / 2, &x, &y,
                          &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    const unsigned control = XKeysymToKeycode(display, XK_Control_L), f1 = XKeysymToKeycode(display, XK_F1);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, f1, True, CurrentTime);
    XTestFakeKeyEvent(display, f1, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

bool HasToolkitWarning(const std::string& log) {
    for (const char* mark : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-CRITICAL", "GLib-GObject-CRITICAL", "Gdk-CRITICAL"})
        if (log.find(mark) != std::string::npos) return true;
    return false;
}

void StartAndOpenHelp(const std::vector<std::string>& env) {
    EditorSession folders;  // settings, temporary and runtime folders; never started
    const std::string doc = folders.Doc("doc.tif");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(KitSavePage(doc, *MakePatternPage(1275, 1650, 1, 150, uint32_t(i + 1)), KIT_FMT_TIFF_CCITT_G4, 0, 2,
                              i ? KIT_SAVE_APPEND : 0),
                  KIT_SUCCESS);
    const std::string log = folders.Doc("editor.log");
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    ProgramRun editor({ORVEL_PROGRAM, doc, "0", "42", "0"}, env, log);
    XWindowInfo frame, help;
    ASSERT_TRUE(WaitUntil([&] { return screen.FindWindow(editor.Pid(), " - ORVEL Image Editor", frame); }, 30000))
        << ReadFileBytes(log);
    // Started: the document is open and the log says so.
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(log).find("opened") != std::string::npos; }, 30000));
    EXPECT_FALSE(HasToolkitWarning(ReadFileBytes(log))) << ReadFileBytes(log);
    ClickThenCtrlF1(frame);
    ASSERT_TRUE(WaitUntil([&] { return screen.FindWindow(editor.Pid(), "Help", help); }, 30000)) << ReadFileBytes(log);
    editor.Signal(SIGTERM);
    EXPECT_EQ(editor.Wait(30000), 0);
    EXPECT_FALSE(HasToolkitWarning(ReadFileBytes(log))) << ReadFileBytes(log);
}

}  // namespace

TEST(GtkWarnings, NoneAtStartOrFromTheHelpViewer) { StartAndOpenHelp({}); }

TEST(GtkWarnings, NoneAtScaleTwoOnADarkTheme) { StartAndOpenHelp({"GDK_SCALE=2", "GTK_THEME=Adwaita:dark"}); }
