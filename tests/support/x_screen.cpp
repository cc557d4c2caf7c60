// Xlib queries of other processes' windows, and a private X server with an
// optional window manager.
#include "x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first 32-bit item of a property of window, as a long; false without it.
bool ReadCardinals(Display* display, Window window, const char* property, Atom type, long* out, unsigned long count) {
    // Fills out only if the property has the given type and at least count items of 32 bits; a
    // longer property is read up to count, a shorter one gives false.
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, property, False);
    if (XGetWindowProperty(display, window, atom, 0, long(count), False, type, &actual, &format, &items, &after,
                           &data) != Success || !data)
        return false;
    const bool ok = items == count && format == 32;
    // Xlib hands over 32-bit items as an array of C longs, also where a long has 64 bits, so the
    // data must not be read as 32-bit integers.
    if (ok)
        for (unsigned long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
    XFree(data);
    return ok;
}

// The window's title as the toolkit set it: _NET_WM_NAME in UTF-8, else WM_NAME.
std::string TitleOf(Display* display, Window window) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False,
                           XInternAtom(display, "UTF8_STRING", False), &actual, &format, &items, &after,
                           &data) == Success && data) {
        // UTF-8 text comes in 8-bit items, so items is the length in bytes.
        title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Ignores the errors of windows that went while they were being looked at.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// A null name makes Xlib read $DISPLAY. If the connection fails, m_display stays null and the
// queries return empty, false or 0. The error handler holds for the whole process; Xlib's default
// one would end the test when a window vanishes between two requests.
XScreen::XScreen() : m_display(XOpenDisplay(nullptr)) {
    if (m_display) XSetErrorHandler(IgnoreXError);
}

XScreen::XScreen(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
    if (m_display) XSetErrorHandler(IgnoreXError);
}

XScreen::~XScreen() {
    if (m_display) XCloseDisplay(m_display);
}

std::vector<XWindowInfo> XScreen::WindowsOf(int pid) {
    std::vector<XWindowInfo> found;
    if (!m_display) return found;
    // False keeps queued events; True would throw away the map events that MappedWindows has yet
    // to read.
    XSync(m_display, False);
    // A window manager puts each top-level window into a frame of its own:
    // the program's windows are then a level or two below the root.
    const std::function<void(Window, int)> visit = [&](Window window, int depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // A window is viewable only if all its ancestors are mapped, so nothing below a
            // skipped window could be on the screen either.
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            long owner = 0;
            // A window without a process number may be a frame, so its children are searched, down
            // to four levels below the root. One that has a number is not searched further: its
            // inner windows are not listed.
            if (!ReadCardinals(m_display, children[i], "_NET_WM_PID", XA_CARDINAL, &owner, 1)) {
                if (depth < 3) visit(children[i], depth + 1);
                continue;
            }
            if (int(owner) != pid) continue;
            int x = 0, y = 0;
            Window child = 0;
            // The attributes give a position relative to the parent, which may be a frame;
            // translating the window's own origin gives screen coordinates.
            XTranslateCoordinates(m_display, children[i], DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
            found.push_back({children[i], attributes.override_redirect != 0, attributes.width, attributes.height, x, y,
                             TitleOf(m_display, children[i])});
        }
        if (children) XFree(children);
    };
    visit(DefaultRootWindow(m_display), 0);
    return found;
}

// Takes the first match in the order of WindowsOf, which for siblings is from the bottom of the
// stack up. An empty part matches any title; found stays untouched when nothing matches.
bool XScreen::FindWindow(int pid, const std::string& part, XWindowInfo& found) {
    for (const XWindowInfo& w : WindowsOf(pid))
        if (w.name.find(part) != std::string::npos) {
            found = w;
            return true;
        }
    return false;
}

namespace {

int CountIn(struct _XDisplay* display, unsigned long window, int left, int top, int width, int height,
            unsigned long rgb) {
    if (!display || width <= 0 || height <= 0) return 0;
    // The server refuses a rectangle that reaches outside the window or the screen. That yields no
    // image and a count of 0, the same as a colour that is absent.
    XImage* image = XGetImage(display, window, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    int n = 0;
    // The mask drops whatever lies above the 24 colour bits: a pixel of 0xFFFF0000 counts as
    // 0xFF0000.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == rgb) ++n;
    XDestroyImage(image);
    return n;
}

}  // namespace

int XScreen::CountColour(const XWindowInfo& window, int rows, unsigned long rgb) {
    return CountIn(m_display, window.id, 0, 0, window.width, std::min(rows, window.height), rgb);
}

int XScreen::CountScreenColour(int x, int y, int width, int height, unsigned long rgb) {
    // DefaultRootWindow reads the display structure, so the null test must come before it and
    // cannot be left to CountIn.
    return m_display ? CountIn(m_display, DefaultRootWindow(m_display), x, y, width, height, rgb) : 0;
}

bool XScreen::FrameExtents(const XWindowInfo& window, XFrameExtents& extents) {
    long e[4] = {};
    if (!m_display || !ReadCardinals(m_display, window.id, "_NET_FRAME_EXTENTS", XA_CARDINAL, e, 4)) return false;
    // The property lists left, right, top, bottom, the order of the struct's fields.
    extents = {int(e[0]), int(e[1]), int(e[2]), int(e[3])};
    return true;
}

bool XScreen::HasWindowManager() {
    long check = 0;
    return m_display &&
           ReadCardinals(m_display, DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1);
}

void XScreen::WatchMaps() {
    if (!m_display) return;
    // On the root this reports its direct children only. The sync puts the selection into effect
    // before the caller starts a program.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
    m_mapped.clear();
}

std::vector<unsigned long> XScreen::MappedWindows() {
    if (!m_display) return m_mapped;
    XSync(m_display, False);
    // XNextEvent blocks on an empty queue, hence the XPending test. The list grows from call to
    // call until WatchMaps clears it, and a window mapped twice is in it twice.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MapNotify) m_mapped.push_back(event.xmap.window);
    }
    return m_mapped;
}

PrivateXServer::PrivateXServer(bool withWindowManager) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = "no pipe";
        return;
    }
    m_serverPid = fork();
    if (m_serverPid == 0) {
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    // With this end left open here, a server that dies would not show as end of file, and the loop
    // below would wait out its 20 seconds.
    close(pipeFds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    // Reads byte by byte up to the newline: "99\n" gives display ":99". The time limit applies to
    // each byte.
    pollfd p{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        m_error = "Xvfb did not start";
        return;
    }
    const std::string display = ":" + number;
    if (withWindowManager) {
        m_managerPid = fork();
        if (m_managerPid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        XScreen screen(display);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!screen.HasWindowManager()) {
            // With WNOHANG, waitpid returns 0 while the manager runs; anything else means it has
            // ended or was never started, so waiting on is useless.
            if (std::chrono::steady_clock::now() > deadline || waitpid(m_managerPid, nullptr, WNOHANG) != 0) {
                m_error = "openbox did not start";
                return;
            }
            usleep(20000);
        }
    }
    // Set last: Running() is true only once the server, and the manager if asked for, has
    // answered.
    m_display = display;
}

PrivateXServer::~PrivateXServer() {
    // The manager goes before the server it is connected to. A pid of -1 must be skipped, since
    // kill would take it as every process it may signal.
    for (const int pid : {m_managerPid, m_serverPid}) {
        if (pid <= 0) continue;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool AnyWindow(const std::vector<XWindowInfo>& windows, const std::function<bool(const XWindowInfo&)>& pred) {
    return std::any_of(windows.begin(), windows.end(), pred);
}
