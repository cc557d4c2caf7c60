// Xlib queries of other processes' windows.
#include "x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

XScreen::XScreen() : m_display(XOpenDisplay(nullptr)) {}

XScreen::~XScreen() {
    if (m_display) XCloseDisplay(m_display);
}

std::vector<XWindowInfo> XScreen::WindowsOf(int pid) {
    std::vector<XWindowInfo> found;
    if (!m_display) return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XSync(m_display, False);
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return found;
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) != Success || !data)
            continue;
        if (items == 1 && int(*reinterpret_cast<unsigned long*>(data)) == pid) {
            char* name = nullptr;
            XFetchName(m_display, children[i], &name);
            found.push_back({children[i], attributes.override_redirect != 0, attributes.width, attributes.height,
                             name ? name : ""});
            if (name) XFree(name);
        }
        XFree(data);
    }
    if (children) XFree(children);
    return found;
}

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
    XImage* image = XGetImage(display, window, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    int n = 0;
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
    return m_display ? CountIn(m_display, DefaultRootWindow(m_display), x, y, width, height, rgb) : 0;
}

bool AnyWindow(const std::vector<XWindowInfo>& windows, const std::function<bool(const XWindowInfo&)>& pred) {
    return std::any_of(windows.begin(), windows.end(), pred);
}
