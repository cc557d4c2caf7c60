// The X screen as another process's windows show on it: the viewable
// top-level windows of a process (by _NET_WM_PID) and the colours in them or
// in any part of the screen, for tests that look at what the real program put
// on the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct XWindowInfo {
    unsigned long id = 0;           // the X window
    bool overrideRedirect = false;  // a menu or a tooltip
    int width = 0, height = 0;
    std::string name;               // its title
};

class XScreen {
public:
    XScreen();  // the screen of $DISPLAY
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

private:
    struct _XDisplay* m_display;
};

bool AnyWindow(const std::vector<XWindowInfo>& windows, const std::function<bool(const XWindowInfo&)>& pred);
