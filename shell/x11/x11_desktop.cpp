/*
 * Exchanges with the X server what a window and its desktop need to know of each other. The DPI
 * and the presence of a window manager are read from the server's resources, screen size and root
 * window; a window's name, icon, process and background role are written as properties and hints
 * on it. Each function works on a display the caller has already opened. windowManagerRuns also
 * counts on Connection's error handler being installed, because it may query a window that no
 * longer exists.
 */
#include "shell/x11/x11_desktop.h"

#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include "shell/x11/fish_icon.h"
#include "shell/x11/x11_config.h"
#include "shell/x11/x11_connection.h"

namespace bw::x11 {

namespace {

// Xft.dpi from the resources the desktop loaded into the server (xrdb), when set.
std::string xftDpiResource(Display* display) {
    // This string belongs to Xlib, so it is not freed here.
    const char* resources = XResourceManagerString(display);
    if (!resources) return {};
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return {};
    std::string dpi;
    char* type = nullptr;
    XrmValue value{};
    // value.addr points into the database, so the text is copied into dpi before the database is
    // destroyed.
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = value.addr;
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

int32_t displayDpi(Display* display, std::optional<int32_t> asked) {
    // A DPI that was asked for wins in chooseDpi whatever the resource says, so the lookup is
    // skipped then.
    const std::string resource = asked ? std::string() : xftDpiResource(display);
    const int screen = DefaultScreen(display);
    return chooseDpi(asked, resource.empty() ? nullptr : resource.c_str(), DisplayWidth(display, screen),
                     DisplayWidthMM(display, screen));
}

// Follows the EWMH handshake: the root window names a check window, and that window must name
// itself through the same property. A window manager that died can leave the root's value behind,
// but the second read then fails or finds something else, so a leftover does not count as running.
bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto checkWindowOf = [&](::Window window) -> ::Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ::Window found = 0;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data && type == XA_WINDOW && format == 32 && count == 1) {
            // Xlib returns format 32 items as longs, 8 bytes each on 64-bit Linux, so reading them
            // as 32-bit integers would be wrong.
            found = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data) XFree(data);
        return found;
    };
    const ::Window wm = checkWindowOf(DefaultRootWindow(display));
    const bool runs = wm != 0 && checkWindowOf(wm) == wm;
    Connection::takeErrors();  // a stale check window answers BadWindow
    return runs;
}

void describeToDesktop(Display* display, ::Window window) {
    XStoreName(display, window, "brinewhistle");
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const unsigned char title[] = "brinewhistle";
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, title,
                    sizeof title - 1);
    XClassHint classHint{const_cast<char*>("brinewhistle"), const_cast<char*>("Brinewhistle")};
    XSetClassHint(display, window, &classHint);

    // _NET_WM_PID means something only beside the machine the process runs on.
    char host[256] = {};
    // The buffer is zeroed and its last byte held back, so strlen finds an end even if the name
    // was cut short.
    if (::gethostname(host, sizeof host - 1) == 0) {
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
        const long pid = static_cast<long>(::getpid());
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    // Xlib takes 32-bit properties as longs, whatever their size.
    const std::vector<long> icon(std::begin(kFishIcon), std::end(kFishIcon));
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));

    // With this protocol set, a window manager asks for the window to close with a ClientMessage
    // event instead of cutting the client's connection.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
}

// Writes the type and states straight into the properties, which EWMH window managers read when
// the window is mapped, so call this before mapping it; a mapped window has to request state
// changes by message to the root window.
void describeAsDesktop(Display* display, ::Window window) {
    const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    Atom type = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    XChangeProperty(display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    Atom states[] = {atom("_NET_WM_STATE_BELOW"), atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_STATE_SKIP_TASKBAR"),
                     atom("_NET_WM_STATE_SKIP_PAGER")};
    XChangeProperty(display, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), static_cast<int>(std::size(states)));
    // A background that took the focus would swallow the keys meant for the desktop.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display, window, &hints);
}

// Uses one cleared 1x1 bitmap as both shape and mask: a cleared mask bit paints nothing, so the
// colour does not matter. The bitmap can be freed once the cursor exists, while the cursor itself
// is the caller's to free.
Cursor invisibleCursor(Display* display, ::Window window) {
    static const char kNoBits[1] = {0};
    const Pixmap empty = XCreateBitmapFromData(display, window, kNoBits, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
    XFreePixmap(display, empty);
    return cursor;
}

}  // namespace bw::x11
