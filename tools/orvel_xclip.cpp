// orvel-xclip: another program on the X clipboard, for tests of the editor's
// clipboard. "own TARGET FILE READY" takes the CLIPBOARD selection, offers the
// bytes of FILE as TARGET (for example image/png or UTF8_STRING), writes the
// file READY once it owns the selection and serves requests until another
// client takes it over or it is killed. "read TARGET OUT" asks the owner for
// TARGET and writes what comes (also in increments) to OUT; exit 0 on success.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers one SelectionRequest with TARGETS or the data.
void Serve(Display* d, const XSelectionRequestEvent& r, Atom target, const std::vector<unsigned char>& data) {
    const Atom targets = XInternAtom(d, "TARGETS", False);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = r.property ? r.property : r.target;
    if (r.target == targets) {
        const Atom offered[] = {targets, target};
        XChangeProperty(d, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
    } else if (r.target == target) {
        XChangeProperty(d, r.requestor, reply.property, target, 8, PropModeReplace, data.data(), int(data.size()));
    } else {
        reply.property = None;
    }
    XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
}

int Own(Display* d, Window w, Atom clipboard, const char* targetName, const char* file, const char* ready) {
    const Atom target = XInternAtom(d, targetName, False);
    const std::vector<unsigned char> data = ReadAll(file);
    // A real timestamp: the property change event carries the server's time.
    XSelectInput(d, w, PropertyChangeMask);
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    do XNextEvent(d, &e);
    while (e.type != PropertyNotify);
    XSetSelectionOwner(d, clipboard, w, e.xproperty.time);
    if (XGetSelectionOwner(d, clipboard) != w) return 1;
    if (FILE* f = std::fopen(ready, "w")) std::fclose(f);
    for (;;) {
        XNextEvent(d, &e);
        if (e.type == SelectionClear) return 0;
        if (e.type == SelectionRequest) Serve(d, e.xselectionrequest, target, data);
    }
}

int Read(Display* d, Window w, Atom clipboard, const char* targetName, const char* out) {
    const Atom target = XInternAtom(d, targetName, False);
    const Atom property = XInternAtom(d, "ORVEL_XCLIP", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XSelectInput(d, w, PropertyChangeMask);
    XConvertSelection(d, clipboard, target, property, w, CurrentTime);
    XEvent e;
    do XNextEvent(d, &e);
    while (e.type != SelectionNotify);
    if (e.xselection.property == None) return 1;
    std::vector<unsigned char> data;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* bytes = nullptr;
    XGetWindowProperty(d, w, property, 0, 0x7fffffff, True, AnyPropertyType, &type, &format, &items, &after, &bytes);
    const bool incremental = type == incr;
    if (!incremental && bytes) data.assign(bytes, bytes + items * size_t(format / 8));
    if (bytes) XFree(bytes);
    while (incremental) {
        do XNextEvent(d, &e);
        while (!(e.type == PropertyNotify && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue));
        bytes = nullptr;
        XGetWindowProperty(d, w, property, 0, 0x7fffffff, True, AnyPropertyType, &type, &format, &items, &after,
                           &bytes);
        const size_t n = items * size_t(format / 8);
        if (bytes) {
            data.insert(data.end(), bytes, bytes + n);
            XFree(bytes);
        }
        if (n == 0) break;
    }
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return data.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool own = argc == 5 && std::strcmp(argv[1], "own") == 0;
    const bool read = argc == 4 && std::strcmp(argv[1], "read") == 0;
    if (!own && !read) {
        std::fprintf(stderr, "usage: orvel-xclip own TARGET FILE READY | read TARGET OUT\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const int rc = own ? Own(d, w, clipboard, argv[2], argv[3], argv[4]) : Read(d, w, clipboard, argv[2], argv[3]);
    XCloseDisplay(d);
    return rc;
}
