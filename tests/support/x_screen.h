// The X screen as another process's windows show on it: the viewable
// top-level windows of a process (by _NET_WM_PID, also when a window manager
// has put them into frames of its own) and the colours in them or in any part
// of the screen, for tests that start the real program and look at what it
// put on the screen; and a private X server, with a window manager when a test
// needs one.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct XWindowInfo {
    unsigned long id = 0;           // the X window
    bool overrideRedirect = false;  // a menu or a tooltip
    int width = 0, height = 0;      // the window itself, without a window manager's frame
    int x = 0, y = 0;               // its position on the screen
    std::string name;               // its title
};

// A window manager's frame around a window, in pixels (_NET_FRAME_EXTENTS).
struct XFrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class XScreen {
public:
    XScreen();  // the screen of $DISPLAY
    explicit XScreen(const std::string& display);  // ":N"
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    bool IsOpen() const { return m_display != nullptr; }

    std::vector<XWindowInfo> WindowsOf(int pid);
    // The first window of pid whose title contains part; false when none.
    bool FindWindow(int pid, const std::string& part, XWindowInfo& found);
    // Pixels of exactly rgb (0xRRGGBB) in rows [0, rows) of the window.
    int CountColour(const XWindowInfo& window, int rows, unsigned long rgb);
    // Pixels of exactly rgb in the screen rectangle (screen pixels) as it shows now.
    int CountScreenColour(int x, int y, int width, int height, unsigned long rgb);
    // The frame a window manager drew around window; false without one.
    bool FrameExtents(const XWindowInfo& window, XFrameExtents& extents);
    // Whether a window manager runs on this screen (_NET_SUPPORTING_WM_CHECK).
    bool HasWindowManager();

    // From now on every window mapped on the screen is counted (on a screen
    // without a window manager: the top-level windows of every client).
    void WatchMaps();
    // The windows mapped since WatchMaps, in order.
    std::vector<unsigned long> MappedWindows();

private:
    struct _XDisplay* m_display;
    std::vector<unsigned long> m_mapped;
};

// A private X server (Xvfb, 1600 x 1200 at 24 bits) for one test, optionally
// with the openbox window manager on it; both end with the object. A program
// the test starts with DISPLAY=Display() meets nothing else on its screen.
class PrivateXServer {
public:
    explicit PrivateXServer(bool withWindowManager);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    bool Running() const { return !m_display.empty(); }
    const std::string& Display() const { return m_display; }  // ":N"
    const std::string& Error() const { return m_error; }

private:
    int m_serverPid = -1, m_managerPid = -1;
    std::string m_display, m_error;
};

bool AnyWindow(const std::vector<XWindowInfo>& windows, const std::function<bool(const XWindowInfo&)>& pred);
